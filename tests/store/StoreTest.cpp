// The media store's widgets over the real controllers: the tag chip and tags row, the catalogue
// tile painted into images and probed by pixels, the store page and list against the loopback
// store, the media inspector and the account's avatar against the loopback identity server.
#include "dusk/core/DragSeam.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/MediaController.h"
#include "dusk/core/MediaStoreModel.h"
#include "dusk/core/MessageStatus.h"
#include "dusk/core/MimeFormats.h"
#include "dusk/core/MimePayload.h"
#include "dusk/core/QuorinIdController.h"
#include "dusk/core/SearchProxyModel.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/StoreTexts.h"
#include "dusk/store/MediaInspectorWidget.h"
#include "dusk/store/MediaStoreWidget.h"
#include "dusk/store/SignInDialog.h"
#include "dusk/store/TagButton.h"
#include "dusk/store/TagsWidget.h"
#include "dusk/store/UserWidgets.h"
#include "dusk/widgets/ActivityIndicator.h"
#include "dusk/widgets/CatalogItemDelegate.h"
#include "dusk/widgets/LabelWidget.h"
#include "dusk/widgets/StatusWidgets.h"
#include "support/CpuTime.h"
#include "support/IdentityServer.h"
#include "support/MediaStoreServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/TestHome.h"
#include "ui/support/PaintRecorder.h"

#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/Popover.h"
#include "noon/widgets/StatusBadge.h"

#include "asset/AssetLibrary.h"
#include "document/MediaPackageExport.h"
#include "engine/Engine.h"
#include "io/SqlStorage.h"
#include "log/LogFile.h"
#include "online/MediaManager.h"
#include "online/MediaManagerImpl.h"
#include "online/MediaStoreClient.h"
#include "online/OnlineConfiguration.h"
#include "online/QuorinIdManager.h"
#include "online/QuorinIdManagerImpl.h"
#include "system/SystemImpl.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace quorin::dusk {
namespace {

using foundation::HttpError;
using nlohmann::json;

// A package of the store's catalogue, labelled "Item <id>", as the store describes it.
std::string storeItemJson(const std::string& id, int price) {
    // The description is present but empty, and neither ownership nor a media status is given.
    // storeBoughtMedia parses this text again and adds those two keys for a record that lies in a
    // local store.
    return json{{"id", id},
                {"price", price},
                {"translations", {{"en", {{"label", "Item " + id}, {"description", ""}}}}},
                {"type", "slns"}}
        .dump();
}

// The name labels traces and ends the file names of saved pictures; the path is that of a Qt
// resource.
struct ThemeFile {
    const char* name;
    const char* path;
};
// Index 0 is the light theme and index 1 the dark one. Many tests pick a theme by its position, so
// the order has to stay.
constexpr ThemeFile kThemes[] = {{"light", ":/dusk/resources/themes/light.json"},
                                 {"dark", ":/dusk/resources/themes/dark.json"}};

// The application's style with a theme whose animations take no time.
noon::NoonStyle* useTheme(const ThemeFile& file) {
    // The style is made at the first call and then belongs to QApplication; later calls find it
    // there and change its theme alone.
    auto* style = qobject_cast<noon::NoonStyle*>(QApplication::style());
    if (style == nullptr) {
        style = new noon::NoonStyle();
        style->setAnimationsEnabled(false);
        QApplication::setStyle(style);
    }
    noon::Theme theme(QString::fromLatin1(file.path));
    // A theme read from its file brings its own duration, so it is set to zero at each call, not
    // just when the style is made.
    theme.animationDuration = 0;
    style->setTheme(theme);
    return style;
}

const noon::Theme& theme() {
    // Needs useTheme to have run: before that the application's style is of another class, the
    // cast gives null and there is no theme to read. Called again after a switch, it gives the new
    // theme.
    return qobject_cast<noon::NoonStyle*>(QApplication::style())->theme();
}

// `colour` laid over `backdrop` at the opacity.
QColor over(const QColor& backdrop, const QColor& colour, double opacity = 1.0) {
    // QPainter does the blending on a single pixel, so the expected colour is rounded in the same
    // way as a painted one. Black at an opacity of 0.25 over white, for instance, comes out at
    // about 191 in each channel.
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(backdrop);
    QPainter painter(&pixel);
    painter.setOpacity(opacity);
    painter.fillRect(0, 0, 1, 1, colour);
    painter.end();
    return pixel.pixelColor(0, 0);
}

bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    // Channels are compared one by one and alpha is left out. At the default tolerance a
    // difference of 3 in each channel still passes and a difference of 4 in one of them fails.
    // Tests that read antialiased marks pass a wider tolerance.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string text(const QColor& colour) {
    // Gives the form #rrggbb for failure messages; the alpha value is not part of it.
    return colour.name().toStdString();
}

void savePicture(const QImage& picture, const std::string& name) {
    const auto path = test::testOutputDir("ui/store") / (name + ".png");
    // A fatal assertion leaves just the function it stands in. When a picture cannot be saved the
    // test is marked as failed but goes on after this call.
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string()))) << path;
}

QImage grabOf(QWidget& widget) {
    // Layouts that grew (wrapped labels, new chips) settle over more than one request.
    for (int round = 0; round < 3; ++round) {
        // Handling events may post new layout requests, and those are delivered explicitly
        // afterwards. Three rounds let a change in one layout reach its parents before the picture
        // is taken.
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // One fixed pixel format, whatever the grab returned, so that the colour probes read the same
    // kind of image everywhere.
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

dawn::MediaInfo record(const std::string& id, int price, bool owned = false, bool unlimited = false,
                       dawn::MediaType type = dawn::MediaType::Material,
                       dawn::MediaStatus status = dawn::MediaStatus::Store) {
    // Makes a catalogue record without a server, for tests that put rows into the model
    // themselves. Label and description exist in English alone, as "Item <id>" and "About <id>".
    // The tests use a price of 0 for a free item and -1 for one that has no price.
    dawn::MediaInfo info;
    info.id = dawn::MediaId(id);
    info.translations["en"] = {"Item " + id, "About " + id};
    info.price = price;
    info.owned = owned;
    info.illimited = unlimited;
    info.type = type;
    info.status = status;
    return info;
}

// --- the tag chip and the tags row ------------------------------------------------------------

TEST(TagChip, WidthElisionAndTheCloseCross) {
    useTheme(kThemes[0]);
    const struct {
        QString text;
        bool closable;
        bool whole; // read whole at the chip's own size, else elided at the widest chip
    } cases[] = {{"Wood", false, true},
                 {"Wood", true, true},
                 {"Natural stone", true, true},
                 {"Interior finishes", false, true},
                 {QString(60, QChar('w')), false, false},
                 {QString(60, QChar('w')), true, false}};
    const int spacing = QApplication::style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text.toStdString() + (entry.closable ? " closable" : ""));
        TagButton chip(entry.text, entry.closable);
        const double textWidth = QFontMetricsF(chip.font()).horizontalAdvance(entry.text);
        const int icon = entry.closable ? chip.iconSize().width() : 0;
        // A closable chip has three gaps, one more than a plain one, and the icon. With a gap of
        // 8, an icon of 16 and a text 30.4 wide it needs 3 * 8 + 16 + 30.4 = 70.4 pixels, so a
        // width of 71 or 72 passes while 70 or 73 fails.
        if (entry.whole) {
            // Room for the text's fractional width, and not a pixel more than its rounding.
            EXPECT_GE(chip.sizeHint().width(), (entry.closable ? 3 : 2) * spacing + icon + textWidth);
            EXPECT_LE(chip.sizeHint().width(), (entry.closable ? 3 : 2) * spacing + icon + textWidth + 2);
        } else {
            // Sixty letters are wider than the widest chip, so the hint has to stop at the maximum
            // instead of following the text.
            EXPECT_EQ(chip.sizeHint().width(), TagButton::kMaximumWidth);
        }
        EXPECT_EQ(chip.sizeHint(), chip.minimumSizeHint());
        chip.resize(chip.sizeHint());
        // What counts is the text as it was painted. The chip's text property would stay whole
        // even when the drawing shortens it.
        const QStringList painted = test::textsPainted(chip);
        ASSERT_EQ(painted.size(), 1);
        if (entry.whole) {
            EXPECT_EQ(painted.front(), entry.text);
        } else {
            // The character 0x2026 is the single ellipsis that ends a shortened text.
            EXPECT_TRUE(painted.front().endsWith(QChar(0x2026))) << painted.front().toStdString();
        }
    }
    // A chip without the cross is narrower by exactly the cross and its gap.
    EXPECT_EQ(TagButton("Wood", true).sizeHint().width() - TagButton("Wood", false).sizeHint().width(),
              spacing + TagButton("x", true).iconSize().width());
}

TEST(TagChip, ColoursFollowHoverPressAndDisabling) {
    for (const ThemeFile& file : kThemes) {
        SCOPED_TRACE(file.name);
        useTheme(file);
        // The chip lies on a white parent and the parent is grabbed. Theme colours that let the
        // ground through are then compared with the same colour laid over white, under either
        // theme.
        QWidget paper;
        paper.setAutoFillBackground(true);
        QPalette palette = paper.palette();
        palette.setColor(QPalette::Window, Qt::white);
        paper.setPalette(palette);
        auto* chip = new TagButton("Stone", true, &paper);
        chip->resize(chip->sizeHint());
        paper.resize(chip->size());
        paper.show();
        // A point near the left edge at half height, meant to hit the chip's background and not a
        // letter.
        const QPoint probe(4, chip->height() / 2);
        const auto shown = [&] {
            return grabOf(paper).pixelColor(probe);
        };

        EXPECT_TRUE(near(shown(), over(Qt::white, theme().adaptativeColor1))) << text(shown());
        // The enter and leave events are made by hand, so the test does not depend on where the
        // real pointer stands.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(chip, &enter);
        EXPECT_TRUE(chip->isHovered());
        EXPECT_TRUE(near(shown(), over(Qt::white, theme().adaptativeColor2))) << text(shown());
        // Setting a button down from code does not emit its signals in Qt, so the pressed and
        // released signals are emitted by hand beside it.
        chip->setDown(true);
        emit chip->pressed();
        EXPECT_EQ(chip->currentBackground(), theme().adaptativeColor3);
        chip->setDown(false);
        emit chip->released();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(chip, &leave);
        EXPECT_EQ(chip->currentBackground(), theme().adaptativeColor1);
        // A disabled chip has a background of alpha 0, so the probe has to read the white of the
        // parent.
        chip->setEnabled(false);
        EXPECT_EQ(chip->currentBackground().alpha(), 0) << "disabled: transparent";
        EXPECT_TRUE(near(shown(), QColor(Qt::white)));
        savePicture(grabOf(paper), std::string("tag-chip-disabled-") + file.name);
    }
}

TEST(TagChip, ALiveChipTakesANewThemesColoursAndFontAtOnce) {
    useTheme(kThemes[0]);
    QWidget paper;
    auto* chip = new TagButton("Natural stone", true, &paper);
    chip->resize(chip->sizeHint());
    paper.resize(chip->size());
    paper.show();
    // The light theme's colours are kept from before the loop, which ends under the dark theme;
    // the last two checks compare the two.
    const QColor lightBackground = theme().adaptativeColor1;
    const QColor lightText = chip->targetText();
    // Starting from light, the sequence dark, light, dark switches the same chip in both
    // directions, and once more after it has been switched back.
    for (const ThemeFile& file : {kThemes[1], kThemes[0], kThemes[1]}) {
        SCOPED_TRACE(file.name);
        useTheme(file);
        QApplication::processEvents();
        EXPECT_EQ(chip->currentBackground(), theme().adaptativeColor1);
        // The font is compared field by field: family, point size, pixel size and weight. A chip
        // that kept the font it was built with would differ in one of them once the themes' fonts
        // do.
        EXPECT_EQ(chip->targetText(), theme().neutralColor);
        EXPECT_EQ(chip->font().family(), theme().fontS1.family());
        EXPECT_EQ(chip->font().pointSizeF(), theme().fontS1.pointSizeF());
        EXPECT_EQ(chip->font().pixelSize(), theme().fontS1.pixelSize());
        EXPECT_EQ(chip->font().weight(), theme().fontS1.weight());
        // The text is drawn in the theme's colour: the darkest or lightest pixel of the chip.
        const QImage picture = grabOf(*chip);
        // The search covers the left half of the chip and ends at the first pixel that matches.
        // Antialiased edges blend with the background, so one fully covered pixel of a letter is
        // enough.
        bool themed = false;
        for (int y = 0; y < picture.height() && !themed; ++y) {
            for (int x = 0; x < picture.width() / 2 && !themed; ++x) {
                themed = near(picture.pixelColor(x, y), theme().neutralColor);
            }
        }
        EXPECT_TRUE(themed);
        // The new theme's font can change the size hint, so chip and parent are fitted again
        // before the picture is saved.
        chip->resize(chip->sizeHint());
        paper.resize(chip->size());
        savePicture(grabOf(paper), std::string("tag-chip-after-switch-") + file.name);
    }
    // If both themes had the same colours, the checks in the loop would pass even for a chip that
    // ignored the switch.
    EXPECT_NE(theme().adaptativeColor1, lightBackground) << "the two themes differ where it shows";
    EXPECT_NE(chip->targetText(), lightText);
    useTheme(kThemes[0]);
}

TEST(TagChip, HoverOutDuringTheFadeReversesFromTheCurrentColour) {
    useTheme(kThemes[0]);
    auto* style = qobject_cast<noon::NoonStyle*>(QApplication::style());
    // A copy of the current theme with a duration of one second takes its place, so the fade
    // started by the enter event has hardly begun when the leave event follows.
    noon::Theme slow = style->theme();
    slow.animationDuration = 1000;
    style->setTheme(slow);
    TagButton chip("Oak", false);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&chip, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&chip, &leave);
    // No time passed: the way back starts where the way in stood, not at the hover colour.
    EXPECT_EQ(chip.currentBackground(), theme().adaptativeColor1);
    // Puts the theme with zero duration back, as the tests after this one share the application's
    // style.
    useTheme(kThemes[0]);
}

TEST(TagsRow, AddingRemovingAndHiding) {
    useTheme(kThemes[0]);
    TagsWidget row;
    // One spy counts the changes of the number of tags, the other records which tag was clicked.
    QSignalSpy counts(&row, &TagsWidget::tagCountChanged);
    QSignalSpy clicks(&row, &TagsWidget::tagClicked);
    EXPECT_TRUE(row.isHidden());
    EXPECT_EQ(row.sizeHint().height(), 0);
    // Language 3 stands for French here, as the first chip's label shows further down. It is set
    // before the tags are added.
    row.setLanguage(3);
    // The three tags have fewer usable labels each time: French and English, English alone, and
    // German alone. They lead through the whole fallback, from the row's language to English and
    // then to the identifier.
    dawn::TagInfo wood{{{"en", "Wood"}, {"fr", "Bois"}}, dawn::MediaId("tag-wood"), 3};
    dawn::TagInfo stone{{{"en", "Stone"}}, dawn::MediaId("tag-stone"), 2};
    dawn::TagInfo bare{{{"de", "Holz"}}, dawn::MediaId("tag-bare"), 1};
    row.addTag(wood, true);
    row.addTag(stone, true);
    row.addTag(bare, false);
    EXPECT_FALSE(row.isHidden());
    EXPECT_GT(row.sizeHint().height(), 0);
    // One signal for each tag that was added.
    EXPECT_EQ(counts.count(), 3);
    ASSERT_EQ(row.tagCount(), 3);
    EXPECT_EQ(row.chip(0)->text(), "Bois");
    EXPECT_EQ(row.chip(1)->text(), "Stone") << "the English label without a French one";
    EXPECT_EQ(row.chip(2)->text(), "tag-bare") << "then the id";
    // The second argument of addTag decides on the cross: this chip was added with false and has
    // no icon.
    EXPECT_TRUE(row.chip(2)->icon().isNull());

    QTest::mouseClick(row.chip(1), Qt::LeftButton);
    ASSERT_EQ(clicks.count(), 1);
    // The signal carries the whole tag, so a receiver can act on it without looking it up by the
    // chip's position.
    EXPECT_EQ(clicks.at(0).at(0).value<dawn::TagInfo>().id.uuid, "tag-stone");

    // An identifier that is not in the row leaves the chips alone and emits nothing.
    row.removeTag(dawn::MediaId("tag-absent"));
    EXPECT_EQ(row.tagCount(), 3);
    EXPECT_EQ(counts.count(), 3);
    row.removeTag(dawn::MediaId("tag-wood"));
    row.removeTag(dawn::MediaId("tag-stone"));
    // Three additions and two removals make five signals; the removal of the absent tag adds none.
    EXPECT_EQ(counts.count(), 5);
    row.removeTag(dawn::MediaId("tag-bare"));
    // With its last chip gone the row hides and asks for no height, so it leaves no gap in a
    // layout.
    EXPECT_TRUE(row.isHidden());
    EXPECT_EQ(row.sizeHint().height(), 0);

    row.addTag(wood, true);
    counts.clear();
    // Emptying the row at once is silent, unlike removing the tags one by one. A caller that needs
    // to know has to act on its own call.
    row.clear();
    EXPECT_EQ(counts.count(), 0);
    EXPECT_TRUE(row.isHidden());
    EXPECT_EQ(row.tagCount(), 0);
}

TEST(TagsRow, ManyChipsScrollAndAPressedChipComesIntoView) {
    useTheme(kThemes[0]);
    TagsWidget row;
    for (int index = 0; index < 100; ++index) {
        row.addTag(dawn::TagInfo{{{"en", "Tag " + std::to_string(index)}},
                                 dawn::MediaId("t" + std::to_string(index)),
                                 1},
                   true);
    }
    // The height comes from the row's own hint, which has to include the room for the scroll bar
    // checked at the end; the width of 300 forces the chips to scroll.
    row.resize(300, row.sizeHint().height());
    row.show();
    QApplication::processEvents();
    QScrollBar* bar = row.scrollArea()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "a hundred chips are wider than the row";
    EXPECT_EQ(bar->value(), 0);
    TagButton* last = row.chip(99);
    // The last chip lies outside the visible part, where a mouse click could not reach it, so its
    // signal is emitted directly.
    emit last->pressed();
    EXPECT_EQ(bar->value(), bar->maximum()) << "the last chip is scrolled into view";
    // The scroll bar, drawn over the viewport, leaves every chip whole above it.
    QApplication::processEvents();
    // The bar and the chips have different parents. Both are mapped into the scroll area's
    // coordinates before their edges are compared.
    const QRect barArea(bar->mapTo(row.scrollArea(), QPoint(0, 0)), bar->size());
    ASSERT_GT(barArea.height(), 0);
    // The first, a middle and the last chip stand for the rest of the hundred.
    for (const int index : {0, 50, 99}) {
        const TagButton* chip = row.chip(index);
        const int bottom = chip->mapTo(row.scrollArea(), QPoint(0, chip->height() - 1)).y();
        EXPECT_LT(bottom, barArea.top()) << index;
    }
    EXPECT_GE(row.height(), row.chip(0)->height() + barArea.height())
        << "chip " << row.chip(0)->height() << ", bar " << barArea.height();
}

// --- the catalogue tile -----------------------------------------------------------------------

