#include "common/dialogs/formGraph.h"

#include "common/dialogs/ChartLook.h"

#include "common/db/DataSet.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLinearGradient>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TfrmGraph* frmGraph = nullptr;

namespace {

const QString kCurrent = QStringLiteral("Действующий");
const QString kPlanned = QStringLiteral("Планируемый");
// The cost pairs are named by their kind as well, since "Все УПКС" shows the three pairs together;
// short enough for the six to stand whole in one legend row.
const QString kMinCurrent = QStringLiteral("Мин. действующий");
const QString kMinPlanned = QStringLiteral("Мин. планируемый");
const QString kAverageCurrent = QStringLiteral("Сред. действующий");
const QString kAveragePlanned = QStringLiteral("Сред. планируемый");
const QString kMaxCurrent = QStringLiteral("Макс. действующий");
const QString kMaxPlanned = QStringLiteral("Макс. планируемый");

// The bar series in chart order: the column each reads (none: the table's area column), its
// title in the legend (none: not listed there) and its colour.
struct BarDef {
    const char* column;
    const QString* title;
    QRgb colour;
};
const BarDef kBarDefs[TfrmGraph::kBarSeriesCount] = {
    {"Sbor", &kCurrent, 0xFF8080},
    {"NewSbor", &kPlanned, 0x80FF80},
    {"ChangeRub", nullptr, 0xFF8080},
    {"ChangeRaz", nullptr, 0x80FFFF},
    {nullptr, nullptr, 0x80FF80},
    {"MinSCCost", &kMinCurrent, 0xFF80FF},
    {"MinNewSCCost", &kMinPlanned, 0x80FFFF},
    {"AVSCCost", &kAverageCurrent, 0xFF80C0},
    {"AVNewSCCost", &kAveragePlanned, 0xFF8040},
    {"MaxSCCost", &kMaxCurrent, 0x808000},
    {"MaxNewSCCost", &kMaxPlanned, 0x8080FF},
};
const char* const kPieColumns[2] = {"Dolya", "NewDolya"};
constexpr int kFirstPie = TfrmGraph::kBarSeriesCount;

// The three tables the window knows, by their dataset's component name.
struct TableDef {
    const char* dataSet;
    const char* bottomTitle;
    const char* caption;
    const char* areaColumn;
};
const TableDef kTables[] = {
    {"adsMOs", "Муниципальные образования (№ п/п)", "Показатели по муниципальным образованиям", "MOsArea"},
    {"adsPosels", "Населенные пункты (№ п/п)", "Показатели по населенным пунктам", "PoselsArea"},
    {"adsRates", "Виды использования (№ п/п)", "Показатели по видам использования", "VRIsArea"},
};

const TableDef* tableOf(const db::TDataSet* ds) {
    if (!ds) return nullptr;
    for (const TableDef& t : kTables)
        if (ds->objectName() == QLatin1String(t.dataSet)) return &t;
    return nullptr;
}

constexpr unsigned bit(int series) {
    return 1u << unsigned(series);
}
constexpr unsigned kAllCosts = bit(5) | bit(6) | bit(7) | bit(8) | bit(9) | bit(10);

// The indicators in list order; the two shares are offered for the rates only.
struct Indicator {
    const char* text;
    unsigned series;
    const char* leftTitle;
    bool ratesOnly;
};
const Indicator kIndicators[] = {
    {"Сбор", bit(0) | bit(1), "руб.", false},
    {"Доля действующая", bit(11), "", true},
    {"Доля планируемая", bit(12), "", true},
    {"Изменение потенциала, руб.", bit(2), "руб.", false},
    {"Изменение потенциала, раз", bit(3), "раз", false},
    {"Площадь", bit(4), "м2", false},
    {"Минимальный УПКС", bit(5) | bit(6), "руб./м2", false},
    {"Средний УПКС", bit(7) | bit(8), "руб./м2", false},
    {"Максимальный УПКС", bit(9) | bit(10), "руб./м2", false},
    {"Все УПКС", kAllCosts, "руб./м2", false},
};

// Line i of the list shown for a table (rates: every indicator; others: all but the shares).
const Indicator* indicatorAt(int i, bool rates) {
    for (const Indicator& indicator : kIndicators) {
        if (indicator.ratesOnly && !rates) continue;
        if (i-- == 0) return &indicator;
    }
    return nullptr;
}

constexpr int kHintLength = 100;

} // namespace

