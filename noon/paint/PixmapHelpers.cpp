/*
 * Recolours, blurs, rounds, scales and loads pixmaps. Recolouring works on pixels, either keeping
 * just the alpha or tinting a grey copy, and the cached variants put QPixmapCache in front of it.
 * Shadows chain several steps: a shape is reduced to a coloured silhouette, placed on a larger
 * canvas and blurred with three box passes per direction. Much of the work is done in device
 * pixels, with the pixel ratio set to 1 while painting. QPixmap and its cache belong to the GUI
 * thread, so these functions do too.
 */
#include "noon/paint/PixmapHelpers.h"

#include "noon/paint/PaintingPrimitives.h"

#include <QColor>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>
#include <cstring>
#include <vector>

namespace quorin::noon {

// Keeps only the shape of the pixmap: each pixel takes the given colour, and its alpha is scaled
// by the colour's alpha. A pixel alpha of 200 with a colour alpha of 128 gives 100. A pixmap
// without transparency thus becomes one solid block.
QImage getColorizedImage(const QPixmap& pixmap, const QColor& color) {
    if (pixmap.isNull()) return {};
    // The format is not premultiplied, so the colour can be written as it is beside any alpha.
    const QImage source = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QImage result(source.size(), QImage::Format_ARGB32);
    result.setDevicePixelRatio(source.devicePixelRatio());
    const double alphaFactor = color.alpha() / 255.0;
    const QRgb rgb = color.rgb() & 0x00ffffffu;
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const auto alpha = static_cast<unsigned>(static_cast<int>(qAlpha(in[x]) * alphaFactor));
            out[x] = (alpha << 24) | rgb;
        }
    }
    return result;
}

QPixmap getColorizedPixmap(const QPixmap& pixmap, const QColor& color) {
    return QPixmap::fromImage(getColorizedImage(pixmap, color));
}

// Unlike getColorizedImage, this keeps light and dark: a grey copy is screened with the colour, so
// black turns into the colour and white stays white.
QPixmap getTintedPixmap(const QPixmap& pixmap, const QColor& color) {
    if (pixmap.isNull()) return {};
    const bool hasAlpha = pixmap.hasAlphaChannel();
    const QImage source =
        pixmap.toImage().convertToFormat(hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    QImage result(source.size(), source.format());
    result.setDevicePixelRatio(source.devicePixelRatio());
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // The weights add up to 32 and the shift divides by 32, so white stays 255 and pure
            // red becomes 87. Premultiplied channels don't exceed their alpha, and neither does
            // their weighted mean, so the pixel stays valid.
            const int grey = (11 * qRed(in[x]) + 16 * qGreen(in[x]) + 5 * qBlue(in[x])) >> 5;
            out[x] = qRgba(grey, grey, grey, qAlpha(in[x]));
        }
    }
    // Painted in pixels; the ratio is put back on the result afterwards.
    const qreal ratio = source.devicePixelRatio();
    result.setDevicePixelRatio(1.0);
    QImage unscaledSource = source;
    unscaledSource.setDevicePixelRatio(1.0);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    painter.fillRect(result.rect(), color);
    // The screened fill also covers transparent pixels. DestinationIn multiplies by the source's
    // alpha and so restores the original outline.
    if (hasAlpha) {
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, unscaledSource);
    }
    // The painter must let go of the image before its ratio is changed and it is converted.
    painter.end();
    result.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(result);
}

// The pixmap's cacheKey changes with its contents, so an altered pixmap doesn't find its old
// result. The colour part includes alpha: key 1a in opaque red and mode 0 gives
// "noon_color_1a_ffff0000". Any mode but 1 means colorizing, here and in getCachedPixmap, and the
// two must agree.
QString pixmapCacheKey(const QPixmap& pixmap, const QColor& color, int mode) {
    const QString prefix = mode == 1 ? QStringLiteral("noon_tint_") : QStringLiteral("noon_color_");
    return prefix + QString::number(static_cast<qulonglong>(pixmap.cacheKey()), 16) + QLatin1Char('_') +
           QString::number(color.rgba(), 16);
}

QPixmap getCachedPixmap(const QPixmap& pixmap, const QColor& color, int mode) {
    if (pixmap.isNull()) return pixmap;
    const QString key = pixmapCacheKey(pixmap, color, mode);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;
    const QPixmap computed = mode == 1 ? getTintedPixmap(pixmap, color) : getColorizedPixmap(pixmap, color);
    // If nothing could be computed, the caller gets the original pixmap back and nothing is
    // cached.
    if (computed.isNull()) return pixmap;
    QPixmapCache::insert(key, computed);
    return computed;
}

QPixmap getCachedColorizedPixmap(const QPixmap& pixmap, const QColor& color) {
    return getCachedPixmap(pixmap, color, 0);
}