// Paints one row of the model with the delegate into an image on a known backdrop.
QImage paintTile(CatalogItemDelegate& delegate, QListView& view, const QModelIndex& index,
                 bool enabled = true, bool selected = false) {
    // The image has exactly the size of one tile and the option's rectangle starts at its origin,
    // so the coordinates of TileGeometry can be used on the image as they are.
    const QSize size = CatalogItemDelegate::itemSize(view.style());
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = QRect(QPoint(0, 0), size);
    option.widget = &view;
    // Taking the option from the view also copies the view's own state. It is cleared so that the
    // two arguments alone decide between enabled, disabled and selected.
    option.state = QStyle::State_None;
    if (enabled) {
        option.state |= QStyle::State_Enabled;
    }
    if (selected) {
        option.state |= QStyle::State_Selected;
    }
    delegate.paint(&painter, option, index);
    painter.end();
    return image;
}

// The geometry of a tile as the delegate lays it out, for probing.
struct TileGeometry {
    // These numbers repeat the delegate's layout instead of asking it for them. When the
    // delegate's margins, header height or slot change, this has to change with it, or the probes
    // read the wrong pixels.
    QRect tile, header, image, slot;
    int s = 0;
    explicit TileGeometry(QStyle* style) {
        const noon::Theme& t = theme();
        const QSize size = CatalogItemDelegate::itemSize(style);
        const int bw = t.borderWidth;
        const int i = style->pixelMetric(QStyle::PM_SmallIconSize);
        s = t.spacing;
        // The body of the tile lies three border widths inside the cell. The ring of a selected
        // tile is probed in that margin.
        tile = QRect(QPoint(0, 0), size).marginsRemoved(QMargins(3 * bw, 3 * bw, 3 * bw, 3 * bw));
        const QRect content = tile.marginsRemoved(QMargins(bw, bw, bw, bw));
        // The header takes the larger of two needs. With a control height of 28, a spacing of 8
        // and an icon of 16 these are 28 + 8 = 36 and 16 + 2 * 8 = 32, so it is 36 high.
        const int h = std::max(t.controlHeightMedium + s, i + 2 * s);
        header = QRect(content.x(), content.y(), content.width(), h);
        image = QRect(content.x(), header.y() + h, content.width(), content.height() - h);
        const int c = t.controlHeightMedium;
        // The right edge of a QRect is its last pixel, hence the 1 added. If the header ends
        // before x = 200, with a spacing of 8 and a control height of 28, the slot starts at 200 -
        // 4 - 28 = 168.
        slot = QRect(header.right() + 1 - s / 2 - c, header.y() + (h - c) / 2, c, c);
    }
    // The centre of a 14-pixel badge whose right edge is `right`.
    [[nodiscard]] QPoint badgeCentre(int right) const {
        // With a right edge of 100 a badge of 14 pixels covers 87 to 100, and the result is 94,
        // the pixel just right of its middle.
        return {right - 7 + 1, header.y() + header.height() / 2};
    }
};

// How many pixels of the rectangle are close to the colour laid over the backdrop.
int pixelsLike(const QImage& image, const QRect& rect, const QColor& colour) {
    // The colour is first laid over the tile's ground, as a theme colour may be translucent. The
    // tolerance of 12 also counts pixels that antialiasing has changed a little.
    const QColor expected = over(theme().backgroundColorMain1, colour);
    int count = 0;
    // The loops include the last row and column, because bottom and right of a QRect name its last
    // pixels and not the ones after them.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            count += near(image.pixelColor(x, y), expected, 12) ? 1 : 0;
        }
    }
    return count;
}

QColor badgeColour(noon::StatusBadge badge) {
    // The badge is drawn alone on the tile's ground and its middle pixel is taken. Whatever lies
    // in the middle of the badge, ground or glyph, is then the colour the tile has to show at the
    // same place.
    QImage image(14, 14, QImage::Format_ARGB32);
    image.fill(theme().backgroundColorMain1);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    noon::drawStatusBadge(&painter, image.rect(), badge, noon::StatusBadgeSize::Small, theme());
    painter.end();
    return image.pixelColor(7, 7);
}

// Runs a System and its controllers against two loopback servers, one for identities and one for
// media. Tests act on widgets or controllers and then wait through runUntil or settle, which tick
// the System and handle Qt's events. The suites below are aliases of this class, so they share the
// start, the end and the helpers.
class StoreServers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_identity.isRunning());
        ASSERT_TRUE(m_store.isRunning());
        // The account that signIn uses later; the user is known to the server but not signed in.
        m_identity.addUser("ada", "secret");
        start(m_identity.baseUrl());
        // The media manager announces its list once it has opened its store, and the controller
        // searches on it: that start is over before a test begins.
        ASSERT_TRUE(settle());
        // The start itself causes searches. Their number is kept here and subtracted in
        // searches(), so that a test counts from zero.
        m_startSearches = m_store.count("GET", "/api/medias");
    }

    // Starts a System over the data folder, as the program does, with its identity server at
    // `identity` (empty: the installation names none). It asks for the identity server's
    // configuration at once; the answer comes with the next updates.
    void start(const std::string& identity) {
        dawn::OnlineConfiguration online = dawn::OnlineConfiguration::defaults();
        online.identityServer = identity;
        online.clientId = test::IdentityServer::kClientId;
        online.clientSecret = test::IdentityServer::kClientSecret;
        online.mediaStore = m_store.baseUrl();
        online.connectTimeout = std::chrono::seconds(2);
        // The time-out is read from a member, so a test can end the System, change the value and
        // start again with it.
        online.readTimeout = m_readTimeout;
        // The data folder belongs to the fixture and not to the System. A second start over the
        // same folder finds what the first one saved there, which the test of the restored sign-in
        // relies on.
        m_system = std::make_unique<dawn::SystemImpl>(m_data.path() / "Org", m_temporary.path(),
                                                      &dawn::SystemImpl::makeHeadlessEngine, online);
        m_account = std::make_unique<QuorinIdController>(&m_system->idManager());
        m_media = std::make_unique<MediaController>(m_account.get(), m_system.get(), "en_US");
        // The tester watches the store's model in each test of this fixture. In its fatal mode a
        // break of Qt's rules for item models ends the program at once instead of being reported
        // later.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_media->mediaStoreModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Ends the System and its controllers, as the program's end does.
    void stop() {
        // The reverse of the order in start(). The tester watches the media controller's model,
        // and the media controller was given pointers to the account controller and the System, so
        // each goes before what it uses.
        m_tester.reset();
        m_media.reset();
        m_account.reset();
        m_system.reset();
    }

    // The searches the store received since the test began.
    [[nodiscard]] std::size_t searches() { return m_store.count("GET", "/api/medias") - m_startSearches; }
    // A test may have called stop() already; resetting an empty pointer again does nothing.
    void TearDown() override { stop(); }

    bool runUntil(const std::function<bool()>& done) {
        // The limit is 30 seconds of wall time and exists to end a test that hangs. The condition
        // is checked first, so one that already holds returns true without a tick.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            // The System moves on when it is updated, and the widgets when Qt's events are
            // handled, so each round does both.
            m_system->update(0.0);
            QApplication::processEvents();
            // Outside a running event loop processEvents leaves objects marked with deleteLater
            // alone, so their deletion is asked for explicitly.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }

    bool settle() {
        // The numbers of pending requests are read from the implementation classes, hence the
        // casts; a manager of another class would throw here.
        auto& media = dynamic_cast<dawn::MediaManagerImpl&>(m_system->mediaManager());
        auto& ids = dynamic_cast<dawn::QuorinIdManagerImpl&>(m_system->idManager());
        // Both numbers have to be zero in the same check, because the answer of one server can
        // lead to a request to the other. A settled state says that the requests ended, not that
        // they succeeded.
        return runUntil([&] { return media.pendingRequests() == 0 && ids.pendingRequests() == 0; });
    }

    void addCatalogue(int count) {
        for (int index = 0; index < count; ++index) {
            // Identifiers start at media-100, so 65 items end at media-164. With three digits
            // throughout they sort alike as text and as numbers.
            const std::string id = "media-" + std::to_string(100 + index);
            json item{{"id", id},
                      {"price", 5},
                      {"translations",
                       {{"en", {{"label", "Chair " + std::to_string(index)}, {"description", ""}}}}},
                      {"type", "slns"}};
            m_store.addMedia(item.dump(), "package");
        }
    }

    // Signs in as a new user would: the identity server's first grant is "access-1".
    void signIn(int credits) {
        // The media store knows a user by the access token and not by name, so the credits are
        // tied to the first token that the identity server will grant.
        m_store.addUser("access-1", credits);
        // The System asked for the identity server's configuration when it started; the settle
        // waits for its answer.
        ASSERT_TRUE(settle());
        dawn::QuorinIdManager& ids = m_system->idManager();
        // The spy exists before the request is made, so the signal cannot be missed.
        QSignalSpy connected(m_account.get(), qOverload<>(&QuorinIdController::connectionDone));
        ids.connect("ada", "secret");
        ASSERT_TRUE(runUntil([&] { return connected.count() == 1; }));
        // A fatal assertion in this helper returns to the test, which then goes on. Tests that
        // need the sign-in call it inside ASSERT_NO_FATAL_FAILURE to stop there.
        ASSERT_TRUE(ids.isTokenValid());
    }

    void tell(auto operation, const auto&... arguments) {
        // Reaches the manager's observers without any server, so a test can announce a download or
        // a list of suggestions at a moment of its choice.
        m_system->mediaManager().notify(operation, arguments...);
    }

    // Servers and folders are declared before the System and its controllers. Members are
    // destroyed in reverse, so what the System talks to and writes into outlives it even without a
    // call to stop().
    test::IdentityServer m_identity;
    test::MediaStoreServer m_store;
    test::TempDir m_data;
    test::TempDir m_temporary;
    std::unique_ptr<dawn::SystemImpl> m_system;
    std::unique_ptr<QuorinIdController> m_account;
    std::unique_ptr<MediaController> m_media;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::size_t m_startSearches = 0;
    // How long a request waits for each part of its answer.
    std::chrono::milliseconds m_readTimeout{5000};
};

using CatalogTile = StoreServers;

// Nine records, each of which leads to a different cause for the mark in the tile's header, go
// straight into the model. The table of expected marks has to list them in the order in which they
// are added, since the row number links the two.
TEST_F(CatalogTile, EveryMarkOfTheStoreTileUnderBothThemes) {
    MediaStoreModel& model = *m_media->mediaStoreModel();
    QPixmap cover(40, 30);
    cover.fill(QColor(200, 30, 40));
    model.addItem(record("priced", 12), QPixmap());
    model.addItem(record("free", 0), QPixmap());
    model.addItem(record("unlimited", 30, false, true), QPixmap());
    model.addItem(record("unpriced", -1), QPixmap());
    model.addItem(record("cloud", 5, true), QPixmap());
    model.addItem(record("outdated", 5, true, false, dawn::MediaType::Material, dawn::MediaStatus::Outdated),
                  QPixmap());
    model.addItem(
        record("downloaded", 5, true, false, dawn::MediaType::Object, dawn::MediaStatus::Downloaded), cover);
    model.addItem(record("failed", 5), cover);
    model.addItem(record("downloading", 5, true), QPixmap());
    // The error and the running download are no part of the media's record. They are set on the
    // item afterwards and take the place of the mark that ownership and price would give.
    model.setMessageStatus(dawn::MediaId("failed"), MessageStatus{MessageStatus::Error, "failed", {}, {}});
    model.setItemState(dawn::MediaId("downloading"), MediaStoreModel::State::Downloading);

    enum class Mark { Credits, Gift, Nothing, Cloud, CloudInfo, Success, Error, Spinner };
    const struct {
        const char* id;
        Mark mark;
        bool cover;
    } rows[] = {{"priced", Mark::Credits, false},     {"free", Mark::Gift, false},
                {"unlimited", Mark::Gift, false},     {"unpriced", Mark::Nothing, false},
                {"cloud", Mark::Cloud, false},        {"outdated", Mark::CloudInfo, false},
                {"downloaded", Mark::Success, true},  {"failed", Mark::Error, true},
                {"downloading", Mark::Spinner, false}};
    for (const ThemeFile& file : kThemes) {
        SCOPED_TRACE(file.name);
        QStyle* style = useTheme(file);
        MediaStoreListWidget list(m_media.get(), nullptr);
        CatalogItemDelegate& delegate = *list.catalogDelegate();
        const TileGeometry at(style);
        const QColor neutral = theme().neutralColor;
        const QSize cell = CatalogItemDelegate::itemSize(style);
        // Nine tiles wide and two high: the enabled tiles above, the same tiles disabled below.
        QImage gallery(cell.width() * 9, cell.height() * 2, QImage::Format_ARGB32);
        gallery.fill(Qt::white);
        QPainter galleryPainter(&gallery);
        int column = 0;
        for (const auto& row : rows) {
            SCOPED_TRACE(row.id);
            // The row number in the model is used as the row in the proxy. That holds while the
            // proxy neither sorts nor filters the records, and the assertion that follows checks
            // it through the identifier.
            const QModelIndex index =
                m_media->proxyModel()->index(m_media->mediaStoreModel()->index(column, 0).row(), 0);
            ASSERT_EQ(identifierOf<dawn::MediaId>(index.data(ArchetypeIdRole))->uuid, row.id);
            const QImage tile = paintTile(delegate, list, index);
            galleryPainter.drawImage(column * cell.width(), 0, tile);
            galleryPainter.drawImage(column * cell.width(), cell.height(),
                                     paintTile(delegate, list, index, false));
            ++column;
            // The number of pixels in the slot that have the neutral icon colour. A drawn icon
            // gives several of them, an empty slot none.
            const int inSlot = pixelsLike(tile, at.slot, neutral);
            const QPoint rightBadge = at.badgeCentre(at.header.right() + 1 - at.s);
            switch (row.mark) {
            case Mark::Credits:
                // The price's icon sits left of the slot's icon place; nothing lies in the slot's
                // own icon square beyond the text.
                EXPECT_GT(pixelsLike(tile, at.header.adjusted(at.header.width() / 3, 0, 0, 0), neutral), 10);
                break;
            case Mark::Gift:
            case Mark::Cloud:
                EXPECT_GT(inSlot, 5);
                break;
            case Mark::Nothing:
                // The type icon lies on the left, so just the right half of the header is required
                // to be empty.
                EXPECT_EQ(pixelsLike(tile, at.header.adjusted(at.header.width() / 2, 0, 0, 0), neutral), 0)
                    << "a record without a price shows neither a price nor the gift";
                break;
            case Mark::CloudInfo:
                EXPECT_GT(inSlot, 5);
                // The badge stands left of the icon, which is 16 wide and centred in the slot. For
                // a slot at x = 168 with a width of 28 and a spacing of 8, its right edge is at
                // 168 + 6 - 8 = 166.
                EXPECT_TRUE(
                    near(tile.pixelColor(at.badgeCentre(at.slot.x() + (at.slot.width() - 16) / 2 - at.s)),
                         badgeColour(noon::StatusBadge::Info), 12));
                break;
            case Mark::Success:
                EXPECT_TRUE(near(tile.pixelColor(rightBadge), badgeColour(noon::StatusBadge::Success), 12))
                    << text(tile.pixelColor(rightBadge));
                break;
            case Mark::Error:
                EXPECT_TRUE(near(tile.pixelColor(rightBadge), badgeColour(noon::StatusBadge::Error), 12))
                    << text(tile.pixelColor(rightBadge));
                break;
            case Mark::Spinner:
                // The running indicator itself is not probed here; the check is that the cloud has
                // left the slot, although the record is owned and not on the disk.
                EXPECT_EQ(inSlot, 0) << "no cloud while downloading";
                break;
            }
            // Two pixels inside the corner of the picture area. A cover has to reach this far, so
            // a picture fitted with bands around it would fail.
            const QPoint imageCorner(at.image.left() + 2, at.image.top() + 2);
            if (row.cover) {
                EXPECT_TRUE(near(tile.pixelColor(imageCorner), QColor(200, 30, 40), 6))
                    << text(tile.pixelColor(imageCorner));
            } else {
                // Three layers lie here: the white image, the tile's ground and the placeholder's
                // fill. The expected colour is built up in the same order.
                EXPECT_TRUE(
                    near(tile.pixelColor(imageCorner),
                         over(over(Qt::white, theme().backgroundColorMain1), theme().adaptativeColor5), 4))
                    << "the placeholder's fill: " << text(tile.pixelColor(imageCorner));
            }
        }
        // A disabled tile: the body at a quarter of the opacity, the image at 0.35.
        const QModelIndex first = m_media->proxyModel()->index(0, 0);
        const QImage disabled = paintTile(delegate, list, first, false);
        const QPoint body(at.header.center().x() - 10, at.header.top() + 2);
        EXPECT_TRUE(near(disabled.pixelColor(body), over(Qt::white, theme().backgroundColorMain1, 0.25), 4))
            << text(disabled.pixelColor(body));
        // Both opacities count at this point: first the body at 0.25 over white, then the
        // placeholder's fill at 0.35 over that result.
        const QColor placeholder =
            over(over(Qt::white, theme().backgroundColorMain1, 0.25), theme().adaptativeColor5, 0.35);
        EXPECT_TRUE(near(disabled.pixelColor(at.image.left() + 2, at.image.top() + 2), placeholder, 4));
        // A selected tile wears the primary ring.
        const QImage selected = paintTile(delegate, list, first, true, true);
        // The point lies in the middle of the top edge, in the margin around the body. The ring is
        // thin there, so the wide tolerance of 40 lets a blended pixel pass.
        EXPECT_TRUE(near(selected.pixelColor(cell.width() / 2, 1), theme().primaryColor, 40))
            << text(selected.pixelColor(cell.width() / 2, 1));
        galleryPainter.end();
        savePicture(gallery, std::string("tiles-store-") + file.name);
    }
}

TEST_F(CatalogTile, APriceOfAnyLengthKeepsClearOfTheTypeIconAndInsideTheTile) {
    MediaStoreModel& model = *m_media->mediaStoreModel();
    // The last price is the largest value of a signed 32-bit integer. Its ten digits are the
    // longest text a price that is not negative can have.
    const int prices[] = {12, 123456, 2147483647};
    for (const int price : prices) {
        model.addItem(record("p" + std::to_string(price), price), QPixmap());
    }
    for (const ThemeFile& file : kThemes) {
        SCOPED_TRACE(file.name);
        QStyle* style = useTheme(file);
        MediaStoreListWidget list(m_media.get(), nullptr);
        CatalogItemDelegate& delegate = *list.catalogDelegate();
        const TileGeometry at(style);
        const int i = style->pixelMetric(QStyle::PM_SmallIconSize);
        // The type icon and the gap after it; and everything around the tile's body.
        const QRect typeIcon(at.header.x(), at.header.y(), at.s + i + at.s / 2, at.header.height());
        const QSize cell = CatalogItemDelegate::itemSize(style);
        QImage gallery(cell.width() * 3, cell.height(), QImage::Format_ARGB32);
        gallery.fill(Qt::white);
        QPainter galleryPainter(&gallery);
        // The tile with the shortest price serves as the reference. The parts a price must not
        // reach have to be equal to it pixel by pixel, without a tolerance.
        const QImage reference = paintTile(delegate, list, m_media->proxyModel()->index(0, 0));
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(prices[row]);
            const QModelIndex index = m_media->proxyModel()->index(row, 0);
            ASSERT_EQ(identifierOf<dawn::MediaId>(index.data(ArchetypeIdRole))->uuid,
                      "p" + std::to_string(prices[row]));
            const QImage tile = paintTile(delegate, list, index);
            galleryPainter.drawImage(row * cell.width(), 0, tile);
            EXPECT_EQ(tile.copy(typeIcon), reference.copy(typeIcon)) << "the price reaches the type icon";
            // Without this check a delegate that leaves out a long price altogether would pass the
            // two comparisons.
            EXPECT_GT(pixelsLike(tile, at.header.adjusted(at.header.width() / 2, 0, 0, 0), theme().neutralColor), 10)
                << "a price shows";
            // Nothing is drawn right of the header's end but the tile's own border.
            const QRect beyond(at.header.right() + 1, at.header.y(), tile.width() - at.header.right() - 1,
                               at.header.height());
            EXPECT_EQ(tile.copy(beyond), reference.copy(beyond)) << "the price spills past the tile";
        }
        galleryPainter.end();
        savePicture(gallery, std::string("tiles-long-prices-") + file.name);
    }
}

