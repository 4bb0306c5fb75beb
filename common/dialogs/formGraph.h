#pragma once

#include <QDialog>
#include <QStringList>

#include <array>
#include <utility>
#include <vector>

class BarMarks;
class PieMarks;
class QBarSeries;
class QBarSet;
class QCategoryAxis;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QPieSeries;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QValueAxis;
class QWidget;

namespace db {
class TDataSet;
}

// The chart window: bar charts of one indicator over the rows of a tax table tab (municipalities,
// settlements, or the use kinds of one municipality's rates), the current and the planned value
// of each row side by side, labelled with the row's running number; for the rates also each use
// kind's share of the levy as a pie. The tab sets DataSet and shows the window modally; the window
// tells the three tables apart by the dataset's component name and reads its columns by name.
// Every value mark and share label is the very text the tab's grid shows in the point's cell.
//
// The chart holds thirteen series, in a fixed order: 0-10 bars (levy pair, change in roubles,
// change as a ratio, area, then the minimum, average and maximum specific cost pairs), 11 and 12
// the pies of the current and planned shares. The chosen indicator decides which are active; the
// active series, marks and paging stay from one opening to the next.
class TfrmGraph : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSeriesCount = 13;
    static constexpr int kBarSeriesCount = 11;

    explicit TfrmGraph(QWidget* parent = nullptr);
    ~TfrmGraph() override;

    // The tab's dataset; set before the window is shown.
    db::TDataSet* DataSet = nullptr;
    // The Name of every loaded row, in row order (the hint of its bar).
    QStringList PointNames;

    QChart* Chart = nullptr;
    QChartView* ChartView = nullptr;
    QWidget* Panel1 = nullptr; // indicator and marks
    QComboBox* cbParam = nullptr;
    QCheckBox* cbMark = nullptr;
    QWidget* Panel2 = nullptr; // paging
    QPushButton* btPrew = nullptr;
    QPushButton* btNext = nullptr;
    QRadioButton* rbSteps = nullptr;
    QSpinBox* edPageSize = nullptr; // the page size with its up-down arrows
    QRadioButton* rbOnePage = nullptr;

    // --- handlers ---------------------------------------------------------------------------
    void FormShow();
    void cbParamSelect();
    void cbMarkClick();
    // The bar of point index is under the mouse (hovered) or was left: its row's name as the hint.
    void ChartMouseMove(bool hovered, int index);
    void btPrewClick();
    void btNextClick();
    void edPageSizeChange();
    void rbOnePageClick();
    void rbStepsClick();

    void SetTitles();
    void LoadSeries();
    // The indicator of line i of the list of the municipalities and settlements.
    void SelectSeries(int i);
    // The indicator of line i of the list of the rates.
    void SelectRatesSeries(int i);

    // --- what the window shows (also read by the tests) -------------------------------------
    bool IsSeriesActive(int index) const { return m_active.at(std::size_t(index)); }
    // Points loaded into a series, the value of one, and the running number of a point.
    int PointCount(int series) const;
    double PointValue(int series, int point) const;
    // The text of a point: its bar's mark or its slice's label.
    QString PointText(int series, int point) const;
    QString PointLabel(int point) const;
    QString SeriesTitle(int series) const;
    QString LeftAxisTitle() const;
    QString BottomAxisTitle() const;
    bool MarksVisible(int series) const;
    bool LegendVisible() const;
    // The value marks of the bars shown, and those of the pie of the current (0) or the planned
    // (1) shares.
    const BarMarks& Marks() const { return *m_marks; }
    const PieMarks& ShareMarks(int pie) const { return *m_pieMarks.at(std::size_t(pie)); }
    // The running numbers written under the bars of the page shown, at their points' positions
    // on the page (0 for its first point).
    std::vector<std::pair<int, QString>> BottomLabels() const;
    // Points per page (0: all on one page), the page shown (1-based) and the page count.
    int MaxPointsPerPage() const { return m_pointsPerPage; }
    int Page() const { return m_page; }
    int PageCount() const;
    // Running numbers of the first and last point on the page shown (0, 0 without points).
    std::pair<int, int> ShownPoints() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool IsRatesDataSet() const;
    void SetActiveSeries(unsigned mask, const QString& leftTitle);
    void ShowPage();
    void RescaleValueAxis();
    void LabelBottomAxis();
    QString MarkText(int set, int category) const;
    void ShowIndicatorOfActiveSeries();
    void HideUnlistedLegendMarkers();
    void SetPointsPerPage(int points);

    // Every point's value of each bar series; the bar sets hold the page shown.
    std::array<std::vector<double>, kBarSeriesCount> m_values;
    // Every point's text as the grid shows its cell: the marks of the bars.
    std::array<std::vector<QString>, kBarSeriesCount> m_texts;
    QStringList m_labels; // running numbers
    std::array<QBarSet*, kBarSeriesCount> m_bars{};
    BarMarks* m_marks = nullptr;
    std::array<QPieSeries*, 2> m_pies{};
    std::array<PieMarks*, 2> m_pieMarks{};
    std::array<bool, kSeriesCount> m_active{};
    QBarSeries* m_barSeries = nullptr;
    QCategoryAxis* m_bottomAxis = nullptr;
    QValueAxis* m_leftAxis = nullptr;
    int m_pointsPerPage = 10;
    int m_page = 1;
    int m_pointCount = 0;
};

// Created at start-up and kept for the whole run.
extern TfrmGraph* frmGraph;