QPixmap getCachedTintedPixmap(const QPixmap& pixmap, const QColor& color) { return getCachedPixmap(pixmap, color, 1); }

// Picks three odd box widths whose passes together come close to a Gaussian blur with the radius
// as its standard deviation. Radius 4 gives 192, a root of about 8.06 and w = 7; m is 2, so the
// widths are 7, 7 and 9. Radius 0 gives 1, 1, 1, which changes nothing.
BoxWidths blurBoxWidths(double radius) {
    const float sigmaSquared12 = static_cast<float>(12.0 * radius * radius);
    int w = static_cast<int>(std::floor(std::sqrt(sigmaSquared12 / 3.0f + 1.0f)));
    // An odd width has a middle pixel, so the passes don't shift the image sideways.
    if (w % 2 == 0) --w;
    const float wf = static_cast<float>(w);
    const int m = static_cast<int>((sigmaSquared12 - 3 * wf * wf - 12 * wf - 9) / (-4 * wf - 4) + 0.5f);
    BoxWidths result{};
    for (int i = 0; i < 3; ++i) result.widths[i] = i < m ? w : w + 2;
    return result;
}

namespace {

// One horizontal box pass: each byte is the mean of the 2r + 1 bytes of its channel around it,
// the edges repeating the first and last pixel.
void boxBlurRows(const uchar* source, uchar* target, int width, int height, int stride, int radius) {
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    for (int y = 0; y < height; ++y) {
        const uchar* in = source + static_cast<std::ptrdiff_t>(y) * stride;
        uchar* out = target + static_cast<std::ptrdiff_t>(y) * stride;
        for (int channel = 0; channel < 4; ++channel) {
            const auto at = [&](int x) { return static_cast<float>(in[std::clamp(x, 0, width - 1) * 4 + channel]); };
            float sum = 0.0f;
            for (int x = -radius; x <= radius; ++x) sum += at(x);
            for (int x = 0; x < width; ++x) {
                out[x * 4 + channel] = static_cast<uchar>(sum * scale);
                // The window slides by adding the byte that enters and dropping the one that
                // leaves, so the cost per pixel doesn't grow with the radius. For 10, 41, 70 and
                // radius 1 the first sum is 10 + 10 + 41 = 61, stored as 20; the next is 61 + 70 -
                // 10 = 121, stored as 40.
                sum += at(x + radius + 1) - at(x - radius);
            }
        }
    }
}

// Swaps rows and columns so that the row blur can also serve the vertical direction. Pixels must
// be 32 bits wide. Working in tiles keeps the rows being written close at hand in the processor
// cache. The device pixel ratio isn't carried over; blurImage sets it at the end.
QImage transposed(const QImage& image) {
    QImage result(image.height(), image.width(), image.format());
    constexpr int tile = 64; // 64 pixels of 4 bytes: 256 bytes of a row per tile
    for (int ty = 0; ty < image.height(); ty += tile) {
        for (int tx = 0; tx < image.width(); tx += tile) {
            const int yEnd = std::min(ty + tile, image.height());
            const int xEnd = std::min(tx + tile, image.width());
            for (int y = ty; y < yEnd; ++y) {
                const auto* in = reinterpret_cast<const quint32*>(image.constScanLine(y));
                for (int x = tx; x < xEnd; ++x) {
                    reinterpret_cast<quint32*>(result.scanLine(x))[y] = in[x];
                }
            }
        }
    }
    return result;
}

void blurRows(QImage& image, const BoxWidths& boxes) {
    // A pass can't write into the row it reads, because the window still needs the old bytes. Two
    // buffers therefore swap roles after each pass.
    QImage other = image.copy();
    QImage* source = &image;
    QImage* target = &other;
    for (const int width : boxes.widths) {
        boxBlurRows(source->constBits(), target->bits(), source->width(), source->height(),
                    static_cast<int>(source->bytesPerLine()), (width - 1) / 2);
        std::swap(source, target);
    }
    // After three passes the last result lies in the second buffer and has to be handed back.
    if (source != &image) image = *source;
}

} // namespace

QImage blurImage(const QImage& image, double radius) {
    if (image.isNull()) return {};
    // The box passes treat a pixel as four bytes, so other depths are converted first; a 32-bit
    // image keeps its format.
    QImage work = image.depth() == 32 ? image.copy() : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const BoxWidths boxes = blurBoxWidths(radius);
    blurRows(work, boxes);
    QImage columns = transposed(work);
    blurRows(columns, boxes);
    QImage result = transposed(columns);
    result.setDevicePixelRatio(image.devicePixelRatio());
    return result;
}

