// Painting: rounded shapes, separators and progress fills, glyphs and indicators, pixmap
// recolouring, blurring and cropping, and the generated icons, checked on painted pixels. The
// gallery test writes a picture of everything under both shipped themes for a person to look at.
#include "support/TempDir.h"
#include "support/TestHome.h"
#include "ui/support/ThemeFiles.h"

#include "noon/paint/GeneratedIcons.h"
#include "noon/paint/Indicators.h"
#include "noon/paint/PaintingPrimitives.h"
#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <gtest/gtest.h>

using namespace quorin::noon;

namespace {

using quorin::test::kDark;
using quorin::test::kLight;

QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined memory. Without this fill the alpha checks would read
    // leftovers instead of what a test painted.
    image.fill(Qt::transparent);
    return image;
}

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

// Looks at alpha alone, so the colour of a transparent pixel is ignored. A null image has no
// pixels and counts as empty too, which is why tests that expect a null result ask isNull()
// instead.
bool isEmpty(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (alphaAt(image, x, y) != 0) return false;
        }
    }
    return true;
}

// Runs draw on a fresh transparent canvas. The painter it receives has Qt's defaults: a thin black
// pen, no brush and no antialiasing. Anything else a drawing function takes from the painter must
// be set inside draw.
template <typename Draw>
QImage painted(int width, int height, Draw draw) {
    QImage image = canvas(width, height);
    QPainter painter(&image);
    draw(painter);
    // The painter has to let go of the image before the image is returned, because the return may
    // move it out from under a painter that is still active.
    painter.end();
    return image;
}

// Whether the icon holds pixmaps of exactly these sizes for the Normal mode and the Off state.
bool hasSizes(const QIcon& icon, std::initializer_list<int> sides) {
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    for (const int side : sides) {
        if (!sizes.contains(QSize(side, side))) return false;
    }
    // The count rules out extra sizes: for {48, 96} a third pixmap size passes the loop and fails
    // here. This holds as long as the listed sides differ from each other.
    return sizes.size() == static_cast<int>(sides.size());
}

// QPixmap needs a running QGuiApplication, so the tests that use this helper depend on one
// existing before they start.
QPixmap solid(int width, int height, const QColor& color) {
    QPixmap pixmap(width, height);
    pixmap.fill(color);
    return pixmap;
}

} // namespace

// The limit between the two ways of drawing is a radius of 0.1. Just below it, at 0.09, the pen,
// brush and render hints come back untouched. At 0.1 itself the painter is reconfigured.
TEST(PaintingPrimitives, TinyRadiusFillsPlainlyAndLeavesThePainterAlone) {
    QImage image = canvas(20, 20);
    QPainter painter(&image);
    const QPen pen(Qt::green, 3);
    painter.setPen(pen);
    painter.setBrush(Qt::yellow);
    drawRoundedRect(&painter, QRect(0, 0, 20, 20), Qt::red, 0.09);
    EXPECT_EQ(painter.pen(), pen);
    EXPECT_EQ(painter.brush().color(), QColor(Qt::yellow));
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
    drawRoundedRect(&painter, QRect(0, 0, 20, 20), Qt::blue, 0.1);
    // The rounded path leaves its own state behind: no pen, the fill colour as brush, and
    // antialiasing on. Code that draws afterwards with the same painter must set what it needs
    // again.
    EXPECT_EQ(painter.pen().style(), Qt::NoPen);
    EXPECT_EQ(painter.brush().color(), QColor(Qt::blue));
    EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
    painter.end();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::blue));
}

TEST(PaintingPrimitives, FourEqualRadiiDrawAsOneRadius) {
    const QImage one = painted(30, 20, [](QPainter& p) { drawRoundedRect(&p, QRect(2, 2, 26, 16), Qt::red, 4.0); });
    const QImage four = painted(30, 20, [](QPainter& p) {
        drawRoundedRect(&p, QRect(2, 2, 26, 16), Qt::red, RadiusesF(4.0, 4.0, 4.0, 4.0));
    });
    EXPECT_EQ(one, four);
    // The first two radii belong to the top corners and the last two to the bottom ones, as the
    // three pixels checked below show.
    const QImage topOnly = painted(30, 20, [](QPainter& p) {
        drawRoundedRect(&p, QRect(0, 0, 30, 20), Qt::red, RadiusesF(4.0, 4.0, 0.0, 0.0));
    });
    // The centre of pixel (0, 0) is about 4.95 away from the arc centre (4, 4), outside the radius
    // of 4. The limit of 64 leaves room for a faint antialiased edge.
    EXPECT_LT(alphaAt(topOnly, 0, 0), 64);
    EXPECT_EQ(alphaAt(topOnly, 0, 19), 255);
    EXPECT_EQ(alphaAt(topOnly, 29, 19), 255);
}

