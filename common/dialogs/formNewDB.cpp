/*
 * Collects what a new database needs (region, folder, file name and the administrator's pair) and
 * creates nothing itself. UpdateOk enables OK once region, folder and name are set. accept then
 * checks the target file and the repeated password, and closes the dialog only when both pass. The
 * getters read the fields directly, so DatabasePath is built the same way for the check in accept
 * and for the caller afterwards. Extension, StartFolder and OpenDatabasePath have to be set before
 * the dialog is shown.
 */
#include "common/dialogs/formNewDB.h"

#include "common/ui/AppMessageBox.h"
#include "common/ui/FileChooser.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TfrmNewDB* frmNewDB = nullptr;

namespace {
constexpr int kMaxAccountLength = 20;

// Yields a folder that a file name can be appended to directly: on Windows " C:\Data " becomes
// "C:/Data/", and "C:/" stays as it is. Blank input stays empty, because adding the slash would
// turn it into "/", the root folder.
QString WithTrailingSeparator(QString folder) {
    folder = QDir::fromNativeSeparators(folder.trimmed());
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

QLineEdit* NewAccountField(QWidget* parent, bool password) {
    auto* field = new QLineEdit(parent);
    field->setMaxLength(kMaxAccountLength);
    if (password) field->setEchoMode(QLineEdit::Password);
    return field;
}
} // namespace

TfrmNewDB::TfrmNewDB(const QString& extension, QWidget* parent) : QDialog(parent), Extension(extension) {
    setWindowTitle(QStringLiteral("Новая база данных"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    cbRegion = new QComboBox(this);
    cbRegion->setEditable(false);
    cbRegion->setMaxVisibleItems(20);
    edPath = new QLineEdit(this);
    btGetPath = new QToolButton(this);
    btGetPath->setText(QStringLiteral("..."));
    edName = new QLineEdit(this);
    edAdmin = NewAccountField(this, false);
    edAdmPass = NewAccountField(this, true);
    edAdmPass2 = NewAccountField(this, true);

    auto* buttons = new QDialogButtonBox(this);
    bbOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    bbOk->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmNewDB::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(edPath);
    pathRow->addWidget(btGetPath);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Субъект Российской Федерации"), cbRegion);
    fields->addRow(QStringLiteral("Расположение базы данных"), pathRow);
    fields->addRow(QStringLiteral("Название файла базы данных"), edName);
    fields->addRow(QStringLiteral("Администратор"), edAdmin);
    fields->addRow(QStringLiteral("Пароль администратора"), edAdmPass);
    fields->addRow(QStringLiteral("Повтор пароля администратора"), edAdmPass2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(520);
    cbRegion->setMinimumWidth(320);

    // activated fires only when the user picks an item, so FillRegions can fill and reset the list
    // without overwriting the file name. currentIndexChanged fires for changes made by code too,
    // which keeps the OK button in step after such a reset.
    connect(cbRegion, &QComboBox::activated, this, &TfrmNewDB::cbRegionSelect);
    connect(cbRegion, &QComboBox::currentIndexChanged, this, &TfrmNewDB::UpdateOk);
    connect(edPath, &QLineEdit::textChanged, this, &TfrmNewDB::UpdateOk);
    connect(edName, &QLineEdit::textChanged, this, &TfrmNewDB::UpdateOk);
    connect(btGetPath, &QToolButton::clicked, this, &TfrmNewDB::btGetPathClick);
    // No signal has come from the fields yet, so the disabled state of OK has to be set here.
    UpdateOk();
}

void TfrmNewDB::FillRegions(const QList<KladrRegion>& regions) {
    QList<KladrRegion> sorted = regions;
    // The comparison follows the user's locale, since ordering by character codes would misplace
    // letters such as "Ё". The sort is stable, so regions with equal names keep their given order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const KladrRegion& a, const KladrRegion& b) {
        return QString::localeAwareCompare(a.RNAME, b.RNAME) < 0;
    });
    cbRegion->clear();
    for (const KladrRegion& region : sorted)
        cbRegion->addItem(region.RNAME, region.CODE);
    // A combo box selects the first item added to it when it was empty. Dropping that selection
    // makes the user choose a region, and OK stays disabled until then.
    cbRegion->setCurrentIndex(-1);
}

void TfrmNewDB::showEvent(QShowEvent* event) {
    // A list that is already filled is kept, so a later showing does not lose the selected region.
    // Without dmk the list stays empty and OK cannot become enabled.
    if (cbRegion->count() == 0 && dmk) FillRegions(dmk->adqRegions());
    QDialog::showEvent(event);
    cbRegion->setFocus();
}

void TfrmNewDB::cbRegionSelect(int index) {
    // The region's name becomes the suggested file name, and each new pick replaces what was typed
    // there before.
    if (index >= 0) edName->setText(cbRegion->itemText(index));
}

void TfrmNewDB::btGetPathClick() {
    const QString folder =
        ChooseFolder(QStringLiteral("Расположение новой базы данных"),
                     edPath->text().trimmed().isEmpty() ? StartFolder : edPath->text(), this);
    // An empty result from the chooser leaves the former path in place.
    if (!folder.isEmpty()) edPath->setText(WithTrailingSeparator(folder));
}

void TfrmNewDB::UpdateOk() {
    bbOk->setEnabled(cbRegion->currentIndex() >= 0 && !edPath->text().trimmed().isEmpty() &&
                     !edName->text().trimmed().isEmpty());
}

QString TfrmNewDB::DatabaseFolder() const {
    return WithTrailingSeparator(edPath->text());
}
// The extension is added here, so the name field holds only the base name: " base " with ".mds"
// gives "base.mds".
QString TfrmNewDB::DatabaseFileName() const {
    return edName->text().trimmed() + Extension;
}
QString TfrmNewDB::RegionCode() const {
    // With no region selected the item data is invalid and the code comes out as an empty string.
    return cbRegion->currentData().toString();
}
QString TfrmNewDB::AdminName() const {
    return edAdmin->text();
}
QString TfrmNewDB::AdminPassword() const {
    return edAdmPass->text();
}

void TfrmNewDB::accept() {
    // accept is a public slot and can be reached without the button, so the button's state is
    // checked again.
    if (!bbOk->isEnabled()) return;
    const QString path = DatabasePath();
    // QFileInfo equality compares file locations, not path strings, so the open database is
    // recognised below even when its path is spelled differently, for example with "..".
    const QFileInfo target(path);
    if (target.exists()) {
        // The open database is never replaced by a template copy under it.
        if (!OpenDatabasePath.isEmpty() && target == QFileInfo(OpenDatabasePath)) {
            AppMessageBox(QStringLiteral("Файл ") + QDir::toNativeSeparators(path) +
                              QStringLiteral(" открыт в программе. Задайте другое название файла."),
                          AppMsg::Error);
            return;
        }
        // Only the answer No stops here. The question comes before the password comparison, so
        // confirming again after a mismatch asks it again.
        if (AppMessageBox(QStringLiteral("Файл ") + QDir::toNativeSeparators(path) +
                              QStringLiteral(" существует. Перезаписать имеющийся файл?"),
                          AppMsg::Question) == AppMsg::No)
            return;
    }
    if (edAdmPass->text() != edAdmPass2->text()) {
        AppMessageBox(QStringLiteral("Введенные пароли не совпадают!!!"), AppMsg::Error);
        return;
    }
    QDialog::accept();
}
