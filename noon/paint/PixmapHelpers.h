#pragma once

#include <QImage>
#include <QPixmap>

class QColor;
class QSize;
class QString;

namespace quorin::noon {

struct RadiusesF;

// Recolouring, tinting, blurring, cropping, rounding and SVG rendering of images for the style
// and the widgets. None changes its inputs; recoloured icons are kept in QPixmapCache under keys
// that begin with "noon_color_" or "noon_tint_".

[[nodiscard]] QImage getColorizedImage(const QPixmap& pixmap, const QColor& color);
[[nodiscard]] QPixmap getColorizedPixmap(const QPixmap& pixmap, const QColor& color);
[[nodiscard]] QPixmap getTintedPixmap(const QPixmap& pixmap, const QColor& color);
[[nodiscard]] QString pixmapCacheKey(const QPixmap& pixmap, const QColor& color, int mode);
[[nodiscard]] QPixmap getCachedPixmap(const QPixmap& pixmap, const QColor& color, int mode);
[[nodiscard]] QPixmap getCachedColorizedPixmap(const QPixmap& pixmap, const QColor& color);
[[nodiscard]] QPixmap getCachedTintedPixmap(const QPixmap& pixmap, const QColor& color);
[[nodiscard]] QImage blurImage(const QImage& image, double radius);
[[nodiscard]] QPixmap getDropShadowPixmap(const QPixmap& pixmap, double radius, const QColor& color);
[[nodiscard]] QPixmap getRoundedRectShadowPixmap(const QSize& size, double cornerRadius, double blurRadius,
                                                 const QColor& color);
[[nodiscard]] QPixmap getExtendedPixmap(const QPixmap& pixmap, const QSize& size);
[[nodiscard]] QPixmap getRoundedPixmap(const QPixmap& pixmap, const RadiusesF& radii);
[[nodiscard]] QPixmap getRoundedPixmap(const QPixmap& pixmap, double topLeft, double topRight, double bottomRight,
                                       double bottomLeft);
[[nodiscard]] QPixmap getPixmapFromSvg(const QString& path, const QSize& size);
[[nodiscard]] QPixmap getLayeredSvgPixmap(const QString& path1, const QColor& color1, const QString& path2,
                                          const QColor& color2, const QSize& size);
[[nodiscard]] double getImageAspectRatio(const QString& path);

// The three box widths that approximate a Gaussian blur of standard deviation `radius`.
struct BoxWidths {
    int widths[3];
};
[[nodiscard]] BoxWidths blurBoxWidths(double radius);

} // namespace quorin::noon