TEST(PaintingPrimitives, BordersStayInsideTheirRectangle) {
    // A width of zero or less must paint nothing. Qt itself would draw a pen of width 0 as a one
    // pixel line, so the case can't simply be passed on to the pen.
    for (const double width : {0.0, -1.0}) {
        const QImage nothing = painted(20, 10, [width](QPainter& p) {
            drawRoundedRectBorder(&p, QRectF(0, 0, 20, 10), Qt::red, width, 1.0);
        });
        EXPECT_TRUE(isEmpty(nothing)) << width;
    }
    // The canvas is two pixels larger than the rectangle in both directions, so a border that
    // spilled over the right or bottom edge would be visible.
    const QImage square = painted(22, 12, [](QPainter& p) {
        drawRoundedRectBorder(&p, QRectF(0, 0, 20, 10), Qt::red, 2.0, 1.0);
    });
    // The rectangle (1, 1, 18, 8) is stroked: a reduced radius of 0 is below 0.1.
    EXPECT_EQ(alphaAt(square, 1, 1), 255);
    // A pen of width 2 centred on x = 1 covers columns 0 and 1, and one centred on y = 9 covers
    // rows 8 and 9. Column 20 lies outside the rectangle, and (10, 5) lies in its unfilled middle.
    EXPECT_EQ(alphaAt(square, 0, 5), 255);
    EXPECT_EQ(alphaAt(square, 10, 9), 255);
    EXPECT_EQ(alphaAt(square, 20, 5), 0);
    EXPECT_EQ(alphaAt(square, 10, 5), 0);
}

TEST(PaintingPrimitives, PathsClampTheirCornersDifferently) {
    // The path starts one arc side below the top left corner. The side is twice the radius, so 4
    // gives 8 further down. A radius of 30 would give 60 and is held to 100 / 2 = 50, even though
    // that exceeds the height of 20.
    const QPainterPath wide = getRoundedRectPath(QRectF(0, 0, 100, 20), RadiusesF(30.0));
    EXPECT_EQ(QPointF(wide.elementAt(0)), QPointF(0, 50)); // arc side 50: the larger half-side
    const QPainterPath small = getRoundedRectPath(QRectF(0, 0, 100, 20), RadiusesF(4.0));
    EXPECT_EQ(QPointF(small.elementAt(0)), QPointF(0, 8));
    // A negative radius acts like 0: the path starts exactly in the corner.
    const QPainterPath square = getRoundedRectPath(QRectF(0, 0, 100, 20), RadiusesF(-3.0, 0.0, 0.0, 0.0));
    EXPECT_EQ(QPointF(square.elementAt(0)), QPointF(0, 0));

    // Here the doubled radius of 60 is held to 20 / 2 = 10. The feet of the tab flare outwards by
    // half of that, 5 on each side, so the shape spans -5 to 105 and a caller must leave room
    // beyond the rectangle.
    const QPainterPath tab = getTabShapePath(QRect(0, 0, 100, 20), RadiusesF(30.0));
    EXPECT_EQ(QPointF(tab.elementAt(0)), QPointF(0, 10)); // arc side 10: the smaller half-side
    EXPECT_DOUBLE_EQ(tab.boundingRect().left(), -5.0);
    EXPECT_DOUBLE_EQ(tab.boundingRect().right(), 105.0);
}

TEST(PaintingPrimitives, RadiiComparisons) {
    // Not a test corner by corner: 1 equals the bound and the 2s exceed it, yet the result is
    // false. The three cases here fit the rule that all corners are greater or all are equal.
    EXPECT_FALSE(RadiusesF(1.0, 2.0, 2.0, 2.0) >= 1.0);
    EXPECT_TRUE(RadiusesF(2.0) >= 2.0);
    EXPECT_TRUE(RadiusesF(3.0) >= 2.0);
    // For "less than", each corner must be below the bound, and a negative one counts as below. In
    // the next line a single corner at exactly 0.1 is enough to make it false.
    EXPECT_TRUE(RadiusesF(0.05, 0.0, 0.09, -1.0) < 0.1);
    EXPECT_FALSE(RadiusesF(0.05, 0.0, 0.1, -1.0) < 0.1);
    // Subtraction applies to all four corners alike. Inequality needs just one differing corner:
    // in the next line the first corners are both 1 and the rest decide.
    EXPECT_EQ(RadiusesF(3) - 1.0, RadiusesF(2.0));
    EXPECT_TRUE(RadiusesF(1.0, 2.0, 3.0, 4.0) != RadiusesF(1.0));
}

