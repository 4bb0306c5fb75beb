#pragma once

#include "common/exchange/ThreadSaveXML.h"

#include <QDialog>

#include <array>
#include <functional>

class QBoxLayout;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class TDBEdit;

namespace db {
class Connection;
class TDataSet;
} // namespace db

// What a program gives its XML export dialog once, at start-up.
struct SaveXMLSetup {
    // The program's dataset of its one-row settings table (ProjectData), which the dialog edits.
    db::TDataSet* projectData = nullptr;
    // The program's connection (the dialog counts the cadastral regions on it) and the path a
    // worker opens its own connection to.
    db::Connection* connection = nullptr;
    std::function<QString()> databasePath;
    CostResultSource source;
    // Mode 2: the program's cost dictionary writer.
    TSaveXML::DictionaryWriter saveDictionary;
    // The building program's cost results: the choice "С разбивкой по кадастровым кварталам" or
    // "Без разбивки по кадастровым кварталам" is offered and kept in BreakKvartal, and gives the
    // export mode 1 or 0; the by-dates check box stays as it was left between showings.
    bool blockBreakChoice = false;
    // False while the logged-in user may not change the project (the restricted user): the
    // dialog's data is then shown read-only and nothing of it is stored, while the export itself
    // runs with what is stored. Unset: the dialog writes.
    std::function<bool()> mayWrite = {};
};

// The dialog "Выгрузка УПКСЗ и КСЗ в XML": it edits the cost-document, sender and recipient data
// of the project in place, checks them, asks for the file and runs the export (the cost results
// of the plots, or the cost dictionary of one land category) under the progress dialog. It
// closes when the export has ended.
//
// The tabs open it through one call each:
//     frmSaveXML->ExportCostResults();               // plots tab, "Выгрузить данные в XML"
//     frmSaveXML->ExportDictionary(categoryID);      // indicators tab, the tab's category
class TfrmSaveXML : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSaveXML(SaveXMLSetup setup, QWidget* parent = nullptr);
    ~TfrmSaveXML() override;

    int ShowModal() { return exec(); }
    // The plots or objects tab: the regions may go to separate files; the cost results are
    // written.
    int ExportCostResults();
    // The indicators tab: the cost dictionary of the category (1 to 7).
    int ExportDictionary(int categoryID);

    // 1 cost results, 2 cost dictionary; the caller sets it (the plots and objects tabs pass -1:
    // 1, or with the choice of blocks 1 or 0 as the choice shown, BreakKvartal's, says).
    int ExportMode = 1;
    bool ByDates = false;
    int CategoryID = 0;
    QString XMLDateFormat;
    TSaveXML* Worker = nullptr;

    QGroupBox* GroupBox4;
    TDBEdit* DBEdit2;
    QToolButton* DateTimePicker2;
    QGroupBox* GroupBox1;
    TDBEdit* DBEdit3;
    TDBEdit* DBEdit4;
    TDBEdit* DBEdit5;
    QToolButton* DateTimePicker5;
    QGroupBox* GroupBox2;
    TDBEdit* DBEdit6;
    TDBEdit* DBEdit7;
    TDBEdit* DBEdit8;
    TDBEdit* DBEdit9;
    TDBEdit* DBEdit10;
    TDBEdit* DBEdit11;
    QGroupBox* GroupBox3;
    TDBEdit* DBEdit12;
    TDBEdit* DBEdit13;
    QCheckBox* cbDivXMLReg;
    QCheckBox* cbSaveDataXML;
    QLabel* lbStart;
    QDateEdit* dtpStart;
    QLabel* lbEnd;
    QDateEdit* dtpEnd;
    QCheckBox* cbZeroNoSave;
    QRadioButton* rbBreak;
    QRadioButton* rbNoBreak;
    QPushButton* bbExport;

    // The part sizes of the cost results (tests force small ones).
    CostResultWriter::Limits Limits;
    // The day the export takes as today (names, upload date); the current day when not set.
    std::function<double()> Today;

public Q_SLOTS:
    void cbDivXMLRegClick();
    void cbSaveDataXMLClick();
    void rbBreakClick();
    void bbExportClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    bool PostProjectData();
    bool PostRow();
    bool mayWrite() const;
    bool CheckRequired();
    XMLExportProject ProjectSnapshot(double today) const;
    void StartWorker(int mode, const QString& chosenPath, const XMLPartNames& names, const XMLExportProject& project);
    void FreeWorker();
    void ClearDate(TDBEdit* edit);
    // Stores an export option in its column of the settings row (posted with the dialog's edits).
    void StoreOption(const QString& column, const QVariant& value);
    bool StoredFlag(const QString& column) const;
    // What the export click makes of the caller's mode.
    int ChosenExportMode() const;
    // The edits of the cost document, greyed while the export goes by dates.
    std::array<TDBEdit*, 4> DocumentEdits() const;
    struct EditRow {
        const char16_t* label;
        const char* field;
        TDBEdit** edit;
    };
    // A group of labelled edits of the settings row's fields, added to the layout.
    QGroupBox* EditGroup(QBoxLayout* layout, const QString& caption, std::initializer_list<EditRow> rows);
    QToolButton* MakeDatePicker(TDBEdit* edit);
    void StorePickedDay(TDBEdit* edit, QMenu* menu, QDate date);
    QString Text(const char* field) const;

    SaveXMLSetup m_setup;
    QList<TDBEdit*> m_edits;
    QString m_lastFolder;
};

// Created by the program at start-up.
extern TfrmSaveXML* frmSaveXML;
