#include "common/kladr/frameKLADR.h"

#include "common/kladr/formTreeKLADR.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QTreeWidget>

namespace {
constexpr int kTreeHeight = 300;

// A box narrower than the address shows its beginning, where the region is named, as a caret
// left at the end would not.
void ShowAddress(QLineEdit* box, const QString& address) {
    box->setText(address);
    box->setCursorPosition(0);
}
} // namespace

TfrmKLADR::TfrmKLADR(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("frmKLADR"));
    edAddress = new QLineEdit(this);
    edAddress->setObjectName(QStringLiteral("edAddress"));
    edAddress->setReadOnly(true);
    edAddress->setToolTip(QStringLiteral("Адрес объектов (Del - очистить выбор)"));
    edAddress->installEventFilter(this);

    sbViewTree = new QToolButton(this);
    sbViewTree->setObjectName(QStringLiteral("sbViewTree"));
    sbViewTree->setAutoRaise(true);
    sbViewTree->setCheckable(true);
    // A speed button: it takes no focus, so no key can toggle it without the tree.
    sbViewTree->setFocusPolicy(Qt::NoFocus);
    sbViewTree->setArrowType(Qt::DownArrow);
    sbViewTree->setToolTip(QStringLiteral("Указать адрес"));
    sbViewTree->installEventFilter(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edAddress, 1);
    layout->addWidget(sbViewTree);
}

TfrmTreeKLADR* TfrmKLADR::tree() const {
    return Tree ? Tree : frmTreeKLADR;
}

void TfrmKLADR::SetKLADR(const QString& code) {
    KLADR = code;
    Address = tree() ? tree()->GetAddressByKLADR(code) : QString();
    ShowAddress(edAddress, Address);
}

QString TfrmKLADR::GetAddress() const {
    return edAddress->text();
}

bool TfrmKLADR::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sbViewTree && event->type() == QEvent::MouseButtonPress) return sbViewTreeMouseDown();
    if (watched == sbViewTree && event->type() == QEvent::MouseButtonDblClick) return true;
    if (watched == edAddress && event->type() == QEvent::KeyPress)
        edAddressKeyDown(static_cast<QKeyEvent*>(event)->key());
    return QFrame::eventFilter(watched, event);
}

bool TfrmKLADR::sbViewTreeMouseDown() {
    TfrmTreeKLADR* window = tree();
    // The button is down while the tree is open: a press on it closes the tree and only
    // releases the button.
    if (sbViewTree->isChecked()) {
        if (window && window->isVisible()) window->hide();
        sbViewTree->setChecked(false);
        return true;
    }
    if (!window || window->NodeCount() == 0) return true; // nothing to choose from
    window->setGeometry(
        QRect(edAddress->mapToGlobal(QPoint(0, edAddress->height())), QSize(width(), kTreeHeight)));
    // The tree keeps this handler after it closes (its next-node walk reports through it), so
    // it must outlive this frame harmlessly.
    window->OnSelect = [frame = QPointer<TfrmKLADR>(this)](TfrmTreeKLADR*, const QString& code,
                                                           const QString& address) {
        if (frame) frame->TreeSelect(code, address);
    };
    window->SelectKLADR(KLADR);
    window->PopupButton = sbViewTree;
    sbViewTree->setChecked(true);
    window->show();
    window->TreeKLADR->setFocus();
    return true;
}

void TfrmKLADR::TreeSelect(const QString& code, const QString& address) {
    KLADR = code;
    Address = address;
    ShowAddress(edAddress, tree() ? tree()->GetAddressByKLADR(code) : QString());
    if (OnChange) OnChange(this, code, address);
    sbViewTree->setChecked(false);
}

void TfrmKLADR::edAddressKeyDown(int key) {
    if (key != Qt::Key_Delete) return;
    edAddress->clear();
    KLADR.clear();
    Address.clear();
    if (OnChange) OnChange(this, QString(), QString());
}