TEST(PaintingPrimitives, SeparatorAndProgressFill) {
    // The line sits in the middle of rows 0 to 8, which is row 4, and is one pixel thick, so rows
    // 3 and 5 stay clear.
    const QImage line = painted(10, 9, [](QPainter& p) { drawSeparator(&p, QRect(0, 0, 10, 9), Qt::red, 0); });
    EXPECT_EQ(alphaAt(line, 5, 4), 255);
    EXPECT_EQ(alphaAt(line, 5, 3), 0);
    EXPECT_EQ(alphaAt(line, 5, 5), 0);

    // Minimum, maximum and value are all 5. The range has no length to divide by, and the result
    // is an empty fill.
    const QImage none = painted(101, 4, [](QPainter& p) {
        drawProgressFill(&p, QRect(0, 0, 101, 4), Qt::red, 5.0, 5.0, 5.0, 0.0, false);
    });
    EXPECT_TRUE(isEmpty(none));
    // With the last argument true the fill grows from the right. Half of 101 is 50.5, which
    // becomes 50 whole columns: 51 to 100 are filled and 50 is not.
    const QImage half = painted(101, 4, [](QPainter& p) {
        drawProgressFill(&p, QRect(0, 0, 101, 4), Qt::red, 0.0, 100.0, 50.0, 0.0, true);
    });
    EXPECT_EQ(alphaAt(half, 50, 2), 0);
    EXPECT_EQ(alphaAt(half, 51, 2), 255);
    EXPECT_EQ(alphaAt(half, 100, 2), 255);
    // A value of 7 in the range 0 to 1 is held to the maximum. The canvas is twice as wide as the
    // bar, so a fill that ran past column 9 would show at column 12.
    const QImage beyond = painted(20, 4, [](QPainter& p) {
        drawProgressFill(&p, QRect(0, 0, 10, 4), Qt::red, 0.0, 1.0, 7.0, 0.0, false);
    });
    EXPECT_EQ(alphaAt(beyond, 9, 2), 255);
    EXPECT_EQ(alphaAt(beyond, 12, 2), 0);
}

TEST(PaintingPrimitives, RoundedTriangleFillsItsMiddle) {
    const QImage triangle = painted(32, 32, [](QPainter& p) {
        // Unlike drawRoundedRect, this function takes no colour. It paints with the pen and brush
        // that the caller has set.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        drawRoundedTriangle(&p, QRectF(0, 0, 32, 30), 3.0);
    });
    EXPECT_EQ(alphaAt(triangle, 16, 20), 255);
    EXPECT_EQ(alphaAt(triangle, 1, 1), 0);
    EXPECT_EQ(alphaAt(triangle, 30, 1), 0);
    // For a right angle the tangent points lie one radius from the corner along each side, since 2
    // / tan(45°) = 2. That gives (0, 2) and (2, 0), with the circle centre at (2, 2). The
    // tolerance absorbs rounding in the trigonometry.
    const RoundedCorner corner = getRoundedCorner(QPointF(0, 10), QPointF(0, 0), QPointF(10, 0), 2.0);
    EXPECT_NEAR(corner.radius, 2.0, 1e-9);
    EXPECT_NEAR(corner.tangent1X, 0.0, 1e-9);
    EXPECT_NEAR(corner.tangent1Y, 2.0, 1e-9);
    EXPECT_NEAR(corner.tangent2X, 2.0, 1e-9);
    EXPECT_NEAR(corner.centerX, 2.0, 1e-9);
    EXPECT_NEAR(corner.centerY, 2.0, 1e-9);
    EXPECT_LE(corner.sweepAngle, 0.0);
}

TEST(Indicators, CheckMarkGrowsAlongItsLength) {
    const auto mark = [](double progress) {
        return painted(32, 32, [progress](QPainter& p) {
            p.setPen(QPen(Qt::black, 2));
            drawCheckMark(QRect(0, 0, 32, 32), &p, progress);
        });
    };
    // Progress this close to 1 draws exactly the finished mark, so an animation has no visible
    // last jump from a nearly complete stroke.
    EXPECT_EQ(mark(0.995), mark(1.0));
    // At 0.4 the stroke has passed (9, 17) near its start but has not reached (22, 12). The full
    // mark covers the second point, which proves that it is a usable probe.
    const QImage partial = mark(0.4);
    const QImage full = mark(1.0);
    EXPECT_GT(alphaAt(full, 22, 12), 0); // the far end of the long stroke
    EXPECT_EQ(alphaAt(partial, 22, 12), 0);
    EXPECT_GT(alphaAt(partial, 9, 17), 0);
}