TfrmGraph::TfrmGraph(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmGraph"));
    setWindowTitle(QStringLiteral("Показатели по районам"));
    setMinimumWidth(450);
    resize(900, 600);

    Panel1 = new QWidget(this);
    auto* top = new QHBoxLayout(Panel1);
    top->addWidget(new QLabel(QStringLiteral("Показатель:"), Panel1));
    cbParam = new QComboBox(Panel1);
    cbParam->setObjectName(QStringLiteral("cbParam"));
    cbParam->setMinimumWidth(240);
    top->addWidget(cbParam);
    cbMark = new QCheckBox(QStringLiteral("Маркеры"), Panel1);
    cbMark->setObjectName(QStringLiteral("cbMark"));
    cbMark->setChecked(true);
    top->addWidget(cbMark);
    top->addStretch();

    Chart = new QChart;
    SetUpChart(Chart);
    m_barSeries = new QBarSeries;
    m_barSeries->setBarWidth(0.9); // the bars of a point fill its slot, without side margins
    Chart->addSeries(m_barSeries);
    for (int i = 0; i < kBarSeriesCount; ++i) {
        m_bars[std::size_t(i)] = new QBarSet(kBarDefs[i].title ? *kBarDefs[i].title : QString(), this);
        m_bars[std::size_t(i)]->setColor(QColor(kBarDefs[i].colour));
        m_bars[std::size_t(i)]->setLabelColor(Qt::black);
    }
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, QColor(kBarDefs[0].colour).lighter(130));
    gradient.setColorAt(1, QColor(kBarDefs[0].colour).darker(120));
    m_bars[0]->setBrush(gradient);
    // The pies join the chart only while they are shown: a hidden pie shows its slices again
    // once slices are added.
    for (std::size_t p = 0; p < m_pies.size(); ++p) {
        m_pies[p] = new QPieSeries;
        m_pieMarks[p] = new PieMarks(Chart, m_pies[p]);
    }
    m_bottomAxis = new QCategoryAxis;
    m_bottomAxis->setTitleText(QString::fromUtf8(kTables[0].bottomTitle));
    // Each running number stands under its point; the lines between points would cross bars.
    m_bottomAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_bottomAxis->setStartValue(-0.5);
    m_bottomAxis->setGridLineVisible(false);
    m_leftAxis = new QValueAxis;
    Chart->addAxis(m_bottomAxis, Qt::AlignBottom);
    Chart->addAxis(m_leftAxis, Qt::AlignLeft);
    m_barSeries->attachAxis(m_bottomAxis);
    m_barSeries->attachAxis(m_leftAxis);
    m_marks = new BarMarks(Chart, m_barSeries, [this](int set, int category, double) { return MarkText(set, category); });
    connect(Chart, &QChart::plotAreaChanged, this, [this] { LabelBottomAxis(); });
    connect(m_barSeries, &QBarSeries::hovered, this,
            [this](bool status, int index, QBarSet*) {
                // The bar sets hold the page shown: its first bar is the page's first point.
                ChartMouseMove(status, ShownPoints().first - 1 + index);
            });

    ChartView = new QChartView(Chart, this);
    ChartView->setObjectName(QStringLiteral("Chart"));
    ChartView->setRenderHint(QPainter::Antialiasing);
    // No zoom and no scrolling by mouse: the pages are the only way through the points.
    ChartView->setRubberBand(QChartView::NoRubberBand);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* bottom = new QHBoxLayout(Panel2);
    btPrew = new QPushButton(QStringLiteral("<<"), Panel2);
    btPrew->setToolTip(QStringLiteral("Предыдущая страница"));
    btNext = new QPushButton(QStringLiteral(">>"), Panel2);
    btNext->setToolTip(QStringLiteral("Следующая страница"));
    rbSteps = new QRadioButton(Panel2);
    rbSteps->setChecked(true);
    edPageSize = new QSpinBox(Panel2);
    edPageSize->setRange(10, 1000);
    edPageSize->setSingleStep(10);
    edPageSize->setValue(10);
    rbOnePage = new QRadioButton(QStringLiteral("Одну страницу"), Panel2);
    bottom->addWidget(btPrew);
    bottom->addStretch();
    bottom->addWidget(new QLabel(QStringLiteral("Отобразить"), Panel2));
    bottom->addWidget(rbSteps);
    bottom->addWidget(edPageSize);
    bottom->addWidget(new QLabel(QStringLiteral("показателей"), Panel2));
    bottom->addWidget(rbOnePage);
    bottom->addStretch();
    bottom->addWidget(btNext);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    layout->addWidget(ChartView, 1);
    layout->addWidget(Panel2);

    connect(cbParam, &QComboBox::activated, this, [this] { cbParamSelect(); });
    connect(cbMark, &QCheckBox::clicked, this, [this] { cbMarkClick(); });
    connect(btPrew, &QPushButton::clicked, this, [this] { btPrewClick(); });
    connect(btNext, &QPushButton::clicked, this, [this] { btNextClick(); });
    connect(edPageSize, &QSpinBox::valueChanged, this, [this] { edPageSizeChange(); });
    connect(rbOnePage, &QRadioButton::clicked, this, [this] { rbOnePageClick(); });
    connect(rbSteps, &QRadioButton::clicked, this, [this] { rbStepsClick(); });

    // At first the levy pair is shown.
    SetActiveSeries(bit(0) | bit(1), QStringLiteral("руб."));
    cbMarkClick();
}

