/*
 * Shows activity in one of two ways, chosen by whether m_movie is set: the frames of a QMovie, or
 * a ring of dots turned by a timer. Open switches to the movie, and starting, sizing and painting
 * follow it from then on. Frame changes and timer ticks ask for a repaint, and paintEvent draws
 * whatever is current.
 */
#include "common/ui/ProgressAnimation.h"

#include <QMovie>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {
constexpr int kSpinnerDots = 12;
// Twelve steps of 80 ms make one turn in 960 ms.
constexpr int kSpinnerFrameMs = 80;
} // namespace

ProgressAnimation::ProgressAnimation(QWidget* parent) : QWidget(parent) {
    m_spinnerTimer.setInterval(kSpinnerFrameMs);
    connect(&m_spinnerTimer, &QTimer::timeout, this, [this] {
        m_spinnerStep = (m_spinnerStep + 1) % kSpinnerDots;
        update();
    });
}

bool ProgressAnimation::Open(const QString& path) {
    auto* movie = new QMovie(path, QByteArray(), this);
    if (!movie->isValid()) {
        delete movie;
        return false;
    }
    // Reached with a valid movie only, so a failed Open leaves the earlier picture as it was. The
    // new movie is not started here: an animation that was running needs another Start.
    Stop();
    delete m_movie;
    m_movie = movie;
    m_fileName = path;
    connect(m_movie, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
    updateGeometry();
    return true;
}

void ProgressAnimation::Start() {
    if (m_movie)
        m_movie->start();
    else
        m_spinnerTimer.start();
}

void ProgressAnimation::Stop() {
    if (m_movie) m_movie->stop();
    m_spinnerTimer.stop();
}

bool ProgressAnimation::IsRunning() const {
    return m_movie ? m_movie->state() == QMovie::Running : m_spinnerTimer.isActive();
}

QSize ProgressAnimation::sizeHint() const {
    if (m_movie) {
        const QSize frame = m_movie->currentPixmap().size();
        // A movie that has no frame yet gives an empty size, and the spinner's size serves
        // instead.
        if (!frame.isEmpty()) return frame;
    }
    return {48, 48};
}

void ProgressAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_movie) {
        const QPixmap frame = m_movie->currentPixmap();
        painter.drawPixmap((width() - frame.width()) / 2, (height() - frame.height()) / 2, frame);
    } else {
        PaintSpinner(painter);
    }
}

void ProgressAnimation::PaintSpinner(QPainter& painter) {
    const double radius = std::min(width(), height()) / 2.0 - 4;
    // A widget whose shorter side is 12 pixels or less has no room for the ring.
    if (radius <= 2) return;
    const double dot = std::max(2.0, radius / 5);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.setPen(Qt::NoPen);
    QColor color = palette().color(QPalette::WindowText);
    for (int i = 0; i < kSpinnerDots; ++i) {
        // The leading dot is solid, the ones behind it fade out.
        const int age = (m_spinnerStep - i + kSpinnerDots) % kSpinnerDots;
        // Adding kSpinnerDots above keeps the age from going negative: at step 2, dot 5 has age 9
        // and opacity 0.4. The oldest dot, age 11, still keeps about 0.27.
        color.setAlphaF(1.0 - 0.8 * age / kSpinnerDots);
        painter.setBrush(color);
        const double angle = 2 * std::numbers::pi * i / kSpinnerDots;
        const QPointF centre((radius - dot) * std::cos(angle), (radius - dot) * std::sin(angle));
        painter.drawEllipse(centre, dot / 2, dot / 2);
    }
}