TEST(Indicators, CheckBoxAndRadioButtonParts) {
    // With a radius of 0.5 and final values of 0.1 and 0.01, neither the border colour nor the
    // mark colour may leave a trace, and the corners must not be blended.
    const QImage box = painted(16, 16, [](QPainter& p) {
        drawCheckBox(&p, QRect(0, 0, 16, 16), 0.5, Qt::red, Qt::blue, Qt::green, 0.1, 0.01);
    });
    for (int y = 0; y < 16; ++y) {
        // ASSERT leaves the test at the first wrong pixel, so a broken fill gives one message
        // instead of up to 256.
        for (int x = 0; x < 16; ++x) ASSERT_EQ(box.pixelColor(x, y), QColor(Qt::red)) << x << "," << y;
    }
    const QImage radio = painted(16, 16, [](QPainter& p) {
        drawRadioButton(&p, QRect(0, 0, 16, 16), Qt::red, Qt::blue, Qt::green, 0.0, 1.0);
    });
    // The mark fills the centre but stops short of the two red probes, which both lie about 5.5
    // pixels from the middle. The corner pixel lies outside the circle and stays transparent.
    EXPECT_EQ(radio.pixelColor(8, 8), QColor(Qt::green));
    EXPECT_EQ(radio.pixelColor(2, 8), QColor(Qt::red));
    EXPECT_EQ(radio.pixelColor(8, 13), QColor(Qt::red));
    EXPECT_EQ(alphaAt(radio, 0, 0), 0);
}

TEST(Indicators, SpinBoxSymbols) {
    const auto symbol = [](QAbstractSpinBox::ButtonSymbols symbols, QStyle::SubControl button) {
        // The 12 by 12 symbol is centred in the 30 by 20 rectangle: (30 - 12) / 2 = 9 and (20 -
        // 12) / 2 = 4. The probes below follow from that origin, so changing either size moves
        // them all.
        return painted(30, 20, [=](QPainter& p) {
            p.setPen(QPen(Qt::black, 1));
            drawSpinBoxButtonSymbol(QRect(0, 0, 30, 20), &p, symbols, button, QSize(12, 12));
        });
    };
    const QImage plus = symbol(QAbstractSpinBox::PlusMinus, QStyle::SC_SpinBoxUp);
    const QImage minus = symbol(QAbstractSpinBox::PlusMinus, QStyle::SC_SpinBoxDown);
    EXPECT_GT(alphaAt(plus, 15, 5), 0);  // the vertical stroke
    EXPECT_EQ(alphaAt(minus, 15, 5), 0);
    EXPECT_GT(alphaAt(minus, 9, 10), 0); // the box starts at (9, 4): the bar at y = 10
    EXPECT_EQ(alphaAt(minus, 8, 10), 0);
    EXPECT_TRUE(isEmpty(symbol(QAbstractSpinBox::NoButtons, QStyle::SC_SpinBoxUp)));
    EXPECT_FALSE(isEmpty(symbol(QAbstractSpinBox::UpDownArrows, QStyle::SC_SpinBoxDown)));
}

TEST(Indicators, SliderTicksFallBackToThePageStep) {
    // The tick interval is 0, and a single step of 1 would put 1000 steps into 100 pixels. With
    // the page step of 100 there are 1000 / 100 + 1 = 11 ticks, counting both ends.
    const QImage ticks = painted(100, 5, [](QPainter& p) {
        drawSliderTickmarks(&p, QRect(0, 0, 100, 5), Qt::black, 0, 1000, 0, 1, 1, 100);
    });
    int columns = 0;
    // Counts painted columns, so the total equals the number of ticks only while each is one
    // column wide and none overlap.
    for (int x = 0; x < 100; ++x) columns += alphaAt(ticks, x, 2) > 0 ? 1 : 0;
    EXPECT_EQ(columns, 11);
    // The last tick must land on the final column inside the rectangle, not one past it.
    EXPECT_GT(alphaAt(ticks, 99, 2), 0);
}

