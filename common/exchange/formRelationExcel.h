#pragma once

#include "common/exchange/ThreadLoadExcel.h"

#include <QDialog>
#include <QStringList>

#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
namespace db {
class TDataSet;
enum class FieldType;
} // namespace db

// The column mapping of an Excel import: the user pairs the sheet's columns (named by the header
// row's cells) with the fields of the calling tab's dataset that carry a tag (1 to 9 offered, 10
// and above offered and mandatory). The pairs survive from one showing to the next until the
// import dialog finds another dataset or the user starts afresh; "Загрузить" hands them over in
// Relations, which the import workers read.
class TfrmRelationExcel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRelationExcel(QWidget* parent = nullptr);

    int ShowModal() { return exec(); }

    // Set by the import dialog before each showing: the header row's texts of the preview, column
    // 1 first, and the dataset whose tagged fields are offered.
    QStringList ExcelColumns;
    db::TDataSet* DataSet = nullptr;

    // The last accepted mapping, in the order the pairs were made.
    RelationArray Relations;
    // Database columns still to pair before "Загрузить" is allowed.
    int MandatoryLeft = 0;

    // The building program's reminder: pairing one of these fields of its dataset while no pair
    // is for "KLADR" says that the municipalities need the settlements' codes.
    std::vector<std::pair<const db::TDataSet*, QString>> KLADRReminderFields;

    // The note behind a field's label that tells its type.
    static QString TypeSuffix(db::FieldType type);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QListWidget* lbExcel;
    QListWidget* lbBase;
    QListWidget* lbExcelBase;
    QPushButton* btAdd;
    QPushButton* btDel;
    QPushButton* btRefesh;
    QCheckBox* cbNotDelExcel;
    QCheckBox* cbNoSort;
    QPushButton* bbOk;
    QPushButton* BitBtn2;

    // Closes with the result; a close with OK is refused while a mandatory column has no pair.
    void done(int result) override;

    // Empties the pairs, so that the next showing starts afresh.
    void ClearPairs();

    // Button states; the main window's idle handler calls it while the dialog is shown.
    void IdleUpdate();

public Q_SLOTS:
    void FormShow();
    void btAddClick();
    void btDelClick();
    void bbOkClick();
    void btRefeshClick();
    void cbNoSortClick();
    void lbExcelDblClick();
    void lbExcelBaseDblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillLists();
    void FitToNames();
    void SetSorting();
    static QListWidgetItem* AddItem(QListWidget* list, const QString& text, int number);
};

extern TfrmRelationExcel* frmRelationExcel;
