#pragma once

#include <QStringList>
#include <QWidget>

class BarMarks;
class PieMarks;
class QCategoryAxis;
class QBarSeries;
class QBarSet;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QPieSeries;
class QValueAxis;

// "Почвенные разности": the charts of the land users' soils tab, shown beside it without being
// modal. Pies of the areas and numbers of soil varieties by suitability and agro sub-zone, bars
// of specific costs and areas by soil code, for the tab's land user or for every land user under
// the tab's address. The tab rebuilds it after each requery while it is shown.
class TfrmZPGraph : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZPGraph(QWidget* parent = nullptr);
    ~TfrmZPGraph() override;

    QComboBox* cbTypeGraph = nullptr;
    QCheckBox* cbMarks = nullptr;
    QCheckBox* cbPercent = nullptr;
    QChartView* Chart = nullptr;
    QPieSeries* Series1 = nullptr; // the pie kinds
    QBarSeries* Bars = nullptr;    // the bar kinds: Series2, and Series3 beside it in kind 8
    QBarSet* Series2 = nullptr;
    QBarSet* Series3 = nullptr;
    QCategoryAxis* BottomAxis = nullptr; // the labels of the bars, under them
    QValueAxis* LeftAxis = nullptr;

    // Rebuilds the chart from the land users' soils tab's address and land user.
    void LoadChart();

    void cbTypeGraphSelect();
    void cbPercentClick();
    void cbMarksClick();
    // The bar under the mouse names its soil code (or cost) in a hint.
    void BarHovered(bool status, int index);

    // The value marks of the bars shown.
    const BarMarks& Marks() const { return *m_marks; }
    // The marks of the pie's slices shown.
    const PieMarks& SliceMarks() const { return *m_pieMarks; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    int kind() const;
    void ShowMarks();
    void FitBottomLabels();

    QStringList m_labels;     // the bars' labels as the kind gives them
    QStringList m_sliceNames; // the pie's slices' names as the kind gives them
    BarMarks* m_marks = nullptr;
    PieMarks* m_pieMarks = nullptr;
};

extern TfrmZPGraph* frmZPGraph;
