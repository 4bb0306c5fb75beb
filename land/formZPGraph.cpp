/*
 * Draws the charts of the land users' soils tab in a separate window. One chart holds a pie series
 * and a bar series with its axes, and LoadChart shows whichever the selected kind needs. LoadChart
 * reads the address and land user from the tab, queries the points and fills the series, then has
 * the labels and marks fitted. Changing the marks or the percent option only rewrites labels and
 * does not query again.
 */
#include "land/formZPGraph.h"

#include "common/core/FloatFormat.h"
#include "common/db/SqlError.h"
#include "common/dialogs/ChartLook.h"
#include "common/kladr/frameKLADR.h"
#include "common/ui/ErrorMessage.h"
#include "land/DataMode.h"
#include "land/SoilCharts.h"
#include "land/formZorPochvy.h"

#include <QCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <QVBoxLayout>

TfrmZPGraph* frmZPGraph = nullptr;

namespace {

// A slice's name is wrapped into lines of about this many characters.
constexpr int kSliceNameChars = 22;

} // namespace

// Qt::Window makes this a window of its own even when it has a parent.
TfrmZPGraph::TfrmZPGraph(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmZPGraph"));
    setWindowTitle(QStringLiteral("Почвенные разности"));
    resize(800, 560);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Вид диаграммы"), this));
    cbTypeGraph = new QComboBox(this);
    cbTypeGraph->setObjectName(QStringLiteral("cbTypeGraph"));
    // Items are added in kind order, so the combo box index is the kind number passed to
    // SoilChartKindAt.
    for (int k = 0; k < kSoilChartKindCount; ++k)
        cbTypeGraph->addItem(QString::fromUtf8(SoilChartKindAt(k).line));
    cbTypeGraph->setCurrentIndex(0);
    top->addWidget(cbTypeGraph, 1);
    cbMarks = new QCheckBox(QStringLiteral("Подписи"), this);
    cbMarks->setChecked(true);
    top->addWidget(cbMarks);
    cbPercent = new QCheckBox(QStringLiteral("В процентах"), this);
    top->addWidget(cbPercent);
    layout->addLayout(top);

    auto* chart = new QChart;
    SetUpChart(chart);
    chart->legend()->hide();
    Series1 = new QPieSeries(chart);
    chart->addSeries(Series1);
    Bars = new QBarSeries(chart);
    Series2 = new QBarSet(QString(), Bars);
    Series2->setColor(QColor(0xFF, 0x80, 0x00));
    // Created but not appended: LoadChart adds this set to the bars only for kind 8.
    Series3 = new QBarSet(QString(), Bars);
    Bars->append(Series2);
    chart->addSeries(Bars);
    BottomAxis = new QCategoryAxis(chart);
    // Bars stand at whole numbers, so a label has to sit on its value and not between two values.
    BottomAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    BottomAxis->setGridLineVisible(false);
    LeftAxis = new QValueAxis(chart);
    chart->addAxis(BottomAxis, Qt::AlignBottom);
    chart->addAxis(LeftAxis, Qt::AlignLeft);
    Bars->attachAxis(BottomAxis);
    Bars->attachAxis(LeftAxis);
    // Areas and costs are whole numbers.
    m_marks = new BarMarks(chart, Bars,
                           [](int, int, double value) { return FormatFloat(QStringLiteral(",0"), value); });
    m_pieMarks = new PieMarks(chart, Series1);
    // The room for each label depends on the plot's width, so labels are fitted again whenever the
    // plot area changes.
    connect(chart, &QChart::plotAreaChanged, this, [this] { FitBottomLabels(); });
    Chart = new QChartView(chart, this);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(Chart, 1);

    // activated is sent for the user's choice only, so setting the index from code does not reload
    // the chart.
    connect(cbTypeGraph, &QComboBox::activated, this, [this] { cbTypeGraphSelect(); });
    connect(cbPercent, &QCheckBox::clicked, this, [this] { cbPercentClick(); });
    connect(cbMarks, &QCheckBox::clicked, this, [this] { cbMarksClick(); });
    for (QBarSet* set : {Series2, Series3})
        connect(set, &QBarSet::hovered, this, &TfrmZPGraph::BarHovered);
    if (!frmZPGraph) frmZPGraph = this;
}

TfrmZPGraph::~TfrmZPGraph() {
    if (frmZPGraph == this) frmZPGraph = nullptr;
}

int TfrmZPGraph::kind() const {
    // With nothing selected the index is -1, which becomes kind 0.
    return std::max(0, cbTypeGraph->currentIndex());
}

void TfrmZPGraph::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Loaded on showing, so the chart reflects the tab's current address and land user.
    LoadChart();
}

