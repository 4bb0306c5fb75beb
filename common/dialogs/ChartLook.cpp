#include "common/dialogs/ChartLook.h"

#include <QAbstractBarSeries>
#include <QChartView>
#include <QCursor>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QToolTip>

QBrush ChartBackground() {
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor(0xD8, 0xE4, 0xF0));
    return QBrush(gradient);
}

void SetUpBarMarks(QAbstractBarSeries* series) {
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPrecision(15); // the values carry at most three decimals
}

void ShowChartHint(QChartView* view, bool hovered, const QString& text) {
    if (!hovered) {
        view->setToolTip(QString());
        QToolTip::hideText();
        return;
    }
    if (QGuiApplication::mouseButtons() != Qt::NoButton || QGuiApplication::keyboardModifiers() != Qt::NoModifier)
        return;
    view->setToolTip(text);
    QToolTip::showText(QCursor::pos(), text, view);
}
