#pragma once

#include "land/TabForm.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDBEdit;
class TfrmCategory;
class TfrmKLADR;

// The settings page of the open project, on the left of the "Настройки" tab: where the database
// lies and its region, the current address object and land category that the tabs start from,
// the decimals of costs, rates and levies, the date format of the XML exports, the flags of the
// run that leave plots out of the tax potential, and the two accounts. Read only for the
// restricted user.
class TfrmProperty : public TTabForm {
    Q_OBJECT
public:
    // Docks itself into the main window's settings page.
    explicit TfrmProperty(QWidget* parent = nullptr);

    QGroupBox* gbDatabase = nullptr;
    QLineEdit* edReg = nullptr;
    TfrmKLADR* frmKLADR = nullptr;
    TfrmCategory* frmCategory = nullptr;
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
    QGroupBox* gbNoPotential = nullptr;
    QCheckBox* cbNoEdZem = nullptr;
    QCheckBox* cbNoObosUch = nullptr;
    QCheckBox* cbNoCost = nullptr;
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
    TfrmCategory* CategoryFrame() override { return frmCategory; }
    void ApplyProjectData(const QString& kladr, int categoryId) override;

    // --- handlers ---
    void AddressChanged(const QString& code);
    void CategoryChanged(int categoryId);
    void udLenUPKSChangingEx(QSpinBox* upDown, TDBEdit* edit, int newValue);
    void dbLenUPKSChange(TDBEdit* edit, QSpinBox* upDown);
    void dbXMLDateFmtChange();
    void cbNoEdZemClick();
    void btBeginPropClick();
    void btAdmPassClick();
    void btUserPassClick();

private:
    // Puts the ProjectData row into edit state; false while nothing may be written.
    bool EditProjectData();
    // Posts the ProjectData row; a database error is shown and the edit cancelled.
    void PostProjectData();
};

extern TfrmProperty* frmProperty;