TfrmGraph::~TfrmGraph() {
    if (frmGraph == this) frmGraph = nullptr;
    // The chart deletes its series; a pie outside it is ours.
    for (QPieSeries* pie : m_pies)
        if (!Chart->series().contains(pie)) delete pie;
}

void TfrmGraph::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

bool TfrmGraph::IsRatesDataSet() const {
    const TableDef* table = tableOf(DataSet);
    return table && table == &kTables[2];
}

void TfrmGraph::FormShow() {
    const bool rates = IsRatesDataSet();
    cbParam->clear();
    for (const Indicator& indicator : kIndicators)
        if (rates || !indicator.ratesOnly) cbParam->addItem(QString::fromUtf8(indicator.text));
    // The shares exist for the rates only: a table without them opens on the levy pair, with its
    // legend, rather than on an empty pie left from the rates.
    if (!rates && (m_active[kFirstPie] || m_active[kFirstPie + 1])) {
        SelectSeries(0);
        Chart->legend()->setVisible(true);
    }
    ShowIndicatorOfActiveSeries();
    LoadSeries();
}

// The list names what the chart shows, from the first opening on.
void TfrmGraph::ShowIndicatorOfActiveSeries() {
    unsigned shown = 0;
    for (int i = 0; i < kSeriesCount; ++i)
        if (m_active[std::size_t(i)]) shown |= bit(i);
    const bool rates = IsRatesDataSet();
    for (int line = 0; line < cbParam->count(); ++line)
        if (const Indicator* indicator = indicatorAt(line, rates); indicator && indicator->series == shown)
            return cbParam->setCurrentIndex(line);
    cbParam->setCurrentIndex(-1);
}

void TfrmGraph::SetTitles() {
    const TableDef* table = tableOf(DataSet);
    if (!table) return;
    m_bottomAxis->setTitleText(QString::fromUtf8(table->bottomTitle));
    setWindowTitle(QString::fromUtf8(table->caption));
}