TEST_F(CatalogTile, TheSpinnerRunsWhileAnyDownloadRuns) {
    useTheme(kThemes[0]);
    MediaStoreListWidget list(m_media.get(), nullptr);
    CatalogItemDelegate& delegate = *list.catalogDelegate();
    dawn::MediaManager& sender = m_system->mediaManager();
    const auto running = [&] {
        return delegate.indicator().animation().state() == QAbstractAnimation::Running;
    };
    using O = dawn::MediaManagerObserver;
    // The two identifiers are in no row of the model. The delegate is expected to count downloads
    // from the notifications, not from the items it can see.
    tell(&O::downloadStarted, std::ref(sender), std::string("a"));
    tell(&O::downloadStarted, std::ref(sender), std::string("b"));
    EXPECT_TRUE(running());
    // The number goes 2, 1, 0. The animation may stop at 0 and not at the first download that
    // ends.
    tell(&O::mediaDownloaded, std::ref(sender), std::string("a"));
    EXPECT_EQ(delegate.downloadsInProgress(), 1);
    EXPECT_TRUE(running()) << "one of two finished";
    tell(&O::downloadFailed, std::ref(sender), HttpError(-2), std::string("b"));
    EXPECT_EQ(delegate.downloadsInProgress(), 0);
    EXPECT_FALSE(running()) << "a failure counts as finished";
}

// --- the store page and list against the loopback store -----------------------------------------

using StorePage = StoreServers;