TEST(Indicators, DialNeedleAndNotches) {
    const auto dial = [](int minimum, int maximum, double value) {
        return painted(64, 64, [=](QPainter& p) {
            drawDial(&p, QRect(0, 0, 64, 64), minimum, maximum, value, Qt::white, Qt::gray, Qt::lightGray, Qt::blue,
                     Qt::red, 4, 10, 2);
        });
    };
    // Minimum and maximum are equal, so the position can't be found by dividing by the range. The
    // needle must then rest at the minimum.
    const QImage atMinimum = dial(5, 5, 5.0);
    // The needle (red, antialiased) points to the lower left at the minimum, lower right at the maximum.
    const auto needleAt = [](const QImage& image, int x, int y) {
        // The two limits single out the needle from the other dial colours: white and the greys
        // have too much green, and blue has too little red. The slack allows for blended edges.
        const QColor color = image.pixelColor(x, y);
        return color.red() > 200 && color.green() < 80;
    };
    EXPECT_TRUE(needleAt(atMinimum, 16, 48));
    EXPECT_FALSE(needleAt(atMinimum, 48, 48));
    const QImage atMaximum = dial(0, 10, 10.0);
    EXPECT_TRUE(needleAt(atMaximum, 48, 48));
    EXPECT_FALSE(needleAt(atMaximum, 16, 48));
    // A step that cannot advance draws nothing instead of looping.
    const QImage notches = painted(64, 64, [](QPainter& p) {
        drawDialNotches(&p, QRect(0, 0, 64, 64), Qt::black, 0, 100, 1, 4, 0, 0, 3);
    });
    EXPECT_TRUE(isEmpty(notches));
    // The same call with steps of 1 and 10 does paint, so the empty result above comes from the
    // zero steps and not from another argument.
    const QImage ticks = painted(64, 64, [](QPainter& p) {
        drawDialNotches(&p, QRect(0, 0, 64, 64), Qt::black, 0, 100, 1, 4, 1, 10, 3);
    });
    EXPECT_FALSE(isEmpty(ticks));
}

TEST(PixmapHelpers, ColorizeKeepsOnlyTheSourceAlpha) {
    // The red of the source must vanish completely. Its alpha of 255 scaled by the colour's 128 /
    // 255 leaves 128.
    const QImage white = getColorizedImage(solid(4, 4, Qt::red), QColor(255, 255, 255, 128));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) ASSERT_EQ(white.pixel(x, y), qRgba(255, 255, 255, 128));
    }
    EXPECT_TRUE(isEmpty(getColorizedImage(solid(4, 4, Qt::red), QColor(0, 0, 255, 0)).convertToFormat(
        QImage::Format_ARGB32_Premultiplied)));
    // A null pixmap must give a null image. isEmpty could not tell that from a transparent
    // picture.
    EXPECT_TRUE(getColorizedImage(QPixmap(), Qt::red).isNull());
}

TEST(PixmapHelpers, TintScreensTheGreyValue) {
    QImage source(2, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(0, 0, 0, 255));
    source.setPixel(1, 0, qRgba(255, 255, 255, 255));
    // Screening computes 255 - (255 - grey) * (255 - tint) / 255 for each channel. Black gives 255
    // - 255 * 55 / 255 = 200 in red, the tint itself, while white stays white whatever the tint.
    const QImage tinted = getTintedPixmap(QPixmap::fromImage(source), QColor(200, 0, 0)).toImage();
    EXPECT_EQ(tinted.pixelColor(0, 0), QColor(200, 0, 0));
    EXPECT_EQ(tinted.pixelColor(1, 0), QColor(255, 255, 255));
}

TEST(PixmapHelpers, CachedPixmapsAreComputedOncePerColour) {
    // The cache is shared by the whole process, so it is emptied before the lookups and again at
    // the end to keep entries from crossing between tests.
    QPixmapCache::clear();
    const QPixmap icon = solid(8, 8, Qt::red);
    // The key joins the kind of recolouring, the pixmap's own cache key in hexadecimal and the
    // colour. Qt gives a pixmap a new cache key when it is modified, so an old entry is not found
    // for changed content.
    EXPECT_EQ(pixmapCacheKey(icon, Qt::white, 0),
              QStringLiteral("noon_color_%1_ffffffff").arg(QString::number(icon.cacheKey(), 16)));
    EXPECT_TRUE(pixmapCacheKey(icon, Qt::white, 1).startsWith(QStringLiteral("noon_tint_")));
    // Mode 1 selects tinting. An unknown mode such as 7 falls back to the colorize prefix.
    EXPECT_TRUE(pixmapCacheKey(icon, Qt::white, 7).startsWith(QStringLiteral("noon_color_")));
    const QPixmap first = getCachedColorizedPixmap(icon, Qt::white);
    const QPixmap second = getCachedColorizedPixmap(icon, Qt::white);
    // Equal cache keys show that the second call returned the stored pixmap, because a newly
    // computed copy would carry a key of its own.
    EXPECT_EQ(first.cacheKey(), second.cacheKey());
    // Alpha has to be part of the key. Otherwise this request would find the opaque white entry
    // made above.
    const QPixmap translucent = getCachedColorizedPixmap(icon, QColor(255, 255, 255, 100));
    EXPECT_NE(first.cacheKey(), translucent.cacheKey());
    EXPECT_EQ(qAlpha(translucent.toImage().pixel(0, 0)), 100);
    EXPECT_TRUE(getCachedTintedPixmap(QPixmap(), Qt::white).isNull());
    QPixmapCache::clear();
}

