#include "common/ui/ProgressAnimation.h"

#include <QMovie>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {
constexpr int kSpinnerDots = 12;
constexpr int kSpinnerFrameMs = 80;
} // namespace

ProgressAnimation::ProgressAnimation(QWidget* parent) : QWidget(parent) {
    spinnerTimer_.setInterval(kSpinnerFrameMs);
    connect(&spinnerTimer_, &QTimer::timeout, this, [this] {
        spinnerStep_ = (spinnerStep_ + 1) % kSpinnerDots;
        update();
    });
}

bool ProgressAnimation::Open(const QString& path) {
    auto* movie = new QMovie(path, QByteArray(), this);
    if (!movie->isValid()) {
        delete movie;
        return false;
    }
    Stop();
    delete movie_;
    movie_ = movie;
    fileName_ = path;
    connect(movie_, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
    updateGeometry();
    return true;
}

void ProgressAnimation::Start() {
    if (movie_)
        movie_->start();
    else
        spinnerTimer_.start();
}

void ProgressAnimation::Stop() {
    if (movie_) movie_->stop();
    spinnerTimer_.stop();
}

bool ProgressAnimation::IsRunning() const {
    return movie_ ? movie_->state() == QMovie::Running : spinnerTimer_.isActive();
}

QSize ProgressAnimation::sizeHint() const {
    if (movie_) {
        const QSize frame = movie_->currentPixmap().size();
        if (!frame.isEmpty()) return frame;
    }
    return {48, 48};
}

void ProgressAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (movie_) {
        const QPixmap frame = movie_->currentPixmap();
        painter.drawPixmap((width() - frame.width()) / 2, (height() - frame.height()) / 2, frame);
    } else {
        PaintSpinner(painter);
    }
}

void ProgressAnimation::PaintSpinner(QPainter& painter) {
    const double radius = std::min(width(), height()) / 2.0 - 4;
    if (radius <= 2) return;
    const double dot = std::max(2.0, radius / 5);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.setPen(Qt::NoPen);
    QColor color = palette().color(QPalette::WindowText);
    for (int i = 0; i < kSpinnerDots; ++i) {
        // The leading dot is solid, the ones behind it fade out.
        const int age = (spinnerStep_ - i + kSpinnerDots) % kSpinnerDots;
        color.setAlphaF(1.0 - 0.8 * age / kSpinnerDots);
        painter.setBrush(color);
        const double angle = 2 * std::numbers::pi * i / kSpinnerDots;
        const QPointF centre((radius - dot) * std::cos(angle), (radius - dot) * std::sin(angle));
        painter.drawEllipse(centre, dot / 2, dot / 2);
    }
}
