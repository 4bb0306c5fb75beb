/*
 * Shows the progress of a loading in a small frameless window with four text lines. ShowSplashLine
 * creates the window on its first call and afterwards only writes into it; CloseSplash destroys
 * it, so the next call starts a new one. Both share frmSplash, and like all widget code they
 * belong on the user interface thread.
 */
#include "common/dialogs/formSplash.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

TfrmSplash* frmSplash = nullptr;

namespace {
constexpr int kWidth = 466;
constexpr int kHeight = 284;
constexpr double kOpacity = 210.0 / 255.0;

QLabel* NewLine(QWidget* parent, int pointSize) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(pointSize);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

TfrmSplash::TfrmSplash(const QString& title, const QString& description, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // CloseSplash closes the window and then deletes it, so closing must not free it as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(kWidth, kHeight);
    setWindowOpacity(kOpacity);

    lbTitle = NewLine(this, 19);
    lbTitle->setText(title);
    lbTitle->setWordWrap(true);
    QPalette maroon = lbTitle->palette();
    maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));
    lbTitle->setPalette(maroon);
    lbDescription = new QLabel(description, this);
    lbDescription->setWordWrap(true);
    lbDescription->setAlignment(Qt::AlignCenter);
    lbDescription->setPalette(maroon);
    st1 = NewLine(this, 13);
    st2 = NewLine(this, 13);
    st3 = NewLine(this, 13);
    st4 = NewLine(this, 13);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 24, 16, 16);
    layout->addWidget(lbTitle);
    layout->addWidget(lbDescription);
    layout->addStretch();
    for (QLabel* line : {st1, st2, st3, st4})
        layout->addWidget(line);

    // The window's own centre is subtracted from the screen's, which gives the top left corner. On
    // a free area of 1920 by 1040 at the origin that is (959, 519) minus (232, 141), so (727,
    // 378).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmSplash::~TfrmSplash() {
    // CloseSplash has already cleared the pointer by now; the test covers a splash destroyed in
    // another way and leaves a pointer to a different splash alone.
    if (frmSplash == this) frmSplash = nullptr;
}

QLabel* TfrmSplash::LineLabel(int line) const {
    switch (line) {
    case 1:
        return st1;
    case 2:
        return st2;
    case 3:
        return st3;
    case 4:
        return st4;
    default:
        return nullptr;
    }
}

void TfrmSplash::SetLine(int line, const QString& text) {
    QLabel* label = LineLabel(line);
    if (!label) return;
    label->setText(text);
    // repaint draws immediately, while update would wait for the event loop, which does not get
    // its turn while the loading occupies this thread.
    repaint();
}

QString TfrmSplash::Line(int line) const {
    const QLabel* label = LineLabel(line);
    return label ? label->text() : QString();
}

void TfrmSplash::paintEvent(QPaintEvent*) {
    // The background picture: a soft field-and-sky gradient.
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomLeft());
    gradient.setColorAt(0.0, QColor(222, 235, 247));
    gradient.setColorAt(0.6, QColor(240, 244, 228));
    gradient.setColorAt(1.0, QColor(206, 226, 180));
    painter.fillRect(rect(), gradient);
    painter.setPen(QColor(128, 0, 0));
    // A one pixel outline reaches one pixel beyond the given width and height, so the rectangle is
    // reduced to keep the right and bottom edges inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ShowSplashLine(int line, const QString& text, const QString& description) {
    if (!frmSplash) {
        // The description is used only here; one passed while the splash already exists has no
        // effect.
        frmSplash = new TfrmSplash(QGuiApplication::applicationDisplayName(), description);
        frmSplash->show();
        frmSplash->repaint();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    frmSplash->SetLine(line, text);
}

bool CloseSplash() {
    if (!frmSplash) return false;
    TfrmSplash* splash = frmSplash;
    // The global is cleared first, so code that runs during the closing finds no splash instead of
    // one about to be deleted.
    frmSplash = nullptr;
    splash->close();
    delete splash;
    return true;
}