TEST(PixmapHelpers, BlurBoxesAndSpreading) {
    const BoxWidths half = blurBoxWidths(0.5);
    EXPECT_EQ(std::vector<int>(half.widths, half.widths + 3), (std::vector<int>{1, 1, 1}));
    // This agrees with the usual three-box approximation of a Gaussian. The ideal width sqrt(12 *
    // 1 / 3 + 1) = 2.24 lies between the odd widths 1 and 3, and (12 - 24) / -8 = 1.5 rounds to
    // two of the smaller boxes.
    const BoxWidths one = blurBoxWidths(1.0);
    EXPECT_EQ(std::vector<int>(one.widths, one.widths + 3), (std::vector<int>{1, 1, 3}));

    QImage dot = canvas(21, 21);
    dot.setPixel(10, 10, qRgba(255, 255, 255, 255));
    // Boxes of width 1 average each pixel with itself, so a sigma of 0.5 must return the image
    // unchanged.
    EXPECT_EQ(blurImage(dot, 0.5), dot);
    const QImage spread = blurImage(dot, 2.0);
    EXPECT_LT(alphaAt(spread, 10, 10), 255);
    EXPECT_GT(alphaAt(spread, 12, 10), 0);
    // Odd box widths keep the blur centred. A shift would make the left and right sides differ,
    // and the next line compares the vertical pass with the horizontal one.
    EXPECT_EQ(alphaAt(spread, 12, 10), alphaAt(spread, 8, 10));
    EXPECT_EQ(alphaAt(spread, 10, 12), alphaAt(spread, 12, 10));
    EXPECT_EQ(alphaAt(spread, 0, 0), 0);
    EXPECT_TRUE(blurImage(QImage(), 2.0).isNull());
}

TEST(PixmapHelpers, ShadowsAndCrops) {
    // The shadow grows by twice the blur radius on each side: 10 + 2 * 4 = 18. The rounded shadow
    // below follows the same rule, with 20 by 10 becoming 28 by 18.
    const QPixmap shadow = getDropShadowPixmap(solid(10, 10, Qt::black), 2.0, QColor(0, 0, 0, 200));
    EXPECT_EQ(shadow.size(), QSize(18, 18));
    EXPECT_GT(qAlpha(shadow.toImage().pixel(9, 9)), 0);
    // Without blur there is no margin, and the result is a transparent pixmap of the source size
    // rather than a null one.
    const QPixmap none = getDropShadowPixmap(solid(10, 10, Qt::black), 0.0, Qt::black);
    EXPECT_EQ(none.size(), QSize(10, 10));
    EXPECT_TRUE(isEmpty(none.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied)));
    EXPECT_TRUE(getRoundedRectShadowPixmap(QSize(), 4.0, 2.0, Qt::black).isNull());
    EXPECT_EQ(getRoundedRectShadowPixmap(QSize(20, 10), 4.0, 2.0, Qt::black).size(), QSize(28, 18));

    QImage stripes(200, 100, QImage::Format_RGB32);
    stripes.fill(Qt::red);
    // The temporary painter is destroyed at the end of this statement, so painting has finished
    // before the image is converted below.
    QPainter(&stripes).fillRect(QRect(50, 0, 100, 100), Qt::green);
    // To cover 50 by 50, the 200 by 100 source is halved to 100 by 50 and its middle 50 columns
    // are kept. Those match source columns 50 to 149, exactly the green stripe. The probes sit one
    // pixel inside to avoid a blended edge.
    const QImage cover = getExtendedPixmap(QPixmap::fromImage(stripes), QSize(50, 50)).toImage();
    EXPECT_EQ(cover.size(), QSize(50, 50));
    EXPECT_EQ(cover.pixelColor(1, 25), QColor(Qt::green));
    EXPECT_EQ(cover.pixelColor(48, 25), QColor(Qt::green));

    const QImage rounded = getRoundedPixmap(solid(20, 20, Qt::blue), 6.0, 6.0, 0.0, 0.0).toImage();
    EXPECT_EQ(alphaAt(rounded, 0, 0), 0);
    EXPECT_EQ(rounded.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(rounded.pixelColor(0, 19), QColor(Qt::blue));
}