void TfrmZPGraph::LoadChart() {
    const TfrmZorPochvy* tab = frmZorPochvy;
    QChart* chart = Chart->chart();
    const int k = kind();
    const SoilChartKind& look = SoilChartKindAt(k);

    // The title names the address, a comma and the land user, or only one of them.
    QString title = tab ? tab->frmKLADR->edAddress->text() : QString();
    const QString landUser = tab ? tab->cbZors->currentText() : QString();
    if (!title.isEmpty() && !landUser.isEmpty()) title += QStringLiteral(", ");
    chart->setTitle(title + landUser);

    Series1->clear();
    Series2->remove(0, Series2->count());
    Series3->remove(0, Series3->count());
    // take() removes the set without deleting it, so the same object can be appended again for
    // kind 8. The check avoids taking a set that is not there.
    if (Bars->barSets().contains(Series3)) Bars->take(Series3);
    if (k == 8) Bars->append(Series3);
    Series1->setVisible(look.pie);
    Bars->setVisible(!look.pie);
    BottomAxis->setVisible(!look.pie);
    LeftAxis->setVisible(!look.pie);
    Series2->setLabel(k == 8 ? QStringLiteral("УПЗР") : QString());
    Series3->setLabel(k == 8 ? QStringLiteral("Площадь") : QString());
    chart->legend()->setVisible(k == 8);
    LeftAxis->setTitleText(QString::fromUtf8(look.leftAxis));
    BottomAxis->setTitleText(QString::fromUtf8(look.bottomAxis));

    std::vector<SoilChartPoint> points;
    if (dm && dm->IsConnected() && tab) {
        RunShowingError([&] {
            // If the query fails, the error is shown, points stays empty and the chart is drawn
            // without data.
            points = SoilChartPoints(dm->ADOKadastrConnection, k, tab->ChosenZorID(), tab->frmKLADR->GetKLADR());
        });
    }
    double highest = 0;
    m_labels.clear();
    m_sliceNames.clear();
    for (const SoilChartPoint& point : points) {
        if (look.pie) {
            Series1->append(point.label, point.value);
            // The name is kept apart because ShowMarks overwrites the slice's label with the value
            // and the wrapped name.
            m_sliceNames << point.label;
            continue;
        }
        m_labels << point.label;
        Series2->append(point.value);
        if (k == 8) Series3->append(point.area);
        // Kind 8 draws two bars per label, so both count: with a value of 120 and an area of 300
        // the highest is 300, and the axis is asked to reach 330. Without bars it gets 1, so its
        // range is not empty.
        highest = std::max({highest, point.value, k == 8 ? point.area : 0.0});
    }
    FitBottomLabels();
    // Room above the tallest bar for its mark.
    SetNiceRange(LeftAxis, 0, highest > 0 ? highest * 1.1 : 1);
    ShowMarks();
}

void TfrmZPGraph::FitBottomLabels() {
    // At least one, so that an empty chart or a pie does not divide by zero or give the axis an
    // empty range.
    const qsizetype bars = std::max<qsizetype>(1, m_labels.size());
    // Half a step on each side keeps the outer bars whole: four bars stand at 0 to 3 and the range
    // is -0.5 to 3.5.
    BottomAxis->setRange(-0.5, bars - 0.5);
    // The plot area can still have no width before the chart is laid out; the window's width
    // stands in until plotAreaChanged brings the real one.
    const double plotWidth = Chart->chart()->plotArea().width() > 0 ? Chart->chart()->plotArea().width() : width();
    FitCategoryLabels(BottomAxis, m_labels, plotWidth / bars);
}

void TfrmZPGraph::ShowMarks() {
    const bool marks = cbMarks->isChecked();
    const QList<QPieSlice*> slices = Series1->slices();
    // Slices and m_sliceNames were filled together, so index i means the same group in both.
    // Labels are rewritten even while marks are hidden, so they are current when switched on.
    // percentage() is a fraction: 0.254 is shown as 25%.
    for (qsizetype i = 0; i < slices.size(); ++i) {
        QPieSlice* slice = slices.at(i);
        // The value or its percent, then the group's name, wrapped.
        const QString value = cbPercent->isChecked()
                                  ? QString::number(slice->percentage() * 100, 'f', 0) + QStringLiteral("%")
                                  : FormatFloat(QStringLiteral(",0"), slice->value());
        const QFont font = slice->labelFont();
        slice->setLabel(PieSliceLabel(value, m_sliceNames.value(i), font,
                                      QFontMetricsF(font).averageCharWidth() * kSliceNameChars));
        slice->setLabelPosition(QPieSlice::LabelOutside);
        slice->setLabelColor(Qt::black);
    }
    m_pieMarks->setVisible(marks);
    m_marks->setVisible(marks);
}

void TfrmZPGraph::cbTypeGraphSelect() {
    LoadChart();
    // Percentages are used in the slice labels only, so the box is disabled for bar kinds.
    cbPercent->setEnabled(SoilChartKindAt(kind()).pie);
}

void TfrmZPGraph::cbPercentClick() {
    ShowMarks();
}

void TfrmZPGraph::cbMarksClick() {
    ShowMarks();
}

void TfrmZPGraph::BarHovered(bool status, int index) {
    // The index is checked against the current labels; outside them the hint text is empty.
    ShowChartHint(Chart, status, index >= 0 && index < m_labels.size() ? m_labels.at(index) : QString());
}
