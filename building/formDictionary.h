#pragma once

#include "common/dialogs/IndicatorsTab.h"

#include <functional>

class QToolBar;

// The indicators tab "Показатели": the minimum, average and maximum specific cadastral cost of
// the seven kinds of objects, per territory, cadastral block or object. The grid only shows them;
// the commands load them from Excel (replacing the table), delete them all and export them as
// the cost dictionary of objects. A restricted user only looks and exports.
class TfrmDictionary : public TIndicatorsTab {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 25;
    static constexpr int kHeaderRows = 4;

    explicit TfrmDictionary(QWidget* parent = nullptr);
    ~TfrmDictionary() override;

    QToolBar* ToolBar2 = nullptr;

    // The Excel import of the indicators: true when a mapping was confirmed and a load ran
    // (InsertedRecordCount then tells how many rows it inserted). LoadDictionaryFromExcel unless
    // a test puts a stand-in here.
    std::function<bool()> LoadExcel;

    // --- the tab protocol ------------------------------------------------------------------
    void IdleUpdate() override;

    // --- commands --------------------------------------------------------------------------
    void tbLoadExcelClick() override;
    void tbSaveXMLClick() override;

protected:
    db::Connection* Connection() const override;
    db::TDataSet* Indicators() const override;
    // Every row: the table holds the project's indicators only.
    QString ShownRows(QVariantList& params) override;
    void SetUpColumns() override;
};

extern TfrmDictionary* frmDictionary;