TEST(PixmapHelpers, SvgRenderingAndImageSizes) {
    NoonStyle style;
    EXPECT_TRUE(getPixmapFromSvg(QString(), QSize(16, 16)).isNull());
    const QImage circle =
        getPixmapFromSvg(QStringLiteral(":/noon/resources/icons/messagebox_question_bg.svg"), QSize(32, 32)).toImage();
    EXPECT_EQ(alphaAt(circle, 16, 16), 255);
    EXPECT_EQ(alphaAt(circle, 0, 0), 0);
    const QImage missing = getPixmapFromSvg(QStringLiteral(":/no/such.svg"), QSize(8, 8)).toImage();
    EXPECT_TRUE(isEmpty(missing.convertToFormat(QImage::Format_ARGB32_Premultiplied)));

    quorin::test::TempDir dir;
    const QString wide = QString::fromStdString((dir.path() / "wide.png").string());
    // Must succeed before the ratio is checked, since an unreadable file yields the fallback of
    // 1.0. The pixels are never filled because only the size matters.
    ASSERT_TRUE(QImage(192, 108, QImage::Format_RGB32).save(wide));
    EXPECT_NEAR(getImageAspectRatio(wide), 192.0 / 108.0, 1e-12);
    EXPECT_EQ(getImageAspectRatio(QString()), 1.0);
    EXPECT_EQ(getImageAspectRatio(QString::fromStdString((dir.path() / "none.png").string())), 1.0);
}

TEST(GeneratedIcons, MessageBoxIconsHaveTwoScalesAndDisabledColours) {
    NoonStyle style;
    const Theme theme(kLight);
    QIcon information;
    makeMessageBoxInformationIcon(information, QSize(48, 48), theme);
    EXPECT_TRUE(hasSizes(information, {48, 96}));
    const QImage normal = information.pixmap(QSize(48, 48), QIcon::Normal, QIcon::Off).toImage();
    // Active and Selected, whether On or Off here, must look exactly like Normal. Disabled is the
    // mode with a colour of its own.
    EXPECT_EQ(information.pixmap(QSize(48, 48), QIcon::Active, QIcon::On).toImage(), normal);
    EXPECT_EQ(information.pixmap(QSize(48, 48), QIcon::Selected, QIcon::Off).toImage(), normal);
    const QImage disabled = information.pixmap(QSize(48, 48), QIcon::Disabled, QIcon::Off).toImage();
    // (6, 24) lies in the speech bubble, away from the letter.
    EXPECT_EQ(normal.pixelColor(6, 24), theme.statusColorInfo);
    const QColor disabledPixel = disabled.pixelColor(6, 24);
    const QColor& disabledColor = theme.statusColorInfoDisabled;
    EXPECT_EQ(disabledPixel.alpha(), disabledColor.alpha());
    EXPECT_NEAR(disabledPixel.red(), disabledColor.red(), 3); // premultiplied storage rounds
    EXPECT_NEAR(disabledPixel.green(), disabledColor.green(), 3);
    EXPECT_NEAR(disabledPixel.blue(), disabledColor.blue(), 3);

    QIcon question;
    makeMessageBoxQuestionIcon(question, QSize(48, 48), theme);
    EXPECT_EQ(question.pixmap(QSize(48, 48)).toImage().pixelColor(6, 24), theme.statusColorInfo);
}