QPixmap getDropShadowPixmap(const QPixmap& pixmap, double radius, const QColor& color) {
    if (pixmap.isNull()) return {};
    // Without a blur there is no shadow: the result is fully transparent and has the pixmap's own
    // size, not the enlarged one.
    if (radius <= 0.0) {
        QPixmap empty(pixmap.size());
        empty.fill(Qt::transparent);
        return empty;
    }
    const QImage silhouette = getColorizedImage(pixmap, color);
    // The canvas gains twice the radius on each side, so the blur has room to fade out. Radius 4
    // turns a width of 100 into 116, and the caller has to draw the shadow 8 pixels further left
    // and up to line it up.
    const int grow = static_cast<int>(std::ceil(4.0 * radius));
    QImage canvas(silhouette.width() + grow, silhouette.height() + grow, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // With a ratio of 1 the silhouette is drawn pixel for pixel. The block ends the painter
        // before the canvas is blurred.
        QImage unscaled = silhouette;
        unscaled.setDevicePixelRatio(1.0);
        QPainter painter(&canvas);
        painter.drawImage((canvas.width() - unscaled.width()) / 2, (canvas.height() - unscaled.height()) / 2, unscaled);
    }
    return QPixmap::fromImage(blurImage(canvas, radius));
}

// The size is that of the shape, not of the result: 100 by 40 with blur radius 4 returns 116 by
// 56.
QPixmap getRoundedRectShadowPixmap(const QSize& size, double cornerRadius, double blurRadius, const QColor& color) {
    if (size.isEmpty()) return {};
    QPixmap shape(size);
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        drawRoundedRect(&painter, QRect(QPoint(0, 0), size), color, cornerRadius);
    }
    return getDropShadowPixmap(shape, blurRadius, color);
}

QPixmap getExtendedPixmap(const QPixmap& pixmap, const QSize& size) {
    if (pixmap.isNull()) return {};
    // Scales until the whole target is covered, then centres it and lets the overflow fall
    // outside. A 200 by 100 pixmap for a 50 by 50 target becomes 100 by 50 and is drawn at x =
    // -25.
    const QPixmap scaledPixmap = pixmap.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap result(size);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawPixmap(static_cast<int>((size.width() - scaledPixmap.width()) * 0.5),
                       static_cast<int>((size.height() - scaledPixmap.height()) * 0.5), scaledPixmap);
    return result;
}

QPixmap getRoundedPixmap(const QPixmap& pixmap, const RadiusesF& radii) {
    if (pixmap.isNull()) return {};
    QPixmap result(pixmap.size());
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // This shape is only a mask: SourceIn keeps the pixmap where the mask is opaque, and white
        // itself doesn't show. The radii count device pixels, so 8 on a pixmap with ratio 2 looks
        // like 4.
        drawRoundedRect(&painter, QRect(QPoint(0, 0), pixmap.size()), Qt::white, radii);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QPixmap unscaled = pixmap;
        unscaled.setDevicePixelRatio(1.0);
        painter.drawPixmap(0, 0, unscaled);
    }
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    return result;
}

QPixmap getRoundedPixmap(const QPixmap& pixmap, double topLeft, double topRight, double bottomRight,
                         double bottomLeft) {
    return getRoundedPixmap(pixmap, RadiusesF(topLeft, topRight, bottomRight, bottomLeft));
}

QPixmap getPixmapFromSvg(const QString& path, const QSize& size) {
    if (path.isEmpty()) return {};
    QSvgRenderer renderer(path);
    QPixmap result(size);
    result.fill(Qt::transparent);
    // A file that can't be read as SVG leaves a transparent pixmap of the requested size, while an
    // empty path gives a null one.
    if (renderer.isValid()) {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing, true);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return result;
}

QPixmap getLayeredSvgPixmap(const QString& path1, const QColor& color1, const QString& path2, const QColor& color2,
                            const QSize& size) {
    // Only the alpha of each drawing survives, filled with its own colour. The second lies on top,
    // and a layer with an empty path is skipped.
    const QPixmap first = getColorizedPixmap(getPixmapFromSvg(path1, size), color1);
    const QPixmap second = getColorizedPixmap(getPixmapFromSvg(path2, size), color2);
    QPixmap result(size);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    if (!first.isNull()) painter.drawPixmap(0, 0, first);
    if (!second.isNull()) painter.drawPixmap(0, 0, second);
    return result;
}

double getImageAspectRatio(const QString& path) {
    if (path.isEmpty()) return 1.0;
    const QSize size = QImageReader(path).size();
    // An unreadable file reports an invalid size and counts as square, which also avoids a
    // division by zero.
    if (size.width() <= 0 || size.height() <= 0) return 1.0;
    // The cast keeps the fraction: 100 by 200 gives 0.5, where integer division would give 0.
    return static_cast<double>(size.width()) / size.height();
}

} // namespace quorin::noon
