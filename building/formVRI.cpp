/*
 * Shows frmMaxRates inside a picker dialog: Borrowed puts that form into picker mode and fits the
 * window to its names, and Returned ends the mode.
 */
#include "building/formVRI.h"

#include "building/formMaxRates.h"

#include "common/ui/ScreenWidth.h"

TfrmVRI* frmVRI = nullptr;

namespace {
constexpr int kNarrowest = 497;
} // namespace

TfrmVRI::TfrmVRI(QWidget* parent) : TBorrowingDialog(parent) {
    setObjectName(QStringLiteral("frmVRI"));
    setWindowTitle(QStringLiteral("Виды разрешенного использования"));
    resize(kNarrowest, 366);
    if (!frmVRI) frmVRI = this;
}

TfrmVRI::~TfrmVRI() {
    // Hiding happens here because virtual calls from the base destructor would no longer reach
    // this class's overrides.
    FormHide();
    if (frmVRI == this) frmVRI = nullptr;
}

QWidget* TfrmVRI::BorrowedForm() const {
    return frmMaxRates;
}

void TfrmVRI::Borrowed() {
    frmMaxRates->SetPickerMode(true);
    FitToNames();
}

// As wide as the longest group name needs, within the screen.
void TfrmVRI::FitToNames() {
    WidenWithinScreen(this, frmMaxRates->NamesWidth(), kNarrowest);
}

void TfrmVRI::Returned() {
    frmMaxRates->SetPickerMode(false);
}
