// The tab rows of a page control: every tab in sight at any width, a click selects it.
#include "common/ui/WrappingTabBar.h"

#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const char* const kCaptions[] = {"Настройки",
                                 "Муниципальные образования",
                                 "Ставки налога",
                                 "Населенные пункты",
                                 "Почвенные разности по региону",
                                 "Землепользования",
                                 "Почвенные разности по землепользованиям",
                                 "Земельные участки",
                                 "Показатели"};

} // namespace

class TestWrappingTabBar : public QObject {
    Q_OBJECT
    QWidget m_window;
    QTabWidget* m_tabs = nullptr;
    WrappingTabBar* m_bar = nullptr;

private Q_SLOTS:
    void init() {
        m_tabs = new QTabWidget(&m_window);
        for (const char* caption : kCaptions)
            m_tabs->addTab(new QWidget, QString::fromUtf8(caption));
        m_bar = new WrappingTabBar(m_tabs, &m_window);
        delete m_window.layout();
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_bar);
        layout->addWidget(m_tabs);
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }
    void cleanup() {
        delete m_bar;
        delete m_tabs;
    }

    // Whatever the width, each tab lies whole inside the bar, at least as wide as its caption,
    // beside the others; a narrower window takes more rows, and the bar is as high as its rows.
    void everyTabIsInSight_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("screen of 1280") << 1280;
        QTest::newRow("half of it") << 640;
        QTest::newRow("one tab a row") << 320; // the widest caption just fits
    }
    void everyTabIsInSight() {
        QFETCH(int, width);
        m_window.resize(width, 400);
        QTRY_COMPARE(m_bar->width(), width);
        QVERIFY(!m_tabs->tabBar()->isVisible());
        const std::vector<QRect> rects = m_bar->TabRects();
        QCOMPARE(int(rects.size()), m_tabs->count());
        for (size_t i = 0; i < rects.size(); ++i) {
            const QString caption = m_tabs->tabText(int(i));
            QVERIFY2(m_bar->rect().contains(rects[i]), qPrintable(caption));
            QVERIFY(rects[i].width() > m_bar->fontMetrics().horizontalAdvance(caption));
            // The style writes the caption of an unselected tab inside its padding: the room left
            // holds the whole caption.
            QStyleOptionTab option;
            option.initFrom(m_bar);
            option.rect = rects[i];
            option.text = caption;
            option.shape = QTabBar::RoundedNorth;
            option.position = QStyleOptionTab::Middle;
            option.state &= ~QStyle::State_Selected;
            const QRect text = m_bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, m_bar);
            QVERIFY2(text.width() >= m_bar->fontMetrics().horizontalAdvance(caption), qPrintable(caption));
            for (size_t j = 0; j < i; ++j)
                QVERIFY(!rects[i].intersects(rects[j]));
        }
        QTRY_COMPARE(m_bar->height(), m_bar->RowCount() * WrappingTabBar::kTabHeight);
        if (width <= 640) QVERIFY(m_bar->RowCount() > 1);
        if (m_bar->RowCount() > 1) // rows are stretched to the full width
            for (const QRect& r : rects)
                if (r.right() < width - 1) QVERIFY(m_bar->TabAt(QPoint(r.right() + 1, r.center().y())) >= 0);
    }

    void clicksAndArrowKeysSelectATab() {
        m_window.resize(640, 400);
        QTRY_COMPARE(m_bar->width(), 640);
        QSignalSpy changed(m_tabs, &QTabWidget::currentChanged);
        QTest::mouseClick(m_bar, Qt::LeftButton, {}, m_bar->TabRects()[7].center());
        QCOMPARE(m_tabs->currentIndex(), 7);
        QCOMPARE(changed.count(), 1);
        QTest::mouseClick(m_bar, Qt::LeftButton, {}, m_bar->TabRects()[7].center());
        QCOMPARE(changed.count(), 1);
        QTest::keyClick(m_bar, Qt::Key_Right);
        QCOMPARE(m_tabs->currentIndex(), 8);
        QTest::keyClick(m_bar, Qt::Key_Right); // the last stays
        QCOMPARE(m_tabs->currentIndex(), 8);
        QTest::keyClick(m_bar, Qt::Key_Left);
        QCOMPARE(m_tabs->currentIndex(), 7);
        m_tabs->setTabEnabled(2, false);
        QTest::mouseClick(m_bar, Qt::LeftButton, {}, m_bar->TabRects()[2].center());
        QCOMPARE(m_tabs->currentIndex(), 7);
    }
};

QTEST_MAIN(TestWrappingTabBar)
#include "tst_wrapping_tabbar.moc"