TEST(GeneratedIcons, GeneratedGlyphsFollowTheWidthAndTheStates) {
    const Theme theme(kDark);
    QIcon arrow;
    makeArrowLeftIcon(arrow, QSize(16, 16), theme);
    EXPECT_TRUE(hasSizes(arrow, {16, 32}));
    // The double size is stored as a plain 32 pixel pixmap with a ratio of 1, not as a 16 pixel
    // one marked for high resolution screens.
    EXPECT_EQ(arrow.pixmap(QSize(32, 32)).devicePixelRatio(), 1.0);

    // The glyph is scaled by the width alone and sits at the top, so in a 16 by 24 pixmap rows 16
    // to 23 must stay transparent.
    const QImage tall = makeClearPixmap(QSize(16, 24), Qt::black).toImage();
    EXPECT_EQ(tall.size(), QSize(16, 24));
    for (int y = 16; y < 24; ++y) {
        for (int x = 0; x < 16; ++x) ASSERT_EQ(alphaAt(tall, x, y), 0) << x << "," << y;
    }
    EXPECT_GT(alphaAt(tall, 8, 8), 0);

    QIcon check;
    makeCheckIcon(check, QSize(16, 16), theme);
    // When a state has no pixmap, QIcon substitutes one from another state. The icon therefore
    // needs a transparent Off pixmap in all four modes, or an unchecked item would show the tick.
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected, QIcon::Disabled}) {
        const QImage off = check.pixmap(QSize(16, 16), mode, QIcon::Off).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(isEmpty(off)) << mode;
        EXPECT_FALSE(isEmpty(check.pixmap(QSize(16, 16), mode, QIcon::On).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied)))
            << mode;
    }
}

TEST(Gallery, PrimitivesGlyphsAndIconsUnderBothThemes) {
    NoonStyle style;
    const Theme themes[] = {Theme(kLight), Theme(kDark)};
    constexpr int cell = 48;
    constexpr int columns = 12;
    // The image is not cleared first. That works because the two background fills below cover all
    // of its 576 by 96 pixels.
    QImage gallery(columns * cell, 2 * cell, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&gallery);
    for (int row = 0; row < 2; ++row) {
        const Theme& t = themes[row];
        const int top = row * cell;
        painter.fillRect(QRect(0, top, columns * cell, cell), t.backgroundColorMain1);
        // Centres a 32 pixel square in its 48 pixel cell, leaving a margin of 8 on each side where
        // the theme background stays visible.
        const auto box = [&](int column) { return QRect(column * cell + 8, top + 8, 32, 32); };
        drawRoundedRect(&painter, box(0), t.primaryColor, t.borderRadius);
        drawRoundedRectBorder(&painter, box(1), t.borderColor3, 2.0, t.borderRadius);
        drawTabShape(&painter, box(2).adjusted(6, 0, -6, 0), RadiusesF(6.0), t.adaptativeColor4);
        drawCheckBox(&painter, box(3).adjusted(8, 8, -8, -8), t.checkBoxBorderRadius, t.primaryColor, t.borderColor3,
                     t.primaryColorForeground, 1.0, 1.0);
        drawRadioButton(&painter, box(4).adjusted(8, 8, -8, -8), t.primaryColor, t.borderColor3,
                        t.primaryColorForeground, 1.0, 1.0);
        drawDial(&painter, box(5), 0, 100, 60.0, t.dialBackgroundColor(MouseState::Normal),
                 t.dialHandleColor(MouseState::Normal), t.dialGrooveColor(MouseState::Normal),
                 t.dialValueColor(MouseState::Normal), t.dialHandleForegroundColor(MouseState::Normal), 4, 6, 2);
        drawProgressFill(&painter, QRect(box(6).x(), top + 21, 32, 6), t.primaryColor, 0, 100, 60, 3.0, false);
        // The arrows draw with the painter's own pen and brush, and the calls above may have
        // changed both, so they are set again here.
        painter.setPen(QPen(t.neutralColor, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        drawArrowDown(box(7), &painter);
        drawUpDownArrows(box(8), &painter);
        QIcon warning;
        makeMessageBoxWarningIcon(warning, QSize(32, 32), t);
        painter.drawPixmap(box(9), warning.pixmap(QSize(32, 32)));
        QIcon critical;
        makeMessageBoxCriticalIcon(critical, QSize(32, 32), t);
        painter.drawPixmap(box(10), critical.pixmap(QSize(32, 32)));
        QIcon clear;
        makeClearIcon(clear, QSize(32, 32), t);
        painter.drawPixmap(box(11), clear.pixmap(QSize(32, 32)));
    }
    // Ends painting before the image is saved and read back.
    painter.end();
    const auto path = quorin::test::testOutputDir("ui") / "painting-gallery.png";
    ASSERT_TRUE(gallery.save(QString::fromStdString(path.string())));
    // Both pixels lie in the cell margins, one in each row, so they compare the bare backgrounds
    // of the two themes.
    EXPECT_NE(gallery.pixelColor(1, 1), gallery.pixelColor(1, cell + 1));
    // (24, 24) is the middle of the first cell, well inside the rounded rectangle filled with the
    // light theme's primary colour.
    EXPECT_EQ(gallery.pixelColor(24, 24), themes[0].primaryColor);
}
