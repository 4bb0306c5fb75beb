/*
 * Wraps one of the style's standard icons in an icon engine that hands painting and pixmap
 * requests through to it, except in the disabled mode. For that mode the engine asks the wrapped
 * icon for its normal look and recolours the pixels itself, so the style's own disabled rendering
 * is not used. Size queries make the same switch from disabled to normal, which keeps the sizes
 * reported in step with the pixmaps produced.
 */
#include "common/ui/ToolButtonIcon.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <utility>

namespace {

// A disabled icon's pixel: grey, halfway to white, and more transparent, so that it reads as
// unavailable beside the enabled icons whatever colours the icon had.
constexpr int kFadeToWhite = 50; // percent
constexpr int kOpacity = 60;     // percent

QPixmap Greyed(const QPixmap& pixmap) {
    // This format is 32 bits a pixel and not premultiplied, so a pixel can be read as a QRgb and
    // its colour changed apart from its alpha.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            // Black (0) becomes 127 and white stays 255; an opaque alpha of 255 becomes 153, and a
            // fully transparent pixel stays so.
            const int light = grey + (255 - grey) * kFadeToWhite / 100;
            line[x] = qRgba(light, light, light, qAlpha(line[x]) * kOpacity / 100);
        }
    }
    QPixmap greyed = QPixmap::fromImage(image);
    greyed.setDevicePixelRatio(pixmap.devicePixelRatio());
    return greyed;
}

// An icon drawn as another is, but greyed from its normal look when disabled.
class GreyedWhenDisabled : public QIconEngine {
public:
    explicit GreyedWhenDisabled(QIcon icon) : m_icon(std::move(icon)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        if (mode != QIcon::Disabled) return m_icon.paint(painter, rect, Qt::AlignCenter, mode, state);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap greyed = Greyed(m_icon.pixmap(rect.size(), ratio, QIcon::Normal, state));
        // Centring needs the size in the painter's units: 40 pixels at a ratio of 2 cover 20.
        const QSize size = greyed.deviceIndependentSize().toSize();
        painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, rect), greyed);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        if (mode != QIcon::Disabled) return m_icon.pixmap(size, scale, mode, state);
        return Greyed(m_icon.pixmap(size, scale, QIcon::Normal, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return m_icon.actualSize(size, mode == QIcon::Disabled ? QIcon::Normal : mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return m_icon.availableSizes(mode == QIcon::Disabled ? QIcon::Normal : mode, state);
    }
    bool isNull() override { return m_icon.isNull(); }
    QIconEngine* clone() const override { return new GreyedWhenDisabled(m_icon); }

private:
    QIcon m_icon;
};

} // namespace

QIcon ToolButtonIcon(const QStyle* style, int icon) {
    // The QIcon takes ownership of the engine.
    return QIcon(new GreyedWhenDisabled(style->standardIcon(QStyle::StandardPixmap(icon))));
}
