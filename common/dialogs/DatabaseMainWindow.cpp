#include "common/dialogs/DatabaseMainWindow.h"

#include "common/ui/WrappingTabBar.h"

#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kPropertyWidth = 355;
} // namespace

TDatabaseMainWindow::TDatabaseMainWindow(QWidget* parent) : QMainWindow(parent) {
    CreateToolBar();
    // The tabs wrap into rows above the pages, so that every tab is in sight.
    auto* pages = new QWidget(this);
    PageControl = new QTabWidget(pages);
    PageControl->setElideMode(Qt::ElideNone);
    auto* pagesLayout = new QVBoxLayout(pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    pagesLayout->setSpacing(0);
    pagesLayout->addWidget(new WrappingTabBar(PageControl, pages));
    pagesLayout->addWidget(PageControl);
    setCentralWidget(pages);
    CreateStatusBar();
}

QToolButton* TDatabaseMainWindow::AddToolButton(const QString& name, const QString& hint, int icon) {
    auto* button = new QToolButton(ToolBar);
    button->setObjectName(name);
    button->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setIconSize(QSize(24, 24));
    ToolBar->addWidget(button);
    return button;
}

void TDatabaseMainWindow::CreateToolBar() {
    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setIconSize(QSize(24, 24));
    tbNewBase = AddToolButton(QStringLiteral("tbNewBase"), QStringLiteral("Создать новую базу данных"),
                              QStyle::SP_FileIcon);
    tbOpen = AddToolButton(QStringLiteral("tbOpen"), QStringLiteral("Открыть базу данных"),
                           QStyle::SP_DialogOpenButton);
    pmOpen = new QMenu(tbOpen);
    tbOpen->setMenu(pmOpen);
    tbOpen->setPopupMode(QToolButton::MenuButtonPopup);
    tbSave = AddToolButton(QStringLiteral("tbSave"), QStringLiteral("Сохранить базу данных с другим именем"),
                           QStyle::SP_DialogSaveButton);
    ToolBar->addSeparator();
    tbSaveKLADR = AddToolButton(QStringLiteral("tbSaveKLADR"), QStringLiteral("Сохранить КЛАДР"),
                                QStyle::SP_FileDialogDetailedView);
    tbCompress = AddToolButton(QStringLiteral("tbCompress"), QStringLiteral("Сжать базу данных"),
                               QStyle::SP_BrowserReload);
    ToolBar->addSeparator();
    tbAbout = AddToolButton(QStringLiteral("tbAbout"), QStringLiteral("О Программе"),
                            QStyle::SP_MessageBoxInformation);
    ToolBar->addSeparator();
    tbExit = AddToolButton(QStringLiteral("tbExit"), QStringLiteral("Выход из программы"),
                           QStyle::SP_DialogCloseButton);

    // The handlers are the derived window's; the calls dispatch to them once it is built.
    connect(tbNewBase, &QToolButton::clicked, this, [this] { tbNewBaseClick(); });
    connect(tbOpen, &QToolButton::clicked, this, [this] { tbOpenClick(); });
    connect(tbSave, &QToolButton::clicked, this, [this] { tbSaveClick(); });
    connect(tbSaveKLADR, &QToolButton::clicked, this, [this] { tbSaveKLADRClick(); });
    connect(tbCompress, &QToolButton::clicked, this, [this] { tbCompressClick(); });
    connect(tbAbout, &QToolButton::clicked, this, [this] { tbAboutClick(); });
    connect(tbExit, &QToolButton::clicked, this, [this] { tbExitClick(); });
}

void TDatabaseMainWindow::CreateStatusBar() {
    StatusSize = new QLabel(this);
    StatusSize->setMinimumWidth(200);
    StatusCount = new QLabel(this);
    StatusCount->setMinimumWidth(50);
    statusBar()->addPermanentWidget(StatusSize);
    statusBar()->addPermanentWidget(StatusCount);
}

std::vector<QWidget*> TDatabaseMainWindow::CreateSheets(std::span<const TSheetCaption> sheets) {
    std::vector<QWidget*> made;
    for (const TSheetCaption& caption : sheets) {
        auto* sheet = new QWidget(PageControl);
        sheet->setObjectName(QString::fromLatin1(caption.name));
        PageControl->addTab(sheet, QString::fromUtf8(caption.caption));
        made.push_back(sheet);
    }
    PageControl->setCurrentIndex(0);
    return made;
}

std::pair<QWidget*, QWidget*> TDatabaseMainWindow::SplitSettingsSheet(QWidget* sheet) {
    spProperty = new QSplitter(Qt::Horizontal, sheet);
    sbProperty = new QScrollArea(spProperty);
    sbProperty->setWidgetResizable(true);
    sbProperty->setMinimumWidth(kPropertyWidth);
    auto* propertyHolder = new QWidget;
    sbProperty->setWidget(propertyHolder);
    auto* restHolder = new QWidget(spProperty);
    spProperty->addWidget(sbProperty);
    spProperty->addWidget(restHolder);
    spProperty->setSizes({kPropertyWidth, 800});
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(spProperty);
    return {propertyHolder, restHolder};
}

void TDatabaseMainWindow::AddFormPlace(QWidget* holder) {
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* placeholder = new TTabForm(holder);
    layout->addWidget(placeholder);
    m_holders.push_back(holder);
    m_forms.push_back(placeholder);
}

void TDatabaseMainWindow::DockFormAt(int place, TTabForm* form) {
    const auto i = std::size_t(place);
    TTabForm* old = m_forms[i];
    if (old == form || form == nullptr) return;
    QLayout* layout = m_holders[i]->layout();
    layout->addWidget(form);
    m_forms[i] = form;
    if (old) {
        layout->removeWidget(old);
        delete old;
    }
}
