#pragma once

#include "land/TabForm.h"

class QToolBar;
class QToolButton;
class TfrmCategory;
class TVantDBGrid;

// The cost indicators tab "Показатели": the minimum, average and maximum specific cadastral cost
// of each segment per territory, for the land category chosen in the tab's category frame. The
// grid only shows them; the commands import, delete the category's indicators and export them as
// the cost dictionary.
class TfrmDictionary : public TTabForm {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 54;
    static constexpr int kStoredSegments = 17;

    explicit TfrmDictionary(QWidget* parent = nullptr);
    ~TfrmDictionary() override;

    QToolBar* ToolBar = nullptr;
    TfrmCategory* frmCategory = nullptr;
    QToolButton* tbLoadExcel = nullptr;
    QToolButton* tbDelete = nullptr;
    QToolButton* tbSaveXML = nullptr;

    TVantDBGrid* Grid = nullptr; // "DBDictionary", created by the first LoadTable
    int CategoryID = -1;         // the category of the last ReloadData, -1 for none
    int SegmentCount = 14;       // segments shown

    // --- the tab protocol ------------------------------------------------------------------
    void LoadTable() override;
    void IdleUpdate() override;
    TfrmCategory* CategoryFrame() override { return frmCategory; }
    void ApplyProjectData(const QString& kladr, int categoryId) override;
    TVantDBGrid* DataGrid() const override { return Grid; }

    void ReloadData(bool keepPosition);
    void CategoryChanged();

    // --- commands --------------------------------------------------------------------------
    void tbLoadExcelClick();
    void tbDeleteClick(QObject* sender) override;
    void tbSaveXMLClick();

private:
    void CreateToolBar();
    void SetUpColumns();
};

extern TfrmDictionary* frmDictionary;
