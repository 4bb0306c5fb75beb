// The tab rows of a page control: every tab in sight at any width, a click selects it.
#include "common/ui/WrappingTabBar.h"

#include <QImage>
#include <QPainter>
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

// The width of the dark pixels of a picture of text: from the leftmost to the rightmost column
// that holds one.
int inkWidth(const QImage& picture) {
    int left = picture.width(), right = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 110) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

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

            for (size_t j = 0; j < i; ++j)
                QVERIFY(!rects[i].intersects(rects[j]));
        }
        QTRY_COMPARE(m_bar->height(), m_bar->RowCount() * WrappingTabBar::kTabHeight);
        if (width <= 640) QVERIFY(m_bar->RowCount() > 1);
        if (m_bar->RowCount() > 1) // rows are stretched to the full width
            for (const QRect& r : rects)
                if (r.right() < width - 1) QVERIFY(m_bar->TabAt(QPoint(r.right() + 1, r.center().y())) >= 0);
    }

    // Each caption is painted whole, the selected one and the others: as wide on the tab as the
    // same text painted with nothing around it.
    void captionsArePaintedWhole_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("one row, no room to spare") << 2400;
        QTest::newRow("rows stretched") << 1366;
    }
    void captionsArePaintedWhole() {
        QFETCH(int, width);
        m_window.resize(width, 400);
        QTRY_COMPARE(m_bar->width(), width);
        const QImage bar = m_bar->grab().toImage();
        const std::vector<QRect> rects = m_bar->TabRects();
        for (size_t i = 0; i < rects.size(); ++i) {
            const QString caption = m_tabs->tabText(int(i));
            QImage free(m_bar->fontMetrics().horizontalAdvance(caption) + 40, WrappingTabBar::kTabHeight,
                        QImage::Format_RGB32);
            free.fill(Qt::white);
            free.setDevicePixelRatio(1);
            {
                QPainter painter(&free);
                painter.setFont(m_bar->font());
                painter.setPen(Qt::black);
                painter.drawText(free.rect(), Qt::AlignCenter, caption);
            }
            const qreal ratio = bar.devicePixelRatio();
            // Inside the tab's outline.
            const QRect inner = rects[i].adjusted(3, 3, -3, -3);
            const QRect onBar(QPoint(qRound(inner.x() * ratio), qRound(inner.y() * ratio)),
                              QSize(qRound(inner.width() * ratio), qRound(inner.height() * ratio)));
            QVERIFY2(inkWidth(bar.copy(onBar)) >= inkWidth(free) - 1, qPrintable(caption));
        }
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