std::string readText(const std::filesystem::path& path) {
    // Opened in binary mode and read to the end, so the string holds the file's bytes unchanged. A
    // file that cannot be opened gives an empty string.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The media `media` (5 credits; "bought" by default) downloaded into the user's store at `file`,
// made when missing and then marked as the store of `uid`, as an earlier run left it. Without a
// uid the file is also the media's package as the store serves it.
void storeBoughtMedia(const std::filesystem::path& file, const std::optional<std::string>& uid = std::nullopt,
                      const std::string& media = "bought") {
    // An existing store is opened and added to, so a second call with another media leaves both in
    // the same file.
    dawn::SqlStorage local(file, dawn::SqlStorage::Mode::Create, false);
    dawn::ensurePackageTables(local);
    if (uid) {
        // The owner is a single chunk: the key "id" in the table "id". The tests read it back in
        // the same way to see whose store a file is.
        local.write("id", foundation::DataBuffer(uid->begin(), uid->end()), {}, "id");
    }
    // Starts from the record that the catalogue serves and adds what a download leaves in it: the
    // status and the ownership.
    json record = json::parse(storeItemJson(media, 5));
    record["mediaStatus"] = 2;
    record["owned"] = true;
    const std::string info = record.dump();
    // One media consists of three chunks under the same key, in the tables for its record, its
    // asset's description and its asset's content.
    local.write(media, foundation::DataBuffer(info.begin(), info.end()), {}, "medx_info");
    const std::string asset = R"({"type":"Material","uri":"storage://x"})";
    local.write(media, foundation::DataBuffer(asset.begin(), asset.end()), {}, "asset_info");
    // A content of four bytes, short enough for a test to compare it whole after a download.
    local.write(media, foundation::DataBuffer(4, 1), {}, "asset_content");
}

// The list's context menu on the item of `uuid`; none when the item has no menu or no row.
std::unique_ptr<QMenu> menuOfMedia(MediaStoreListWidget& list, MediaController& media, const std::string& uuid) {
    // The list shows the proxy, so the rows are counted there. An index without an identifier
    // gives an empty one, which matches no real media.
    for (int row = 0; row < media.proxyModel()->rowCount(); ++row) {
        const QModelIndex index = media.proxyModel()->index(row, 0);
        if (identifierOf<dawn::MediaId>(index.data(ArchetypeIdRole)).value_or(dawn::MediaId()).uuid == uuid) {
            return list.contextMenuAt(list.visualRect(index).center());
        }
    }
    return nullptr;
}

// The one entry of a menu; empty for no menu.
QString onlyEntryOf(const std::unique_ptr<QMenu>& menu) {
    // Taking no menu as an empty text lets the caller compare with the expected entry in one line.
    if (menu == nullptr) {
        return {};
    }
    // More than one entry is reported here, as the name of the function promises just one. For a
    // menu without entries value(0) gives null, so the next line is still in order.
    EXPECT_EQ(menu->actions().size(), 1);
    return menu->actions().value(0) == nullptr ? QString() : menu->actions().at(0)->text();
}

// The inspector of the item shows its status bubble with the whole text, wrapped, at a wide and at
// a narrow sidebar's width, under both themes; the narrow one's picture is saved under the name
// followed by the theme's.
void expectWholeBubble(MediaController& controller, const std::string& id, const QString& text,
                       const std::string& pictureName) {
    for (const ThemeFile& file : kThemes) {
        for (const int width : {338, 220}) {
            SCOPED_TRACE(std::string(file.name) + " " + std::to_string(width));
            useTheme(file);
            MediaInspectorWidget inspector(&controller);
            inspector.setAutoFillBackground(true);
            inspector.resize(width, 300);
            inspector.show();
            // The inspector is shown and has its width before the item is chosen, so the bubble
            // has to lay out its text in a widget that is already visible.
            inspector.showMedia({dawn::MediaId(id)});
            const QImage picture = grabOf(inspector);
            LabelWidget& label = *inspector.statusWidget()->textLabel();
            EXPECT_EQ(label.text(), text) << "shown as it stands, not elided";
            // The rectangle is as wide as the label really is and far higher than any text here,
            // so its result is the height that the wrapped text needs at this width.
            const QRect needed =
                label.fontMetrics().boundingRect(QRect(0, 0, label.width(), 10000), Qt::TextWordWrap, text);
            EXPECT_LE(needed.height(), label.height()) << "every line of the text fits the label";
            EXPECT_LE(needed.width(), label.width());
            if (width == 220) {
                // Makes sure that the narrow case does wrap. A text that fits on one line would
                // pass the checks above without proving anything about wrapping.
                EXPECT_GT(needed.height(), label.fontMetrics().height()) << "wrapped onto more than one line";
                savePicture(picture, pictureName + file.name);
            }
        }
    }
}

TEST_F(StorePage, SearchScrollNextPageAndNoResult) {
    // With 30 records to a page, 65 make three pages of 30, 30 and 5, so after the second page
    // there is still one to ask for.
    addCatalogue(65);
    useTheme(kThemes[0]);
    SelectionController* selection = nullptr;
    MediaStoreWidget page(m_media.get(), selection);
    page.resize(360, 500);
    page.show();
    // The spy is set before the pending requests are waited for, so it also counts a search that
    // building the page would cause.
    QSignalSpy searched(m_media.get(), qOverload<>(&MediaController::searchDone));
    ASSERT_TRUE(settle());
    EXPECT_EQ(searches(), 0U) << "building the page searches nothing";

    // Typing asks for suggestions only; Return searches.
    QTest::keyClicks(page.searchLine(), "ch");
    ASSERT_TRUE(settle());
    EXPECT_EQ(searches(), 0U);
    EXPECT_EQ(m_media->searchText(), "ch");
    // The line and the controller's text are both emptied by hand, so that the search below is for
    // the whole catalogue and not for "ch".
    page.searchLine()->clear();
    m_media->setSearchText("");
    QSignalSpy returned(page.searchLine(), &QLineEdit::returnPressed);
    QTest::keyClick(page.searchLine(), Qt::Key_Return);
    EXPECT_EQ(returned.count(), 1);
    ASSERT_TRUE(runUntil([&] { return searched.count() >= 1; })) << m_store.count("GET", "/api/medias");
    ASSERT_TRUE(settle());
    // Page 0 of the stack is the list and page 1 the message that nothing was found.
    EXPECT_EQ(page.resultStack()->currentIndex(), 0);
    MediaStoreModel& model = *m_media->mediaStoreModel();
    ASSERT_EQ(model.rowCount(), 30);

    // Landing on the maximum asks for the next page once; moving elsewhere asks nothing.
    QScrollBar* bar = page.list()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const std::size_t before = searches();
    // Half way down asks for nothing; the number of searches is compared after settling, so a late
    // request would show as well.
    bar->setValue(bar->maximum() / 2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(searches(), before);
    bar->setValue(bar->maximum());
    ASSERT_TRUE(runUntil([&] { return model.rowCount() == 60; }));
    ASSERT_TRUE(settle());
    // Exactly one more search: reaching the end once must not ask twice, even though the new rows
    // move the end of the scroll range.
    EXPECT_EQ(searches(), before + 1);

    // A failing next page keeps the rows.
    m_store.route("GET", "/api/medias", test::Reply{500, "{}"});
    bar->setValue(bar->maximum());
    ASSERT_TRUE(settle());
    // The rows read before remain, so a failure in the middle of scrolling does not cost the user
    // the list.
    EXPECT_EQ(model.rowCount(), 60);

    // A search without results shows "No result"; the next one with results the list again.
    m_store.route("GET", "/api/medias", test::Reply{200, R"({"medias":[],"tags":[]})", "application/json"});
    QSignalSpy emptied(m_media.get(), qOverload<>(&MediaController::searchDone));
    // The first page of a new search replaces the rows, so an empty answer has to empty the model
    // too.
    QTest::keyClick(page.searchLine(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return emptied.count() >= 1; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(page.resultStack()->currentIndex(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    savePicture(grabOf(page), "store-no-result-light");
    // The next search with results shows the list again.
    m_store.route(
        "GET", "/api/medias",
        test::Reply{200,
                    json{{"medias", json::array({json{
                                        {"id", "one"},
                                        {"price", 1},
                                        {"translations", {{"en", {{"label", "One"}, {"description", ""}}}}},
                                        {"type", "slns"}}})},
                         {"tags", json::array()}}
                        .dump(),
                    "application/json"});
    QSignalSpy refilled(m_media.get(), qOverload<>(&MediaController::searchDone));
    QTest::keyClick(page.searchLine(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return refilled.count() >= 1; }));
    // The stack has to come back to the list by itself once a search has results again.
    EXPECT_EQ(page.resultStack()->currentIndex(), 0);
    EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(StorePage, ReturnOnAHighlightedSuggestionTakesItAloneElseSearchesTheText) {
    useTheme(kThemes[0]);
    MediaStoreWidget page(m_media.get(), nullptr);
    page.resize(360, 500);
    page.show();
    dawn::MediaManager& sender = m_system->mediaManager();
    using O = dawn::MediaManagerObserver;
    const dawn::TagInfo wood{{{"en", "Wood"}}, dawn::MediaId("tag-wood"), 3};
    // Looks for "term=<typed>&" in the searches received. The closing ampersand keeps a longer
    // term from being counted: "wo" does not match a search for "wood".
    const auto typedSearches = [this](const std::string& typed) {
        const std::vector<test::ReceivedRequest> requests = m_store.requests();
        return std::count_if(requests.begin(), requests.end(), [&](const auto& request) {
            return request.path == "/api/medias" &&
                   request.target.find("term=" + typed + "&") != std::string::npos;
        });
    };
    const struct {
        const char* name;
        const char* typed;
        bool highlight;
        int tags;          // chips after Return
        long searchesOfText; // searches of the typed text after Return
    } cases[] = {
        {"a highlighted suggestion", "oak", true, 1, 0},
        {"no highlighted row", "oak", false, 0, 1},
        // The completer makes the row of the typed prefix current without highlighting it.
        {"the prefix of a suggestion, no row moved to", "wo", false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the tag that an earlier case may have added. The search this causes is over
        // after the settle below, before any number is noted.
        m_media->removeTag(wood.id);
        page.searchLine()->clear();
        QTest::keyClicks(page.searchLine(), c.typed);
        ASSERT_TRUE(settle());
        // The suggestion is announced directly, so the popup offers the same tag whatever text was
        // typed.
        tell(&O::suggestionsReceived, std::ref(sender), std::vector<dawn::MediaInfo>{},
             std::vector<dawn::TagInfo>{wood});
        QAbstractItemView* popup = page.completer()->popup();
        ASSERT_TRUE(popup->isVisible());
        if (c.highlight) {
            // Moving down is what highlights a row. Without it the popup may have a current row,
            // but the user has not chosen it.
            QTest::keyClick(popup, Qt::Key_Down);
            ASSERT_EQ(popup->currentIndex().data().toString(), "Wood");
        }
        const long before = typedSearches(c.typed);
        const std::size_t searchesBefore = searches();
        // The popup has the keyboard while it is open, so Return is sent there and not to the
        // line.
        QTest::keyClick(popup, Qt::Key_Return);
        ASSERT_TRUE(settle());
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(page.tagsRow()->tagCount(), c.tags);
        EXPECT_EQ(typedSearches(c.typed) - before, c.searchesOfText);
        // A suggestion that was taken becomes a tag, so the line is emptied; otherwise the typed
        // text remains as the term of the search.
        EXPECT_EQ(page.searchLine()->text(), c.tags == 0 ? QString::fromLatin1(c.typed) : QString())
            << "the line keeps what was typed unless a suggestion was taken";
        EXPECT_EQ(searches() - searchesBefore, 1U) << "the tag's search or the text's, never both";
    }
}

TEST_F(StorePage, ABrokenCatalogueSaysSoWithARetry) {
    MediaStoreWidget page(m_media.get(), nullptr);
    page.resize(360, 500);
    page.show();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(page.failureBanner()->isHidden());
    // The redirection points to another address on this machine. The page has to name it as the
    // cause instead of going there.
    test::Reply redirect{302, "", "text/html"};
    redirect.headers = {{"Location", "http://127.0.0.1:9/api/medias"}};
    const struct {
        const char* name;
        test::Reply reply;
        QString text;
    } cases[] = {
        {"an HTML page", test::htmlPage(), "The store could not be reached."},
        {"medias as an object", test::Reply{200, R"({"medias":{"id":"x"}})", "application/json"},
         "The store could not be reached."},
        {"a redirection", redirect,
         "The store could not be reached: it sent the search to another address, which is not followed."},
        {"an answer over the limit of a list",
         test::Reply{200, std::string(dawn::MediaStoreClient::kMaxListReplyBytes + 1, ' '),
                     "application/json"},
         "The store's answer was too large to be read."},
    };
    // A good answer with a single record, which also lacks the list of tags. The retry has to be
    // able to read it as it is.
    const test::Reply one{
        200,
        json{{"medias", json::array({json{{"id", "one"},
                                          {"price", 1},
                                          {"translations", {{"en", {{"label", "One"}, {"description", ""}}}}},
                                          {"type", "slns"}}})}}
            .dump(),
        "application/json"};
    for (const ThemeFile& file : kThemes) {
        useTheme(file);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(file.name) + " " + c.name);
            // The route is set anew in each case, so the broken answer meets the search started by
            // Return and the good one the retry.
            m_store.route("GET", "/api/medias", c.reply);
            QTest::keyClick(page.searchLine(), Qt::Key_Return);
            ASSERT_TRUE(settle());
            EXPECT_TRUE(page.failureBanner()->isVisible());
            EXPECT_EQ(page.failureText()->text(), c.text);
            // The stack stays at the list. The page for no result would claim that the store had
            // answered and found nothing.
            EXPECT_EQ(page.resultStack()->currentIndex(), 0) << "not \"No result\": the store said nothing";
            if (std::string(c.name) == "a redirection") {
                savePicture(grabOf(page), std::string("store-unreachable-") + file.name);
            }
            if (std::string(c.name) == "an answer over the limit of a list") {
                savePicture(grabOf(page), std::string("store-answer-too-large-") + file.name);
            }
            // Retry searches again; the answer the store now gives fills the list.
            m_store.route("GET", "/api/medias", one);
            // The number is noted just before the click, so the search that failed is not counted
            // as the retry.
            const std::size_t before = searches();
            QTest::mouseClick(page.retryButton(), Qt::LeftButton);
            ASSERT_TRUE(settle());
            EXPECT_EQ(searches(), before + 1);
            // The banner goes away with the good answer and need not be closed by the user.
            EXPECT_TRUE(page.failureBanner()->isHidden());
            EXPECT_EQ(m_media->mediaStoreModel()->rowCount(), 1);
        }
    }
    useTheme(kThemes[0]);
}

// The suggestions offered are those of the text in the search line: an answer that comes after
// the line changed is not offered.
TEST_F(StorePage, SuggestionsOfATextNoLongerInTheLineAreNotOffered) {
    const json bo{
        {"medias", json::array({json{{"id", "bowl"},
                                     {"price", 1},
                                     {"translations", {{"en", {{"label", "Bowl"}, {"description", ""}}}}},
                                     {"type", "slns"}}})}};
    m_store.route("GET", "/api/suggest/en/bo", test::Reply{200, bo.dump(), "application/json"});
    // The gate keeps the answer back until the test opens it, which makes the order of events
    // certain without any waiting times.
    m_store.holdRoute("GET", "/api/suggest/en/bo", "bo");
    QSignalSpy offered(m_media.get(), &MediaController::suggestionsReceivedFromServer);
    m_media->setSearchText("bo");
    m_media->suggest();
    // The request has to have reached the server before the text changes. Otherwise the test might
    // not meet a late answer at all.
    ASSERT_TRUE(runUntil([&] { return m_store.count("GET", "/api/suggest/en/bo") == 1; }));
    // A tag taken from the suggestions empties the line without asking for any.
    m_media->setSearchText(QString());
    m_store.openGate("bo");
    ASSERT_TRUE(settle());
    // The answer arrived, as the settle shows, but was not offered and left no row in the list.
    EXPECT_EQ(offered.count(), 0);
    EXPECT_EQ(m_media->suggestionModel()->rowCount(), 0);

    m_media->setSearchText("bo");
    m_media->suggest();
    ASSERT_TRUE(settle());
    // The same answer for the same text is offered now. So the text in the line decided, and not
    // something in the answer.
    EXPECT_EQ(offered.count(), 1) << "the answer to the text in the line is offered";
    EXPECT_EQ(m_media->suggestionModel()->rowCount(), 1);
}

// An answer of 20,000 suggestions is read and joins the completer's list in time proportional
// to it: read with a parser that went through a list at each of its records, and put into the
// list a row at a time, 5,000 records held the program for 11 s. The time is the processor time
// the program spends (the test's loop polls at the reading's own share of the machine), which a
// loaded machine does not stretch as it does wall time.
TEST_F(StorePage, AnAnswerOfTwentyThousandSuggestionsIsOfferedWithinSeconds) {
    MediaStoreWidget page(m_media.get(), nullptr);
    page.resize(360, 500);
    page.show();
    ASSERT_TRUE(settle());
    constexpr int kRecords = 20'000;
    json medias = json::array();
    for (int index = 0; index < kRecords; ++index) {
        medias.push_back(json{{"id", "oak-" + std::to_string(index)},
                              {"price", 1},
                              {"translations", {{"en", {{"label", "Oak " + std::to_string(index)}, {"description", ""}}}}},
                              {"type", "slns"}});
    }
    // The first text gets an answer with just three records, so the popup is already open when the
    // large answer joins the list.
    const json few{{"medias", json::array({medias[0], medias[1], medias[2]})}};
    m_store.route("GET", "/api/suggest/en/oa", test::Reply{200, few.dump(), "application/json"});
    m_store.route("GET", "/api/suggest/en/oak",
                  test::Reply{200, json{{"medias", medias}}.dump(), "application/json"});
    m_store.holdRoute("GET", "/api/suggest/en/oak", "oak");
    QSignalSpy offered(m_media.get(), &MediaController::suggestionsReceivedFromServer);
    // The user types on while the suggestions of the text so far are offered.
    QTest::keyClicks(page.searchLine(), "oa");
    ASSERT_TRUE(runUntil([&] { return offered.count() == 1; }));
    ASSERT_TRUE(page.completer()->popup()->isVisible());
    QTest::keyClicks(page.searchLine(), "k");
    ASSERT_TRUE(runUntil([&] { return m_store.count("GET", "/api/suggest/en/oak") == 1; }));
    // The spy is created after the small answer was offered, so it counts the insertions of the
    // large one alone.
    QSignalSpy inserted(m_media->suggestionModel(), &QAbstractItemModel::rowsInserted);
    // The wall time is printed for information; the limit at the end applies to the processor
    // time.
    const auto wallBegin = std::chrono::steady_clock::now();
    const double begin = test::processCpuSeconds();
    m_store.openGate("oak");
    ASSERT_TRUE(runUntil([&] { return offered.count() == 2; }));
    const double seconds = test::processCpuSeconds() - begin;
    std::printf("%d suggestions were offered in %.2f processor s (%.2f s), %lld insertions\n", kRecords, seconds,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBegin).count(),
                static_cast<long long>(inserted.count()));
    // One insertion for the whole block is allowed, and none at all if the model is reset instead.
    // Row by row it would be 20,000.
    EXPECT_LE(inserted.count(), 1) << "the suggestions join the list a row at a time";
    EXPECT_EQ(m_media->suggestionModel()->rowCount(), kRecords);
    // The popup was open before the large answer and has to remain open after it, since the user
    // is still typing.
    EXPECT_TRUE(page.completer()->popup()->isVisible());
    EXPECT_LT(seconds, 10.0);
}

// Return ends the suggestions of the text it searched: their answer, coming after it, opens no
// popup over the results; typing on offers the suggestions of the new text.
TEST_F(StorePage, ASuggestionAnswerAfterReturnOpensNothingOverTheResults) {
    MediaStoreWidget page(m_media.get(), nullptr);
    page.resize(360, 500);
    page.show();
    ASSERT_TRUE(settle());
    // The same single record answers both texts, but only the route for "oak" is held back.
    const json oak{
        {"medias", json::array({json{{"id", "oak"},
                                     {"price", 1},
                                     {"translations", {{"en", {{"label", "Oak"}, {"description", ""}}}}},
                                     {"type", "slns"}}})}};
    m_store.route("GET", "/api/suggest/en/oak", test::Reply{200, oak.dump(), "application/json"});
    m_store.route("GET", "/api/suggest/en/oaks", test::Reply{200, oak.dump(), "application/json"});
    m_store.holdRoute("GET", "/api/suggest/en/oak", "oak");
    QSignalSpy offered(m_media.get(), &MediaController::suggestionsReceivedFromServer);
    QTest::keyClicks(page.searchLine(), "oak");
    ASSERT_TRUE(runUntil([&] { return m_store.count("GET", "/api/suggest/en/oak") == 1; }));
    const std::size_t before = searches();
    QTest::keyClick(page.searchLine(), Qt::Key_Return);
    // Waits until the search was sent and then lets the suggestions go, so they arrive after
    // Return in each run.
    ASSERT_TRUE(runUntil([&] { return searches() == before + 1; }));
    m_store.openGate("oak");
    ASSERT_TRUE(settle());
    EXPECT_FALSE(page.completer()->popup()->isVisible()) << "no popup over the results";
    EXPECT_EQ(offered.count(), 0);

    // The added letter makes the text "oaks", whose route is not held. Return has ended the
    // suggestions of the old text and must not have switched them off for good.
    QTest::keyClicks(page.searchLine(), "s");
    ASSERT_TRUE(settle());
    EXPECT_EQ(offered.count(), 1);
    EXPECT_TRUE(page.completer()->popup()->isVisible());
}

// A user's store removed while the program runs: its media no longer show as downloaded, and a
// download that cannot be kept because the store cannot be made again says so, rather than that
// something went wrong.
TEST_F(StorePage, AUserStoreRemovedWhileRunningShowsNothingDownloadedAndSaysWhatFailed) {
    m_store.addMedia(storeItemJson("bought", 5), "package");
    // The second item is free and not owned, so the later request needs no credits and still has
    // to keep something on the disk.
    m_store.addMedia(storeItemJson("gift", 0), "package");
    m_store.own("access-1", "bought");
    ASSERT_NO_FATAL_FAILURE(signIn(100));
    ASSERT_TRUE(settle());
    const std::optional<std::filesystem::path> storePath = m_system->mediaManager().localStorePath();
    ASSERT_TRUE(storePath);
    // The store is filled behind the program's back with a media that counts as downloaded,
    // without transferring a real package.
    storeBoughtMedia(*storePath);
    MediaStoreModel& model = *m_media->mediaStoreModel();
    m_media->search();
    ASSERT_TRUE(settle());
    // The starting state is asserted, since the checks after the removal would hold as well if the
    // media had never shown as downloaded.
    ASSERT_TRUE(m_media->isMediaDownloaded(dawn::MediaId("bought")));
    ASSERT_EQ(model.mediaInfo(dawn::MediaId("bought")).status, dawn::MediaStatus::Downloaded);

    // The store goes, and a folder takes its name: it cannot be made again.
    std::filesystem::remove(*storePath);
    // A folder at the path prevents both opening the file and creating it again, so the later
    // write has to fail.
    std::filesystem::create_directory(*storePath);
    // Nothing tells the program about the removal. The condition comes true when it looks at the
    // store again on one of the ticks.
    EXPECT_TRUE(runUntil([&] { return !m_media->isMediaDownloaded(dawn::MediaId("bought")); }));
    ASSERT_TRUE(settle());
    EXPECT_NE(model.mediaInfo(dawn::MediaId("bought")).status, dawn::MediaStatus::Downloaded)
        << "the list no longer marks it downloaded";
    m_media->buyAndDownloadMedia(dawn::MediaId("gift"));
    ASSERT_TRUE(settle());
    // The failure is read from the item that was asked for, since each item carries its own
    // message.
    const MessageStatus status = model.item(dawn::MediaId("gift")).status;
    EXPECT_EQ(status.kind, MessageStatus::Error);
    EXPECT_EQ(status.title,
              "The media could not be saved on this computer: its local store could not be written.");
}

// A user's store that another file replaces while the program runs (another user's store moved
// over it, random bytes) is set aside and made again: the list no longer marks what it held as
// downloaded.
TEST_F(StorePage, AUserStoreReplacedWhileRunningIsMadeAgainAndTheListFollows) {
    m_store.addMedia(storeItemJson("bought", 5), "package");
    m_store.own("access-1", "bought");
    ASSERT_NO_FATAL_FAILURE(signIn(100));
    ASSERT_TRUE(settle());
    const std::optional<std::filesystem::path> storePath = m_system->mediaManager().localStorePath();
    ASSERT_TRUE(storePath);
    MediaStoreModel& model = *m_media->mediaStoreModel();
    // The second round starts from the store that the program made again in the first, so setting
    // aside has to work twice in a row.
    for (const bool randomBytes : {false, true}) {
        SCOPED_TRACE(randomBytes ? "random bytes" : "another user's store");
        // The store is filled again in each round and marked with the signed-in user's identifier,
        // so that it is taken for her own.
        storeBoughtMedia(*storePath, "uid-ada");
        m_media->search();
        ASSERT_TRUE(settle());
        ASSERT_TRUE(m_media->isMediaDownloaded(dawn::MediaId("bought")));
        ASSERT_EQ(model.mediaInfo(dawn::MediaId("bought")).status, dawn::MediaStatus::Downloaded);

        const std::filesystem::path other = m_temporary.path() / "other store";
        if (randomBytes) {
            // The file is 4096 bytes of one character, which is not an SQLite database, so the
            // program cannot read any owner from it.
            std::ofstream(other, std::ios::binary) << std::string(4096, '\x3C');
        } else {
            // Another user's store, holding the same media downloaded.
            storeBoughtMedia(other, "uid-bob");
        }
        // The new file is written elsewhere and then renamed over the store. The path changes to
        // another file in one step, without a moment at which it is missing or half written.
        std::filesystem::rename(other, *storePath);
        EXPECT_TRUE(runUntil([&] { return !m_media->isMediaDownloaded(dawn::MediaId("bought")); }));
        ASSERT_TRUE(settle());
        EXPECT_NE(model.mediaInfo(dawn::MediaId("bought")).status, dawn::MediaStatus::Downloaded)
            << "the list no longer marks it downloaded";
        // Opened for reading alone, so that the check does not create or repair anything. The
        // owner in the new file has to be the signed-in user.
        dawn::SqlStorage made(*storePath, dawn::SqlStorage::Mode::ReadOnly, false);
        const std::optional<foundation::DataBuffer> owner = made.loadChunk("id", "id");
        ASSERT_TRUE(owner);
        EXPECT_EQ(std::string(owner->begin(), owner->end()), "uid-ada");
    }
}

// Another user's store copied over the signed-in user's in place, as a restore or a sync tool
// writes it (the same file, the same disk identity): the next use of the store notices the owner
// it records. Nothing of it is offered for import, even before the next tick; then it is set aside,
// the user's own store is made again, and no item shows as downloaded by her.
TEST_F(StorePage, AnotherUsersStoreCopiedInPlaceIsNeitherImportedNorShownAsDownloaded) {
    m_store.addMedia(storeItemJson("bought", 5), "package");
    m_store.addMedia(storeItemJson("dear", 50), "package");
    m_store.own("access-1", "bought");
    ASSERT_NO_FATAL_FAILURE(signIn(100));
    ASSERT_TRUE(settle());
    const std::optional<std::filesystem::path> storePath = m_system->mediaManager().localStorePath();
    ASSERT_TRUE(storePath);
    storeBoughtMedia(*storePath);
    // Bob's store holds the dear media, and another the catalogue does not list.
    const std::filesystem::path bobStore = m_temporary.path() / "uid-bob";
    // The other user's store holds two media: one that the catalogue lists at 50 credits and that
    // she does not own, and one the catalogue does not know.
    storeBoughtMedia(bobStore, "uid-bob", "dear");
    storeBoughtMedia(bobStore, "uid-bob", "secret");
    useTheme(kThemes[0]);
    MediaStoreListWidget list(m_media.get(), nullptr);
    list.resize(900, 400);
    list.show();
    MediaStoreModel& model = *m_media->mediaStoreModel();
    m_media->search();
    ASSERT_TRUE(settle());
    // The two entries before the copy are the reference: what she has on the disk can be imported,
    // what she does not own can be bought.
    ASSERT_EQ(onlyEntryOf(menuOfMedia(list, *m_media, "bought")), "Import");
    ASSERT_EQ(onlyEntryOf(menuOfMedia(list, *m_media, "dear")), "Buy");

    // The file's inode number is compared before and after the copy. If it changed, the test would
    // be about a replaced file, which another test covers.
    struct stat before {};
    ASSERT_EQ(::stat(storePath->c_str(), &before), 0);
    // The stream is a temporary, so it is closed at the end of this statement and the bytes are in
    // the file when it is examined next.
    std::ofstream(*storePath, std::ios::binary | std::ios::trunc) << readText(bobStore);
    struct stat after {};
    ASSERT_EQ(::stat(storePath->c_str(), &after), 0);
    ASSERT_EQ(before.st_ino, after.st_ino) << "the copy is written in place";

    // Before any tick: what the list and the inspector ask the store follows its owner.
    EXPECT_FALSE(m_media->isMediaDownloaded(dawn::MediaId("dear")));
    EXPECT_EQ(onlyEntryOf(menuOfMedia(list, *m_media, "dear")), "Buy") << "the other user's download is offered";
    // Both ways to import are tried, for the listed media and for the one that no row shows.
    // Neither may create an importer in the document.
    m_media->addMediaToLibrary(dawn::MediaId("dear"));
    m_media->importMedia(dawn::MediaId("secret"));
    EXPECT_EQ(m_system->document().assetLibrary().importerCount(), 0U) << "the other user's media was imported";

    // The next ticks set the file aside, make her store again and list it anew.
    ASSERT_TRUE(runUntil([&] {
        // The old file is expected beside the store, under her identifier with a suffix. Its
        // appearance shows that the ticks have noticed the other owner.
        return std::filesystem::exists(storePath->parent_path() / "uid-ada~set-aside-1");
    }));
    ASSERT_TRUE(settle());
    // Asking the model for an identifier it does not have gives an item with an empty one.
    EXPECT_EQ(model.item(dawn::MediaId("secret")).info.id.uuid, "") << "the other user's download is listed";
    ASSERT_GT(model.rowCount(), 0);
    for (int row = 0; row < model.rowCount(); ++row) {
        // The tile's check mark: owned, and held by the store.
        const QModelIndex index = model.index(row);
        const int status = index.data(MediaStoreModel::MediaStatusRole).toInt();
        EXPECT_FALSE(index.data(MediaStoreModel::OwnedRole).toBool() &&
                     (status == int(dawn::MediaStatus::Local) || status == int(dawn::MediaStatus::Downloaded)))
            << index.data(Qt::DisplayRole).toString().toStdString() << " shows a check mark";
    }
    // The menu of the listed media is as before the copy, while that of her own media goes from
    // Import to Download, because her new store is empty.
    EXPECT_EQ(onlyEntryOf(menuOfMedia(list, *m_media, "dear")), "Buy");
    EXPECT_EQ(onlyEntryOf(menuOfMedia(list, *m_media, "bought")), "Download");
    EXPECT_EQ(m_system->document().assetLibrary().importerCount(), 0U);

    // Her store records her and holds nothing of his; his is kept whole beside it.
    const dawn::SqlStorage made(*storePath, dawn::SqlStorage::Mode::ReadOnly, false);
    const std::optional<foundation::DataBuffer> owner = made.loadChunk("id", "id");
    ASSERT_TRUE(owner);
    EXPECT_EQ(std::string(owner->begin(), owner->end()), "uid-ada");
    // The new store has the tables but no record of any media.
    EXPECT_TRUE(made.names("medx_info").empty());
    // The bytes are compared as a whole, so the file was moved aside without a change.
    EXPECT_EQ(readText(storePath->parent_path() / "uid-ada~set-aside-1"), readText(bobStore));
}

// A search while a download runs lists the item as still downloading: its menu offers no second
// download, a second request starts none, and the one download ends into the store once.
TEST_F(StorePage, ASearchDuringADownloadShowsItRunningAndStartsNoSecond) {
    const std::filesystem::path package = m_temporary.path() / "bought.medx";
    // Written without an owner, so the file can serve as the package that the store sends. Unlike
    // the text used elsewhere, it can be read when the download ends.
    storeBoughtMedia(package);
    m_store.addMedia(storeItemJson("bought", 5), readText(package));
    m_store.own("access-1", "bought");
    ASSERT_NO_FATAL_FAILURE(signIn(100));
    ASSERT_TRUE(settle());
    useTheme(kThemes[0]);
    MediaStoreListWidget list(m_media.get(), nullptr);
    list.resize(400, 600);
    list.show();
    MediaStoreModel& model = *m_media->mediaStoreModel();
    const dawn::MediaId bought("bought");
    m_media->search();
    ASSERT_TRUE(settle());

    // The package comes in parts, each once the test lets it go.
    m_store.setDownloadPartSize(64);
    m_store.closeAll();
    const std::string downloadPath = "/api/media/bought/download/medx";
    std::unique_ptr<QMenu> menu = menuOfMedia(list, *m_media, "bought");
    ASSERT_EQ(onlyEntryOf(menu), "Download");
    menu->actions().at(0)->trigger();
    // Waits until the server has received the request, so the download is certainly running when
    // the search starts.
    ASSERT_TRUE(runUntil([&] { return m_store.count("GET", downloadPath) == 1; }));
    EXPECT_EQ(m_media->downloadsInProgress(), 1U);

    QSignalSpy searched(m_media.get(), qOverload<>(&MediaController::searchDone));
    m_media->search();
    ASSERT_TRUE(runUntil([&] { return searched.count() == 1; }));
    // The search fills the list anew from an answer that knows nothing of downloads, so the state
    // has to be carried over from the controller.
    EXPECT_EQ(model.item(bought).state, MediaStoreModel::State::Downloading) << "the row shows it idle";
    EXPECT_EQ(menuOfMedia(list, *m_media, "bought"), nullptr) << "Download is offered again";
    // What the Download of an idle row would run.
    m_media->downloadMedia(bought.uuid);
    // The controller's number and the delegate's have to agree. If the delegate counted the second
    // request, its indicator would go on running after the only download had ended.
    EXPECT_EQ(m_media->downloadsInProgress(), 1U);
    EXPECT_EQ(list.catalogDelegate()->downloadsInProgress(), 1);

    QSignalSpy downloaded(m_media.get(), qOverload<std::string>(&MediaController::mediaDownloaded));
    m_store.openAll();
    ASSERT_TRUE(runUntil([&] { return downloaded.count() == 1; }));
    ASSERT_TRUE(settle());
    // Puts the server back to sending packages in one piece.
    m_store.setDownloadPartSize(0);
    EXPECT_EQ(m_store.count("GET", downloadPath), 1U) << "a second download started";
    EXPECT_EQ(downloaded.count(), 1);
    EXPECT_EQ(m_media->downloadsInProgress(), 0U);
    EXPECT_EQ(model.item(bought).state, MediaStoreModel::State::Idle);
    EXPECT_EQ(onlyEntryOf(menuOfMedia(list, *m_media, "bought")), "Import");
    const dawn::SqlStorage store(*m_system->mediaManager().localStorePath(), dawn::SqlStorage::Mode::ReadOnly, false);
    // Exactly one record, and with it the four bytes of the package, so the download was stored
    // whole and once.
    EXPECT_EQ(store.names("medx_info"), std::vector<std::string>{"bought"});
    EXPECT_EQ(store.loadChunk("bought", "asset_content"), foundation::DataBuffer(4, 1));
}

// A sign-in whose user information fails lists the store with the new sign-in all the same:
// what the user owns shows as owned, and a download of it says that the account's details have
// not arrived rather than that the disk failed.
TEST_F(StorePage, ASignInWithoutUserInformationListsWhatTheUserOwns) {
    m_store.addMedia(storeItemJson("gift", 0), "package");
    m_store.own("access-1", "gift");
    // The sign-in itself is granted, but the request for the user's details is answered with a
    // server error.
    m_identity.route("GET", test::IdentityServer::kUserInfo, test::Reply{503, "busy", "text/plain"});
    MediaStoreModel& model = *m_media->mediaStoreModel();
    // A first list without a sign-in, so that the change of ownership below can be put down to the
    // sign-in.
    m_media->search();
    ASSERT_TRUE(settle());
    ASSERT_FALSE(model.mediaInfo(dawn::MediaId("gift")).owned);

    const std::size_t before = searches();
    // The failure may arrive while signIn is still waiting, so the spy is made before it.
    QSignalSpy failed(m_account.get(), qOverload<HttpError>(&QuorinIdController::userInfoFailed));
    ASSERT_NO_FATAL_FAILURE(signIn(100));
    ASSERT_TRUE(runUntil([&] { return failed.count() >= 1; }));
    ASSERT_TRUE(settle());
    // Without the user's details there is no local store, which is why the download further down
    // cannot keep anything.
    EXPECT_FALSE(m_system->mediaManager().localStorePath());
    ASSERT_GT(searches(), before) << "the list is searched with the new sign-in";
    // The last search carried the new token. Ownership in the list comes from the store's answer
    // to it, not from the details that are missing.
    EXPECT_EQ(m_store.last("GET", "/api/medias")->header("authorization"), "bearer access-1");
    EXPECT_TRUE(model.mediaInfo(dawn::MediaId("gift")).owned);

    m_media->downloadMedia("gift");
    ASSERT_TRUE(settle());
    const MessageStatus status = model.item(dawn::MediaId("gift")).status;
    EXPECT_EQ(status.kind, MessageStatus::Error);
    EXPECT_EQ(status.title,
              "Your account's details have not arrived yet: try the download again in a moment.");
    // The item is owned already, so a download that cannot be kept must not lead to a purchase.
    EXPECT_EQ(m_store.count("POST", "/api/media/gift/buy"), 0U) << "nothing owned is bought again";
}

// A purchase the store answers later than the read time-out says that it may have gone through,
// once the user's purchases do not list it yet.
TEST_F(StorePage, APurchaseWithoutAnAnswerInTimeSaysItMayHaveGoneThrough) {
    // The read time-out is fixed when a System starts. The one made in SetUp is therefore ended
    // and started again with one second in place of five.
    stop();
    m_readTimeout = std::chrono::milliseconds(1000);
    start(m_identity.baseUrl());
    m_store.addMedia(storeItemJson("pending", 10), "package");
    m_store.route("POST", "/api/media/pending/buy",
                  test::Reply{200, "{}", "application/json", test::Reply::Timing::Never});
    ASSERT_NO_FATAL_FAILURE(signIn(100));
    m_media->search();
    ASSERT_TRUE(settle());
    m_media->buyMedia(dawn::MediaId("pending"));
    ASSERT_TRUE(settle());
    // After the time-out the user's purchases are asked for once. The media is not among them, so
    // the outcome stays open and the message says just that.
    EXPECT_EQ(m_store.count("GET", "/api/me/buy"), 1U) << "the purchases are asked for";
    const QString unconfirmed = "The store did not answer in time: the purchase may have gone through.";
    EXPECT_EQ(m_media->mediaStoreModel()->item(dawn::MediaId("pending")).status.title, unconfirmed);
    expectWholeBubble(*m_media, "pending", unconfirmed, "inspector-purchase-unconfirmed-");
}

// A purchase the store refuses for want of credits says so, rather than that it failed.
TEST_F(StorePage, APurchaseBeyondTheCreditsSaysTheCreditsDoNotCoverThePrice) {
    // The user has 2 credits and the item costs 50. The purchase is sent by the controller
    // directly, past the button that would be disabled for it.
    ASSERT_NO_FATAL_FAILURE(signIn(2));
    m_store.addMedia(json{{"id", "dear-lamp"},
                          {"price", 50},
                          {"translations", {{"en", {{"label", "Dear lamp"}, {"description", ""}}}}},
                          {"type", "slns"}}
                         .dump(),
                     "package");
    m_media->search();
    ASSERT_TRUE(settle());
    ASSERT_EQ(m_media->mediaStoreModel()->rowCount(), 1);
    m_media->buyMedia(dawn::MediaId("dear-lamp"));
    ASSERT_TRUE(settle());
    const MessageStatus status = m_media->mediaStoreModel()->item(dawn::MediaId("dear-lamp")).status;
    // The message names the cause, so the refusal for want of credits has to be told apart from
    // other failures of a purchase.
    EXPECT_EQ(status.kind, MessageStatus::Error);
    EXPECT_EQ(status.title, "The credits do not cover the price.");
}

// Each sign-in, the same user's again included, lists the store with that user's ownership.
TEST_F(StorePage, EverySignInRefreshesTheOwnershipOfTheList) {
    addCatalogue(2);
    // The identity server grants "access-1", then "access-2" to the same user.
    m_store.addUser("access-2", 20);
    // The item belongs to both tokens, as they stand for the same user. A list that still used the
    // old token, or none, would differ from the expected one.
    m_store.own("access-1", "media-100");
    m_store.own("access-2", "media-100");
    MediaStoreModel& model = *m_media->mediaStoreModel();
    const auto ownedFirst = [&] {
        return model.mediaInfo(dawn::MediaId("media-100")).owned;
    };
    ASSERT_NO_FATAL_FAILURE(signIn(20));
    ASSERT_TRUE(settle());
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(ownedFirst());

    // Signing out starts a search as well: the list keeps its two rows but loses the marks of
    // ownership.
    m_system->idManager().logOut();
    ASSERT_TRUE(settle());
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_FALSE(ownedFirst()) << "signed out, nothing is owned";

    const std::size_t before = searches();
    // The second sign-in is made by hand, because signIn is written for the first token that the
    // server grants.
    QSignalSpy connected(m_account.get(), qOverload<>(&QuorinIdController::connectionDone));
    m_system->idManager().connect("ada", "secret");
    ASSERT_TRUE(runUntil([&] { return connected.count() == 1; }));
    ASSERT_TRUE(settle());
    // Being signed in with the same name as before is no reason to skip the search, since the list
    // was filled for nobody in between.
    EXPECT_GT(searches(), before);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(ownedFirst());
}

// The page's row of active tags, under its top margin: the scroll bar leaves every chip whole.
TEST_F(StorePage, TheTagRowsScrollBarLeavesTheChipsWholeOnThePage) {
    for (const ThemeFile& file : kThemes) {
        SCOPED_TRACE(file.name);
        useTheme(file);
        MediaStoreWidget page(m_media.get(), nullptr);
        page.resize(360, 500);
        page.show();
        // The tags are added through the controller, and the page has to follow. Eight long labels
        // do not fit a width of 360.
        for (int index = 0; index < 8; ++index) {
            m_media->addTag(dawn::TagInfo{{{"en", "Natural stone " + std::to_string(index)}},
                                          dawn::MediaId("stone-" + std::to_string(index)),
                                          1});
        }
        const QImage picture = grabOf(page);
        savePicture(picture, std::string("store-tags-scrolling-") + file.name);
        TagsWidget* row = page.tagsRow();
        QScrollBar* bar = row->scrollArea()->horizontalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << "eight chips are wider than the row";
        ASSERT_TRUE(bar->isVisible());
        // Bar, viewport and chips are mapped into the page's coordinates, where the margins above
        // the row count as well.
        const QRect barArea(bar->mapTo(&page, QPoint(0, 0)), bar->size());
        const QRect viewport(row->scrollArea()->viewport()->mapTo(&page, QPoint(0, 0)),
                             row->scrollArea()->viewport()->size());
        for (int index = 0; index < row->tagCount(); ++index) {
            const TagButton* chip = row->chip(index);
            const QRect chipArea(chip->mapTo(&page, QPoint(0, 0)), chip->size());
            // A chip has to end above the bar and lie within the viewport at the top and at the
            // bottom, so neither the bar nor the page's margin cuts it.
            EXPECT_LT(chipArea.bottom(), barArea.top()) << index;
            EXPECT_GE(chipArea.top(), viewport.top()) << index;
            EXPECT_LE(chipArea.bottom(), viewport.bottom()) << index;
        }
        // The whole row stands above the separator that ends the header.
        EXPECT_LE(barArea.bottom(), row->mapTo(&page, QPoint(0, row->height() - 1)).y());
        // The controller lives on into the next theme's round. Without the removal its filter
        // would still hold the tags of this one.
        for (int index = 0; index < 8; ++index) {
            m_media->removeTag(dawn::MediaId("stone-" + std::to_string(index)));
        }
        ASSERT_TRUE(settle());
    }
    useTheme(kThemes[0]);
}

TEST_F(StorePage, ATallListAsksForTheNextPageItCouldNeverScrollTo) {
    addCatalogue(65);
    useTheme(kThemes[0]);
    MediaStoreWidget page(m_media.get(), nullptr);
    // At this size the 65 tiles fit without scrolling. The signal from the scroll bar that asks
    // for the next page elsewhere therefore never comes, and the list has to ask by itself.
    page.resize(1800, 1000);
    page.show();
    QSignalSpy searched(m_media.get(), qOverload<>(&MediaController::searchDone));
    m_media->search();
    ASSERT_TRUE(runUntil([&] { return m_media->mediaStoreModel()->rowCount() == 65; }));
    ASSERT_TRUE(settle());
    std::string targets;
    // The targets of the requests are joined into one text. The parameter "start" shows which
    // pages were asked for, and a failure prints the whole list.
    for (const auto& request : m_store.requests()) {
        targets += request.target + "\n";
    }
    // Two full pages, each followed by one request for the next; none after the short last one.
    EXPECT_NE(targets.find("start=30&"), std::string::npos) << targets;
    EXPECT_NE(targets.find("start=60&"), std::string::npos) << targets;
    // The third page brings 65 - 60 = 5 records, fewer than 30, which marks it as the last one.
    EXPECT_EQ(targets.find("start=90&"), std::string::npos) << targets;
    // Confirms the assumption of the test: there is nothing to scroll.
    EXPECT_EQ(page.list()->verticalScrollBar()->maximum(), 0);
}

TEST_F(StorePage, ContextMenusAndDragsByItemState) {
    useTheme(kThemes[0]);
    MediaStoreModel& model = *m_media->mediaStoreModel();
    const struct {
        dawn::MediaInfo info;
        bool downloading;
        QString entry;
        bool drags;
    } rows[] = {
        {record("priced", 12), false, "Buy", false},
        {record("free", 0), false, "Download", false},
        {record("unlimited", 12, false, true), false, "Download", false},
        {record("unpriced", -1), false, "", false},
        {record("owned-material", 5, true), false, "Download", true},
        {record("owned-object", 5, true, false, dawn::MediaType::Object), false, "Download", true},
        {record("owned-texture", 5, true, false, dawn::MediaType::Texture), false, "Download", false},
        {record("busy", 5, true), true, "", true},
    };
    for (const auto& row : rows) {
        model.addItem(row.info, QPixmap());
        // The state is set after the record was added, as it belongs to the item and not to the
        // media's record.
        if (row.downloading) {
            model.setItemState(row.info.id, MediaStoreModel::State::Downloading);
        }
    }
    SelectionController selection(&m_system->document());
    MediaStoreListWidget list(m_media.get(), &selection);
    list.resize(900, 400);
    list.show();
    QApplication::processEvents();
    std::vector<std::string> dragged;
    // A real drag would block the test until the mouse is released. The runner put in its place
    // notes what would be dragged and returns at once, and the one used before is kept to be put
    // back.
    const DragRunner previous = setDragRunner([&](QDrag& drag, Qt::DropActions actions) {
        EXPECT_EQ(actions, Qt::LinkAction);
        // The identifier is read from the drag's own data, as a drop target would read it, so the
        // format is checked along with the decision to drag.
        dragged.push_back(
            fromMimeData<dawn::MediaId>(QString::fromLatin1(mime::kMediaManager), drag.mimeData())
                .value_or(dawn::MediaId())
                .uuid);
        return Qt::IgnoreAction;
    });
    std::vector<std::string> expectedDrags;
    for (int row = 0; row < static_cast<int>(std::size(rows)); ++row) {
        SCOPED_TRACE(rows[row].info.id.uuid);
        const QRect rect = list.visualRect(m_media->proxyModel()->index(row, 0));
        // The menu is asked for and examined without being shown, so it cannot block the test.
        const std::unique_ptr<QMenu> menu = list.contextMenuAt(rect.center());
        if (rows[row].entry.isEmpty()) {
            EXPECT_EQ(menu, nullptr);
        } else {
            ASSERT_NE(menu, nullptr);
            ASSERT_EQ(menu->actions().size(), 1);
            EXPECT_EQ(menu->actions().at(0)->text(), rows[row].entry);
        }
        // A press and a release at the same point. The owned material and object are expected to
        // start their drag from that, without a movement in between.
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, rect.center());
        if (rows[row].drags) {
            expectedDrags.push_back(rows[row].info.id.uuid);
        }
        // Each press makes the store the current context, also on a tile that cannot be dragged
        // and has no menu.
        EXPECT_EQ(selection.currentContext(), SelectionController::MediaStoreContext);
    }
    // The former runner goes back before the comparison, so later tests do not call into this
    // test's variables.
    setDragRunner(previous);
    EXPECT_EQ(dragged, expectedDrags);

    // A press on empty space clears the selection.
    list.setCurrentIndex(m_media->proxyModel()->index(0, 0));
    ASSERT_TRUE(list.selectionModel()->hasSelection());
    // Two pixels from the lower right corner of the view, where the eight tiles do not reach.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      QPoint(list.viewport()->width() - 2, list.viewport()->height() - 2));
    EXPECT_FALSE(list.selectionModel()->hasSelection());
    EXPECT_FALSE(list.currentIndex().isValid());
}

TEST_F(StorePage, TagsFollowTheControllerAndAClickRemovesThem) {
    useTheme(kThemes[0]);
    MediaStoreWidget page(m_media.get(), nullptr);
    const dawn::TagInfo wood{{{"en", "Wood"}}, dawn::MediaId("tag-wood"), 3};
    m_media->addTag(wood);
    ASSERT_EQ(page.tagsRow()->tagCount(), 1);
    // The chips on the page have the cross, while those in the inspector show the same tags
    // without it.
    EXPECT_FALSE(page.tagsRow()->chip(0)->icon().isNull()) << "the page's chips close";
    ASSERT_TRUE(settle());
    // Counts searches whose list of tags is empty, which "tags=&" in the target shows. The page
    // leaving the chip out would not be enough; the filter has to change too.
    const auto untagged = [this] {
        const std::vector<test::ReceivedRequest> requests = m_store.requests();
        return std::count_if(requests.begin(), requests.end(), [](const auto& request) {
            return request.path == "/api/medias" && request.target.find("tags=&") != std::string::npos;
        });
    };
    const auto before = untagged();
    // The click goes to the chip, the removal through the controller, and the row then follows the
    // controller.
    QTest::mouseClick(page.tagsRow()->chip(0), Qt::LeftButton);
    EXPECT_EQ(page.tagsRow()->tagCount(), 0);
    ASSERT_TRUE(settle());
    EXPECT_GT(untagged(), before) << "the tag left the controller's filter, which searched again";
}

// --- the inspector ------------------------------------------------------------------------------

using Inspector = StoreServers;

TEST_F(Inspector, TheActionFollowsOwnershipDiskCreditsAndBusyState) {
    useTheme(kThemes[0]);
    MediaStoreModel& model = *m_media->mediaStoreModel();
    MediaInspectorWidget inspector(m_media.get());
    // The values are those of the pages in the inspector's action stack: 0 to buy and 1 to
    // download. The comparison below relies on it.
    enum Action { Buy, Download };
    const struct {
        dawn::MediaInfo info;
        // Credits of -1 stand for a user whose credits are not known, as when signed out. For a
        // price of 12 the limit is tried from both sides: 11 credits are too few and 12 are
        // enough.
        int credits;
        bool busy;
        Action action;
        QString text;
        bool enabled;
    } cases[] = {
        {record("p1", 12), -1, false, Buy, "12", false},
        {record("p2", 12), 11, false, Buy, "12", false},
        {record("p3", 12), 12, false, Buy, "12", true},
        {record("p4", 12), 50, true, Buy, "12", false},
        {record("f1", 0), -1, false, Buy, "", true},
        {record("u1", 40, false, true), -1, false, Buy, "", true},
        {record("n1", -1), 100, false, Buy, "", false},
        {record("o1", 5, true), -1, false, Download, "", true},
        {record("o2", 5, true), -1, true, Download, "", false},
    };
    // One inspector shows the cases one after another, so a state left over from the case before,
    // such as a disabled button, would be noticed.
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.info.id.uuid);
        model.addItem(entry.info, QPixmap());
        if (entry.busy) {
            model.setItemState(entry.info.id, MediaStoreModel::State::Downloading);
        }
        // The signal is emitted in place of an answer from the store. It comes before the item is
        // shown, so the button has to take the credits into account when the selection changes.
        emit m_media->creditsChanged(entry.credits);
        inspector.showMedia({entry.info.id});
        EXPECT_TRUE(inspector.isEnabled());
        EXPECT_EQ(inspector.actionStack()->currentIndex(), static_cast<int>(entry.action));
        QPushButton* button = entry.action == Buy ? inspector.buyButton() : inspector.downloadButton();
        EXPECT_EQ(button->text(), entry.text);
        EXPECT_EQ(button->isEnabled(), entry.enabled);
        EXPECT_TRUE(inspector.updateButton()->isHidden());
    }
    // An empty selection disables the whole inspector and clears the current identifier, so no
    // button can act on the last item.
    inspector.showMedia({});
    EXPECT_FALSE(inspector.isEnabled());
    EXPECT_TRUE(inspector.current().uuid.empty());
}

TEST_F(Inspector, SignedOutNothingIsBoughtWithThePreviousUsersCredits) {
    useTheme(kThemes[0]);
    ASSERT_NO_FATAL_FAILURE(signIn(100));
    MediaInspectorWidget inspector(m_media.get());
    ASSERT_TRUE(settle());
    // Makes certain that the inspector knows of 100 credits. The button is then enabled before the
    // log-out, which the later check needs to mean anything.
    emit m_media->creditsChanged(100);
    MediaStoreModel& model = *m_media->mediaStoreModel();
    model.addItem(record("priced", 12), QPixmap());
    inspector.showMedia({dawn::MediaId("priced")});
    ASSERT_TRUE(inspector.buyButton()->isEnabled());

    m_system->idManager().logOut();
    ASSERT_TRUE(settle());
    // The value goes back to unknown and not to zero, as for an inspector that never heard of any
    // credits.
    EXPECT_EQ(inspector.credits(), -1);
    // The signed-out list shows the item again: its price cannot be paid with anyone's credits.
    model.addItem(record("priced", 12), QPixmap());
    inspector.showMedia({dawn::MediaId("priced")});
    EXPECT_EQ(inspector.actionStack()->currentIndex(), 0);
    EXPECT_FALSE(inspector.buyButton()->isEnabled());
}

// Snapshots the inspector's parts at the first paint that reaches it after a selection: what the
// user sees in the first frame.
class InspectorFirstFrame : public QObject {
public:
    explicit InspectorFirstFrame(MediaInspectorWidget& inspector) : m_inspector(inspector) {
        // The filter sits on the application, so it sees the paint events of the inspector's
        // children too, whichever is painted first.
        QApplication::instance()->installEventFilter(this);
    }
    ~InspectorFirstFrame() override { QApplication::instance()->removeEventFilter(this); }

    // The rectangles are in the inspector's coordinates. The two numbers are the heights that the
    // button and the tags ask for, to be compared with the heights they got.
    struct Shot {
        QRect name, date, action, buy, tags;
        int buyNeeded = 0;
        int tagsNeeded = 0;
    };

    // Has to be called before a selection. The next paint after it is recorded, and later ones are
    // ignored until the following call.
    void arm() { m_shot.reset(); }
    [[nodiscard]] const std::optional<Shot>& shot() const { return m_shot; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        // An event filter runs before the widget receives the event, so the geometry recorded here
        // is the one that the first frame is painted with.
        if (event->type() == QEvent::Paint && !m_shot && widget != nullptr &&
            (widget == &m_inspector || m_inspector.isAncestorOf(widget))) {
            const auto area = [this](QWidget* part) {
                return QRect(part->mapTo(&m_inspector, QPoint(0, 0)), part->size());
            };
            m_shot = Shot{area(m_inspector.nameLabel()),
                          area(m_inspector.dateLabel()),
                          area(m_inspector.actionStack()),
                          area(m_inspector.buyButton()),
                          area(m_inspector.tagsRow()),
                          m_inspector.buyButton()->minimumSizeHint().height(),
                          m_inspector.tagsRow()->sizeHint().height()};
        }
        // The event goes on to its widget in any case; the filter just watches.
        return false;
    }

private:
    MediaInspectorWidget& m_inspector;
    std::optional<Shot> m_shot;
};

// In the right sidebar the inspector lies in a scroll area that follows its size. From the first
// frame after a selection the name, the date, the price and the tags each have their room.
TEST_F(Inspector, TheFirstFrameAfterASelectionIsLaidOutWhole) {
    useTheme(kThemes[0]);
    MediaStoreModel& model = *m_media->mediaStoreModel();
    const std::vector<std::string> names = {"Oak table",
                                            "A chair with a rather long name that wraps twice over", "Lamp",
                                            "Stone bench of the garden", "Box"};
    // The items differ in the length of their names and, by turns, in having a description. A
    // change of selection therefore moves the parts below the name up or down.
    for (std::size_t index = 0; index < names.size(); ++index) {
        dawn::MediaInfo info = record("m" + std::to_string(index), 120 + static_cast<int>(index));
        info.translations["en"] = {names[index], index % 2 == 0 ? "A description of " + names[index] : ""};
        info.updatedAt = "2026-12-0" + std::to_string(index + 1) + "T10:00:00+01:00";
        // Four long tags are wider than the sidebar, so the row needs the height for its scroll
        // bar as well.
        for (int tag = 0; tag < 4; ++tag) {
            info.tags.push_back(
                dawn::TagInfo{{{"en", "Tag " + std::to_string(tag) + " of " + names[index]}},
                              dawn::MediaId("t" + std::to_string(index) + "-" + std::to_string(tag)),
                              1});
        }
        model.addItem(info, QPixmap());
    }
    QScrollArea sidebar;
    auto* content = new QWidget(&sidebar);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* inspector = new MediaInspectorWidget(m_media.get(), content);
    layout->addWidget(inspector);
    layout->addStretch();
    // The content is a layout with a stretch below the inspector, inside an area that resizes it.
    // The inspector's height then follows what it asks for, and a late request would show as a cut
    // first frame.
    sidebar.setWidget(content);
    sidebar.setWidgetResizable(true);
    sidebar.resize(300, 700);
    sidebar.show();
    // The credits cover the highest price, 124, so each button is shown enabled.
    emit m_media->creditsChanged(500);
    InspectorFirstFrame frames(*inspector);
    // Twelve selections over five items: each is shown at least twice, and m0 and m1 a third time
    // after the change of theme at the tenth.
    for (int selection = 0; selection < 12; ++selection) {
        const std::string id = "m" + std::to_string(selection % names.size());
        SCOPED_TRACE(id);
        if (selection == 10) {
            useTheme(kThemes[1]);
            ASSERT_TRUE(settle());
        }
        frames.arm();
        inspector->showMedia({dawn::MediaId(id)});
        // Asks for a repaint even if the selection itself should cause none, so that a first frame
        // always comes.
        inspector->update();
        ASSERT_TRUE(runUntil([&] { return frames.shot().has_value(); }));
        const InspectorFirstFrame::Shot& shot = *frames.shot();
        EXPECT_GE(shot.buy.height(), shot.buyNeeded) << "the price button is cut";
        EXPECT_GE(shot.action.height(), shot.buyNeeded);
        // Each part has to begin below the one before it. A layout not yet updated for a longer
        // name would place them over one another.
        EXPECT_GE(shot.date.top(), shot.name.bottom()) << "the date lies over the name";
        EXPECT_GE(shot.tags.top(), shot.date.bottom());
        EXPECT_EQ(shot.tags.height(), shot.tagsNeeded) << "the tags lost their scroll bar's room";
        // Selections 1 and 11 both show m1, as 11 % 5 = 1. It is the item with the long name, once
        // under each theme.
        if (selection == 1 || selection == 11) {
            savePicture(grabOf(sidebar),
                        std::string("inspector-after-a-selection-") + (selection == 1 ? "light" : "dark"));
        }
    }
    useTheme(kThemes[0]);
}

TEST_F(Inspector, TextsTagsAndStatusOfTheShownItem) {
    useTheme(kThemes[0]);
    MediaStoreModel& model = *m_media->mediaStoreModel();
    MediaInspectorWidget inspector(m_media.get());
    inspector.show();
    dawn::MediaInfo described = record("d1", 5);
    described.updatedAt = "2026-12-01";
    // The label is empty but present, so a fallback that merely looks for a missing translation
    // would show nothing as the name.
    described.translations["en"] = {"", "Oak floor"};
    described.tags = {dawn::TagInfo{{{"en", "Wood"}}, dawn::MediaId("tag-wood"), 3}};
    dawn::MediaInfo bare = record("d2", 5);
    // No translation at all: there is no name and no description to take.
    bare.translations.clear();
    model.addItem(described, QPixmap());
    model.addItem(bare, QPixmap());

    inspector.showMedia({described.id});
    EXPECT_EQ(inspector.nameLabel()->text(), "d1") << "no label in any language: the id";
    EXPECT_EQ(inspector.dateLabel()->text(), "2026-12-01");
    EXPECT_EQ(inspector.descriptionLabel()->text(), "Oak floor");
    EXPECT_TRUE(inspector.descriptionLabel()->isVisible());
    // The tag row is filled from the item and has to be empty and hidden again for the next item,
    // which has no tags.
    ASSERT_EQ(inspector.tagsRow()->tagCount(), 1);
    EXPECT_TRUE(inspector.tagsRow()->chip(0)->icon().isNull()) << "the inspector's chips have no cross";
    inspector.showMedia({bare.id});
    EXPECT_FALSE(inspector.descriptionLabel()->isVisible());
    EXPECT_TRUE(inspector.tagsRow()->isHidden());

    // A failure of another item leaves the page; one of this item shows in its status.
    model.setMessageStatus(described.id,
                           MessageStatus{MessageStatus::Error, "The purchase couldn't be completed", {}, {}});
    // The message is already stored in the model, and the signal tells the inspector which item
    // failed. For an item that is not shown it has to ignore it.
    emit m_media->mediaBoughtFailed(HttpError(402), described.id.uuid);
    EXPECT_TRUE(inspector.statusWidget()->isHidden());
    model.setMessageStatus(bare.id,
                           MessageStatus{MessageStatus::Error, "The purchase couldn't be completed", {}, {}});
    emit m_media->mediaBoughtFailed(HttpError(402), bare.id.uuid);
    EXPECT_FALSE(inspector.statusWidget()->isHidden());
    EXPECT_EQ(inspector.statusWidget()->textLabel()->fullText(), "The purchase couldn't be completed");

    // A chip adds its tag to the store's filter (which searches again).
    inspector.showMedia({described.id});
    // The click adds the tag to the controller's filter, while on the page the same click on a
    // chip takes it away.
    QSignalSpy added(m_media.get(), &MediaController::tagAdded);
    QTest::mouseClick(inspector.tagsRow()->chip(0), Qt::LeftButton);
    EXPECT_EQ(added.count(), 1);
}

// The store's failures carry their whole explanation as the bubble's text: at the right sidebar's
// width, and narrower, it is wrapped onto as many lines as it needs and never cut.
TEST_F(Inspector, ANameOfOneLongWordWrapsWithinTheSidebarAndKeepsBuyInView) {
    MediaStoreModel& model = *m_media->mediaStoreModel();
    // Sixty of the widest letters without a space give the text no natural place to break. The
    // price is the largest possible, so the button needs much room at the same time.
    const QString name = "Oak" + QString(60, QChar('W')) + "floor";
    dawn::MediaInfo info = record("long", 2147483647);
    info.translations["en"].label = name.toStdString();
    model.addItem(info, QPixmap());
    for (const ThemeFile& file : kThemes) {
        SCOPED_TRACE(file.name);
        useTheme(file);
        MediaInspectorWidget inspector(m_media.get());
        inspector.setAutoFillBackground(true);
        inspector.showMedia({dawn::MediaId("long")});
        // The minimum width is read before any size is set. If the name raised it, the resize
        // below could not bring the inspector down to 338.
        EXPECT_LE(inspector.minimumSizeHint().width(), 338) << "the name does not widen the inspector";
        inspector.resize(338, 300);
        inspector.show();
        QApplication::processEvents();
        EXPECT_EQ(inspector.width(), 338);
        QLabel& label = *inspector.nameLabel();
        const QRect buy(inspector.buyButton()->mapTo(&inspector, QPoint(0, 0)), inspector.buyButton()->size());
        EXPECT_TRUE(inspector.rect().contains(buy)) << "Buy stays in view";
        // The right edge of the label may touch the button but not run under it.
        EXPECT_LE(label.mapTo(&inspector, QPoint(label.width(), 0)).x(), buy.left());
        // Every letter of the name is drawn, over more than one line, within the label.
        QString shown = test::textsPainted(label).join(QString());
        // Zero-width spaces are taken out before the comparison: they let the word break and are
        // no letters of the name.
        shown.remove(QChar(0x200B));
        EXPECT_EQ(shown, name);
        // The number of lines is the height of the wrapped text divided by the line spacing: 64
        // pixels at a spacing of 16 are 4 lines. The label then has to be at least that high.
        const int lines = label.fontMetrics().boundingRect(QRect(0, 0, label.contentsRect().width(), 10000),
                                                           Qt::TextWordWrap, label.text()).height() /
                          label.fontMetrics().lineSpacing();
        EXPECT_GT(lines, 1);
        EXPECT_GE(label.height(), lines * label.fontMetrics().lineSpacing());
        savePicture(grabOf(inspector), std::string("inspector-long-name-") + file.name);
    }
}

TEST_F(Inspector, TheFailureBubbleShowsItsWholeTextAtTheSidebarsWidth) {
    MediaStoreModel& model = *m_media->mediaStoreModel();
    model.addItem(record("cut", 5, true), QPixmap());
    // The text is longer than the narrow width can hold on one line, which expectWholeBubble
    // checks on its own.
    const QString failure = "Something wrong happened. No media downloaded.";
    model.setMessageStatus(dawn::MediaId("cut"), MessageStatus{MessageStatus::Error, failure, {}, {}});
    expectWholeBubble(*m_media, "cut", failure, "inspector-failure-bubble-");
}

// The whole road against the servers: sign in, search, buy from the list, a refused purchase, a
// cut download and a broken cover, each shown on its own item.
TEST_F(Inspector, ANewUserSearchesBuysAndDownloads) {
    // Makes a catalogue record; the cover's name is added just when there is one, so the other
    // items cause no request for a picture.
    const auto item = [](const std::string& id, int price, const std::string& cover = {}) {
        json value{{"id", id},
                   {"price", price},
                   {"translations", {{"en", {{"label", "Item " + id}, {"description", "About " + id}}}}},
                   {"type", "slns"}};
        if (!cover.empty()) {
            value["cover"] = cover;
        }
        return value.dump();
    };
    m_store.addMedia(item("lamp", 10), "lamp-package");
    m_store.addMedia(item("rich", 500), "rich-package");
    // The cover exists and is delivered, but its bytes are no image, so the failure comes from
    // decoding and not from the transfer.
    m_store.addMedia(item("broken", 3, "broken.png"), "broken-package", "this is no picture");
    signIn(50);
    QSignalSpy credits(m_media.get(), &MediaController::creditsChanged);
    m_media->requestCredits();
    useTheme(kThemes[0]);
    MediaStoreWidget page(m_media.get(), nullptr);
    MediaInspectorWidget inspector(m_media.get());
    page.resize(400, 600);
    page.show();
    inspector.show();
    QSignalSpy searched(m_media.get(), qOverload<>(&MediaController::searchDone));
    m_media->search();
    // Waits for the results and for the credits, which come in two independent answers and in
    // either order.
    ASSERT_TRUE(runUntil([&] { return searched.count() >= 1 && credits.count() >= 1; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(inspector.credits(), 50);
    MediaStoreModel& model = *m_media->mediaStoreModel();
    ASSERT_EQ(model.rowCount(), 3);

    // The broken cover leaves the placeholder; the others are untouched by it.
    EXPECT_TRUE(model.item(dawn::MediaId("broken")).cover.isNull());
    EXPECT_EQ(model.item(dawn::MediaId("broken")).status.kind, MessageStatus::None);

    // Buying from the inspector: the purchase, then the download.
    inspector.setSelection({dawn::MediaId("lamp")});
    // Choosing the item can lead to further requests, so they are waited for before the button is
    // examined.
    ASSERT_TRUE(settle());
    ASSERT_TRUE(inspector.buyButton()->isEnabled());
    QSignalSpy bought(m_media.get(), qOverload<std::string>(&MediaController::mediaBought));
    QTest::mouseClick(inspector.buyButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return bought.count() == 1; }));
    ASSERT_TRUE(settle());
    // 50 credits less the price of 10.
    EXPECT_EQ(m_store.credits("access-1"), 40);
    EXPECT_TRUE(model.mediaInfo(dawn::MediaId("lamp")).owned);
    // An owned item leaves the page that buys, even though its download did not succeed.
    EXPECT_NE(inspector.actionStack()->currentIndex(), MediaInspectorWidget::Buy);
    // The store's package is no package: the download fails on this item alone.
    EXPECT_EQ(model.item(dawn::MediaId("lamp")).status.kind, MessageStatus::Error);
    EXPECT_FALSE(inspector.statusWidget()->isHidden());
    // A neighbour in the list must not take on the message of the item that failed.
    EXPECT_EQ(model.item(dawn::MediaId("rich")).status.kind, MessageStatus::None);
    savePicture(grabOf(inspector), "inspector-download-failed-light");

    // A refused purchase: the store wants more credits than the user has.
    inspector.setSelection({dawn::MediaId("rich")});
    ASSERT_TRUE(settle());
    EXPECT_FALSE(inspector.buyButton()->isEnabled()) << "500 credits are out of reach";
    QSignalSpy refused(m_media.get(), &MediaController::mediaBoughtFailed);
    // The second row is "rich", as the store lists the items in the order in which they were
    // added. The menu is asked for at the middle of that row.
    const QRect richRect = page.list()->visualRect(m_media->proxyModel()->index(1, 0));
    const std::unique_ptr<QMenu> menu = page.list()->contextMenuAt(richRect.center());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().at(0)->text(), "Buy");
    // The list offers Buy whatever the credits are, so this is the way to have the store itself
    // refuse a purchase that the inspector already prevents.
    menu->actions().at(0)->trigger();
    ASSERT_TRUE(runUntil([&] { return refused.count() == 1; }));
    EXPECT_EQ(model.item(dawn::MediaId("rich")).status.kind, MessageStatus::Error);
    EXPECT_FALSE(inspector.statusWidget()->isHidden());
    EXPECT_EQ(model.item(dawn::MediaId("broken")).status.kind, MessageStatus::None) << "only its own item";
    EXPECT_EQ(model.rowCount(), 3);
    savePicture(grabOf(inspector), "inspector-refused-light");
}

// Purchases are started from the button, from the list's menu and from the controller while one is
// still unanswered. The server's count of purchase requests shows whether any of them got through.
TEST_F(Inspector, OnePurchasePerItemIsInFlightWhateverTheUserPresses) {
    m_store.addMedia(storeItemJson("lamp", 10), "lamp-package");
    m_store.addMedia(storeItemJson("rich", 500), "rich-package");
    signIn(50);
    QSignalSpy credits(m_media.get(), &MediaController::creditsChanged);
    useTheme(kThemes[0]);
    MediaStoreListWidget list(m_media.get(), nullptr);
    MediaInspectorWidget inspector(m_media.get());
    list.resize(400, 600);
    list.show();
    inspector.show();
    QSignalSpy searched(m_media.get(), qOverload<>(&MediaController::searchDone));
    m_media->search();
    ASSERT_TRUE(runUntil([&] { return searched.count() >= 1 && credits.count() >= 1; }));
    ASSERT_TRUE(settle());
    // Shortens the call for this test's list and controller.
    const auto menuOf = [&](const std::string& uuid) { return menuOfMedia(list, *m_media, uuid); };
    const dawn::MediaId lamp("lamp");
    const dawn::MediaId rich("rich");
    QSignalSpy bought(m_media.get(), qOverload<std::string>(&MediaController::mediaBought));
    QSignalSpy refused(m_media.get(), &MediaController::mediaBoughtFailed);

    // A double click on Buy, then one more click, all before the store answers.
    inspector.setSelection({lamp});
    ASSERT_TRUE(settle());
    ASSERT_TRUE(inspector.buyButton()->isEnabled());
    // No event loop runs between these clicks, so no answer can arrive in between and they all
    // meet the purchase still open.
    QTest::mouseClick(inspector.buyButton(), Qt::LeftButton);
    QTest::mouseDClick(inspector.buyButton(), Qt::LeftButton);
    QTest::mouseClick(inspector.buyButton(), Qt::LeftButton);
    EXPECT_FALSE(inspector.buyButton()->isEnabled()) << "Buy waits for the store's answer";
    EXPECT_TRUE(m_media->isPurchasing(lamp));
    // Meanwhile the list's menu offers no second purchase, and the controller drops one.
    const std::unique_ptr<QMenu> menu = menuOf("lamp");
    ASSERT_NE(menu, nullptr);
    // Unlike the button during a download, the entry is still in the menu but cannot be chosen.
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());
    // The controller is called directly, past the disabled button and entry, because it has to
    // turn away a second purchase by itself.
    m_media->buyMedia(lamp);
    m_media->buyAndDownloadMedia(lamp);
    ASSERT_TRUE(runUntil([&] { return bought.count() == 1; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_store.count("POST", "/api/media/lamp/buy"), 1U);
    // A second request would come back as a refusal for an item already owned and would put an
    // error on a purchase that went well.
    EXPECT_EQ(refused.count(), 0) << "no purchase error on the item just bought";
    EXPECT_EQ(m_store.credits("access-1"), 40) << "charged once";
    EXPECT_FALSE(m_media->isPurchasing(lamp));
    EXPECT_NE(inspector.actionStack()->currentIndex(), MediaInspectorWidget::Buy);

    // A refused purchase ends as well: the item can be tried again afterwards.
    m_media->buyMedia(rich);
    // The second of the two calls is dropped, as the count of one request shows after the refusal.
    m_media->buyMedia(rich);
    ASSERT_TRUE(runUntil([&] { return refused.count() == 1; }));
    EXPECT_EQ(m_store.count("POST", "/api/media/rich/buy"), 1U);
    EXPECT_FALSE(m_media->isPurchasing(rich));
    // The mark of an open purchase is taken away by a refusal too, so a new attempt goes out and
    // is refused a second time.
    m_media->buyMedia(rich);
    ASSERT_TRUE(runUntil([&] { return refused.count() == 2; }));
    EXPECT_EQ(m_store.count("POST", "/api/media/rich/buy"), 2U);
}

// --- pictures for a person ------------------------------------------------------------------------

using StorePictures = StoreServers;

// Images side by side on the theme's window colour.
QImage strip(const std::vector<QImage>& images) {
    // The width of each picture and a gap of 8 are added up, also after the last one. Two pictures
    // 60 and 200 wide give 276. The height is that of the highest, and the pictures are aligned at
    // the top.
    int width = 0;
    int height = 0;
    for (const QImage& image : images) {
        width += image.width() + 8;
        height = std::max(height, image.height());
    }
    QImage result(width, height, QImage::Format_ARGB32);
    result.fill(theme().palette.color(QPalette::Window));
    QPainter painter(&result);
    int x = 0;
    for (const QImage& image : images) {
        painter.drawImage(x, 0, image);
        x += image.width() + 8;
    }
    return result;
}

TEST_F(StorePictures, ThePageTheInspectorAndTheAvatarUnderBothThemes) {
    // A binary PPM picture of two pixels by one: a short text header, then three bytes for each
    // pixel. The length of 6 is passed explicitly, so the bytes are not read as a text that ends
    // at a zero.
    const std::string cover = std::string("P6\n2 1\n255\n") + std::string("\xc0\x60\x30\x30\x60\xc0", 6);
    const char* names[] = {"Walnut", "Linen", "Marble", "Brick", "Slate", "Terracotta"};
    const int prices[] = {12, 0, 25, 3, 8, 0};
    for (int index = 0; index < 6; ++index) {
        json value{{"id", std::string("shop-") + names[index]},
                   {"price", prices[index]},
                   {"translations", {{"en", {{"label", names[index]}, {"description", ""}}}}},
                   {"type", index % 2 == 0 ? "slns" : "slno"}};
        // Items 0 and 3 get a cover and the other four none, so the page shows both kinds of tile.
        if (index % 3 == 0) {
            value["cover"] = std::string("c") + names[index] + ".ppm";
            m_store.addMedia(value.dump(), "package", cover);
        } else {
            m_store.addMedia(value.dump(), "package");
        }
    }
    signIn(100);
    // The local store needs the user's details, so they are requested before its path is read.
    m_system->idManager().requestUserInfo();
    ASSERT_TRUE(settle());
    // Two packages in the user's local store.
    const auto storePath = dynamic_cast<dawn::MediaManagerImpl&>(m_system->mediaManager()).storePath();
    ASSERT_TRUE(storePath);
    {
        // The store has to exist already, since this mode does not create one. The inner block
        // closes it before the controller is asked about its contents.
        dawn::SqlStorage local(*storePath, dawn::SqlStorage::Mode::OpenExisting, false);
        // Two packages with the same old date. What sets them apart later are the records that are
        // added to the model for the inspector.
        for (const char* id : {"imported", "outdated"}) {
            const std::string info = json{{"id", id},
                                          {"price", 5},
                                          {"updatedAt", "2020-01-01T00:00:00Z"},
                                          {"translations", {{"en", {{"label", id}, {"description", ""}}}}}}
                                         .dump();
            local.write(id, foundation::DataBuffer(info.begin(), info.end()), {}, "medx_info");
            const std::string asset = R"({"type":"Material","uri":"storage://x"})";
            local.write(id, foundation::DataBuffer(asset.begin(), asset.end()), {}, "asset_info");
            local.write(id, foundation::DataBuffer(4, 1), {}, "asset_content");
        }
    }
    ASSERT_TRUE(m_media->isMediaDownloaded(dawn::MediaId("imported")));

    // The page with results and tags, then with nothing found.
    m_media->addTag(dawn::TagInfo{{{"en", "Natural stone"}}, dawn::MediaId("tag-stone"), 2});
    m_media->addTag(dawn::TagInfo{{{"en", "Interior finishes"}}, dawn::MediaId("tag-interior"), 2});
    ASSERT_TRUE(settle());
    for (const bool found : {true, false}) {
        if (!found) {
            // From here on the empty answer stays in place, so after this loop the model holds no
            // rows from the catalogue.
            m_store.route("GET", "/api/medias",
                          test::Reply{200, R"({"medias":[],"tags":[]})", "application/json"});
        }
        for (const ThemeFile& file : kThemes) {
            SCOPED_TRACE(file.name);
            useTheme(file);
            MediaStoreWidget page(m_media.get(), nullptr);
            page.setAutoFillBackground(true);
            page.resize(380, 520);
            page.show();
            m_media->search();
            ASSERT_TRUE(settle());
            EXPECT_EQ(page.resultStack()->currentIndex(), found ? 0 : 1);
            EXPECT_EQ(page.tagsRow()->tagCount(), 0) << "a page built later shows tags added from then on";
            // The page is new and the tag was in the filter before it. Taking the tag away and
            // adding it again gives the signal that the page's row follows.
            m_media->removeTag(dawn::MediaId("tag-stone"));
            m_media->addTag(dawn::TagInfo{{{"en", "Natural stone"}}, dawn::MediaId("tag-stone"), 2});
            ASSERT_TRUE(settle());
            EXPECT_EQ(page.tagsRow()->tagCount(), 1);
            if (found) {
                // A record whose cover could not be had shows the closed mark, readable on the
                // theme's ground.
                MediaStoreModel& model = *m_media->mediaStoreModel();
                int row = 0;
                // Looks for "Linen", one of the items without a cover. The assertion after the
                // loop reports a missing row instead of reading past the end.
                while (row < model.rowCount() &&
                       model.index(row, 0).data(Qt::DisplayRole).toString() != "Linen") {
                    ++row;
                }
                ASSERT_LT(row, model.rowCount());
                const QImage mark =
                    model.index(row, 0).data(MediaStoreModel::CoverRole).value<QPixmap>().toImage();
                int inked = 0;
                for (int y = 0; y < mark.height(); ++y) {
                    for (int x = 0; x < mark.width(); ++x) {
                        const QColor ink = mark.pixelColor(x, y);
                        // Just the opaque pixels are measured. Those at the edges are blended with
                        // the ground, and their own colour says little about how readable the mark
                        // is.
                        if (ink.alpha() == 255) {
                            ++inked;
                            ASSERT_GE(noon::contrastRatio(ink, theme().backgroundColorMain1), 3.0)
                                << text(ink);
                        }
                    }
                }
                // A mark without any opaque pixel would pass the loop without a single check.
                EXPECT_GT(inked, 0);
            }
            savePicture(grabOf(page), std::string(found ? "store-page-" : "store-no-result-") + file.name);
        }
    }

    // The inspector in each situation.
    MediaStoreModel& model = *m_media->mediaStoreModel();
    dawn::MediaInfo priced = record("priced", 12);
    priced.updatedAt = "2026-11-30";
    priced.tags = {dawn::TagInfo{{{"en", "Wood"}}, dawn::MediaId("tag-wood"), 3},
                   dawn::TagInfo{{{"en", "Floor"}}, dawn::MediaId("tag-floor"), 2}};
    // The records are added to the model by hand, so the inspector can be shown in each state
    // without arranging it on the server.
    model.addItem(priced, QPixmap());
    model.addItem(record("free", 0), QPixmap());
    model.addItem(
        record("imported", 5, true, false, dawn::MediaType::Material, dawn::MediaStatus::Downloaded),
        QPixmap());
    model.addItem(record("outdated", 5, true, false, dawn::MediaType::Material, dawn::MediaStatus::Outdated),
                  QPixmap());
    model.addItem(record("busy", 5, true), QPixmap());
    model.setItemState(dawn::MediaId("busy"), MediaStoreModel::State::Downloading);
    emit m_media->creditsChanged(100);
    {
        // A package on disk offers only Import in the list's menu.
        MediaStoreListWidget list(m_media.get(), nullptr);
        list.resize(1200, 900);
        list.show();
        QApplication::processEvents();
        for (int row = 0; row < m_media->proxyModel()->rowCount(); ++row) {
            const QModelIndex index = m_media->proxyModel()->index(row, 0);
            const std::string id = identifierOf<dawn::MediaId>(index.data(ArchetypeIdRole))->uuid;
            // An outdated package is on the disk as well, so the menu offers to import it just
            // like a current one.
            if (id == "imported" || id == "outdated") {
                const std::unique_ptr<QMenu> menu = list.contextMenuAt(list.visualRect(index).center());
                ASSERT_NE(menu, nullptr) << id;
                EXPECT_EQ(menu->actions().at(0)->text(), "Import") << id;
            }
        }
    }
    for (const ThemeFile& file : kThemes) {
        SCOPED_TRACE(file.name);
        useTheme(file);
        std::vector<QImage> states;
        for (const char* id : {"priced", "free", "imported", "outdated", "busy"}) {
            MediaInspectorWidget inspector(m_media.get());
            inspector.setAutoFillBackground(true);
            inspector.resize(300, 260);
            inspector.show();
            // Each inspector in this loop is new and has not heard of any credits yet, so they are
            // announced again.
            emit m_media->creditsChanged(100);
            inspector.showMedia({dawn::MediaId(id)});
            // The item that is being downloaded is allowed a disabled action; the others have to
            // be usable.
            EXPECT_TRUE(inspector.actionStack()->currentWidget()->isEnabled() || std::string(id) == "busy")
                << id;
            // The button for the update appears beside Import for the outdated item and is hidden
            // for the other four.
            const bool update = std::string(id) == "outdated";
            EXPECT_EQ(inspector.updateButton()->isVisible(), update) << id;
            if (std::string(id) == "imported" || update) {
                EXPECT_EQ(inspector.actionStack()->currentIndex(), MediaInspectorWidget::Import) << id;
            }
            states.push_back(grabOf(inspector));
        }
        savePicture(strip(states), std::string("inspector-states-") + file.name);
    }

    // The avatar with its popover open.
    dawn::UserInfo info;
    info.firstName = "Ada";
    info.lastName = "Lovelace";
    info.email = "ada@example.com";
    info.avatar.acronym = "AL";
    info.avatar.color = {0.1F, 0.5F, 0.8F};
    for (const ThemeFile& file : kThemes) {
        SCOPED_TRACE(file.name);
        useTheme(file);
        QWidget host;
        host.setAutoFillBackground(true);
        host.resize(60, 60);
        auto* user = new UserWidget(true, m_account.get(), m_media.get(), &host);
        user->move(16, 16);
        host.show();
        // The details and the credits are announced by signals, so the picture does not depend on
        // what the identity server holds.
        emit m_account->userInfoAvailable(info);
        emit m_media->creditsChanged(100);
        const QImage initials = grabOf(host);
        QTest::mouseClick(user, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(user->popover()->isOpened());
        // The popover is fitted to its content before the picture, since the text has just been
        // filled in.
        user->popover()->adjustSize();
        const QImage popover = grabOf(*user->popover());
        savePicture(strip({initials, popover}), std::string("avatar-") + file.name);
        user->popover()->closePopover();
    }
}

// --- the account --------------------------------------------------------------------------------

// The sign-in form open over the application's windows; null when none is.
SignInDialog* openForm() {
    // Looks through the application's windows and not through the children of one, so a form is
    // found whoever opened it. A form that was closed but not yet deleted is hidden and does not
    // count.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<SignInDialog*>(widget); form != nullptr && form->isVisible()) {
            return form;
        }
    }
    return nullptr;
}

void closeForms() {
    // Rejecting hides a form, so the next search no longer finds it and the loop ends. The
    // deletions still waiting are then carried out, so no old form is left for the next case.
    while (SignInDialog* form = openForm()) {
        form->reject();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The message box of the application's windows with that text; null when none shows it.
QMessageBox* messageBoxSaying(const QString& text) {
    // The text is part of the search, so another box that happens to be open is not taken for the
    // expected one.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible() && box->text() == text) {
            return box;
        }
    }
    return nullptr;
}

// Whether a file below the folder holds the bytes.
bool anyFileHolds(const std::filesystem::path& folder, const std::string& bytes) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Finds the bytes exactly as they stand, in files of any kind. Text that was encoded or
        // compressed before it was written would not be found.
        if (content.find(bytes) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A window with the tool bar's user widget (no Logout) and the welcome window's (with it).
struct UserWindow {
    UserWindow(QuorinIdController* account, MediaController* media)
        : toolBar(new UserWidget(false, account, media, &window)), welcome(new UserWidget(true, account, media, &window)) {
        // The window is small and both avatars are placed by hand, so clicks and pictures need no
        // layout.
        window.resize(120, 60);
        toolBar->move(16, 16);
        welcome->move(64, 16);
        window.show();
    }

    // Name, initials and credits have to be right in both widgets at once. The initials and the 7
    // credits are fixed here, so a test that uses it has to sign in with 7 credits.
    [[nodiscard]] bool showsUser(const QString& name) const {
        for (const UserWidget* user : {toolBar, welcome}) {
            if (user->infoWidget()->nameLabel()->text() != name || user->avatar()->initialsLabel()->text() != "AL" ||
                user->infoWidget()->creditsLabel()->text() != "7 credit(s)") {
                return false;
            }
        }
        return true;
    }

    // The window is declared first, because it is passed as the parent when the two widgets are
    // made. It also owns them, so the plain pointers need no deletion.
    QWidget window;
    UserWidget* toolBar;
    UserWidget* welcome;
};

using Account = StoreServers;

TEST_F(Account, TheAvatarWhileSignedInAndOut) {
    useTheme(kThemes[0]);
    UserWidget widget(true, m_account.get(), m_media.get());
    widget.show();
    // Signed out: a click opens the sign-in form, not the popover.
    QTest::mouseClick(&widget, Qt::LeftButton);
    EXPECT_FALSE(widget.popover()->isOpened());
    EXPECT_TRUE(widget.infoWidget()->creditsLabel()->text().isEmpty());
    // The form does not block: the click returns while the form is open, and the test can go on
    // and close it.
    ASSERT_NE(openForm(), nullptr);
    closeForms();

    signIn(7);
    QSignalSpy credits(m_media.get(), &MediaController::creditsChanged);
    m_system->idManager().requestUserInfo();
    m_media->requestCredits();
    ASSERT_TRUE(runUntil([&] { return credits.count() >= 1; }));
    EXPECT_EQ(widget.infoWidget()->creditsLabel()->text(), "7 credit(s)");

    dawn::UserInfo info;
    info.firstName = "Ada";
    info.lastName = "Lovelace";
    info.email = "ada@example.com";
    info.avatar.acronym = "AL";
    info.avatar.color = {1.0F, 0.0F, 0.0F};
    // Announced by hand, so the initials, the name and above all the colour are known values for
    // the checks.
    emit m_account->userInfoAvailable(info);
    EXPECT_EQ(widget.avatar()->initialsLabel()->text(), "AL");
    EXPECT_EQ(widget.toolTip(), "ada@example.com");
    EXPECT_EQ(widget.infoWidget()->nameLabel()->text(), "Ada Lovelace");
    QImage disc = grabOf(widget);
    // A point near the top of the disc, above the initials. The expected colour is red at an alpha
    // of 51, a fifth of 255, over the window's colour.
    EXPECT_TRUE(
        near(disc.pixelColor(14, 4), over(theme().palette.color(QPalette::Window), QColor(255, 0, 0, 51)), 6))
        << text(disc.pixelColor(14, 4));

    QPixmap picture(28, 28);
    picture.fill(QColor(0, 0, 250));
    // A picture in one colour and of the size of the disc. It has to replace the initials, so the
    // middle now shows the picture's blue.
    emit m_account->avatarPictureLoaded(picture);
    EXPECT_TRUE(widget.avatar()->initialsLabel()->text().isEmpty());
    disc = grabOf(widget);
    EXPECT_TRUE(near(disc.pixelColor(14, 14), QColor(0, 0, 250), 4)) << text(disc.pixelColor(14, 14));

    QTest::mouseClick(&widget, Qt::LeftButton);
    EXPECT_TRUE(widget.popover()->isOpened());

    // Logout signs out; afterwards the popover stays shut.
    QSignalSpy loggedOut(m_account.get(), qOverload<>(&QuorinIdController::logOutDone));
    // The button lies in the popover that the click before has opened.
    QTest::mouseClick(widget.infoWidget()->logoutButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return loggedOut.count() == 1; }));
    EXPECT_FALSE(m_system->idManager().isTokenValid());
    // The signed-out look at once: a grey disc, no name, address or credits.
    EXPECT_TRUE(widget.avatar()->initialsLabel()->text().isEmpty());
    EXPECT_FALSE(widget.avatar()->hasPicture());
    // Middle grey takes the place of the user's colour, so the disc gives no hint of who was
    // signed in.
    EXPECT_EQ(widget.avatar()->discColour(), QColor(128, 128, 128));
    EXPECT_TRUE(widget.toolTip().isEmpty());
    EXPECT_TRUE(widget.infoWidget()->nameLabel()->text().isEmpty());
    EXPECT_TRUE(widget.infoWidget()->emailLabel()->text().isEmpty());
    EXPECT_TRUE(widget.infoWidget()->creditsLabel()->text().isEmpty());
    // Signed out, the click has to open the form again. The popover would have nothing left to
    // show.
    QTest::mouseClick(&widget, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(widget.popover()->isOpened());
    EXPECT_NE(openForm(), nullptr) << "a click signs in again";
    closeForms();
}

// A refresh the identity server refuses ends the sign-in as a log-out does: both avatars forget
// the user, the download in flight ends, the store is listed anew without the ended token, and
// the same user signing in again is shown and listed again.
TEST_F(Account, ARefusedRefreshSignsEveryWidgetOutAndTheStoreFollows) {
    auto& ids = dynamic_cast<dawn::QuorinIdManagerImpl&>(m_system->idManager());
    // The clock outlives the test's body: the System goes after it.
    const auto now = std::make_shared<std::int64_t>(1'700'000'000);
    // The lambda holds a share of the value, so the test can move the clock while the System reads
    // it.
    ids.setClock([now] { return *now; });
    m_store.addMedia(json{{"id", "slow"},
                          {"price", 0},
                          {"translations", {{"en", {{"label", "Slow"}, {"description", ""}}}}},
                          {"type", "slns"}}
                         .dump(),
                     std::string(4096, 'x'));
    UserWindow users(m_account.get(), m_media.get());
    ASSERT_NO_FATAL_FAILURE(signIn(7));
    // Signed in, both widgets show the user. This comes before the refusal, so the empty labels
    // later are a real change.
    ASSERT_TRUE(runUntil([&] { return users.showsUser("Ada Lovelace"); }));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(m_system->mediaManager().localStorePath());
    // The package of 4096 bytes goes out in 16 parts of 256, so it is still under way when the
    // sign-in ends.
    m_store.setDownloadPartSize(256);
    m_media->downloadMedia("slow");
    ASSERT_TRUE(runUntil([&] { return m_store.count("GET", "/api/media/slow/download/medx") == 1; }));
    ASSERT_EQ(m_media->downloadsInProgress(), 1U);

    // From now on a request for a token is refused. The clock is then moved on by an hour, which
    // makes the token due, so the next ticks try to refresh it.
    m_identity.route("POST", test::IdentityServer::kToken, test::Reply{401, R"({"error":"invalid_grant"})"});
    QSignalSpy ended(m_account.get(), qOverload<>(&QuorinIdController::logOutDone));
    const std::size_t before = searches();
    *now += 3600;
    ASSERT_TRUE(runUntil([&] { return ended.count() == 1; }));
    // Both widgets are examined, as each of them keeps its own texts and disc.
    for (const UserWidget* user : {users.toolBar, users.welcome}) {
        EXPECT_TRUE(user->avatar()->initialsLabel()->text().isEmpty());
        EXPECT_EQ(user->avatar()->discColour(), QColor(128, 128, 128));
        EXPECT_TRUE(user->infoWidget()->nameLabel()->text().isEmpty());
        EXPECT_TRUE(user->infoWidget()->creditsLabel()->text().isEmpty());
        EXPECT_TRUE(user->toolTip().isEmpty());
    }
    EXPECT_EQ(m_media->downloadsInProgress(), 0U);
    ASSERT_TRUE(settle()) << "the download in flight ended with the sign-in";
    EXPECT_FALSE(m_system->mediaManager().localStorePath());
    // Exactly one search: the end of the sign-in and the end of the download must not each list
    // the store.
    EXPECT_EQ(searches(), before + 1) << "the list is searched anew, signed out";
    // The header is empty, so the ended token is no longer sent along.
    EXPECT_EQ(m_store.last("GET", "/api/medias")->header("authorization"), "");
    m_store.openAll();
    m_store.setDownloadPartSize(0);

    // Takes back the refusal. The second grant has another token, for which the store needs an
    // account with credits too.
    m_identity.installStandardRoutes();
    m_store.addUser("access-2", 7);
    const std::size_t beforeAgain = searches();
    ids.connect("ada", "secret");
    ASSERT_TRUE(runUntil([&] { return users.showsUser("Ada Lovelace"); }));
    ASSERT_TRUE(settle());
    EXPECT_GT(searches(), beforeAgain) << "the store is listed for the user signed in again";
    EXPECT_TRUE(m_system->mediaManager().localStorePath());
}

// While refreshes fail with a server error the sign-in is held: both avatars keep the user, a
// click shows the account (the welcome window's with Logout) rather than the sign-in form, and
// Logout signs out.
TEST_F(Account, WhileRefreshesFailTheAvatarShowsTheAccountItStillHolds) {
    auto& ids = dynamic_cast<dawn::QuorinIdManagerImpl&>(m_system->idManager());
    const auto now = std::make_shared<std::int64_t>(1'700'000'000);
    ids.setClock([now] { return *now; });
    UserWindow users(m_account.get(), m_media.get());
    ASSERT_NO_FATAL_FAILURE(signIn(7));
    ASSERT_TRUE(runUntil([&] { return users.showsUser("Ada Lovelace"); }));
    ASSERT_TRUE(settle());

    // A server error says nothing about the sign-in, unlike the refusal in the test before, so the
    // account must not be given up.
    m_identity.route("POST", test::IdentityServer::kToken, test::Reply{500, "down", "text/plain"});
    QSignalSpy refreshFailed(m_account.get(), qOverload<HttpError>(&QuorinIdController::refreshFailed));
    *now += 3600;
    ASSERT_TRUE(runUntil([&] { return refreshFailed.count() >= 1; }));
    // The two states are told apart here: the token can no longer be used, but the user's name is
    // still held.
    ASSERT_FALSE(ids.isTokenValid());
    ASSERT_TRUE(ids.userName().has_value()) << "the sign-in is held for a later refresh";
    EXPECT_TRUE(users.showsUser("Ada Lovelace"));

    for (const ThemeFile& file : kThemes) {
        SCOPED_TRACE(file.name);
        useTheme(file);
        for (UserWidget* user : {users.toolBar, users.welcome}) {
            QTest::mouseClick(user, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_TRUE(user->popover()->isOpened());
            EXPECT_EQ(openForm(), nullptr) << "no sign-in form while the sign-in is held";
            // Does nothing in the expected case. Should a form have opened, it is closed so that
            // the next click is not disturbed by it.
            closeForms();
            // Just the welcome window's widget was made with Logout, so the button is looked for
            // there alone.
            if (user == users.welcome) {
                ASSERT_NE(user->infoWidget()->logoutButton(), nullptr);
                EXPECT_TRUE(user->infoWidget()->logoutButton()->isVisible());
                user->popover()->adjustSize();
                savePicture(strip({grabOf(users.window), grabOf(*user->popover())}),
                            std::string("avatar-refresh-failing-") + file.name);
            }
            user->popover()->closePopover();
        }
    }

    QTest::mouseClick(users.welcome, Qt::LeftButton);
    QApplication::processEvents();
    QSignalSpy loggedOut(m_account.get(), qOverload<>(&QuorinIdController::logOutDone));
    QTest::mouseClick(users.welcome->infoWidget()->logoutButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return loggedOut.count() == 1; }));
    // Logout ends the held sign-in without a valid token, and both widgets then behave as signed
    // out.
    EXPECT_EQ(users.welcome->avatar()->discColour(), QColor(128, 128, 128));
    QTest::mouseClick(users.toolBar, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(users.toolBar->popover()->isOpened());
    EXPECT_NE(openForm(), nullptr) << "signed out, a click signs in again";
    closeForms();
}

// One run for each outcome of a sign-in, from the right password to a server that cannot be
// reached or trusted. Each case checks the form while it waits, what it shows afterwards, and
// which files the attempt left behind.
TEST_F(Account, TheFormSignsInOrSaysWhyNot) {
    const std::string userName = "ada@example.com";
    const std::string password = "Pa55 w0rd-under-test";
    m_identity.addUser(userName, password);
    m_store.addUser("access-1", 7);
    // A port on this machine where connections are refused, so that the case of a server that is
    // down fails at once and does not wait for a time-out.
    const test::RefusingPort refusing;
    enum class Server { Standard, Down, Failing, Broken, Html, Slow, Untrusted };
    const test::TestCertificates certificates;
    // A second identity server with a certificate that it signed itself, which no authority known
    // to the client vouches for.
    test::IdentityServer untrusted(certificates.selfSignedPath(), certificates.keyPath());
    ASSERT_TRUE(untrusted.isRunning());
    const struct {
        const char* name;
        Server server;
        std::string password;
        bool signedIn;
        QString message;
    } cases[] = {
        {"right password", Server::Standard, password, true, ""},
        {"wrong password", Server::Standard, "not the password", false,
         "The e-mail address or the password is not right."},
        {"server down", Server::Down, password, false,
         "The server cannot be reached. Check the connection to the internet."},
        {"server error", Server::Failing, password, false,
         "The server reported an error: 503 Service Unavailable."},
        {"server error 500", Server::Broken, password, false,
         "The server reported an error: 500 Internal Server Error."},
        {"an HTML page for an answer", Server::Html, password, false,
         "The server's answer could not be read."},
        {"a server whose certificate is not trusted", Server::Untrusted, password, false,
         "The server's certificate is not trusted: the sign-in was not sent to it."},
        {"slow server, cancelled", Server::Slow, password, false, ""},
    };
    useTheme(kThemes[0]);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts signed out, over a data folder of its own.
        stop();
        // Without the folder there is no saved sign-in from the case before that the next start
        // could restore.
        std::filesystem::remove_all(m_data.path() / "Org");
        // The standard answers are put back first, and the case then replaces the one for the
        // token if it needs to.
        m_identity.installStandardRoutes();
        if (c.server == Server::Slow) {
            // A grant that the server answers only when the test lets it go, and that would
            // sign the user in.
            m_identity.route("POST", test::IdentityServer::kToken,
                             test::Reply{200, R"({"access_token":"late","refresh_token":"late-r","expires_in":3600})",
                                         "application/json", test::Reply::Timing::Held});
        }
        if (c.server == Server::Failing) {
            m_identity.route("POST", test::IdentityServer::kToken, test::Reply{503, "busy", "text/plain"});
        }
        if (c.server == Server::Broken) {
            m_identity.route("POST", test::IdentityServer::kToken, test::htmlPage(500));
        }
        if (c.server == Server::Html) {
            m_identity.route("POST", test::IdentityServer::kToken, test::htmlPage());
        }
        // The address decides two of the cases, the server that is down and the one that is not
        // trusted. The others differ in the answer of the same server.
        const std::string server = c.server == Server::Down
                                       ? "http://127.0.0.1:" + std::to_string(refusing.port())
                                   : c.server == Server::Untrusted ? untrusted.baseUrl()
                                                                   : m_identity.baseUrl();
        start(server);
        const std::filesystem::path log = m_system->logFile().filePath();
        const std::filesystem::path signInFile =
            dynamic_cast<dawn::QuorinIdManagerImpl&>(m_system->idManager()).signInFilePath();
        // Made after the start, as the controller it listens to is a new one in each case.
        QSignalSpy connected(m_account.get(), qOverload<>(&QuorinIdController::connectionDone));
        {
            // The block ends the window and its widgets before stop(), because they use the
            // controllers that stop() destroys.
            UserWindow users(m_account.get(), m_media.get());
            ASSERT_TRUE(settle());
            QTest::mouseClick(users.toolBar, Qt::LeftButton);
            SignInDialog* form = openForm();
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->parentWidget(), &users.window);
            EXPECT_TRUE(form->serverLabel()->text().contains("127.0.0.1")) << form->serverLabel()->text().toStdString();
            EXPECT_EQ(form->passwordField()->echoMode(), QLineEdit::Password);
            QTest::keyClicks(form->userNameField(), QString::fromStdString(userName));
            // The button needs both fields; the name alone is not enough.
            EXPECT_FALSE(form->signInButton()->isEnabled()) << "no password yet";
            QTest::keyClicks(form->passwordField(), QString::fromStdString(c.password));
            EXPECT_TRUE(form->signInButton()->isEnabled());
            // The server goes on counting over the cases, so the number before this attempt is
            // needed to recognise its request.
            const std::size_t grants = m_identity.count("POST", test::IdentityServer::kToken);
            QTest::keyClick(form->passwordField(), Qt::Key_Return);
            EXPECT_TRUE(form->isWaiting());
            EXPECT_FALSE(form->userNameField()->isEnabled());
            EXPECT_FALSE(form->passwordField()->isEnabled());
            EXPECT_FALSE(form->signInButton()->isEnabled());
            EXPECT_TRUE(form->indicator()->isVisible());
            // The field is emptied as soon as the attempt begins, and not just when it has failed.
            EXPECT_TRUE(form->passwordField()->text().isEmpty()) << "the form keeps no password";

            if (c.server == Server::Slow) {
                // The form is cancelled once the server has the request. An earlier cancel might
                // stop it from being sent, and there would be no late answer to ignore.
                ASSERT_TRUE(runUntil([&] { return m_identity.count("POST", test::IdentityServer::kToken) > grants; }));
                QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
                EXPECT_EQ(openForm(), nullptr);
                // The server now grants the token. The settle lets this answer arrive, so the
                // checks below show that it signs nobody in.
                m_identity.release();
                ASSERT_TRUE(settle());
            } else if (c.signedIn) {
                ASSERT_TRUE(runUntil([&] { return openForm() == nullptr && users.showsUser("Ada Lovelace"); }));
                // The test server forms the e-mail address from the user name and a fixed ending.
                // The name is an address itself here, so the result contains two at signs.
                EXPECT_EQ(users.toolBar->toolTip(), QString::fromStdString(userName + "@example.invalid"));
                EXPECT_EQ(users.welcome->infoWidget()->emailLabel()->text(),
                          QString::fromStdString(userName + "@example.invalid"));
            } else {
                ASSERT_TRUE(runUntil([&] { return !form->isWaiting(); }));
                EXPECT_EQ(openForm(), form) << "the form stays open";
                EXPECT_EQ(form->messageLabel()->text(), c.message);
                EXPECT_TRUE(form->messageLabel()->isVisible());
                EXPECT_TRUE(form->passwordField()->text().isEmpty());
                // The focus is on the password, as that has to be typed again; the name stays in
                // its field.
                EXPECT_EQ(form->focusWidget(), form->passwordField());
                EXPECT_TRUE(form->userNameField()->isEnabled());
                EXPECT_EQ(form->userNameField()->text(), QString::fromStdString(userName));
            }
            EXPECT_EQ(m_system->idManager().isTokenValid(), c.signedIn);
            EXPECT_EQ(connected.count(), c.signedIn ? 1 : 0) << "a late answer changes nothing";
            // The file for the sign-in exists after a success alone, so a failed or cancelled
            // attempt leaves nothing to restore at the next start.
            EXPECT_EQ(std::filesystem::exists(signInFile), c.signedIn);
            if (!c.signedIn) {
                EXPECT_TRUE(users.toolBar->avatar()->initialsLabel()->text().isEmpty());
            }
            closeForms();
        }
        // Neither the log nor any other file the program wrote holds the password.
        stop();
        // A known line has to be in the log. Otherwise the search for the password might pass
        // because nothing was written.
        EXPECT_NE(readText(log).find("Config required"), std::string::npos) << "the log was written";
        // Looks for the password that was typed in this case, which is the wrong one in the
        // second.
        EXPECT_FALSE(anyFileHolds(m_data.path(), c.password));
    }
}

TEST_F(Account, ARestoredSignInShowsTheUserWithoutAClick) {
    signIn(7);
    // Ends the System but keeps its data folder, as leaving the program does.
    stop();
    // The next start: the widgets exist before the saved sign-in is found, as the welcome
    // window does.
    start(m_identity.baseUrl());
    UserWindow users(m_account.get(), m_media.get());
    // Before the first tick the widget is still empty, so what it shows later came from the
    // restored sign-in.
    EXPECT_TRUE(users.welcome->avatar()->initialsLabel()->text().isEmpty());
    // Nobody clicks and no password is sent by the test. The ticks alone have to find the saved
    // sign-in and fetch the details and credits.
    ASSERT_TRUE(runUntil([&] { return users.showsUser("Ada Lovelace"); }));
    EXPECT_TRUE(m_system->idManager().isTokenValid());
    EXPECT_EQ(users.welcome->infoWidget()->emailLabel()->text(), "ada@example.invalid");
    EXPECT_EQ(openForm(), nullptr);
}

TEST_F(Account, SignedOutStoreActionsOpenTheFormInsteadOfFailing) {
    useTheme(kThemes[0]);
    MediaStoreModel& model = *m_media->mediaStoreModel();
    // Both records are added by hand, one free and one with a price, as both kinds need an
    // account.
    model.addItem(record("gift", 0), QPixmap());
    model.addItem(record("priced", 5), QPixmap());
    MediaStoreListWidget list(m_media.get(), nullptr);
    MediaInspectorWidget inspector(m_media.get());
    list.resize(600, 400);
    list.show();
    inspector.show();
    QApplication::processEvents();
    // Finds the row by its identifier, so the cases do not depend on the order of the rows. An
    // unknown one gives an invalid index.
    const auto rowOf = [&](const std::string& uuid) {
        for (int row = 0; row < m_media->proxyModel()->rowCount(); ++row) {
            const QModelIndex index = m_media->proxyModel()->index(row, 0);
            if (identifierOf<dawn::MediaId>(index.data(ArchetypeIdRole)).value_or(dawn::MediaId()).uuid == uuid) {
                return index;
            }
        }
        return QModelIndex();
    };
    const auto menuEntry = [&](const std::string& uuid) {
        // The action is run later, from the table of cases. The identifier is copied into it
        // because the argument may be a temporary that is gone by then.
        return [&, uuid] {
            const std::unique_ptr<QMenu> menu = list.contextMenuAt(list.visualRect(rowOf(uuid)).center());
            // A failed assertion leaves just this function; the checks of the case follow all the
            // same.
            ASSERT_NE(menu, nullptr);
            menu->actions().at(0)->trigger();
        };
    };
    const auto buyButton = [&](const std::string& uuid) {
        return [&, uuid] {
            inspector.showMedia({dawn::MediaId(uuid)});
            // With 100 credits announced the button is enabled although nobody is signed in, so
            // the click reaches the check for the sign-in.
            emit m_media->creditsChanged(100);
            ASSERT_TRUE(inspector.buyButton()->isEnabled());
            QTest::mouseClick(inspector.buyButton(), Qt::LeftButton);
        };
    };
    const struct {
        const char* name;
        std::string uuid;
        std::function<void()> press;
    } cases[] = {
        {"Download of a free item in the list", "gift", menuEntry("gift")},
        {"Buy in the list", "priced", menuEntry("priced")},
        {"the free item's button in the inspector", "gift", buyButton("gift")},
        {"Buy in the inspector", "priced", buyButton("priced")},
    };
    QSignalSpy refused(m_media.get(), &MediaController::mediaBoughtFailed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The action opens the form and returns, so the checks run while the form is still open.
        c.press();
        EXPECT_NE(openForm(), nullptr);
        ASSERT_TRUE(settle());
        EXPECT_EQ(m_store.count("POST", "/api/media/" + c.uuid + "/buy"), 0U) << "nothing is bought signed out";
        // The item carries no error: being asked to sign in is not a failed purchase.
        EXPECT_EQ(model.item(dawn::MediaId(c.uuid)).status.kind, MessageStatus::None);
        // The item must not stay marked as being bought, or it could not be bought after signing
        // in.
        EXPECT_FALSE(m_media->isPurchasing(dawn::MediaId(c.uuid)));
        closeForms();
    }
    EXPECT_EQ(refused.count(), 0) << "no purchase error";
}

TEST_F(Account, WithoutAnIdentityServerTheAvatarSaysSoAndSendsNothing) {
    stop();
    // An empty address means that the installation names no identity server. The System made in
    // SetUp has one, so it is ended and started again.
    start("");
    ASSERT_TRUE(settle());
    useTheme(kThemes[0]);
    UserWindow users(m_account.get(), m_media.get());
    const auto& ids = dynamic_cast<dawn::QuorinIdManagerImpl&>(m_system->idManager());
    // The identity server still runs and has been asked by the first System, so the number before
    // the click is the base for the comparison.
    const std::size_t received = m_identity.requestCount();
    QTest::mouseClick(users.welcome, Qt::LeftButton);
    QMessageBox* box = messageBoxSaying("Online services are not set up for this installation.");
    ASSERT_NE(box, nullptr);
    // The box belongs to the window that was clicked, as the sign-in form does in the other tests.
    EXPECT_EQ(box->parentWidget(), &users.window);
    EXPECT_EQ(openForm(), nullptr);
    EXPECT_EQ(ids.pendingRequests(), 0U);
    box->accept();
    ASSERT_TRUE(settle());
    // Compared after settling, so a request sent late would be noticed too.
    EXPECT_EQ(m_identity.requestCount(), received);
    EXPECT_FALSE(m_system->idManager().isTokenValid());
}


// Takes pictures of the form in three states under each theme. The answer of the server is held
// back, so the waiting state lasts until its picture is taken.
TEST_F(Account, PicturesOfTheFormEmptyWaitingAndRefused) {
    // The grant waits for the test, then refuses the password.
    m_identity.route("POST", test::IdentityServer::kToken,
                     test::Reply{401, R"({"error":"invalid_grant"})", "application/json", test::Reply::Timing::Held});
    for (const ThemeFile& file : kThemes) {
        SCOPED_TRACE(file.name);
        useTheme(file);
        QWidget window;
        window.resize(400, 300);
        window.show();
        // The form is opened by the function itself and not by a click on an avatar, so a plain
        // window serves as its parent.
        SignInDialog* form = askToSignIn(&window, m_account.get());
        ASSERT_NE(form, nullptr);
        savePicture(grabOf(*form), std::string("sign-in-empty-") + file.name);
        QTest::keyClicks(form->userNameField(), "ada@example.com");
        QTest::keyClicks(form->passwordField(), "secret");
        // The count goes on from one theme to the next, so the request of this round is recognised
        // by an increase.
        const std::size_t grants = m_identity.count("POST", test::IdentityServer::kToken);
        QTest::mouseClick(form->signInButton(), Qt::LeftButton);
        ASSERT_TRUE(runUntil([&] { return m_identity.count("POST", test::IdentityServer::kToken) > grants; }));
        savePicture(grabOf(*form), std::string("sign-in-waiting-") + file.name);
        // Lets the held refusal go. The route stays in place, so the request under the second
        // theme is held again.
        m_identity.release();
        ASSERT_TRUE(runUntil([&] { return !form->isWaiting(); }));
        EXPECT_EQ(form->messageLabel()->text(), "The e-mail address or the password is not right.");
        savePicture(grabOf(*form), std::string("sign-in-refused-") + file.name);
        closeForms();
    }
}

} // namespace
} // namespace quorin::dusk