void TfrmGraph::LoadSeries() {
    for (std::vector<double>& values : m_values)
        values.clear();
    for (std::vector<QString>& texts : m_texts)
        texts.clear();
    for (QPieSeries* pie : m_pies)
        pie->clear();
    m_labels.clear();
    SetTitles();
    PointNames.clear();
    m_pointCount = 0;

    db::TDataSet* ds = DataSet;
    const TableDef* table = tableOf(ds);
    if (ds && ds->active()) {
        // Each value column's index, -1 when the dataset has no such column (read as 0).
        auto indexOf = [ds](const char* column) {
            const db::TField* field = column ? ds->findField(QString::fromLatin1(column)) : nullptr;
            return field ? field->index() : -1;
        };
        std::array<int, kBarSeriesCount> columns{};
        for (int i = 0; i < kBarSeriesCount; ++i)
            columns[std::size_t(i)] = indexOf(kBarDefs[i].column ? kBarDefs[i].column
                                                                 : (table ? table->areaColumn : nullptr));
        const bool rates = IsRatesDataSet();
        const int pieColumns[2] = {rates ? indexOf(kPieColumns[0]) : -1, rates ? indexOf(kPieColumns[1]) : -1};
        const int nameColumn = indexOf("Name");
        // Each point is written as the grid writes its cell, and a value the grid leaves empty (the
        // 1E-6 of a value that must not show, or nothing at all) is drawn as 0.
        auto pointAt = [ds](int row, int column) {
            if (column < 0) return std::pair(0.0, QString());
            QString text = ds->displayTextAt(row, column);
            return std::pair(text.isEmpty() ? 0.0 : ds->fieldValueAt(row, column).toDouble(), std::move(text));
        };
        const int rows = ds->recordCount();
        for (int row = 0; row < rows; ++row) {
            const QString label = QString::asprintf("%i", row + 1);
            for (int i = 0; i < kBarSeriesCount; ++i) {
                auto [value, text] = pointAt(row, columns[std::size_t(i)]);
                m_values[std::size_t(i)].push_back(value);
                m_texts[std::size_t(i)].push_back(std::move(text));
            }
            if (rates)
                for (int p = 0; p < 2; ++p) {
                    const auto [value, text] = pointAt(row, pieColumns[p]);
                    m_pies[std::size_t(p)]->append(text, value);
                }
            m_labels << label;
            PointNames << (nameColumn < 0 ? QString() : ds->fieldValueAt(row, nameColumn).toString());
            ++m_pointCount;
        }
    }
    m_page = std::clamp(m_page, 1, PageCount());
    ShowPage();
    for (PieMarks* marks : m_pieMarks)
        marks->Update();
}

// --- indicator -------------------------------------------------------------------------------

void TfrmGraph::cbParamSelect() {
    const int i = cbParam->currentIndex();
    if (i < 0) return;
    if (IsRatesDataSet())
        SelectRatesSeries(i);
    else
        SelectSeries(i);
    SetTitles();
}

void TfrmGraph::SelectSeries(int i) {
    const Indicator* indicator = indicatorAt(i, false);
    if (!indicator) return;
    SetActiveSeries(indicator->series, QString::fromUtf8(indicator->leftTitle));
    Panel2->setVisible(true);
}

void TfrmGraph::SelectRatesSeries(int i) {
    const Indicator* indicator = indicatorAt(i, true);
    if (!indicator) return;
    SetActiveSeries(indicator->series, QString::fromUtf8(indicator->leftTitle));
    // A pie has no pages and no legend of its own.
    const bool pie = indicator->ratesOnly;
    Panel2->setVisible(!pie);
    Chart->legend()->setVisible(!pie);
}

void TfrmGraph::SetActiveSeries(unsigned mask, const QString& leftTitle) {
    for (int i = 0; i < kSeriesCount; ++i)
        m_active[std::size_t(i)] = (mask & bit(i)) != 0;
    // The active bars in chart order; the others leave the bar series but keep their points.
    for (QBarSet* set : m_barSeries->barSets())
        m_barSeries->take(set);
    for (int i = 0; i < kBarSeriesCount; ++i)
        if (m_active[std::size_t(i)]) m_barSeries->append(m_bars[std::size_t(i)]);
    const bool pie = m_active[kFirstPie] || m_active[kFirstPie + 1];
    for (int p = 0; p < 2; ++p) {
        QPieSeries* series = m_pies[std::size_t(p)];
        const bool shown = Chart->series().contains(series);
        if (m_active[std::size_t(kFirstPie + p)] && !shown) Chart->addSeries(series);
        if (!m_active[std::size_t(kFirstPie + p)] && shown) {
            Chart->removeSeries(series);
            series->setParent(nullptr);
        }
    }
    m_barSeries->setVisible(!pie);
    m_bottomAxis->setVisible(!pie);
    m_leftAxis->setVisible(!pie);
    m_leftAxis->setTitleText(leftTitle);
    HideUnlistedLegendMarkers();
    RescaleValueAxis();
    m_marks->Update();
    for (PieMarks* marks : m_pieMarks)
        marks->Update();
}

