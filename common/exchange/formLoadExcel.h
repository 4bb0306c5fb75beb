#pragma once

#include "common/exchange/ThreadLoadExcel.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TVantDBGrid;
namespace db {
class TDataSet;
}

// The one dialog through which the table tabs import workbooks: the user picks a workbook, sees
// its first rows, says in which row the column titles stand and from which row the data begin,
// chooses one workbook or every workbook of its folder, pairs the columns in the mapping dialog
// and watches the protocol while one worker per workbook loads it. The calling tab sets
// ImportKind, DataSet, TerritoryName (and CategoryID) and learns whether a load ran from the
// mapping dialog's result:
//
//     frmRelationExcel->setResult(QDialog::Rejected);
//     frmLoadExcel->ImportKind = 1; frmLoadExcel->DataSet = dm->adsParcels; ...
//     frmLoadExcel->ShowModal();
//     if (frmRelationExcel->result() == QDialog::Accepted) { /* reload */ }
class TfrmLoadExcel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLoadExcel(QWidget* parent = nullptr);
    ~TfrmLoadExcel() override;

    int ShowModal() { return exec(); }

    // Set by the calling tab before each showing.
    int ImportKind = 0;
    db::TDataSet* DataSet = nullptr;
    QString TerritoryName; // shown in brackets after the caption; emptied when the dialog closes
    int CategoryID = 0;
    // The LIKE mask of the building tab's territory; the dialog keeps it for the tab that set it
    // (a tab without a territory leaves it as it is).
    QString TerritoryMask;

    // The program's part, set at start-up: what a worker takes of the GUI thread before it starts
    // (the database path, the region, its classifier codes); a question asked before a batch of
    // a kind (false: nothing is loaded); what is freed after every batch.
    std::function<void(TLoadExcelData&)> PrepareWorker;
    std::function<bool(int importKind)> ConfirmBatch;
    std::function<void()> FinishBatch;

    QString FileName;
    TVantDBGrid* Grid = nullptr; // the preview, "ExcelData"
    const db::TDataSet* LastDataSet = nullptr;
    QString BaseCaption;
    TLoadExcelData* Worker = nullptr;

    // Rows shown in the preview at most.
    static constexpr int kPreviewRows = 100;

    QGroupBox* gbLoad;
    QRadioButton* rbFile;
    QRadioButton* RadioButton2;
    QLineEdit* edPath;
    QPushButton* btGetPath;
    QSpinBox* udRowHeader; // "Названия столбцов в строке №"
    QSpinBox* udRowLoad;   // "Загружать со строки №"
    QPushButton* btFormLoad;
    QTabWidget* PageControl;
    QWidget* tsPreview;
    QWidget* tsProtocol;
    QPushButton* bbClosePreview;
    QListWidget* lbProtocol;
    QPushButton* bbSaveProtocol;
    QPushButton* bbClose;

    // Builds the preview of sheet 1 of the workbook; false when it cannot be read (said in a box).
    bool OpenPreview(const QString& path);
    // Loads one workbook by a worker under the progress dialog and waits for it.
    void StartWorker(const QString& path, const RelationArray* relations, bool firstOfBatch);

    QStringList ProtocolLines() const;
    void AddProtocolLines(const QStringList& lines);

public Q_SLOTS:
    void btGetPathClick();
    void btFormLoadClick();
    void bbSaveProtocolClick();
    void udRowHeaderChanged(int row);
    void udRowLoadChanged(int row);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool event(QEvent* event) override;

private:
    void FreeWorker();
    QStringList HeaderTexts() const;
    int ShownRows() const;

    bool m_tableReplaced = false; // a workbook of the running batch has replaced the kind's table
};

// The question "Загрузка данных" (delete the data first, or add to it); created at start-up with
// the other forms.
class TfrmLoadQuestion : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLoadQuestion(QWidget* parent = nullptr);
    QRadioButton* rbDelete;
    QRadioButton* rbAdd;
};

// Shows the import dialog for a tab: its kind, dataset, territory text and land category, and the
// mask of its territory that the dialog keeps (a tab without a territory gives none and the dialog
// keeps the mask it has); true when the user accepted a mapping and a load ran (the tab then
// reloads).
bool ShowExcelImport(int importKind, db::TDataSet* dataSet, const QString& territory, int categoryId = 0,
                     const std::optional<QString>& territoryMask = std::nullopt);

extern TfrmLoadExcel* frmLoadExcel;
extern TfrmLoadQuestion* frmLoadQuestion;
