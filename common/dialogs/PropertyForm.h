#pragma once

#include "common/dialogs/TabForm.h"

#include <array>
#include <vector>

class QBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDBEdit;
class TDatabaseMainWindow;
class TDatabaseModule;

namespace db {
class TDataSet;
}

// The label and hint of one of the project's four decimals, in the words of the program's own
// objects.
struct TDecimalTexts {
    const char* label;
    const char* hint;
};

// What tells one program's settings page from the other's.
struct TPropertyFormSetup {
    // The window the page docks into, at place `place`, and whose tabs it keeps in step.
    TDatabaseMainWindow* window = nullptr;
    int place = 0;
    // The data module whose ProjectData row the page edits.
    TDatabaseModule* module = nullptr;
    // The places whose address frames follow the project's current address object.
    std::vector<int> addressPlaces;
    // The decimals of specific cost, cost, tax rate and levy, in this order.
    std::array<TDecimalTexts, 4> decimals{};
};

// The settings page of the open project, on the left of the "Настройки" tab: where the database
// lies and its region, the current address object that the tabs start from, the decimals of
// costs, rates and levies, the date format of the XML exports and the two accounts. Read only for
// the restricted user. Each program's page derives from it, gives it its texts and tabs, adds
// what only that program keeps and then docks itself (Dock).
class TPropertyForm : public TTabForm {
    Q_OBJECT
public:
    TPropertyForm(const TPropertyFormSetup& setup, QWidget* parent = nullptr);

    QGroupBox* gbDatabase = nullptr;
    QLineEdit* edReg = nullptr;
    TfrmKLADR* frmKLADR = nullptr;
    QLineEdit* edPath = nullptr;
    QLineEdit* edName = nullptr;
    QGroupBox* gbXMLDate = nullptr;
    TDBEdit* dbXMLDateFmt = nullptr;
    QLabel* lbXMLDate = nullptr;
    QGroupBox* gbDecimals = nullptr;
    TDBEdit* dbLenUPKS = nullptr;
    QSpinBox* udLenUPKS = nullptr;
    TDBEdit* dbLenKS = nullptr;
    QSpinBox* udLenKS = nullptr;
    TDBEdit* dbLenRate = nullptr;
    QSpinBox* udLenRate = nullptr;
    TDBEdit* dbLenSbor = nullptr;
    QSpinBox* udLenSbor = nullptr;
    QGroupBox* gbPasswords = nullptr;
    QPushButton* btAdmPass = nullptr;
    QPushButton* btUserPass = nullptr;
    QPushButton* btBeginProp = nullptr;

    // A setting that affects the tables changed since the page was shown.
    bool Changed = false;

    // --- the tab protocol ---
    void FormShow() override;
    void FormHide() override;
    void IdleUpdate() override;
    void ApplyProjectData(const QString& kladr, int categoryId) override;

    // --- handlers ---
    void AddressChanged(const QString& code);
    void udLenUPKSChangingEx(QSpinBox* upDown, TDBEdit* edit, int newValue);
    void dbLenUPKSChange(TDBEdit* edit, QSpinBox* upDown);
    void dbXMLDateFmtChange();
    void btBeginPropClick();
    void btAdmPassClick();
    void btUserPassClick();

protected:
    // The program's own settings return to their initial state with the others ("Начальные
    // настройки"), before the row is posted.
    virtual void ResetProgramSettings() {}

    // A labelled row of the database group, under the current address object.
    void AddRowAfterAddress(const QString& label, QWidget* widget);
    // A group of the program's own, under the decimals.
    void AddGroupAfterDecimals(QGroupBox* group);
    // Takes the page's place in the main window; the program's page calls it last in its
    // constructor, once all its controls exist.
    void Dock();

    bool Connected() const;
    db::TDataSet* ProjectData() const;
    // The project's row is open (it is not while no database is connected).
    bool ProjectDataOpen() const;
    // Puts the ProjectData row into edit state; false while nothing may be written.
    bool EditProjectData();
    // Posts the ProjectData row; false when it was not saved (a database error is shown and the
    // edit stays).
    bool PostProjectData();
    // Sets one field of the ProjectData row, in edit state, and posts the row; when the post
    // fails the field gets its former value back and the result is false.
    bool SaveProjectValue(const QString& fieldName, const QVariant& value);

    bool eventFilter(QObject* watched, QEvent* event) override;

    TDatabaseMainWindow* Window() const { return m_setup.window; }

private:
    // The project's address as the page shows it.
    void ShowAddress(const QString& kladr);

    TPropertyFormSetup m_setup;
    QBoxLayout* m_databaseLayout = nullptr;
    QBoxLayout* m_pageLayout = nullptr;
};