void TfrmGraph::HideUnlistedLegendMarkers() {
    for (QLegendMarker* marker : Chart->legend()->markers(m_barSeries)) {
        const QString label = marker->label();
        marker->setVisible(!label.isEmpty());
    }
    for (QPieSeries* pie : m_pies)
        for (QLegendMarker* marker : Chart->legend()->markers(pie))
            marker->setVisible(false);
}

void TfrmGraph::cbMarkClick() {
    const bool marks = cbMark->isChecked();
    m_marks->setVisible(marks);
    for (PieMarks* pieMarks : m_pieMarks)
        pieMarks->setVisible(marks);
}

// --- hint ------------------------------------------------------------------------------------

void TfrmGraph::ChartMouseMove(bool hovered, int index) {
    if (!hovered) return ShowChartHint(ChartView, false, QString());
    // The hint of a bar of the first active series; the pies have none.
    const auto first = std::find(m_active.begin(), m_active.end(), true);
    if (first == m_active.end() || first - m_active.begin() >= kFirstPie) return;
    ShowChartHint(ChartView, true,
                  index >= 0 && index < PointNames.size() ? PointNames.at(index).left(kHintLength) : QString());
}

// --- paging ----------------------------------------------------------------------------------

int TfrmGraph::PageCount() const {
    if (m_pointsPerPage <= 0 || m_pointCount == 0) return 1;
    return (m_pointCount + m_pointsPerPage - 1) / m_pointsPerPage;
}

std::pair<int, int> TfrmGraph::ShownPoints() const {
    if (m_pointCount == 0) return {0, 0};
    if (m_pointsPerPage <= 0) return {1, m_pointCount};
    const int first = (m_page - 1) * m_pointsPerPage + 1;
    return {first, std::min(m_pointCount, first + m_pointsPerPage - 1)};
}

// Each page is data of its own: the bar sets hold the page's points from the first slot on, so
// that whatever the chart draws on a bar (its mark, its hint) belongs to that bar's point.
void TfrmGraph::ShowPage() {
    const auto [first, last] = ShownPoints();
    for (int i = 0; i < kBarSeriesCount; ++i) {
        QBarSet* set = m_bars[std::size_t(i)];
        set->remove(0, set->count());
        if (first < 1) continue;
        const std::vector<double>& values = m_values[std::size_t(i)];
        set->append(QList<qreal>(values.begin() + (first - 1), values.begin() + last));
    }
    // The last page keeps the width of a full page: its bars are not stretched.
    const int pageSlots = m_pointsPerPage > 0 ? m_pointsPerPage : std::max(1, m_pointCount);
    m_bottomAxis->setRange(-0.5, pageSlots - 0.5);
    LabelBottomAxis();
    RescaleValueAxis();
    m_marks->Update();
}

// The running numbers of the page under their bars, as many as can be read.
void TfrmGraph::LabelBottomAxis() {
    const auto [first, last] = ShownPoints();
    QStringList labels;
    for (int point = first; point >= 1 && point <= last; ++point)
        labels << m_labels.at(point - 1);
    const int pageSlots = m_pointsPerPage > 0 ? m_pointsPerPage : std::max(1, m_pointCount);
    const double plotWidth = Chart->plotArea().width() > 0 ? Chart->plotArea().width() : width();
    FitCategoryLabels(m_bottomAxis, labels, plotWidth / pageSlots);
}

