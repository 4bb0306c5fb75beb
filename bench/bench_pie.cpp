// The pie marks in a chart of the chart window's size (1000x600) and of the screen's (1366x768):
// how long PieMarks takes to lay out the marks of pies of 12, 60 and 200 random shares, spread
// evenly or with runs of tiny shares between them, against the straight layout (each label on an
// arm straight out of its slice, StraightPieMarks.h) of the same pies in the same run, and their
// ratio; how many marks each shows; a hash of every mark laid out; and how long the chart takes to
// follow a resize of its window with such a pie. For each chart, size and kind, N pies of their
// own seeds: the median and the slowest of them. The keys of the screen-sized chart carry its size
// after the pie's kind (pie60_tiny_runs_1366x768_ms).
//   bench_pie <work folder> [pies of each size and kind = 5]

#include "bench/BenchReport.h"
#include "bench/PieShares.h"
#include "bench/ProcessSetUp.h"
#include "bench/StraightPieMarks.h"
#include "common/dialogs/ChartLook.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCryptographicHash>
#include <QLegend>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr QSize kCharts[] = {{1000, 600}, {1366, 768}};

// A chart like the chart window's share pie: the shares as the grid writes them, no legend.
struct PieChart {
    QChartView view;
    QPieSeries* pie = new QPieSeries;

    PieChart(const std::vector<double>& shares, const QSize& size) {
        QChart* chart = view.chart();
        SetUpChart(chart);
        chart->legend()->setVisible(false);
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        for (const double share : shares)
            pie->append(russian.toString(share, 'f', 2), share);
        chart->addSeries(pie);
        view.resize(size);
        view.show();
        QApplication::processEvents();
    }
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double Milliseconds(double seconds) {
    return seconds * 1000;
}

void Report(const QByteArray& key, double value, int decimals = 3) {
    bench::Report(key.constData(), value, decimals);
}

// Adds the marks laid out, every figure of them, to `hash`: a change of the layout's speed keeps
// the hash of all seeds' layouts as it was.
void AddLayout(QCryptographicHash& hash, const std::vector<PieMarks::Mark>& marks) {
    for (const PieMarks::Mark& mark : marks) {
        QList<double> figures = {double(mark.slice), mark.box.x(), mark.box.y(), mark.box.width(),
                                 mark.box.height()};
        for (const QPointF& corner : mark.arm)
            figures << corner.x() << corner.y();
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(figures.constData()),
                                    figures.size() * qsizetype(sizeof(double))));
    }
    hash.addData(QByteArrayView("|"));
}

// Lays out `pies` pies of `size` shares of one kind in a chart of `window`'s size and reports
// their figures under `key`.
void MeasurePies(const QByteArray& key, const QSize& window, int size, bool tinyRuns, qint64 pies) {
    std::vector<double> laidOut, straight, resized, marks, straightMarks;
    QCryptographicHash layouts(QCryptographicHash::Sha1);
    for (qint64 seed = 1; seed <= pies; ++seed) {
        const std::vector<double> shares = bench::RandomShares(size, tinyRuns, unsigned(seed));
        {
            PieChart chart(shares, window);
            auto* pieMarks = new PieMarks(chart.view.chart(), chart.pie);
            QApplication::processEvents();
            laidOut.push_back(bench::Seconds([&] { pieMarks->Update(); }));
            marks.push_back(double(pieMarks->Shown().size()));
            AddLayout(layouts, pieMarks->Shown());
            // The window made a little wider and back, as a drag of its edge does.
            double slowest = 0;
            for (const int width : {window.width() + 8, window.width()}) {
                slowest = std::max(slowest, bench::Seconds([&] {
                                       chart.view.resize(width, window.height());
                                       QApplication::processEvents();
                                       QApplication::processEvents();
                                   }));
            }
            resized.push_back(slowest);
        }
        PieChart chart(shares, window);
        std::vector<QRectF> boxes;
        straight.push_back(
            bench::Seconds([&] { boxes = bench::LayOutStraightPieMarks(chart.view.chart(), chart.pie); }));
        straightMarks.push_back(double(boxes.size()));
    }
    Report(key + "_ms", Milliseconds(Median(laidOut)));
    Report(key + "_slowest_ms", Milliseconds(*std::max_element(laidOut.begin(), laidOut.end())));
    Report(key + "_straight_ms", Milliseconds(Median(straight)));
    Report(key + "_ratio", Median(laidOut) / Median(straight), 1);
    Report(key + "_marks", Median(marks), 0);
    Report(key + "_straight_marks", Median(straightMarks), 0);
    Report(key + "_layouts", double(qFromBigEndian<quint32>(layouts.result().constData())), 0);
    Report(key + "_resize_slowest_ms", Milliseconds(*std::max_element(resized.begin(), resized.end())));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::SetUpLikeThePrograms(app);
    const auto args = bench::ParseArguments(argc, argv, 5, "pies of each size and kind");
    if (!args) return 2;
    for (const QSize& window : kCharts) {
        // The keys of the chart window's size stay as they were before the screen's size joined it.
        const QByteArray chart = window == kCharts[0] ? QByteArray()
                                                      : "_" + QByteArray::number(window.width()) + "x" +
                                                            QByteArray::number(window.height());
        for (const int size : bench::kSeededPieSlices)
            for (const bool tinyRuns : {false, true})
                MeasurePies("pie" + QByteArray::number(size) + (tinyRuns ? "_tiny_runs" : "_even") + chart,
                            window, size, tinyRuns, args->size);
    }
    return 0;
}
