#pragma once

#include "common/dialogs/IndicatorsTab.h"
#include "land/TabForm.h"

class QToolBar;
class TfrmCategory;

// The cost indicators tab "Показатели": the minimum, average and maximum specific cadastral cost
// of each segment per territory, for the land category chosen in the tab's category frame. The
// grid only shows them; the commands import, delete the category's indicators and export them as
// the cost dictionary.
class TfrmDictionary : public TIndicatorsTab {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 54;
    static constexpr int kStoredSegments = 17;

    explicit TfrmDictionary(QWidget* parent = nullptr);
    ~TfrmDictionary() override;

    QToolBar* ToolBar = nullptr;
    TfrmCategory* frmCategory = nullptr;

    int CategoryID = -1;   // the category of the last ReloadData, -1 for none
    int SegmentCount = 14; // segments shown

    // --- the tab protocol ------------------------------------------------------------------
    void IdleUpdate() override;
    TfrmCategory* CategoryFrame() override { return frmCategory; }
    void ApplyProjectData(const QString& kladr, int categoryId) override;

    void CategoryChanged();

    // --- commands --------------------------------------------------------------------------
    void tbLoadExcelClick() override;
    void tbSaveXMLClick() override;

protected:
    db::Connection* Connection() const override;
    db::TDataSet* Indicators() const override;
    // The indicators of the category chosen in the frame, which becomes CategoryID.
    QString ShownRows(QVariantList& params) override;
    void SetUpColumns() override;

private:
    void CreateToolBar();
};

extern TfrmDictionary* frmDictionary;