std::vector<std::pair<int, QString>> TfrmGraph::BottomLabels() const {
    std::vector<std::pair<int, QString>> labels;
    for (const QString& label : m_bottomAxis->categoriesLabels())
        labels.emplace_back(int(std::lround(m_bottomAxis->endValue(label))), label);
    return labels;
}

// A mark is the text the grid shows in the point's cell.
QString TfrmGraph::MarkText(int set, int category) const {
    const QList<QBarSet*> shown = m_barSeries->barSets();
    if (set < 0 || set >= shown.size()) return QString();
    const auto series = std::find(m_bars.begin(), m_bars.end(), shown.at(set));
    if (series == m_bars.end()) return QString();
    const std::vector<QString>& texts = m_texts[std::size_t(series - m_bars.begin())];
    // The bar sets hold the page shown: its first bar is the page's first point.
    const int point = ShownPoints().first - 1 + category;
    return point >= 0 && point < int(texts.size()) ? texts[std::size_t(point)] : QString();
}

void TfrmGraph::RescaleValueAxis() {
    double low = 0;
    double high = 0;
    for (QBarSet* set : m_barSeries->barSets())
        for (int point = 0; point < set->count(); ++point) {
            low = std::min(low, set->at(point));
            high = std::max(high, set->at(point));
        }
    if (high <= low) high = low + 1;
    // Room above the tallest bar for its mark.
    const double room = (high - low) * 0.12;
    SetNiceRange(m_leftAxis, low < 0 ? low - room : 0, high > 0 ? high + room : 0);
}

void TfrmGraph::btPrewClick() {
    if (m_page > 1) --m_page;
    ShowPage();
}

void TfrmGraph::btNextClick() {
    if (m_page < PageCount()) ++m_page;
    ShowPage();
}

void TfrmGraph::SetPointsPerPage(int points) {
    m_pointsPerPage = points;
    m_page = std::clamp(m_page, 1, PageCount());
    ShowPage();
    for (PieMarks* marks : m_pieMarks)
        marks->Update();
}

void TfrmGraph::edPageSizeChange() {
    if (!rbOnePage->isChecked()) SetPointsPerPage(edPageSize->value());
}

void TfrmGraph::rbOnePageClick() {
    SetPointsPerPage(rbOnePage->isChecked() ? 0 : edPageSize->value());
}

void TfrmGraph::rbStepsClick() {
    edPageSizeChange();
}

// --- reading ---------------------------------------------------------------------------------

int TfrmGraph::PointCount(int series) const {
    if (series < kBarSeriesCount) return int(m_values[std::size_t(series)].size());
    return m_pies[std::size_t(series - kFirstPie)]->count();
}

double TfrmGraph::PointValue(int series, int point) const {
    if (series < kBarSeriesCount) return m_values[std::size_t(series)].at(std::size_t(point));
    return m_pies[std::size_t(series - kFirstPie)]->slices().at(point)->value();
}

QString TfrmGraph::PointText(int series, int point) const {
    if (series < kBarSeriesCount) return m_texts[std::size_t(series)].at(std::size_t(point));
    return m_pies[std::size_t(series - kFirstPie)]->slices().at(point)->label();
}

QString TfrmGraph::PointLabel(int point) const {
    return point >= 0 && point < m_labels.size() ? m_labels.at(point) : QString();
}

QString TfrmGraph::SeriesTitle(int series) const {
    return series < kBarSeriesCount ? m_bars[std::size_t(series)]->label() : QString();
}

QString TfrmGraph::LeftAxisTitle() const {
    return m_leftAxis->titleText();
}

QString TfrmGraph::BottomAxisTitle() const {
    return m_bottomAxis->titleText();
}

bool TfrmGraph::MarksVisible(int series) const {
    if (series < kBarSeriesCount) return m_marks->isVisible();
    const std::size_t pie = std::size_t(series - kFirstPie);
    return m_pieMarks[pie]->isVisible() && !m_pies[pie]->slices().isEmpty();
}

bool TfrmGraph::LegendVisible() const {
    return Chart->legend()->isVisible();
}
