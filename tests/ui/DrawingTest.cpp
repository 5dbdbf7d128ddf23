// The style's drawing: primitive elements, controls, menus, headers, items, focus frames and
// complex controls, checked on painted pixels under the light and the dark theme; the text and
// key-cap routines; and a gallery of the standard widgets drawn by the style, compared with Qt's
// Fusion style and written out for a person to look at.
#include "noon/paint/TextDrawing.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StyleOptions.h"
#include "noon/style/WidgetAnimation.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/AbstractItemListWidget.h"
#include "noon/widgets/Action.h"
#include "noon/widgets/ActionButton.h"
#include "noon/widgets/CommandLinkButton.h"
#include "noon/widgets/IconWidget.h"
#include "noon/widgets/Label.h"
#include "noon/widgets/LineEdit.h"
#include "noon/widgets/Popover.h"
#include "noon/widgets/PopoverButton.h"
#include "noon/widgets/RoundedFocusFrame.h"
#include "noon/widgets/StatusBadge.h"
#include "noon/widgets/Switch.h"
#include "support/PaintRecorder.h"
#include "support/TestHome.h"
#include "ui/support/ThemeFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDial>
#include <QFocusFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmapCache>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace quorin::noon;

namespace {

using quorin::test::kDark;
using quorin::test::kLight;

using State = QStyle::State;
// Both flags belong to the resting look. The tests leave out State_Enabled to get the disabled
// colours, and clear State_Active to get the selection of an inactive window.
constexpr State kNormal = QStyle::State_Enabled | QStyle::State_Active;

// The pixel that painting `color` over `background` gives, composed the way the style paints.
QRgb composed(const QColor& background, const QColor& color) {
    // A single premultiplied pixel goes through the same blending and rounding as the pictures
    // under test, so translucent theme colours can be compared after composition. Half-transparent
    // black over white, for example, comes out as a mid grey and not as the black the colour
    // names.
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.fill(background);
    QPainter painter(&one);
    painter.fillRect(QRect(0, 0, 1, 1), color);
    painter.end();
    return one.pixel(0, 0);
}

// The four channels are compared one by one. With the default tolerance a pixel passes when all of
// them are 3 steps off, and fails when a single one is 4 steps off.
bool near(QRgb a, QRgb b, int tolerance = 3) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// The modifier and the key occupy different bits of one int, so the sequence holds a single press
// of the key with Ctrl held down, not two presses in a row.
QKeySequence ctrlKey(Qt::Key key) { return QKeySequence(static_cast<int>(Qt::CTRL) | static_cast<int>(key)); }

QString hex(QRgb rgb) { return QString::number(rgb, 16); }

// How many pixels of the rectangle differ from the background.
int inkIn(const QImage& image, const QRect& rect, QRgb background) {
    // The rectangle is clipped to the image first, so pixels outside are not read and a rectangle
    // wholly outside counts 0. A test that expects 0 therefore also passes when its rectangle
    // misses the picture. A pixel counts once a channel is more than 8 steps off, which ignores
    // faint rounding differences.
    int count = 0;
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!near(image.pixel(x, y), background, 8)) ++count;
        }
    }
    return count;
}

// The column range [first, last] of the pixels that differ from the background; (-1, -1) when none.
std::pair<int, int> inkColumns(const QImage& image, const QRect& rect, QRgb background) {
    // The tolerance of 24 is coarser than the 8 of inkIn, so the palest fringe of an antialiased
    // glyph does not move the ends. The first inked pixel settles a column and ends its scan.
    // first is set once and last by every inked column, so gaps between letters stay inside the
    // range.
    int first = -1;
    int last = -1;
    const QRect area = rect.intersected(image.rect());
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (!near(image.pixel(x, y), background, 24)) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// One case of the theme: a style with animations off (painters take their targets at once) under
// the light or the dark theme, painting on the theme's main background.
class DrawingTest : public ::testing::TestWithParam<bool> {
protected:
    // Tests that need animations switch them on again on this style. GoogleTest builds a new
    // fixture for every test, so that change does not reach the next one.
    void SetUp() override {
        style.setAnimationsEnabled(false);
        style.setTheme(Theme(GetParam() ? kDark : kLight));
    }
    // The palette and the pixmap cache belong to the application and outlive the fixture. The
    // palette was saved while the fixture was constructed, before SetUp set a theme, so this puts
    // back the earlier one. Clearing the cache keeps a pixmap painted under one theme from turning
    // up in a test of the other.
    void TearDown() override {
        QApplication::setPalette(m_palette);
        QPixmapCache::clear();
    }

    const Theme& t() const { return style.theme(); }
    // The colour goes through composed, not straight to its rgb value, so it gets the same
    // premultiplied rounding as the ground that paint fills.
    QRgb background() const { return composed(Qt::transparent, t().backgroundColorMain1); }
    // Fits a colour painted once on the main background. A colour that lies on another layer needs
    // composed with that layer as its ground, as the menu bar's border and the header's grid lines
    // do.
    QRgb over(const QColor& color) const { return composed(t().backgroundColorMain1, color); }

    // The ground is filled before anything is drawn, so whatever the style leaves bare equals
    // background(). The painter has to end before the image is returned, because a QPainter must
    // not stay active on a device that goes away.
    QImage paint(const QSize& size, const std::function<void(QPainter&)>& draw) const {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(t().backgroundColorMain1);
        QPainter painter(&image);
        painter.setFont(t().fontRegular);
        draw(painter);
        painter.end();
        return image;
    }
    // The offset of the rectangle is added twice, which leaves an equal margin on opposite sides:
    // a 40 by 24 rectangle at (5, 4) gets a 50 by 32 picture. A rectangle at the origin gets no
    // margin, so anything drawn outside it is cut off.
    QImage primitive(QStyle::PrimitiveElement element, const QStyleOption& option, const QWidget* widget = nullptr) {
        return paint(option.rect.size() + QSize(option.rect.x() * 2, option.rect.y() * 2),
                     [&](QPainter& p) { style.drawPrimitive(element, &option, &p, widget); });
    }
    QImage control(QStyle::ControlElement element, const QStyleOption& option, const QWidget* widget = nullptr) {
        return paint(option.rect.size() + QSize(option.rect.x() * 2, option.rect.y() * 2),
                     [&](QPainter& p) { style.drawControl(element, &option, &p, widget); });
    }
    // A complex control also reads subControls and activeSubControls. A test sets them on the
    // option beforehand to say which parts are drawn and which part the pointer is working on.
    QImage complex(QStyle::ComplexControl element, const QStyleOptionComplex& option, const QWidget* widget = nullptr) {
        return paint(option.rect.size() + QSize(option.rect.x() * 2, option.rect.y() * 2),
                     [&](QPainter& p) { style.drawComplexControl(element, &option, &p, widget); });
    }

    // QWidget::setStyle does not take ownership. As a member of the fixture the style outlives the
    // widgets that a test body creates and gives it to.
    NoonStyle style;

private:
    QPalette m_palette = QApplication::palette();
};

// An option built by hand has no widget to take its metrics from, so they come from the
// application's font. The features stay empty; callers add DefaultButton or HasMenu themselves.
QStyleOptionButton buttonOption(const QRect& rect, State state, const QString& text = QString()) {
    QStyleOptionButton option;
    option.rect = rect;
    option.state = state;
    option.text = text;
    option.fontMetrics = QFontMetrics(QApplication::font());
    return option;
}

} // namespace

// The parameter says whether the dark theme is used.
INSTANTIATE_TEST_SUITE_P(Themes, DrawingTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

// --- Telling the style's own options apart -------------------------------------------------------

TEST(StyleOptionsTest, OnlyTheStylesOwnOptionsAreCastToThem) {
    // Allocated alone on the heap, so that reading past a plain option's end is caught.
    const auto plainFocus = std::make_unique<QStyleOptionFocusRect>();
    EXPECT_EQ(extendedOptionOf<FocusFrameOption>(plainFocus.get()), nullptr);
    const auto plainButton = std::make_unique<QStyleOptionButton>();
    EXPECT_EQ(extendedOptionOf<RoundedButtonOption>(plainButton.get()), nullptr);
    // The same plain button is tried against both extensions of QStyleOptionButton, since either
    // cast would otherwise lead to fields that the object does not have.
    EXPECT_EQ(extendedOptionOf<StyleOptionCommandLinkButton>(plainButton.get()), nullptr);
    const auto plainSlider = std::make_unique<QStyleOptionSlider>();
    EXPECT_EQ(extendedOptionOf<AnimatedSliderOption>(plainSlider.get()), nullptr);

    FocusFrameOption focus;
    focus.radiuses = RadiusesF(3.0);
    EXPECT_EQ(extendedOptionOf<FocusFrameOption>(&focus), &focus);
    const FocusFrameOption copied(focus);
    // A copy has to keep what marks it as extended, together with the radii. If the mark were
    // lost, the copied option would be drawn with the theme's radius and nothing would report it.
    // The ASSERT guards the dereference that follows.
    ASSERT_NE(extendedOptionOf<FocusFrameOption>(&copied), nullptr);
    EXPECT_EQ(extendedOptionOf<FocusFrameOption>(&copied)->radiuses, RadiusesF(3.0));
    // A copy into the plain Qt type is plain again: nothing reads radii it does not have.
    const QStyleOptionFocusRect sliced(focus);
    // The sliced object ends where the Qt type ends, so its version must be the Qt one. A version
    // taken over from the extension would claim radii beyond the end of the object.
    EXPECT_EQ(sliced.version, QStyleOptionFocusRect::Version);
    EXPECT_EQ(extendedOptionOf<FocusFrameOption>(&sliced), nullptr);

    // Two extensions of one Qt type never pass for each other.
    RoundedButtonOption rounded;
    StyleOptionCommandLinkButton commandLink;
    // Both types begin with a QStyleOptionButton, so a check of the base type alone would accept
    // either one and read the fields of one as those of the other.
    EXPECT_EQ(extendedOptionOf<StyleOptionCommandLinkButton>(&rounded), nullptr);
    EXPECT_EQ(extendedOptionOf<RoundedButtonOption>(&commandLink), nullptr);
    // The extensions still pass Qt's own check of their base type.
    EXPECT_NE(qstyleoption_cast<const QStyleOptionButton*>(&rounded), nullptr);
    EXPECT_NE(qstyleoption_cast<const QStyleOptionFocusRect*>(&focus), nullptr);
}

TEST_P(DrawingTest, PlainQtOptionsDrawWithoutTheExtraFields) {
    // A plain focus-rect option is drawn with the theme's radius, like Qt's own widgets hand it.
    auto plain = std::make_unique<QStyleOptionFocusRect>();
    plain->rect = QRect(0, 0, 40, 24);
    plain->state = kNormal | QStyle::State_HasFocus;
    const QImage rounded = primitive(QStyle::PE_FrameFocusRect, *plain);
    FocusFrameOption square;
    square.rect = plain->rect;
    square.state = plain->state;
    // A radius of 0 is a stated value, not a missing one, so the style must not replace it with
    // the theme's radius. Rectangle and state match the plain option, which leaves the radius as
    // the sole cause of a different corner pixel.
    square.radiuses = RadiusesF(0.0);
    const QImage squared = primitive(QStyle::PE_FrameFocusRect, square);
    // The stroke runs along the edge; the rounded corner leaves the corner pixel bare.
    EXPECT_TRUE(near(rounded.pixel(20, 0), over(t().focusFrameColor())));
    EXPECT_TRUE(near(rounded.pixel(0, 0), background()));
    EXPECT_FALSE(near(squared.pixel(0, 0), background()));

    // A plain button option as a command link: the title alone, no description read.
    auto button = std::make_unique<QStyleOptionButton>(buttonOption(QRect(0, 0, 160, 48), kNormal, "Title"));
    const QImage link = control(CE_CommandLinkButton, *button);
    // The counted area is inset by 16 and 8 pixels, so the edge and the rounded corners of the
    // button cannot pass for title text.
    EXPECT_GT(inkIn(link, QRect(16, 8, 128, 32), over(t().commandLinkButtonBackgroundColor(MouseState::Normal,
                                                                                            ColorRole::Neutral))),
              0);
    // Even for a plain option the height holds two lines of text, one in the style's metrics and
    // one in the option's, with a quarter spacing between them and a full spacing above and below.
    // With a spacing of 8 and lines of 16 and 18 pixels that is 2 + 16 + 18 + 16 = 52.
    EXPECT_EQ(style.sizeFromContents(CT_CommandLinkButton, button.get(), QSize()).height(),
              t().spacing / 4 + style.fontMetrics()->height() + button->fontMetrics.height() + 2 * t().spacing);

    // A rounded-button option whose marker is set takes its radii; without it the theme's radius.
    RoundedButtonOption bevel(buttonOption(QRect(0, 0, 40, 24), kNormal | QStyle::State_On));
    bevel.radiuses = RadiusesF(0.0);
    // The marker decides whether the radii are read at all. With it set, the radius of 0 fills the
    // corner pixel. Further down the marker is cleared while the radii stay 0, and the corner is
    // bare again because the theme's radius is used.
    bevel.radiusesMarker = kOptionExtrasSet;
    const QImage squareBevel = paint(QSize(40, 24), [&](QPainter& p) {
        style.drawPrimitiveExtended(QStyle::PE_FrameButtonBevel, &bevel, &p, nullptr);
    });
    EXPECT_TRUE(near(squareBevel.pixel(0, 0), over(t().buttonBackgroundColor(MouseState::Normal, ColorRole::Primary))));
    bevel.radiusesMarker = 0;
    const QImage roundBevel = paint(QSize(40, 24), [&](QPainter& p) {
        style.drawPrimitiveExtended(QStyle::PE_FrameButtonBevel, &bevel, &p, nullptr);
    });
    EXPECT_TRUE(near(roundBevel.pixel(0, 0), background()));
}

// --- Primitive elements ----------------------------------------------------------------------------

TEST_P(DrawingTest, ButtonBevelTakesTheColourOfItsStateAndRole) {
    struct Case {
        const char* name;
        State state;
        bool defaultButton;
        MouseState mouse;
        ColorRole role;
    };
    // The mouse state picks the shade and the role picks the family of colours: checked and
    // default buttons are primary, the others neutral. The disabled row is made by leaving out
    // State_Enabled.
    const Case cases[] = {
        {"normal", kNormal, false, MouseState::Normal, ColorRole::Neutral},
        {"hovered", kNormal | QStyle::State_MouseOver, false, MouseState::Hovered, ColorRole::Neutral},
        {"pressed", kNormal | QStyle::State_Sunken, false, MouseState::Pressed, ColorRole::Neutral},
        {"disabled", QStyle::State_Active, false, MouseState::Disabled, ColorRole::Neutral},
        {"checked", kNormal | QStyle::State_On, false, MouseState::Normal, ColorRole::Primary},
        {"default", kNormal, true, MouseState::Normal, ColorRole::Primary},
        {"default hovered", kNormal | QStyle::State_MouseOver, true, MouseState::Hovered, ColorRole::Primary},
    };
    for (const Case& c : cases) {
        QStyleOptionButton option = buttonOption(QRect(0, 0, 60, 28), c.state);
        // Being the default button is a feature of the option, not a state flag, so it has a
        // column of its own and is added here.
        if (c.defaultButton) option.features |= QStyleOptionButton::DefaultButton;
        const QImage image = primitive(QStyle::PE_FrameButtonBevel, option);
        const QRgb expected = over(t().buttonBackgroundColor(c.mouse, c.role));
        // The probe is the middle of the 60 by 28 rectangle, away from the border and the corners,
        // and the bevel element draws no label over it.
        EXPECT_TRUE(near(image.pixel(30, 14), expected))
            << c.name << ": " << hex(image.pixel(30, 14)).toStdString() << " vs " << hex(expected).toStdString();
        // Rounded corners with the theme's radius.
        EXPECT_TRUE(near(image.pixel(0, 0), background())) << c.name;
    }
}

TEST_P(DrawingTest, ElementsTakeTheColoursOfTheirStates) {
    const State hovered = kNormal | QStyle::State_MouseOver;
    const State pressed = kNormal | QStyle::State_Sunken;
    // Disabled means that State_Enabled is missing. State_Active stays set, so these cases do not
    // mix the disabled look with that of an inactive window.
    const State disabled = QStyle::State_Active;
    const State selected = kNormal | QStyle::State_Selected;
    const State checked = kNormal | QStyle::State_On;
    const QRect rect(0, 0, 60, 28);
    const QPoint probe(30, 14);
    // This lambda and the ones below build the option type that belongs to their element and vary
    // nothing but the state, so a difference between two pictures of one element comes from its
    // state.
    const auto toolPanel = [&](State state) {
        QStyleOptionToolButton option;
        option.rect = rect;
        option.state = state;
        return primitive(QStyle::PE_PanelButtonTool, option);
    };
    const auto itemPanel = [&](State state) {
        QStyleOptionViewItem option;
        option.rect = rect;
        option.state = state;
        return primitive(QStyle::PE_PanelItemViewItem, option);
    };
    const auto menuItem = [&](State state) {
        QStyleOptionMenuItem option;
        option.rect = rect;
        option.state = state;
        option.menuItemType = QStyleOptionMenuItem::Normal;
        // With no check column and no text the row holds nothing but its background, so the probe
        // in the middle reads the fill.
        option.menuHasCheckableItems = false;
        return control(QStyle::CE_MenuItem, option);
    };
    const auto headerSection = [&](State state) {
        QStyleOptionHeader option;
        option.rect = rect;
        option.state = state;
        return control(QStyle::CE_HeaderSection, option);
    };
    const auto progressGroove = [&](State state) {
        QStyleOptionProgressBar option;
        option.rect = rect;
        option.state = state;
        return control(QStyle::CE_ProgressBarGroove, option);
    };
    const auto lineEdit = [&](State state) {
        QStyleOptionFrame option;
        option.rect = rect;
        option.state = state;
        return primitive(QStyle::PE_PanelLineEdit, option);
    };
    const auto neutral = ColorRole::Neutral;
    struct Case {
        const char* name;
        // The lambdas have different types; std::function lets them share one column of the table.
        std::function<QImage(State)> draw;
        State state;
        QColor expected;
    };
    // A menu item shows its hovered colour through State_Selected, which is how a menu marks the
    // item under the pointer, not through State_MouseOver. For item views the last argument of the
    // colour follows State_Active: it is false in the inactive row and true in the other item
    // rows.
    const Case cases[] = {
        {"tool normal", toolPanel, kNormal, t().toolButtonBackgroundColor(MouseState::Normal, neutral)},
        {"tool hovered", toolPanel, hovered, t().toolButtonBackgroundColor(MouseState::Hovered, neutral)},
        {"tool pressed", toolPanel, pressed, t().toolButtonBackgroundColor(MouseState::Pressed, neutral)},
        {"tool disabled", toolPanel, disabled, t().toolButtonBackgroundColor(MouseState::Disabled, neutral)},
        {"tool checked", toolPanel, checked, t().toolButtonBackgroundColor(MouseState::Normal, ColorRole::Primary)},
        {"item hovered", itemPanel, hovered, t().itemViewItemBackgroundColor(MouseState::Hovered, false, false, true)},
        {"item pressed", itemPanel, pressed, t().itemViewItemBackgroundColor(MouseState::Pressed, false, false, true)},
        {"item selected", itemPanel, selected, t().itemViewItemBackgroundColor(MouseState::Normal, true, false, true)},
        {"item selected inactive", itemPanel, selected & ~QStyle::State_Active,
         t().itemViewItemBackgroundColor(MouseState::Normal, true, false, false)},
        {"item disabled", itemPanel, disabled | QStyle::State_Selected,
         t().itemViewItemBackgroundColor(MouseState::Disabled, true, false, true)},
        {"menu item resting", menuItem, kNormal, t().menuItemBackgroundColor(MouseState::Transparent)},
        {"menu item selected", menuItem, selected, t().menuItemBackgroundColor(MouseState::Hovered)},
        {"menu item pressed", menuItem, pressed, t().menuItemBackgroundColor(MouseState::Pressed)},
        {"header normal", headerSection, kNormal, t().headerBackgroundColor(MouseState::Normal)},
        {"header hovered", headerSection, hovered, t().headerBackgroundColor(MouseState::Hovered)},
        {"header pressed", headerSection, pressed, t().headerBackgroundColor(MouseState::Pressed)},
        {"groove normal", progressGroove, kNormal, t().progressBarGrooveColor(MouseState::Normal)},
        {"groove disabled", progressGroove, disabled, t().progressBarGrooveColor(MouseState::Disabled)},
        {"line edit hovered", lineEdit, hovered, t().lineEditBackgroundColor(MouseState::Hovered)},
        {"line edit disabled", lineEdit, disabled, t().lineEditBackgroundColor(MouseState::Disabled)},
    };
    for (const Case& c : cases) {
        const QImage image = c.draw(c.state);
        // The expected colour is composed over the page, so a translucent colour, or the
        // transparent one of a resting menu item, is compared as it looks on the background.
        EXPECT_TRUE(near(image.pixel(probe), over(c.expected)))
            << c.name << ": " << hex(image.pixel(probe)).toStdString() << " vs " << hex(over(c.expected)).toStdString();
    }
}

TEST_P(DrawingTest, FramesAndPanelsFollowTheTheme) {
    QStyleOption any;
    any.rect = QRect(0, 0, 40, 30);
    any.state = kNormal;
    // Frames of plain widgets and menus are invisible.
    EXPECT_EQ(inkIn(primitive(QStyle::PE_Frame, any), any.rect, background()), 0);
    EXPECT_EQ(inkIn(primitive(QStyle::PE_FrameMenu, any), any.rect, background()), 0);

    // A group box frame is one line at its left edge.
    QStyleOptionFrame frame;
    frame.rect = any.rect;
    frame.state = kNormal;
    const QImage group = primitive(QStyle::PE_FrameGroupBox, frame);
    EXPECT_FALSE(near(group.pixel(0, 15), background()));
    // Columns 0 and 1 are left out, so the line may be up to two pixels wide. From column 2 on
    // nothing may be drawn, which rules out a top, right or bottom edge.
    EXPECT_EQ(inkIn(group, QRect(2, 0, 38, 30), background()), 0);

    // The menu bar: its colour with a border line at the bottom.
    const QImage bar = primitive(QStyle::PE_PanelMenuBar, any);
    EXPECT_TRUE(near(bar.pixel(20, 15), over(t().menuBarBackgroundColor())));
    // Row 29 is the last of the 30. The border is painted on the bar and not on the page, so the
    // expected pixel is composed in two steps: the bar's colour over the page, then the border's
    // over that.
    EXPECT_TRUE(near(bar.pixel(20, 29), composed(over(t().menuBarBackgroundColor()), t().menuBarBorderColor())));

    // A tool tip: its colour inside a square border.
    const QImage tip = primitive(QStyle::PE_PanelTipLabel, any);
    EXPECT_TRUE(near(tip.pixel(20, 15), over(t().toolTipBackgroundColor())));
    EXPECT_FALSE(near(tip.pixel(0, 0), tip.pixel(20, 15)));

    // A menu panel: the panel inside the shadow margin, in the menu's colour.
    QStyleOption menu;
    menu.rect = QRect(0, 0, 80, 60);
    menu.state = kNormal;
    const QImage menuPanel = primitive(QStyle::PE_PanelMenu, menu);
    // The centre of the 80 by 60 rectangle is read, far enough from the edges that the shadow
    // margin does not reach it.
    EXPECT_TRUE(near(menuPanel.pixel(40, 30), over(t().menuBackgroundColor())));

    // A horizontal tool-bar separator is a vertical line in the middle.
    QStyleOption separator;
    separator.rect = QRect(0, 0, 9, 20);
    // The flag gives the direction of the tool bar, not of the line, so the line stands upright.
    separator.state = kNormal | QStyle::State_Horizontal;
    const QImage line = primitive(QStyle::PE_IndicatorToolBarSeparator, separator);
    // The rectangle is 9 pixels wide and its middle column is 4. The line may lie in columns 3 to
    // 5, while columns 0 and 1 have to stay bare.
    EXPECT_GT(inkIn(line, QRect(3, 0, 3, 20), background()), 0);
    EXPECT_EQ(inkIn(line, QRect(0, 0, 2, 20), background()), 0);
}

TEST_P(DrawingTest, LineEditPanelBordersShowFocusAndSpinBoxJoins) {
    QStyleOptionFrame frame;
    frame.rect = QRect(0, 0, 80, 28);
    frame.state = kNormal;
    const QImage resting = primitive(QStyle::PE_PanelLineEdit, frame);
    // The focus flag stays in the option, so the two spin-box pictures below also show the focused
    // border.
    frame.state |= QStyle::State_HasFocus;
    const QImage focused = primitive(QStyle::PE_PanelLineEdit, frame);
    const QRgb inside = over(t().lineEditBackgroundColor(MouseState::Normal));
    EXPECT_TRUE(near(resting.pixel(40, 14), inside));
    const QRgb restingBorder = resting.pixel(40, 0);
    const QRgb focusedBorder = focused.pixel(40, 0);
    // The border is painted on the panel's fill, so that fill is the ground of the expected
    // colour. The tolerance is twice the usual one for this edge pixel.
    EXPECT_TRUE(near(focusedBorder, composed(inside, t().lineEditBorderColor(MouseState::Normal, true, 0)), 6));
    EXPECT_FALSE(near(restingBorder, focusedBorder));

    // Inside a spin box with buttons the right corners are square.
    QSpinBox spin;
    spin.setStyle(&style);
    // The spin box creates its line edit itself, so the test has to look it up. The style can tell
    // that the edit sits in a spin box through the widget handed to it; the option is the same as
    // for a free line edit.
    QLineEdit* edit = spin.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    const QImage joined = primitive(QStyle::PE_PanelLineEdit, frame, edit);
    // Column 79 is the last of 80. Ink in the top right corner means that it is square, while the
    // top left corner stays bare because it keeps its radius.
    EXPECT_FALSE(near(joined.pixel(79, 0), background()));
    EXPECT_TRUE(near(joined.pixel(0, 0), background()));
    // The option and the edit remain as they were. What changes is the spin box around the edit,
    // so the corners that become round again follow from the box having no buttons to join.
    spin.setButtonSymbols(QAbstractSpinBox::NoButtons);
    const QImage alone = primitive(QStyle::PE_PanelLineEdit, frame, edit);
    EXPECT_TRUE(near(alone.pixel(79, 0), background()));
}

TEST_P(DrawingTest, CheckIndicatorsShowTheirStateInTheSquareOfTheLongerSide) {
    for (const auto element : {QStyle::PE_IndicatorCheckBox, QStyle::PE_IndicatorRadioButton}) {
        // A wide rectangle: the square of its width, anchored at its bottom-right corner.
        QStyleOptionButton off = buttonOption(QRect(0, 0, 16, 10), kNormal);
        QStyleOptionButton on = buttonOption(QRect(0, 0, 16, 10), kNormal | QStyle::State_On);
        // The canvas is 16 by 16 and the painter is moved down by 6, so the 10 pixel high
        // rectangle takes rows 6 to 15. The square of side 16 ends at the same bottom and reaches
        // up to row 0. The helper primitive would make a picture of the rectangle's own height and
        // cut those 6 rows off.
        const QImage offImage = paint(QSize(16, 16), [&](QPainter& p) {
            p.translate(0, 6);
            style.drawPrimitive(element, &off, &p, nullptr);
        });
        const QImage onImage = paint(QSize(16, 16), [&](QPainter& p) {
            p.translate(0, 6);
            style.drawPrimitive(element, &on, &p, nullptr);
        });
        // The square reaches 6 pixels above the rectangle's own top.
        EXPECT_TRUE(near(onImage.pixel(8, 2),
                         over(t().checkIndicatorBackgroundColor(MouseState::Normal, ColorRole::Primary))))
            << element;
        // The unchecked indicator is read at the same point above the rectangle, so its neutral
        // square must have the same size and place as the checked one.
        EXPECT_TRUE(near(offImage.pixel(8, 2),
                         over(t().checkIndicatorBackgroundColor(MouseState::Normal, ColorRole::Neutral))))
            << element;
        // The mark (or the dot) is drawn only when on.
        const QRgb mark = composed(t().checkIndicatorBackgroundColor(MouseState::Normal, ColorRole::Primary),
                                   t().checkIndicatorForegroundColor(MouseState::Normal));
        // The mark is thin and mostly antialiased, so its pixels are matched with the wide
        // tolerance of 40, and a few of them are enough. A QColor made from a QRgb is opaque, so
        // passing the composed mark colour through over leaves it unchanged.
        int markPixels = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) markPixels += near(onImage.pixel(x, y), over(mark), 40) ? 1 : 0;
        }
        EXPECT_GT(markPixels, 3) << element;
    }
}

TEST_P(DrawingTest, ItemPanelsRowsBranchesAndHeaderArrows) {
    QStyleOptionViewItem item;
    item.rect = QRect(0, 0, 60, 20);
    item.state = kNormal | QStyle::State_Selected;
    const QImage selected = primitive(QStyle::PE_PanelItemViewItem, item);
    EXPECT_TRUE(near(selected.pixel(30, 10), over(t().itemViewItemBackgroundColor(MouseState::Normal, true, false,
                                                                                  true))));
    // The selection is dropped from the state here, so the branch is drawn on the bare page and
    // whatever ink is found belongs to the arrow.
    item.state = kNormal | QStyle::State_Children;
    const QImage closed = primitive(QStyle::PE_IndicatorBranch, item);
    item.state |= QStyle::State_Open;
    const QImage open = primitive(QStyle::PE_IndicatorBranch, item);
    EXPECT_GT(inkIn(closed, item.rect, background()), 0);
    // An open and a closed branch have to look different; comparing the whole pictures does not
    // tie the test to a particular arrow shape.
    EXPECT_NE(closed, open);
    item.state = kNormal; // no children: no arrow
    EXPECT_EQ(inkIn(primitive(QStyle::PE_IndicatorBranch, item), item.rect, background()), 0);

    QStyleOptionHeader header;
    header.rect = QRect(0, 0, 16, 16);
    header.state = kNormal;
    header.sortIndicator = QStyleOptionHeader::None;
    // The element is drawn for an unsorted section too and must then leave its 16 by 16 rectangle
    // untouched. The arrow depends on sortIndicator alone, since state and rectangle stay the same
    // for the two pictures below.
    EXPECT_EQ(inkIn(primitive(QStyle::PE_IndicatorHeaderArrow, header), header.rect, background()), 0);
    header.sortIndicator = QStyleOptionHeader::SortUp;
    const QImage up = primitive(QStyle::PE_IndicatorHeaderArrow, header);
    header.sortIndicator = QStyleOptionHeader::SortDown;
    const QImage down = primitive(QStyle::PE_IndicatorHeaderArrow, header);
    EXPECT_GT(inkIn(up, header.rect, background()), 0);
    EXPECT_NE(up, down);
}

TEST_P(DrawingTest, FocusRingAppearsOnlyWithFocusAndGrowsWithTheAnimation) {
    FocusFrameOption option;
    option.rect = QRect(0, 0, 60, 30);
    option.radiuses = RadiusesF(t().borderRadius);
    option.state = kNormal;
    // Without State_HasFocus the ring must be missing although the option states its radii.
    // Animations are off here, so this is the final look and not the first frame of a transition.
    EXPECT_EQ(inkIn(primitive(QStyle::PE_FrameFocusRect, option), option.rect, background()), 0);
    option.state |= QStyle::State_HasFocus;
    const QImage ring = primitive(QStyle::PE_FrameFocusRect, option);
    EXPECT_TRUE(near(ring.pixel(30, 0), over(t().focusFrameColor())));
    // Row focusBorderWidth - 1 is the innermost row of the stroke: with a width of 3 the ring
    // covers rows 0 to 2. Checking the outer and the inner row pins the thickness, and the bare
    // centre shows that the ring is not filled.
    EXPECT_TRUE(near(ring.pixel(30, t().focusBorderWidth - 1), over(t().focusFrameColor())));
    EXPECT_TRUE(near(ring.pixel(30, 15), background()));

    // With animations on and a widget, the ring starts at nothing and grows as its time runs.
    style.setAnimationsEnabled(true);
    // The state of an animation is kept by widget, so from here on the paints are given one. The
    // paints above had none and took their final values.
    QWidget widget;
    option.state &= ~QStyle::State_HasFocus;
    primitive(QStyle::PE_FrameFocusRect, option, &widget); // settles without focus
    option.state |= QStyle::State_HasFocus;
    // This paint sees the focus arrive. It starts the animation and draws its first value, which
    // is no ring at all.
    const QImage first = primitive(QStyle::PE_FrameFocusRect, option, &widget);
    EXPECT_EQ(inkIn(first, option.rect, background()), 0);
    WidgetAnimator* animator = style.animations().findAnimator(&widget);
    ASSERT_NE(animator, nullptr);
    // Moving the animation's clock to its full duration gives the end value without an event loop
    // or a wait, so the result does not depend on how fast the test runs.
    animator->focusAnimation().animation().setCurrentTime(t().focusAnimationDuration);
    const QImage grown = primitive(QStyle::PE_FrameFocusRect, option, &widget);
    EXPECT_TRUE(near(grown.pixel(30, 0), over(t().focusFrameColor())));
}

TEST_P(DrawingTest, ToolButtonPanelsAndTheExtensionButton) {
    QStyleOptionToolButton option;
    option.rect = QRect(0, 0, 40, 24);
    option.state = kNormal | QStyle::State_On;
    const QImage checked = primitive(QStyle::PE_PanelButtonTool, option);
    EXPECT_TRUE(near(checked.pixel(20, 12), over(t().toolButtonBackgroundColor(MouseState::Normal,
                                                                               ColorRole::Primary))));
    QToolButton extension;
    // This is the object name that Qt gives the extension button of a tool bar, and the style
    // knows the button by it. The option still carries State_On, yet the panel has to take the
    // neutral role and not the primary one.
    extension.setObjectName(QStringLiteral("qt_toolbar_ext_button"));
    const QImage ext = primitive(QStyle::PE_PanelButtonTool, option, &extension);
    EXPECT_TRUE(near(ext.pixel(20, 12), over(t().toolButtonBackgroundColor(MouseState::Normal, ColorRole::Neutral))));
    // A button with a menu rounds only its left corners.
    option.features = QStyleOptionToolButton::HasMenu;
    // State_On is still set, so the panel has a visible fill and a bare corner can come only from
    // rounding. The left corner is bare and the right one, at column 39 of 40, is covered where
    // the menu part joins.
    const QImage withMenu = primitive(QStyle::PE_PanelButtonTool, option);
    EXPECT_TRUE(near(withMenu.pixel(0, 0), background()));
    EXPECT_FALSE(near(withMenu.pixel(39, 0), background()));
}

// --- Controls --------------------------------------------------------------------------------------

TEST_P(DrawingTest, PushButtonsDrawBevelLabelAndMenuIndicator) {
    const QRect rect(0, 0, 120, 28);
    QStyleOptionButton option = buttonOption(rect, kNormal, QStringLiteral("Save"));
    const QImage plain = control(QStyle::CE_PushButton, option);
    const QRgb face = over(t().buttonBackgroundColor(MouseState::Normal, ColorRole::Neutral));
    // The probe at column 4 lies past the border and ahead of the label, so it reads the fill.
    EXPECT_TRUE(near(plain.pixel(4, 14), face));
    // The label is centred: ink on both sides of the middle, none near the edges.
    const auto [first, last] = inkColumns(plain, QRect(8, 4, 104, 20), face);
    ASSERT_GE(first, 0);
    EXPECT_LT(first, 60);
    EXPECT_GT(last, 60);
    // The middle of the ink may be 4 pixels off, since the side bearings of the first and last
    // letter shift it. A label inked from column 45 to 76 has its middle at 60.5 and passes.
    EXPECT_NEAR((first + last) / 2.0, 60.0, 4.0);

    // A default button paints its label in the primary foreground.
    option.features = QStyleOptionButton::DefaultButton;
    const QImage defaultButton = control(QStyle::CE_PushButton, option);
    const QRgb primaryFace = over(t().buttonBackgroundColor(MouseState::Normal, ColorRole::Primary));
    EXPECT_TRUE(near(defaultButton.pixel(4, 14), primaryFace));
    // The ink is counted against the primary fill. A label left in a colour close to that fill
    // would count almost nothing, so this checks the foreground as well as the presence of the
    // text.
    EXPECT_GT(inkIn(defaultButton, QRect(8, 4, 104, 20), primaryFace), 10);

    // With a menu the label starts at the left and a chevron sits at the right.
    option.features = QStyleOptionButton::HasMenu;
    // The features were replaced and not extended, so the button is no longer the default one and
    // its ink is measured against the neutral face again.
    const QImage menu = control(QStyle::CE_PushButton, option);
    const auto [menuFirst, menuLast] = inkColumns(menu, QRect(8, 4, 104, 20), face);
    EXPECT_LT(menuFirst, first);
    const int mi = style.pixelMetric(QStyle::PM_MenuButtonIndicator);
    const QRect contents = style.subElementRect(QStyle::SE_PushButtonContents, &option);
    // right() is the column of the last pixel, hence the + 1: with a right end of 111 and an
    // indicator 16 wide, the chevron is looked for in columns 96 to 111.
    EXPECT_GT(inkIn(menu, QRect(contents.right() - mi + 1, 4, mi, 20), face), 0);
}

TEST_P(DrawingTest, CheckBoxesAndRadioButtonsDrawIndicatorAndLabel) {
    for (const auto element : {QStyle::CE_CheckBox, QStyle::CE_RadioButton}) {
        QStyleOptionButton option = buttonOption(QRect(0, 0, 120, 24), kNormal | QStyle::State_On,
                                                 QStringLiteral("Shadows"));
        const QImage image = control(element, option);
        // The rectangles of the check box serve the radio button as well, so both elements have to
        // place their indicator and their label alike.
        const QRect indicator = style.subElementRect(QStyle::SE_CheckBoxIndicator, &option);
        EXPECT_GT(inkIn(image, indicator, background()), 20) << element;
        const QRect label = style.subElementRect(QStyle::SE_CheckBoxContents, &option);
        EXPECT_GT(inkIn(image, label, background()), 10) << element;
        option.state = QStyle::State_Active; // disabled: lighter label
        const QImage disabled = control(element, option);
        // The comparison is limited to the label's rectangle. An indicator that changes its colour
        // when disabled would make the whole pictures differ even if the label did not change.
        EXPECT_NE(disabled.copy(label), image.copy(label)) << element;
    }
}

TEST_P(DrawingTest, TabsDrawSelectedShapesAndHoveredTops) {
    QStyleOptionTab option;
    option.rect = QRect(0, 0, 100, 32);
    option.text = QStringLiteral("Scene");
    option.fontMetrics = QFontMetrics(QApplication::font());
    option.shape = QTabBar::RoundedNorth;
    option.state = kNormal;
    // A resting tab shows only its label.
    const QImage resting = control(QStyle::CE_TabBarTabShape, option);
    EXPECT_EQ(inkIn(resting, option.rect, background()), 0);
    option.state |= QStyle::State_Selected;
    // CE_TabBarTab draws the shape and the label together, unlike the shape element used for the
    // resting tab.
    const QImage selected = control(QStyle::CE_TabBarTab, option);
    const QRgb tabColour = over(t().tabBackgroundColor(MouseState::Normal, true));
    // A theme may give the selected tab the same colour as the page. The tab then cannot be told
    // from its surroundings by colour, and the second half of the condition accepts that.
    EXPECT_TRUE(near(selected.pixel(10, 16), tabColour) || t().tabBackgroundColor(MouseState::Normal, true) ==
                                                                t().backgroundColorMain1);
    EXPECT_GT(inkIn(selected, QRect(8, 4, 84, 28), tabColour), 10); // the label
    // A tab too narrow for any character shows its icon alone, centred.
    QPixmap square(16, 16);
    square.fill(Qt::black);
    QStyleOptionTab narrow = option;
    // The selection is taken off again, so the icon is drawn on the bare page and inkColumns
    // measures nothing but the icon.
    narrow.state = kNormal;
    narrow.rect = QRect(0, 0, 40, 32);
    narrow.icon = QIcon(square);
    narrow.iconSize = QSize(16, 16);
    const auto [iconFirst, iconLast] = inkColumns(control(QStyle::CE_TabBarTabLabel, narrow), narrow.rect, background());
    // The icon is centred in 40 pixels: (40 - 16) / 2 = 12, so it covers columns 12 to 27. A
    // label, even an ellipsis, would widen this range or shift it.
    EXPECT_EQ(iconFirst, 12);
    EXPECT_EQ(iconLast, 27);
    // West tabs get no label.
    option.shape = QTabBar::RoundedWest;
    EXPECT_EQ(inkIn(control(QStyle::CE_TabBarTabLabel, option), option.rect, background()), 0);
}

// A bar too narrow for its tabs shows the current one whole in front of its scroll buttons, with
// its text and its close button visible.
TEST_P(DrawingTest, NarrowTabBarShowsItsCurrentTabInFrontOfTheScrollButtons) {
    for (const int width : {180, 240, 320}) {
        QTabBar bar;
        bar.setStyle(&style);
        bar.setTabsClosable(true);
        bar.addTab(QStringLiteral("Scene"));
        bar.addTab(QStringLiteral("Sun"));
        bar.addTab(QStringLiteral("Materials"));
        bar.setCurrentIndex(0);
        bar.setStyle(&style);
        bar.resize(width, 36);
        bar.show();
        QCoreApplication::sendPostedEvents(); // the layout that follows the scroll buttons' showing
        // Starting at the full width means that a bar without visible scroll buttons leaves the
        // value there, and the ASSERT below stops the test. Otherwise the smallest x is the left
        // edge of the scroll buttons.
        int scrollLeft = width;
        for (const QToolButton* button : bar.findChildren<QToolButton*>()) {
            if (button->isVisible()) scrollLeft = std::min(scrollLeft, button->x());
        }
        ASSERT_LT(scrollLeft, width) << width << ": the bar scrolls";
        for (const int index : {0, 1}) {
            // Making a tab current is what brings it into view, so both positions are read after
            // this call and not before.
            bar.setCurrentIndex(index);
            const QRect tab = bar.tabRect(index);
            const QWidget* close = bar.tabButton(index, QTabBar::RightSide);
            ASSERT_NE(close, nullptr);
            // The tab may touch the first column of the scroll buttons, but its close button,
            // checked below with a strict comparison, has to end before that column.
            EXPECT_LE(tab.right(), scrollLeft) << width << " tab " << index;
            EXPECT_TRUE(close->isVisible()) << width << " tab " << index;
            EXPECT_LT(close->geometry().right(), scrollLeft) << width << " tab " << index;
            EXPECT_GE(close->x(), tab.left()) << width << " tab " << index;
        }
        // The loop ends with the second tab current, so "Sun" is the text that must have been
        // painted. On failure the texts that were painted are listed.
        const QStringList painted = quorin::test::textsPainted(bar);
        EXPECT_TRUE(painted.contains(QStringLiteral("Sun"))) << painted.join(QLatin1Char('|')).toStdString();
    }
    // Tabs that fit keep their designed width, also where the bar is sized by its own hint.
    const int designed = 6 * t().controlHeightLarge;
    for (const int tabs : {1, 2}) {
        QTabWidget pages;
        pages.setStyle(&style);
        for (int index = 0; index < tabs; ++index) pages.addTab(new QWidget, QStringLiteral("Page"));
        // QWidget::setStyle does not reach the children of a widget. Without this loop the tab bar
        // inside the tab widget would be measured by the application's style and not by the one
        // under test.
        for (QWidget* child : pages.findChildren<QWidget*>()) child->setStyle(&style);
        pages.resize(500, 200);
        pages.show();
        QCoreApplication::sendPostedEvents();
        // The bar has room for its designed width in both rounds: with a large control height of
        // 30 a tab is 180 wide, and two of them take 360 of the 500 pixels. The tabs may be wider
        // than designed, not narrower.
        for (int index = 0; index < tabs; ++index) EXPECT_GE(pages.tabBar()->tabRect(index).width(), designed) << tabs;
    }
}

// A tool bar keeps in view every button that Fusion's tool bar of the same width keeps.
TEST_P(DrawingTest, ToolBarFitsWhatFusionFits) {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_NE(fusion, nullptr);
    // Builds a new window for every style and width, so no layout from an earlier round is kept.
    // The count covers the three actions; the separator takes up room in the bar but is not
    // counted.
    const auto shownButtons = [](QStyle* barStyle, int width) {
        QMainWindow window(nullptr, Qt::Widget);
        window.setStyle(barStyle);
        QToolBar* bar = window.addToolBar(QStringLiteral("Main"));
        bar->setStyle(barStyle);
        QList<QAction*> actions;
        actions << bar->addAction(QStringLiteral("Move"));
        bar->addSeparator();
        actions << bar->addAction(QStringLiteral("Rotate"));
        actions << bar->addAction(QStringLiteral("Scale"));
        // The main window's style does not pass to the tool bar's buttons, and a mix of two styles
        // would spoil the comparison, so every child gets the style before the window is laid out.
        for (QWidget* child : window.findChildren<QWidget*>()) child->setStyle(barStyle);
        window.resize(width, 44);
        // With this attribute show() runs the layout and marks the children visible without a
        // window appearing. The visibility of the buttons means nothing in a window that was not
        // shown.
        window.setAttribute(Qt::WA_DontShowOnScreen, true);
        window.show();
        int shown = 0;
        for (QAction* action : actions) {
            const QWidget* button = bar->widgetForAction(action);
            // An action can be without a widget, and the buttons that do not fit are hidden by the
            // tool bar, so both are tested before counting.
            if (button != nullptr && button->isVisible()) ++shown;
        }
        return shown;
    };
    for (const int width : {140, 180, 220, 260}) {
        const int theirs = shownButtons(fusion.get(), width);
        // Fusion sets the lower bound. The style may show more buttons at a width, but not fewer.
        EXPECT_GE(shownButtons(&style, width), theirs) << width;
    }
}

TEST_P(DrawingTest, TabCloseButtonsHideUnderTheScrollButtons) {
    QTabBar bar;
    bar.setTabsClosable(true);
    bar.addTab(QStringLiteral("Scene"));
    bar.resize(400, 36);
    QWidget* button = bar.tabButton(0, QTabBar::RightSide);
    ASSERT_NE(button, nullptr);
    bar.tabAt(QPoint(0, 0)); // lays the tabs and their buttons out now, not while painting
    // The geometry is set by hand to choose where the button stands in its bar: from column 60 of
    // 400 it is clear of the right end, while the later move to 380 puts it where the scroll
    // buttons belong.
    button->setGeometry(60, 10, 16, 16);
    QStyleOption option;
    // The rectangle is in the button's own coordinates and stays the same for both places. The
    // place in the bar can reach the style only through the widget.
    option.rect = QRect(0, 0, 16, 16);
    option.state = kNormal | QStyle::State_Selected;
    EXPECT_GT(inkIn(primitive(QStyle::PE_IndicatorTabClose, option, button), option.rect, background()), 0);
    button->move(400 - 20, 10); // under the scroll buttons at the bar's right end
    EXPECT_EQ(inkIn(primitive(QStyle::PE_IndicatorTabClose, option, button), option.rect, background()), 0);
    // Without a tab bar around it nothing is drawn.
    EXPECT_EQ(inkIn(primitive(QStyle::PE_IndicatorTabClose, option), option.rect, background()), 0);
}

TEST_P(DrawingTest, ProgressBarsFillTheirShareAndSweepWhenBusy) {
    QStyleOptionProgressBar option;
    option.rect = QRect(0, 0, 200, 6);
    option.state = kNormal;
    option.minimum = 0;
    option.maximum = 100;
    option.progress = 50;
    option.textVisible = false;
    const QImage half = control(QStyle::CE_ProgressBar, option);
    // Half of 200 is 100, so column 50 lies in the filled part and column 150 in the bare groove.
    // With the inverted appearance the fill grows from the right, and column 150 is filled at the
    // same progress.
    EXPECT_TRUE(near(half.pixel(50, 3), over(t().progressBarContentsColor(MouseState::Normal))));
    EXPECT_TRUE(near(half.pixel(150, 3), over(t().progressBarGrooveColor(MouseState::Normal))));
    option.invertedAppearance = true;
    const QImage inverted = control(QStyle::CE_ProgressBar, option);
    EXPECT_TRUE(near(inverted.pixel(150, 3), over(t().progressBarContentsColor(MouseState::Normal))));

    // Busy: a quarter-width chunk at the sweep's start (the loop at its target with no widget).
    option.invertedAppearance = false;
    // A range from 0 to 0 is how Qt marks a bar as busy. The progress of 50 is still set in the
    // option and must have no influence on the chunk.
    option.maximum = 0;
    const QImage busy = control(QStyle::CE_ProgressBarContents, option);
    const auto [first, last] = inkColumns(busy, option.rect, background());
    // Both end columns belong to the chunk, hence the + 1; a quarter of the 200 pixels is 50.
    EXPECT_EQ(last - first + 1, 50);

    // The label is drawn at the right only when visible.
    QStyleOptionProgressBar label = option;
    label.rect = QRect(0, 0, 200, 20);
    label.text = QStringLiteral("50%");
    const QImage text = control(QStyle::CE_ProgressBarLabel, label);
    const auto [textFirst, textLast] = inkColumns(text, label.rect, background());
    EXPECT_GT(textFirst, 150);
    EXPECT_GE(textLast, 190);
}

// --- Text and key caps -------------------------------------------------------------------------------

TEST(TextDrawingTest, ShortcutTextsShowArrowsAndMenuTextsSplit) {
    // The word for the arrow is replaced and the rest stays: the "Ctrl+" in front is kept, and the
    // page keys keep their "Pg" with an up or down arrow after it.
    EXPECT_EQ(getShortcutText(ctrlKey(Qt::Key_Left)), QStringLiteral("Ctrl+") + QChar(0x2190));
    EXPECT_EQ(getShortcutText(QKeySequence(Qt::Key_PageUp)), QStringLiteral("Pg") + QChar(0x2191));
    EXPECT_EQ(getShortcutText(QKeySequence(Qt::Key_PageDown)), QStringLiteral("Pg") + QChar(0x2193));
    EXPECT_EQ(getShortcutText(QKeySequence(Qt::Key_Right)), QString(QChar(0x2192)));
    EXPECT_EQ(getShortcutText(QKeySequence()), QString());

    struct Case {
        QString text;
        QString label;
        QString shortcut;
    };
    // The first tab ends the label and the next one ends the shortcut, so "a\tb\tc" loses its
    // third part. Without a tab the shortcut is empty; with a leading tab the label is.
    const Case cases[] = {
        {QStringLiteral("Open\tCtrl+O"), QStringLiteral("Open"), QStringLiteral("Ctrl+O")},
        {QStringLiteral("Open"), QStringLiteral("Open"), QString()},
        {QStringLiteral("a\tb\tc"), QStringLiteral("a"), QStringLiteral("b")},
        {QStringLiteral("\tCtrl+W"), QString(), QStringLiteral("Ctrl+W")},
    };
    for (const Case& c : cases) {
        const auto [label, shortcut] = splitMenuItemText(c.text);
        EXPECT_EQ(label, c.label) << c.text.toStdString();
        EXPECT_EQ(shortcut, c.shortcut) << c.text.toStdString();
    }
}

TEST(TextDrawingTest, KeyCapsAreMeasuredAndDrawnOnePerKey) {
    Theme theme;
    const QFontMetrics metrics(theme.fontRegular);
    // The expected cap height is the text's height, a quarter spacing above and below, and 4
    // pixels more. With a text height of 17 and a spacing of 8 that is 17 + 4 + 4 = 25.
    const int height = metrics.height() + 2 * (theme.spacing / 4) + 4;
    EXPECT_EQ(shortcutSizeHint(QKeySequence(), theme), QSize(0, 0));
    // Repeats the measuring rule, so that expected sizes follow the font in use. With a cap height
    // of 10 and a spacing of 8, a key 5 pixels wide is raised to 12, then gets 8 for padding and 2
    // more, which makes 22.
    const auto capWidth = [&](const QString& key) {
        return std::max(metrics.horizontalAdvance(key), metrics.capHeight() + 2) + 2 * (theme.spacing / 2) + 2;
    };
    // Two caps have one gap of half a spacing between them. The "+" that joins the keys in the
    // text is not drawn and takes no width.
    EXPECT_EQ(shortcutSizeHint(ctrlKey(Qt::Key_O), theme),
              QSize(capWidth("Ctrl") + capWidth("O") + theme.spacing / 2, height));
    // The plus key yields no cap of its own.
    EXPECT_EQ(shortcutSizeHint(ctrlKey(Qt::Key_Plus), theme), QSize(capWidth("Ctrl"), height));
    // A narrow key is at least cap height + 2 wide before padding.
    EXPECT_EQ(shortcutSizeHint(QKeySequence(Qt::Key_I), theme).width(), capWidth("I"));

    const QSize size = shortcutSizeHint(ctrlKey(Qt::Key_O), theme);
    // The picture is 10 pixels larger than the hint in both directions, so the paper to the right
    // of the last cap can be probed.
    QImage image(size.width() + 10, size.height() + 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(theme.fontRegular);
    drawShortcut(&painter, ctrlKey(Qt::Key_O), QRect(0, 0, image.width(), image.height()), theme, true,
                 Qt::AlignLeft | Qt::AlignTop);
    painter.end();
    // The cap's thick lower edge is in the outer colour; between the caps the paper shows.
    const int firstWidth = capWidth("Ctrl");
    EXPECT_TRUE(near(image.pixel(firstWidth / 2, size.height() - 2), composed(Qt::white, theme.neutralAlternativeColor)));
    EXPECT_TRUE(near(image.pixel(firstWidth / 2, 3), composed(Qt::white, theme.backgroundColorMain2), 30) ||
                !near(image.pixel(firstWidth / 2, 3), qRgb(255, 255, 255)));
    // The first cap ends at firstWidth and the second begins half a spacing later, so the column
    // right after firstWidth lies in the gap.
    EXPECT_TRUE(near(image.pixel(firstWidth + 1, size.height() / 2), qRgb(255, 255, 255)));
    // Two pixels into the second cap, on its lower edge: this shows that the cap stands one gap
    // after the first, as the size hint counts it.
    EXPECT_FALSE(near(image.pixel(firstWidth + theme.spacing / 2 + 2, size.height() - 2), qRgb(255, 255, 255)));
    // Three pixels past the measured width nothing may be drawn, so the caps do not take more room
    // than shortcutSizeHint announced.
    EXPECT_TRUE(near(image.pixel(size.width() + 3, size.height() / 2), qRgb(255, 255, 255)));

    // An empty sequence leaves the painter and the picture alone.
    QImage blank(20, 20, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    QPainter blankPainter(&blank);
    drawShortcut(&blankPainter, QKeySequence(), blank.rect(), theme, true, Qt::AlignCenter);
    // A new painter has antialiasing off. If it were on after the call, the function would have
    // changed the painter before noticing that there was nothing to draw.
    EXPECT_FALSE(blankPainter.testRenderHint(QPainter::Antialiasing));
    blankPainter.end();
    EXPECT_EQ(inkIn(blank, blank.rect(), qRgb(255, 255, 255)), 0);
}

TEST(TextDrawingTest, MultilineTextWrapsAndElidesItsLastVisibleLine) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // A fixed pixel size makes the measured widths independent of the theme's font and of the
    // screen's resolution.
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    // One step from line to line, including the font's leading. The rectangles and the bands below
    // are multiples of it, so the test agrees with the drawing about where a line begins.
    const int lineHeight = metrics.leading() + metrics.height();
    const QString text = QStringLiteral("alpha beta gamma");
    // A width that holds one word per line.
    const int width = metrics.horizontalAdvance(QStringLiteral("gamma ")) + 4;
    // The image reaches 20 pixels beyond the text's rectangle to the right, and at least as far
    // below it, so text that leaves the rectangle shows up as ink. The extra pixel in the height
    // keeps the last line from being dropped for lack of a single row.
    const auto draw = [&](int lines) {
        QImage image(width + 20, lineHeight * 3 + 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        drawElidedMultilineText(&painter, QRect(0, 0, width, lineHeight * lines + 1), text, nullptr);
        painter.end();
        return image;
    };
    const QRgb white = qRgb(255, 255, 255);
    // Lower than one line: nothing.
    QImage none(width, 40, QImage::Format_ARGB32_Premultiplied);
    none.fill(Qt::white);
    {
        // The block ends the painter's life before the image is read.
        QPainter painter(&none);
        painter.setFont(font);
        // The rectangle is 2 pixels lower than one line. A line that does not fit whole is left
        // out and not drawn clipped.
        drawElidedMultilineText(&painter, QRect(0, 0, width, lineHeight - 2), text, nullptr);
    }
    EXPECT_EQ(inkIn(none, none.rect(), white), 0);

    // All three lines fit: each word in its own band, as wide as the word, and nothing below.
    const QImage all = draw(3);
    const auto band = [&](int index) { return QRect(0, index * lineHeight, width + 20, lineHeight); };
    const char* words[] = {"alpha", "beta", "gamma"};
    for (int index = 0; index < 3; ++index) {
        const auto [first, last] = inkColumns(all, band(index), white);
        const int advance = metrics.horizontalAdvance(QString::fromLatin1(words[index]));
        EXPECT_GE(first, 0) << words[index] << " is missing from its line";
        // The last inked column is near the word's advance, less up to 3 pixels for the side
        // bearing. The upper bound below would break if a second word or an ellipsis stood on the
        // line.
        EXPECT_GE(last, advance - 3) << words[index];
        EXPECT_LE(last, advance + 1) << words[index];
    }
    EXPECT_EQ(inkIn(all, QRect(0, 3 * lineHeight + 1, width + 20, 20), white), 0);

    // Two lines: the second ends with an ellipsis although "beta" alone would fit.
    const QImage two = draw(2);
    const int beta = metrics.horizontalAdvance(QStringLiteral("beta"));
    // Ink more than 2 pixels beyond the advance of "beta" can only come from something after the
    // word, which is the ellipsis for the text left over.
    EXPECT_GT(inkColumns(two, band(1), white).second, beta + 2);
    // The band of the third line has to be empty, since "gamma" may not be drawn below the
    // rectangle.
    EXPECT_EQ(inkIn(two, QRect(0, 2 * lineHeight + 1, width + 20, lineHeight), white), 0);
}

// --- Menus, tool-button labels and headers ---------------------------------------------------------

TEST_P(DrawingTest, MenuItemsLayOutCheckColumnShortcutAndSubmenuArrow) {
    QStyleOptionMenuItem option;
    option.rect = QRect(0, 0, 240, 28);
    option.state = kNormal;
    option.fontMetrics = QFontMetrics(QApplication::font());
    option.menuItemType = QStyleOptionMenuItem::Separator;
    const QImage separator = control(QStyle::CE_MenuItem, option);
    // The separator spans the full width and has no other ink: with a border width of 1 exactly
    // 240 pixels differ from the page.
    EXPECT_EQ(inkIn(separator, option.rect, background()), 240 * t().borderWidth);
    EXPECT_FALSE(near(separator.pixel(120, 14 - t().borderWidth / 2), background()) &&
                 near(separator.pixel(120, 0), background()) == false);

    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.menuHasCheckableItems = false;
    option.text = QStringLiteral("Open\tCtrl+O");
    const QImage plain = control(QStyle::CE_MenuItem, option);
    const auto [plainFirst, plainLast] = inkColumns(plain, option.rect, background());
    // Without a check column the label begins one spacing in. The 4 pixels on top leave room for
    // the side bearing of the first letter.
    EXPECT_LT(plainFirst, t().spacing + 4);
    EXPECT_GT(plainLast, 200); // the shortcut at the right

    option.menuHasCheckableItems = true;
    const QImage column = control(QStyle::CE_MenuItem, option);
    // The item itself cannot be checked at this point, yet its label moves over, because
    // menuHasCheckableItems speaks for the whole menu and keeps the labels aligned. With a spacing
    // of 8 and icons 16 wide the text starts at column 32 or later.
    EXPECT_GE(inkColumns(column, option.rect, background()).first, 2 * t().spacing + t().iconSize.width());
    option.checkType = QStyleOptionMenuItem::NonExclusive;
    option.checked = true;
    const QImage checked = control(QStyle::CE_MenuItem, option);
    EXPECT_GT(inkIn(checked, QRect(t().spacing, 6, t().iconSize.width(), 16), background()), 20);

    // A shortcut that does not fit is dropped; the label keeps the room.
    option.rect = QRect(0, 0, 90, 28);
    option.text = QStringLiteral("Open\tCtrl+Shift+Alt+O");
    option.menuHasCheckableItems = false;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    const QImage narrow = control(QStyle::CE_MenuItem, option);
    // The last 20 of the 90 columns are where a shortcut aligned to the right would end, so they
    // have to be bare.
    EXPECT_EQ(inkIn(narrow, QRect(70, 0, 20, 28), background()), 0);

    // A submenu keeps the arrow column at the right even with a long label, and hovered items
    // take the item colour.
    option.rect = QRect(0, 0, 160, 28);
    option.menuItemType = QStyleOptionMenuItem::SubMenu;
    option.text = QStringLiteral("A rather long submenu label");
    option.state = kNormal | QStyle::State_Selected;
    const QImage sub = control(QStyle::CE_MenuItem, option);
    const QRgb hovered = over(t().menuItemBackgroundColor(MouseState::Hovered));
    // Row 2 is above the letters, so this reads the item's fill even in the middle of the long
    // label.
    EXPECT_TRUE(near(sub.pixel(80, 2), hovered));
    // The arrow's column stands one spacing in from the right edge: with a spacing of 8 and icons
    // 16 wide it starts at 160 - 8 - 16 = 136 and ends at 151.
    const QRect arrowColumn(160 - t().spacing - t().iconSize.width(), 0, t().iconSize.width(), 28);
    EXPECT_GT(inkIn(sub, arrowColumn, hovered), 0);
    // The gap between label and arrow is one spacing wide, and a pixel at either side is left out
    // for antialiasing. With the column at 136 this checks columns 129 to 134, where the elided
    // label may not reach.
    EXPECT_EQ(inkIn(sub, QRect(arrowColumn.x() - t().spacing + 1, 0, t().spacing - 2, 28), hovered), 0);
}

TEST_P(DrawingTest, MenuBarItemsAndToolButtonLabels) {
    QStyleOptionMenuItem item;
    item.rect = QRect(0, 0, 60, 24);
    item.state = kNormal | QStyle::State_Selected;
    item.text = QStringLiteral("&File");
    item.fontMetrics = QFontMetrics(QApplication::font());
    const QImage bar = control(QStyle::CE_MenuBarItem, item);
    // Row 2 lies above the text, so the item's own fill is read. As in a menu, State_Selected
    // stands for the hovered look.
    EXPECT_TRUE(near(bar.pixel(30, 2), over(t().menuBarItemBackgroundColor(MouseState::Hovered))));
    // The option is still selected and still has its text, so an empty area that drew like an item
    // would be noticed.
    EXPECT_EQ(inkIn(control(QStyle::CE_MenuEmptyArea, item), item.rect, background()), 0);

    QPixmap square(16, 16);
    // A solid square has sharp edges, so its columns can be counted exactly.
    square.fill(Qt::black);
    QStyleOptionToolButton tool;
    tool.rect = QRect(0, 0, 80, 28);
    tool.state = kNormal;
    tool.icon = QIcon(square);
    tool.iconSize = QSize(16, 16);
    tool.toolButtonStyle = Qt::ToolButtonIconOnly;
    const QImage iconOnly = control(QStyle::CE_ToolButtonLabel, tool);
    const auto [first, last] = inkColumns(iconOnly, tool.rect, background());
    // The 16 columns of a centred icon are 32 to 47, whose middle is 39.5.
    EXPECT_NEAR((first + last) / 2.0, 40.0, 2.0);
    EXPECT_EQ(last - first + 1, 16);
    // With a menu the icon starts at the left margin.
    tool.features = QStyleOptionToolButton::HasMenu;
    tool.toolButtonStyle = Qt::ToolButtonTextBesideIcon;
    tool.text = QStringLiteral("Render");
    tool.fontMetrics = QFontMetrics(QApplication::font());
    const QImage withMenu = control(QStyle::CE_ToolButtonLabel, tool);
    // The icon comes before the text, so the first inked column is its left edge, exactly one
    // spacing in.
    EXPECT_EQ(inkColumns(withMenu, tool.rect, background()).first, t().spacing);
}

TEST_P(DrawingTest, HeaderSectionsDrawGridLinesAndBoldOnLabels) {
    QStyleOptionHeader header;
    header.rect = QRect(0, 0, 100, 24);
    header.state = kNormal;
    header.orientation = Qt::Horizontal;
    header.position = QStyleOptionHeader::Middle;
    header.text = QStringLiteral("Name");
    header.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    header.fontMetrics = QFontMetrics(QApplication::font());
    const QImage section = control(QStyle::CE_HeaderSection, header);
    const QRgb fill = over(t().headerBackgroundColor(MouseState::Normal));
    // Grid lines are painted on the section's fill, so the fill, not the page, is the ground of
    // the expected colour.
    const QRgb line = composed(fill, t().gridLineColor());
    EXPECT_TRUE(near(section.pixel(50, 0), line)); // top: every horizontal section
    EXPECT_TRUE(near(section.pixel(50, 23), line));
    // Column 99 is the section's right edge. Next to it the left edge is checked bare, since in a
    // row of sections the neighbour's right line already stands there.
    EXPECT_TRUE(near(section.pixel(99, 12), line));
    EXPECT_TRUE(near(section.pixel(0, 12), fill)); // no left line in the middle
    // A vertical header's first section draws a top line only when the table's horizontal header
    // is hidden.
    QTableView table;
    header.orientation = Qt::Vertical;
    header.position = QStyleOptionHeader::Beginning;
    // The vertical header is passed as the widget, because the style has to get from it to the
    // table and on to the horizontal header. The option says nothing about that header.
    const QImage shown = control(QStyle::CE_HeaderSection, header, table.verticalHeader());
    EXPECT_TRUE(near(shown.pixel(50, 0), fill));
    // The table is not shown in this test, so isVisible() is false for the horizontal header
    // before and after this call. The line that appears must come from the header being hidden
    // explicitly.
    table.horizontalHeader()->hide();
    const QImage hidden = control(QStyle::CE_HeaderSection, header, table.verticalHeader());
    EXPECT_TRUE(near(hidden.pixel(50, 0), line));

    const QImage regular = control(QStyle::CE_HeaderLabel, header);
    header.state |= QStyle::State_On;
    const QImage bold = control(QStyle::CE_HeaderLabel, header);
    // Bold strokes cover more pixels than regular ones, so the amount of ink stands for the
    // weight. Text and rectangle are the same in both pictures.
    EXPECT_GT(inkIn(bold, header.rect, background()), inkIn(regular, header.rect, background()));
}

// --- Items, combo-box labels, focus frames and frames ---------------------------------------------

TEST_P(DrawingTest, ItemsPlaceCheckIconAndTextFromTheLeft) {
    QStandardItemModel model(1, 1);
    QListView list;
    list.setModel(&model);
    QTreeView tree;
    tree.setModel(&model);
    QStyleOptionViewItem item;
    item.rect = QRect(0, 0, 160, 24);
    item.state = kNormal;
    item.text = QStringLiteral("Wall");
    item.fontMetrics = QFontMetrics(QApplication::font());
    // An item's text counts only when HasDisplay is set; the text field alone does not say that
    // there is something to show.
    item.features = QStyleOptionViewItem::HasDisplay;
    // The view is passed because the left margin depends on its class: a list gives a full spacing
    // and a tree, checked next, half of one. The 2 pixels allowed below are for the side bearing
    // of the "W".
    const int listStart = inkColumns(control(QStyle::CE_ItemViewItem, item, &list), item.rect, background()).first;
    const int treeStart = inkColumns(control(QStyle::CE_ItemViewItem, item, &tree), item.rect, background()).first;
    EXPECT_GE(listStart, t().spacing);
    EXPECT_LE(listStart, t().spacing + 2);
    EXPECT_GE(treeStart, t().spacing / 2);
    EXPECT_LE(treeStart, t().spacing / 2 + 2);

    item.features |= QStyleOptionViewItem::HasCheckIndicator;
    item.checkState = Qt::Checked;
    const QImage checked = control(QStyle::CE_ItemViewItem, item, &tree);
    // The indicator is 16 high and centred in the 24 rows, so it starts at row 4. Its left edge is
    // the tree's margin of half a spacing.
    const QRect indicator(t().spacing / 2, 4, t().iconSize.width(), 16);
    EXPECT_GT(inkIn(checked, indicator, background()), 30);
    // The search starts 2 columns past the indicator, so its edge is not taken for text. With a
    // spacing of 8 and icons 16 wide the text begins at 4 + 16 + 8 = 28 or later.
    EXPECT_GE(inkColumns(checked, QRect(indicator.right() + 2, 0, 140, 24), background()).first,
              t().spacing / 2 + t().iconSize.width() + t().spacing);
}

TEST_P(DrawingTest, ComboBoxLabelsAndControls) {
    QStyleOptionComboBox combo;
    combo.rect = QRect(0, 0, 140, 28);
    combo.state = kNormal;
    combo.currentText = QStringLiteral("Metres");
    combo.fontMetrics = QFontMetrics(QApplication::font());
    combo.frame = true;
    const QImage label = control(QStyle::CE_ComboBoxLabel, combo);
    // The arrow has a column as wide as an icon, one spacing in from the right edge: with 8 and 16
    // it covers columns 116 to 131 of 140.
    const QRect arrow(140 - t().spacing - t().iconSize.width(), 6, t().iconSize.width(), 16);
    EXPECT_GT(inkIn(label, arrow, background()), 4);
    EXPECT_GT(inkIn(label, QRect(t().spacing, 0, 50, 28), background()), 10);

    // A non-editable combo box is a push-button bevel; an editable one draws nothing here.
    const QImage bevel = complex(QStyle::CC_ComboBox, combo);
    EXPECT_TRUE(near(bevel.pixel(70, 14), over(t().buttonBackgroundColor(MouseState::Normal, ColorRole::Neutral))));
    combo.editable = true;
    // The same option differs in editable alone. An editable combo box leaves its face to the line
    // edit inside it, so a bevel here would lie behind that edit.
    EXPECT_EQ(inkIn(complex(QStyle::CC_ComboBox, combo), combo.rect, background()), 0);
}

// Texts that come from data are drawn as they are: a file name "R&D t.slnx" in a list and a tree
// (the views of the file dialogs) and in a combo box keeps its "&", drawn exactly one "&" wider
// than "RD t.slnx" beside it. A button's label still takes a lone "&" for its shortcut letter.
TEST_P(DrawingTest, TextsFromDataKeepTheirAmpersandAndLabelsTheirShortcutLetter) {
    const QString name = QStringLiteral("R&D t.slnx");
    const QString without = QStringLiteral("RD t.slnx");
    QStandardItemModel model;
    model.appendRow(new QStandardItem(name));
    model.appendRow(new QStandardItem(without));
    QListView list;
    QTreeView tree;
    tree.setHeaderHidden(true);
    tree.setRootIsDecorated(false);
    QComboBox combo;
    combo.setModel(&model);
    QPushButton labelled(name);
    QPushButton plain(without);
    QWidget* const widgets[] = {&list, &tree, &combo, &labelled, &plain};
    for (QWidget* widget : widgets) {
        widget->setStyle(&style);
        // The widgets are given the palette of the tested style, since the application's palette
        // need not match the theme of this run.
        widget->setPalette(style.standardPalette());
        widget->resize(widget == &list || widget == &tree ? QSize(240, 64) : QSize(160, 28));
        widget->show();
    }
    list.setModel(&model);
    tree.setModel(&model);
    QApplication::processEvents();

    // The width of the ink that differs from the ground at the rectangle's right end.
    const auto inkWidth = [](const QImage& image, const QRect& rect) {
        // The ground is sampled at the right end of the rectangle and not taken from the theme, so
        // a row or a button with its own fill is measured against that fill. This needs the text
        // to end before the right edge.
        const QRgb ground = image.pixel(rect.right() - 1, rect.center().y());
        const auto [first, last] = inkColumns(image, rect, ground);
        return first < 0 ? 0 : last - first + 1;
    };
    // The expected difference is measured in the widget's own font, so the test holds for whatever
    // font the application has.
    const int ampersand = list.fontMetrics().horizontalAdvance(name) - list.fontMetrics().horizontalAdvance(without);
    // The comparisons below allow 2 pixels of difference. The character has to be at least 4 wide,
    // or a lost "&" could pass within that allowance.
    ASSERT_GE(ampersand, 4);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(&list), static_cast<QAbstractItemView*>(&tree)}) {
        SCOPED_TRACE(view->metaObject()->className());
        const QImage picture = view->viewport()->grab().toImage();
        // visualRect gives viewport coordinates, which is why the viewport was grabbed and not the
        // whole view with its frame.
        const int named = inkWidth(picture, view->visualRect(model.index(0, 0)));
        const int bare = inkWidth(picture, view->visualRect(model.index(1, 0)));
        EXPECT_GT(bare, 20);
        EXPECT_NEAR(named - bare, ampersand, 2) << "the \"&\" of the file name is drawn";
    }
    // The combo box's current text, left of its arrows.
    const QRect comboText(0, 0, combo.width() - t().iconSize.width() - 2 * t().spacing, combo.height());
    // The two names are shown one after the other in the same combo box, so frame, arrows and font
    // are equal in both pictures and the text alone differs.
    combo.setCurrentIndex(0);
    const QImage comboNamed = combo.grab().toImage();
    combo.setCurrentIndex(1);
    const int comboBare = inkWidth(combo.grab().toImage(), comboText);
    EXPECT_GT(comboBare, 20);
    EXPECT_NEAR(inkWidth(comboNamed, comboText) - comboBare, ampersand, 2) << "the combo box's current text";
    // A button's label: "R&D" shows "RD" with D as its shortcut letter, as wide as "RD".
    const QImage labelledPicture = labelled.grab().toImage();
    // The rectangles are inset by 4 pixels to leave out the border. The allowance is 1, tighter
    // than for the views, because the labels should show the same letters.
    EXPECT_NEAR(inkWidth(labelledPicture, labelled.rect().adjusted(4, 4, -4, -4)),
                inkWidth(plain.grab().toImage(), plain.rect().adjusted(4, 4, -4, -4)), 1);

    // The picture: the list, the tree, the combo box showing the file name, and the button.
    QImage picture(240, 64 * 2 + 28 * 2, QImage::Format_ARGB32_Premultiplied);
    // Four stripes are put together: the list from row 0, the tree from 64, the combo box from 128
    // and the button from 156. The last two are 160 wide, and this fill shows to their right.
    picture.fill(t().backgroundColorMain1);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, list.grab());
    painter.drawPixmap(0, 64, tree.grab());
    painter.drawImage(0, 128, comboNamed);
    painter.drawImage(0, 156, labelledPicture);
    painter.end();
    const auto path = quorin::test::testOutputDir("ui/toolkit") /
                      (std::string("item-texts-") + (GetParam() ? "dark" : "light") + ".png");
    EXPECT_TRUE(picture.save(QString::fromStdString(path.string())));
}

TEST_P(DrawingTest, FocusFrameFollowsItsTargetsShape) {
    QWidget window;
    window.resize(300, 200);
    QSpinBox spin(&window);
    spin.setGeometry(10, 10, 120, 28);
    window.setStyle(&style);
    spin.setStyle(&style);
    QLineEdit* edit = spin.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setStyle(&style);
    window.show();
    // Keyboard focus is given only inside the active window, so the window is activated before the
    // edit asks for it.
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    // Some platforms grant a window no focus at all. The ring depends on real focus, so the test
    // is skipped there and not failed.
    if (!edit->hasFocus()) GTEST_SKIP() << "the platform gives no keyboard focus";

    QFocusFrame frame(&window);
    frame.setWidget(edit);
    QStyleOption option;
    option.initFrom(&frame);
    // The rectangle is 8 larger than the edit in both directions, since the frame surrounds its
    // target and needs room for the ring outside it.
    option.rect = QRect(QPoint(0, 0), edit->size() + QSize(8, 8));
    const QImage joined = control(QStyle::CE_FocusFrame, option, &frame);
    const int k = t().focusBorderWidth;
    // Square on the right (where the buttons join), rounded on the left.
    EXPECT_TRUE(near(joined.pixel(k + 1, k + 1), background()));
    EXPECT_FALSE(near(joined.pixel(option.rect.width() - k - 2, k + 1), background()));
    // The last column of the ring at half height must have the ring's colour: the ring is closed
    // on the right side too, where its corners are square.
    EXPECT_TRUE(near(joined.pixel(option.rect.width() - k - 1, option.rect.height() / 2), over(t().focusFrameColor())));
    // Any other widget: its own rectangle, with the radii a rounded focus frame states.
    QWidget plain(&window);
    plain.setGeometry(10, 60, 60, 30);
    plain.setFocusPolicy(Qt::StrongFocus);
    plain.show();
    plain.setFocus();
    // The platform has already granted focus above, so a failure here is a real one and not a
    // reason to skip.
    ASSERT_TRUE(plain.hasFocus());
    QFocusFrame plainFrame(&window);
    plainFrame.setWidget(&plain);
    QStyleOption plainOption;
    plainOption.rect = QRect(0, 0, 80, 50);
    // State_HasFocus is not set here. The ring still has to appear, because the element goes by
    // the focus of the frame's target and not by the option's state.
    plainOption.state = kNormal;
    const QImage rounded = control(QStyle::CE_FocusFrame, plainOption, &plainFrame);
    // The target's rectangle lies 2k inside the frame, and the ring reaches k beyond the target.
    // With k = 2 the 60 by 30 target is placed at (4, 4), and the ring starts at (2, 2) and
    // measures 64 by 34.
    const QRect ring = plain.rect().translated(2 * k, 2 * k).adjusted(-k, -k, k, k);
    EXPECT_TRUE(near(rounded.pixel(ring.topLeft()), background()));
    EXPECT_TRUE(near(rounded.pixel(ring.center().x(), ring.top()), over(t().focusFrameColor())));
    RoundedFocusFrame ownFrame(&window);
    ownFrame.setWidget(&plain);
    ownFrame.setRadiuses(RadiusesF(0.0));
    const QImage square = control(QStyle::CE_FocusFrame, plainOption, &ownFrame);
    // Radius 0 grows by the ring's width only: the corner pixel is (partly) covered.
    EXPECT_FALSE(near(square.pixel(ring.topLeft()), background()));
    ownFrame.setRadiuses(RadiusesF(t().borderRadius));
    // Stating the theme's radius must give the very picture that a plain focus frame gets, pixel
    // for pixel.
    EXPECT_EQ(control(QStyle::CE_FocusFrame, plainOption, &ownFrame), rounded);
    // Mixed radii are not taken.
    ownFrame.setRadiuses(RadiusesF(0.0, 4.0, 4.0, 4.0));
    // Four different radii cannot be reduced to one, so the style falls back to the theme's radius
    // and the picture equals the plain one again.
    EXPECT_EQ(control(QStyle::CE_FocusFrame, plainOption, &ownFrame), rounded);

    // A focus frame without focus draws nothing; nor does any other widget than a focus frame.
    edit->setFocus();
    // clearFocus acts on the widget that has the focus. The focus is therefore moved from the
    // plain widget to the edit first, so that afterwards neither of them has it.
    edit->clearFocus();
    EXPECT_EQ(inkIn(control(QStyle::CE_FocusFrame, option, &frame), option.rect, background()), 0);
    EXPECT_EQ(inkIn(control(QStyle::CE_FocusFrame, option, edit), option.rect, background()), 0);
}

TEST_P(DrawingTest, ShapedFramesDrawOnlyLines) {
    QStyleOptionFrame frame;
    frame.rect = QRect(0, 0, 60, 20);
    frame.state = kNormal;
    frame.frameShape = QFrame::HLine;
    const QImage line = control(QStyle::CE_ShapedFrame, frame);
    EXPECT_FALSE(near(line.pixel(30, 10), background()));
    // The line belongs to the middle of the 20 rows, so rows 0 to 8 have to stay bare. A Box
    // shape, drawn next with the same option, must leave no ink at all.
    EXPECT_EQ(inkIn(line, QRect(0, 0, 60, 9), background()), 0);
    frame.frameShape = QFrame::Box;
    EXPECT_EQ(inkIn(control(QStyle::CE_ShapedFrame, frame), frame.rect, background()), 0);
}

// --- Complex controls ------------------------------------------------------------------------------

TEST_P(DrawingTest, SpinBoxButtonsShowTheirStepState) {
    QStyleOptionSpinBox spin;
    spin.rect = QRect(0, 0, 100, 28);
    spin.state = kNormal;
    spin.subControls = QStyle::SC_All;
    spin.buttonSymbols = QAbstractSpinBox::NoButtons;
    // The parts are all requested through SC_All, yet without button symbols there is nothing left
    // to draw: this element paints the buttons and not the field.
    EXPECT_EQ(inkIn(complex(QStyle::CC_SpinBox, spin), spin.rect, background()), 0);
    spin.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    // With stepping up alone enabled, as in a box at its minimum, one picture shows a normal
    // button and a disabled one.
    spin.stepEnabled = QAbstractSpinBox::StepUpEnabled;
    const QImage image = complex(QStyle::CC_SpinBox, spin);
    const QRect up = style.subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxUp);
    const QRect down = style.subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxDown);
    // One column in from the button's left side at half height, which is fill beside the arrow and
    // not the arrow itself.
    EXPECT_TRUE(near(image.pixel(up.x() + 1, up.center().y()),
                     over(t().spinBoxButtonBackgroundColor(MouseState::Normal))));
    EXPECT_TRUE(near(image.pixel(down.x() + 1, down.center().y()),
                     over(t().spinBoxButtonBackgroundColor(MouseState::Disabled))));
}

TEST_P(DrawingTest, ScrollBarsHugTheirEdgeAndWidenOnHover) {
    QStyleOptionSlider bar;
    // The height comes from the style's own metric, so the test follows the extent that real
    // scroll bars get.
    bar.rect = QRect(0, 0, 200, style.pixelMetric(QStyle::PM_ScrollBarExtent));
    bar.orientation = Qt::Horizontal;
    bar.state = kNormal | QStyle::State_Horizontal;
    bar.minimum = 0;
    bar.maximum = 100;
    bar.pageStep = 20;
    bar.sliderPosition = 0;
    bar.subControls = QStyle::SC_All;
    const int height = bar.rect.height();
    const auto rowsWithInk = [&](const QImage& image) {
        int rows = 0;
        // A row counts as soon as one of its pixels differs from the page, so the number of rows
        // is the thickness of the strip even where its ends are rounded.
        for (int y = 0; y < height; ++y) rows += inkIn(image, QRect(0, y, 200, 1), background()) > 0 ? 1 : 0;
        return rows;
    };
    const QImage resting = complex(QStyle::CC_ScrollBar, bar);
    EXPECT_EQ(rowsWithInk(resting), t().scrollBarThicknessSmall);
    // The strip ends at the groove's bottom edge.
    const QRect groove = style.subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarGroove);
    EXPECT_GT(inkIn(resting, QRect(0, groove.bottom(), 200, 1), background()), 0);
    // With the groove's bottom at row 11 and a thickness of 4, the strip takes rows 8 to 11 and
    // rows 0 to 7 must be bare. Together with the check above, this places the strip at the outer
    // edge.
    EXPECT_EQ(inkIn(resting, QRect(0, 0, 200, groove.bottom() + 1 - t().scrollBarThicknessSmall), background()), 0);
    // At rest it still reads as a scroll bar: a visible track, and a handle that stands out from it.
    const int strip = groove.bottom() - 1;
    // At position 0 the handle lies at the left end, so column 10 is on the handle and column 150
    // on the bare track.
    const QRgb track = resting.pixel(150, strip);
    const QRgb handle = resting.pixel(10, strip);
    const auto lightness = [](QRgb rgb) { return QColor(rgb).lightness(); };
    // QColor's lightness runs from 0 to 255. A difference of 12 is asked between page and track
    // and again between track and handle, so neither may blend into what it lies on, whichever of
    // the two is lighter.
    EXPECT_GE(std::abs(lightness(track) - lightness(background())), 12) << hex(track).toStdString();
    EXPECT_GE(std::abs(lightness(handle) - lightness(track)), 12) << hex(handle).toStdString();
    bar.state |= QStyle::State_MouseOver;
    const QImage hovered = complex(QStyle::CC_ScrollBar, bar);
    EXPECT_EQ(rowsWithInk(hovered), t().scrollBarThicknessFull);
}

TEST_P(DrawingTest, SlidersFillTheirGrooveAndDropTheBorderWhenDisabled) {
    QStyleOptionSlider slider;
    slider.rect = QRect(0, 0, 200, 24);
    slider.state = kNormal | QStyle::State_Horizontal;
    slider.minimum = 0;
    slider.maximum = 100;
    slider.sliderPosition = 50;
    slider.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    const QImage image = complex(QStyle::CC_Slider, slider);
    const QRect groove = style.subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderGroove);
    const QRect handle = style.subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderHandle);
    // At position 50 of 100 the handle stands in the middle, so column 20 is in the filled part of
    // the groove and column 180 in the part still to fill.
    EXPECT_TRUE(near(image.pixel(20, groove.center().y()), over(t().sliderFilledGrooveColor(MouseState::Normal))));
    EXPECT_TRUE(near(image.pixel(180, groove.center().y()), over(t().sliderGrooveColor(MouseState::Normal))));
    EXPECT_TRUE(near(image.pixel(handle.center().x(), handle.center().y()),
                     over(t().sliderHandleColor(MouseState::Normal)), 6));
    // The state is replaced as a whole, which drops State_Enabled and keeps the orientation flag.
    slider.state = QStyle::State_Active | QStyle::State_Horizontal;
    const QImage disabled = complex(QStyle::CC_Slider, slider);
    // The comparison is limited to the handle's rectangle, so a groove that merely changes its
    // colour does not satisfy it.
    EXPECT_NE(disabled.copy(handle), image.copy(handle));
}

TEST_P(DrawingTest, AnimatedElementsRunForTheirDurations) {
    style.setAnimationsEnabled(true);
    QSlider sliderWidget;
    QStyleOptionSlider slider;
    slider.rect = QRect(0, 0, 200, 24);
    slider.state = kNormal | QStyle::State_Horizontal;
    slider.maximum = 100;
    slider.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    slider.sliderPosition = 0;
    // The first paint gives the animation its starting value. Later paints with another position
    // are then changes that can be animated.
    complex(QStyle::CC_Slider, slider, &sliderWidget);
    // The paint before has to have created the animator, since the pointer is used unchecked. The
    // reference is read again after later paints, which relies on the style keeping one animator
    // for the widget.
    WidgetAnimation<double>& position = style.animations().findAnimator(&sliderWidget)->progressAnimation();
    // A click on the groove moves the handle over the ordinary duration...
    slider.sliderPosition = 50;
    complex(QStyle::CC_Slider, slider, &sliderWidget);
    EXPECT_EQ(position.duration(), t().animationDuration);
    // ...a drag follows the pointer faster.
    slider.state |= QStyle::State_Sunken;
    // A drag is told from a click by both settings together: the slider is pressed, and the handle
    // is the active part. The change of position alone looks the same in both cases.
    slider.activeSubControls = QStyle::SC_SliderHandle;
    slider.sliderPosition = 70;
    complex(QStyle::CC_Slider, slider, &sliderWidget);
    EXPECT_EQ(position.duration(), t().sliderAnimationDuration);

    // A scroll bar widens over twice the ordinary duration.
    QScrollBar barWidget(Qt::Horizontal);
    QStyleOptionSlider bar;
    bar.rect = QRect(0, 0, 200, 12);
    bar.orientation = Qt::Horizontal;
    bar.state = kNormal;
    bar.maximum = 100;
    bar.pageStep = 10;
    // The bar is painted at rest once before the pointer arrives; the hovered paint that follows
    // has a thickness to grow from.
    complex(QStyle::CC_ScrollBar, bar, &barWidget);
    bar.state |= QStyle::State_MouseOver;
    complex(QStyle::CC_ScrollBar, bar, &barWidget);
    WidgetAnimation<double>& thickness = style.animations().findAnimator(&barWidget)->progressAnimation();
    EXPECT_EQ(thickness.duration(), 2 * t().animationDuration);
    // The target and the duration are read from the animation object, so the test need not let any
    // time pass.
    EXPECT_EQ(thickness.endValue(), t().scrollBarThicknessFull);

    // A busy bar loops its sweep; a range stops it and fills towards the progress.
    QProgressBar progressWidget;
    QStyleOptionProgressBar progress;
    progress.rect = QRect(0, 0, 200, 6);
    progress.state = kNormal;
    progress.maximum = 0;
    control(QStyle::CE_ProgressBarContents, progress, &progressWidget);
    WidgetAnimator* animator = style.animations().findAnimator(&progressWidget);
    EXPECT_EQ(animator->indeterminateProgressAnimation().duration(), 8 * t().animationDuration);
    // For a Qt animation a loop count of -1 means that it repeats until it is stopped.
    EXPECT_EQ(animator->indeterminateProgressAnimation().animation().loopCount(), -1);
    progress.maximum = 100;
    progress.progress = 40;
    control(QStyle::CE_ProgressBarContents, progress, &progressWidget);
    // The range has come back, so the endless sweep has to stop by itself. Left running, it would
    // go on asking for repaints of a bar that has a fixed value.
    EXPECT_NE(animator->indeterminateProgressAnimation().animation().state(), QAbstractAnimation::Running);
    EXPECT_EQ(animator->progressAnimation().endValue(), 40.0);
}

TEST_P(DrawingTest, ToolButtonsWithAMenuShowASeparatorAndAChevron) {
    QStyleOptionToolButton tool;
    tool.rect = QRect(0, 0, 60, 28);
    tool.state = kNormal | QStyle::State_MouseOver;
    tool.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    // The pointer is over the menu part. State_MouseOver covers the button as a whole, and this
    // field says which of its two parts is lit.
    tool.activeSubControls = QStyle::SC_ToolButtonMenu;
    tool.features = QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::MenuButtonPopup;
    const QImage image = complex(QStyle::CC_ToolButton, tool);
    const QRect button = style.subControlRect(QStyle::CC_ToolButton, &tool, QStyle::SC_ToolButton);
    const QRect menu = style.subControlRect(QStyle::CC_ToolButton, &tool, QStyle::SC_ToolButtonMenu);
    // If the style gave no menu rectangle, the probes below would read arbitrary pixels, so the
    // test stops here.
    ASSERT_TRUE(menu.isValid());
    // The hovered menu part is lit; the chevron sits in it.
    EXPECT_TRUE(near(image.pixel(menu.x() + 2, 3),
                     over(t().toolButtonBackgroundColor(MouseState::Hovered, ColorRole::Neutral))));
    // The inset of 2 and 6 pixels leaves out the separator and the rounded corners, so the ink
    // that is counted is the chevron's.
    EXPECT_GT(inkIn(image, menu.adjusted(2, 6, -2, -6),
                    over(t().toolButtonBackgroundColor(MouseState::Hovered, ColorRole::Neutral))),
              3);
    // The separator at the right edge of the button part.
    EXPECT_FALSE(near(image.pixel(button.right(), 14), image.pixel(button.right() - 3, 14)));
}

// The contrast ratio of two opaque pixels by their relative luminance (1 alike, 21 black on white).
double contrast(QRgb a, QRgb b) {
    // Follows the WCAG definition of relative luminance: every channel is taken from sRGB to
    // linear light and then weighted. The weights add up to 1, so white has the luminance 1 and
    // black 0.
    const auto luminance = [](QRgb rgb) {
        const auto linear = [](int channel) {
            const double value = channel / 255.0;
            return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter value is always on top, so the order of the arguments does not matter. The 0.05
    // keeps the division away from zero: white and black give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast of any pixel in the rectangle against the reference pixel.
double strongestContrast(const QImage& image, const QRect& rect, QRgb reference) {
    // 1.0 is the lowest ratio there is, so an area outside the image gives 1 and fails any demand
    // above that. A single pixel decides the result, which keeps antialiased edges from thinning
    // it out.
    double strongest = 1.0;
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            strongest = std::max(strongest, contrast(image.pixel(x, y), reference));
        }
    }
    return strongest;
}

TEST_P(DrawingTest, DialNeedleStandsOutFromTheKnobAndNotchesStaySparse) {
    QStyleOptionSlider dial;
    dial.rect = QRect(0, 0, 64, 64);
    dial.state = kNormal;
    dial.minimum = 0;
    dial.maximum = 100;
    dial.sliderPosition = 50; // the needle points straight up
    dial.singleStep = 1;
    dial.pageStep = 10;
    dial.notchTarget = 3.7;
    dial.subControls = QStyle::SC_DialGroove | QStyle::SC_DialHandle;
    // The second state lacks State_Enabled, so the needle has to stand out on the disabled knob
    // too.
    for (const State state : {kNormal, State(QStyle::State_Active)}) {
        dial.state = state;
        const QImage image = complex(QStyle::CC_Dial, dial);
        // The knob below the centre, away from the needle; the needle's middle near the top.
        const QRgb knob = image.pixel(32, 44);
        // The area covers columns 29 to 34 and rows 7 to 11, around the middle column 32 where the
        // upright needle passes. The ratio is taken against the knob's own pixel, so a needle in
        // nearly the knob's colour fails.
        EXPECT_GT(strongestContrast(image, QRect(29, 7, 6, 5), knob), 3.0)
            << (state == kNormal ? "enabled" : "disabled") << " knob " << hex(knob).toStdString();
    }

    // Notches: at most one per three pixels of arc, whatever the range.
    dial.state = kNormal;
    dial.subControls = QStyle::SC_DialGroove | QStyle::SC_DialHandle | QStyle::SC_DialTickmarks;
    const auto notchLines = [&](int maximum) {
        dial.maximum = maximum;
        dial.sliderPosition = 0;
        // The recorder counts the lines handed to the painter, not pixels. Notches that fall on
        // top of each other are still counted, where a picture would hide them.
        quorin::test::PaintRecorder recorder(dial.rect.size());
        QPainter painter(&recorder);
        style.drawComplexControl(QStyle::CC_Dial, &dial, &painter, nullptr);
        painter.end();
        return recorder.lines();
    };
    // 4.712 is one and a half pi, which is 270 degrees in radians. 32 times that is 150.8, cut to
    // 150, so the limit below is 150 / 3 + 2 = 52 lines.
    const int arc = static_cast<int>(32 * 4.71238898038469); // the notches' radius times 270 degrees
    // The ranges go up to the largest int. Stepping through such a range value by value would take
    // far too long, and adding a step to its end would overflow, so the spacing of the notches has
    // to be worked out from the arc.
    for (const int maximum : {100, 1000, 2000000, std::numeric_limits<int>::max()}) {
        const long long lines = notchLines(maximum);
        EXPECT_LE(lines, arc / 3 + 2) << maximum;
        // The lower bound keeps a large range from being answered with no notches at all.
        EXPECT_GE(lines, 10) << maximum;
    }
    // A short range keeps its page-step notches: 0, 10, ..., 100 and the needle.
    EXPECT_EQ(notchLines(100), 12);
}

// Disabled text is dimmed, not lost: at least 3:1 against the button it is written on.
TEST_P(DrawingTest, DisabledButtonTextStaysLegible) {
    QPushButton button(QStringLiteral("Bake"));
    button.setStyle(&style);
    // The font is set explicitly, since the widget would otherwise take the application's font.
    button.setFont(t().fontRegular);
    button.setEnabled(false);
    button.resize(180, 36);
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(t().backgroundColorMain1);
    // Without the DrawWindowBackground flag the button is rendered onto the ground filled above,
    // as it would lie on a page.
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // This point is on the face to the left of the centred label, so it is the colour that the
    // text has to stand out from.
    const QRgb face = image.pixel(20, 18);
    const QRect text(60, 8, 60, 20);
    // Without this check a button that drew no text would fail below with a contrast near 1 and
    // hide the real cause.
    ASSERT_GT(inkIn(image, text, face), 10);
    EXPECT_GE(strongestContrast(image, text, face), 3.0) << "face " << hex(face).toStdString();
}

TEST_P(DrawingTest, DialsAndGroupBoxes) {
    QStyleOptionSlider dial;
    dial.rect = QRect(0, 0, 64, 64);
    dial.state = kNormal;
    dial.minimum = 0;
    dial.maximum = 100;
    dial.sliderPosition = 30;
    dial.subControls = QStyle::SC_DialGroove | QStyle::SC_DialHandle;
    const QImage a = complex(QStyle::CC_Dial, dial);
    EXPECT_GT(inkIn(a, dial.rect, background()), 200);
    dial.sliderPosition = 80;
    // The value is the sole change, so the whole pictures differ exactly when the dial shows its
    // value.
    EXPECT_NE(complex(QStyle::CC_Dial, dial), a);

    QStyleOptionGroupBox box;
    box.rect = QRect(0, 0, 160, 80);
    box.state = kNormal;
    box.text = QStringLiteral("Sun");
    box.fontMetrics = QFontMetrics(QApplication::font());
    box.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QImage group = complex(QStyle::CC_GroupBox, box);
    const QRect frame = style.subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxFrame);
    // The frame's left edge at half height is read, since a group box is framed by one line on
    // that side.
    EXPECT_FALSE(near(group.pixel(frame.x(), frame.center().y()), background()));
    const QRect label = style.subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel);
    EXPECT_GT(inkIn(group, label, background()), 10);
}

// --- The gallery of standard widgets -----------------------------------------------------------------

namespace {

struct GalleryEntry {
    QString name;
    // The widget is created as a child of the given parent, which deletes it. The function runs
    // again for every picture, so it must build a new widget each time and keep nothing between
    // calls.
    std::function<QWidget*(QWidget* parent)> make;
    QSize size;
    // A change of the state the widget shows (its value, its check): Fusion and the style must
    // both show it legibly. Empty for widgets with no such state.
    std::function<void(QWidget*)> change = {};
};

// QWidget::setStyle does not pass a style on to children, while findChildren searches the whole
// tree below the widget, so grandchildren such as a tool bar's buttons are reached as well.
void setStyleRecursively(QWidget* widget, QStyle* style) {
    widget->setStyle(style);
    for (QWidget* child : widget->findChildren<QWidget*>()) child->setStyle(style);
}

QImage renderWidget(const GalleryEntry& entry, QStyle* style, const QColor& paper, bool changed = false) {
    QWidget holder;
    holder.setStyle(style);
    holder.resize(entry.size);
    QWidget* widget = entry.make(&holder);
    // The caller may ask for a change only when the entry has one, because calling an empty
    // std::function throws. The change is made before the widget is shown, so what is rendered is
    // its settled look.
    if (changed) entry.change(widget);
    widget->setGeometry(QRect(QPoint(0, 0), entry.size));
    // The entries put together from several widgets have a layout of their own, which is run now
    // for the size just set. Single widgets have none.
    if (widget->layout() != nullptr) widget->layout()->activate();
    // The style has to be in place before show(), because sizes and child positions are worked out
    // from it while the widgets are being shown.
    setStyleRecursively(&holder, style);
    // Shown off screen, so that layouts place what a widget builds (tool bars, headers).
    holder.setAttribute(Qt::WA_DontShowOnScreen, true);
    holder.show();
    widget->show();
    QCoreApplication::sendPostedEvents(); // layouts that follow the first one
    // Polish makes children of its own (focus frames): they take the style too.
    setStyleRecursively(&holder, style);
    QImage image(entry.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(paper);
    QPainter painter(&image);
    // DrawChildren without DrawWindowBackground leaves the paper visible wherever the widget
    // paints nothing, so both styles are judged on the same ground.
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

// How legibly a picture shows a change: the strongest contrast between a pixel before and after.
double changeContrast(const QImage& before, const QImage& after) {
    // Pixels are compared place by place, so a part that moved counts as well as one that changed
    // its colour. Equal pictures give 1.0. Taking the smaller size keeps the loops inside both
    // images.
    double strongest = 1.0;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y) {
        for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
            strongest = std::max(strongest, contrast(before.pixel(x, y), after.pixel(x, y)));
        }
    }
    return strongest;
}

QStandardItemModel* sampleModel(QObject* parent) {
    // The view passed as parent deletes the model, and the model deletes its items. The size is
    // given at once, so setItem below fills cells that already exist.
    auto* model = new QStandardItemModel(3, 2, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Kind")});
    const char* names[] = {"Wall", "Roof", "Window"};
    for (int row = 0; row < 3; ++row) {
        auto* item = new QStandardItem(QString::fromLatin1(names[row]));
        item->setCheckable(row == 0);
        item->setCheckState(row == 0 ? Qt::Checked : Qt::Unchecked);
        model->setItem(row, 0, item);
        model->setItem(row, 1, new QStandardItem(QStringLiteral("Mesh")));
    }
    return model;
}

// Paints a popover's window (shadow, frame and content) as it would look when open.
class PopoverPreview : public QWidget {
public:
    // The popover is created as a child of the preview and deleted with it. The member is public
    // so that the gallery entry can fill it after construction.
    explicit PopoverPreview(QWidget* parent) : QWidget(parent), popover(new Popover(this)) {}
    Popover* popover;

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        // The popover itself is not shown, and its content is set after construction, so it has to
        // be brought to its size here before it is grabbed.
        popover->adjustSize();
        QPainter painter(this);
        painter.drawPixmap(0, 0, popover->grab());
    }
};

// The order of the entries is the order of the rows in the picture, and their heights add up to
// its height. All of them are 180 wide, the width that the gallery's columns are laid out for, so
// a wider entry would run into the next column.
std::vector<GalleryEntry> galleryEntries() {
    const QSize line(180, 36);
    return {
        {"QPushButton", [](QWidget* p) { return new QPushButton(QStringLiteral("Render"), p); }, line},
        {"QPushButton default",
         [](QWidget* p) {
             auto* b = new QPushButton(QStringLiteral("Save"), p);
             b->setDefault(true);
             return b;
         },
         line},
        {"QPushButton menu",
         [](QWidget* p) {
             auto* b = new QPushButton(QStringLiteral("Export"), p);
             // An empty menu is enough, since having a menu at all is what adds the indicator.
             // setMenu does not take ownership; the menu is a child of the button and goes with
             // it.
             b->setMenu(new QMenu(b));
             return b;
         },
         line},
        {"QPushButton disabled",
         [](QWidget* p) {
             auto* b = new QPushButton(QStringLiteral("Bake"), p);
             b->setEnabled(false);
             return b;
         },
         line},
        {"QCheckBox",
         [](QWidget* p) {
             auto* b = new QCheckBox(QStringLiteral("Cast shadows"), p);
             b->setChecked(true);
             return b;
         },
         line,
         [](QWidget* w) { static_cast<QCheckBox*>(w)->setChecked(false); }},
        {"QRadioButton",
         [](QWidget* p) {
             auto* b = new QRadioButton(QStringLiteral("Ray path"), p);
             b->setChecked(true);
             return b;
         },
         line,
         [](QWidget* w) {
             auto* b = static_cast<QRadioButton*>(w);
             // Qt does not let the checked button of an auto-exclusive group be unchecked, so the
             // exclusion is switched off before the check is cleared.
             b->setAutoExclusive(false);
             b->setChecked(false);
         }},
        {"QTabBar",
         [](QWidget* p) {
             auto* b = new QTabBar(p);
             b->setTabsClosable(true);
             b->addTab(QStringLiteral("Scene"));
             b->addTab(QStringLiteral("Sun"));
             // The first tab is made current explicitly, so the change to the second one moves the
             // selection.
             b->setCurrentIndex(0);
             return b;
         },
         line,
         [](QWidget* w) { static_cast<QTabBar*>(w)->setCurrentIndex(1); }},
        {"QProgressBar",
         [](QWidget* p) {
             auto* b = new QProgressBar(p);
             b->setValue(60);
             return b;
         },
         line,
         [](QWidget* w) { static_cast<QProgressBar*>(w)->setValue(20); }},
        {"QLineEdit",
         [](QWidget* p) {
             auto* e = new QLineEdit(QStringLiteral("Living room"), p);
             return e;
         },
         line,
         [](QWidget* w) { static_cast<QLineEdit*>(w)->setText(QStringLiteral("Kitchen")); }},
        {"QSpinBox",
         [](QWidget* p) {
             auto* s = new QSpinBox(p);
             s->setValue(42);
             return s;
         },
         line,
         [](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(7); }},
        {"QComboBox",
         [](QWidget* p) {
             auto* c = new QComboBox(p);
             // Adding items to an empty combo box makes the first one current, so "Metres" is
             // shown and index 1 is a real change.
             c->addItems({QStringLiteral("Metres"), QStringLiteral("Feet")});
             return c;
         },
         line,
         [](QWidget* w) { static_cast<QComboBox*>(w)->setCurrentIndex(1); }},
        {"QSlider",
         [](QWidget* p) {
             auto* s = new QSlider(Qt::Horizontal, p);
             s->setValue(40);
             return s;
         },
         line,
         [](QWidget* w) { static_cast<QSlider*>(w)->setValue(80); }},
        {"QScrollBar",
         [](QWidget* p) {
             auto* s = new QScrollBar(Qt::Horizontal, p);
             s->setRange(0, 100);
             // The page step sets the length of the handle in relation to the range, so the handle
             // takes a good part of the bar and leaves track on both sides.
             s->setPageStep(30);
             s->setValue(30);
             return s;
         },
         QSize(180, 16)},
        {"QDial",
         [](QWidget* p) {
             auto* d = new QDial(p);
             d->setValue(30);
             d->setNotchesVisible(true);
             return d;
         },
         QSize(180, 72),
         [](QWidget* w) { static_cast<QDial*>(w)->setValue(70); }},
        {"QToolButton",
         [](QWidget* p) {
             auto* b = new QToolButton(p);
             b->setText(QStringLiteral("Tools"));
             b->setToolButtonStyle(Qt::ToolButtonTextOnly);
             b->setMenu(new QMenu(b));
             // A button that is not checkable ignores setChecked, so this has to come first.
             b->setCheckable(true);
             b->setChecked(true);
             return b;
         },
         line,
         [](QWidget* w) { static_cast<QToolButton*>(w)->setChecked(false); }},
        {"QGroupBox",
         [](QWidget* p) {
             auto* g = new QGroupBox(QStringLiteral("Heliodon"), p);
             // A group box becomes checked when it is made checkable, so the change only has to
             // clear it.
             g->setCheckable(true);
             return g;
         },
         QSize(180, 60),
         [](QWidget* w) { static_cast<QGroupBox*>(w)->setChecked(false); }},
        {"QFrame HLine",
         [](QWidget* p) {
             auto* f = new QFrame(p);
             f->setFrameShape(QFrame::HLine);
             return f;
         },
         QSize(180, 12)},
        {"QTableView",
         [](QWidget* p) {
             auto* v = new QTableView(p);
             v->setModel(sampleModel(v));
             // The selection needs rows to act on, so it follows setModel. It shows a selected row
             // beside ordinary ones in the same picture.
             v->selectRow(1);
             return v;
         },
         QSize(180, 120)},
        {"QTreeView",
         [](QWidget* p) {
             auto* v = new QTreeView(p);
             auto* model = sampleModel(v);
             // One child is enough to make the first row expandable, so that the tree has a branch
             // arrow to draw.
             model->item(0, 0)->appendRow(new QStandardItem(QStringLiteral("Brick")));
             v->setModel(model);
             v->setCurrentIndex(model->index(1, 0));
             return v;
         },
         QSize(180, 120)},
        {"QListView",
         [](QWidget* p) {
             auto* v = new QListView(p);
             v->setModel(sampleModel(v));
             v->setCurrentIndex(v->model()->index(2, 0));
             return v;
         },
         QSize(180, 100)},
        {"QMenuBar",
         [](QWidget* p) {
             auto* m = new QMenuBar(p);
             m->addMenu(QStringLiteral("&File"));
             m->addMenu(QStringLiteral("&Edit"));
             return m;
         },
         QSize(180, 28)},
        {"QMenu",
         [](QWidget* p) {
             auto* m = new QMenu(p);
             // A menu is a popup window by default. As a plain widget it can be placed inside the
             // holder and rendered like the other entries.
             m->setWindowFlags(Qt::Widget);
             m->addAction(QStringLiteral("Open"))->setShortcut(ctrlKey(Qt::Key_O));
             auto* check = m->addAction(QStringLiteral("Grid"));
             check->setCheckable(true);
             check->setChecked(true);
             m->addSeparator();
             m->addMenu(QStringLiteral("Recent"));
             return m;
         },
         QSize(180, 150)},
        {"QToolBar",
         [](QWidget* p) {
             // The tool bar is shown in a main window, whose layout places it. The Qt::Widget flag
             // keeps that window a child of the holder and not a window of its own.
             auto* w = new QMainWindow(p, Qt::Widget);
             auto* bar = w->addToolBar(QStringLiteral("Main"));
             bar->addAction(QStringLiteral("Move"));
             bar->addSeparator();
             bar->addAction(QStringLiteral("Rotate"));
             return w;
         },
         QSize(180, 44)},
        // The toolkit's own widgets.
        {"Label H3 / S1",
         [](QWidget* p) {
             auto* w = new QWidget(p);
             auto* layout = new QHBoxLayout(w);
             // The margins are removed so that the row can use the full 180 by 36 pixels; the
             // other composite entries do the same.
             layout->setContentsMargins(0, 0, 0, 0);
             auto* title = new quorin::noon::Label(QStringLiteral("Sunlight"), w);
             title->setRole(Theme::H3);
             auto* note = new quorin::noon::Label(QStringLiteral("10:42"), w);
             note->setRole(Theme::S1);
             layout->addWidget(title);
             layout->addWidget(note);
             return w;
         },
         line},
        {"Switch",
         [](QWidget* p) {
             auto* w = new QWidget(p);
             auto* layout = new QHBoxLayout(w);
             layout->setContentsMargins(0, 0, 0, 0);
             auto* on = new Switch(w);
             on->setText(QStringLiteral("Sun"));
             on->setChecked(true);
             auto* off = new Switch(w);
             off->setText(QStringLiteral("Fog"));
             layout->addWidget(on);
             layout->addWidget(off);
             return w;
         },
         line},
        {"SegmentedControl",
         [](QWidget* p) {
             auto* c = new SegmentedControl(p);
             c->addItem(QStringLiteral("Plan"));
             c->addItem(QStringLiteral("3D"), {}, QStringLiteral("2"));
             c->addItem(QStringLiteral("Sun"));
             c->setCurrentIndex(1);
             c->setItemsShouldExpand(true);
             return c;
         },
         line},
        {"LineEdit warning",
         [](QWidget* p) {
             auto* e = new LineEdit(p);
             e->setText(QStringLiteral("C:/Projects"));
             // The icon comes from the application's style and not from the style being drawn, so
             // both pictures of this entry contain the same icon and differ in the rest.
             e->setIcon(QApplication::style()->standardIcon(QStyle::SP_DirIcon));
             e->setStatus(LineEdit::Warning);
             return e;
         },
         line},
        {"StatusBadgeWidget",
         [](QWidget* p) {
             auto* w = new QWidget(p);
             auto* layout = new QHBoxLayout(w);
             layout->setContentsMargins(0, 0, 0, 0);
             layout->addWidget(new quorin::noon::Label(QStringLiteral("All"), w));
             for (const StatusBadge badge :
                  {StatusBadge::Success, StatusBadge::Info, StatusBadge::Warning, StatusBadge::Error}) {
                 auto* b = new StatusBadgeWidget(w);
                 b->setBadge(badge);
                 layout->addWidget(b);
             }
             auto* small = new StatusBadgeWidget(w);
             small->setBadgeSize(StatusBadgeSize::Small);
             small->setBadge(StatusBadge::Error);
             layout->addWidget(small);
             return w;
         },
         line},
        {"PopoverButton",
         [](QWidget* p) { return new PopoverButton(QStringLiteral("Archetype: Villa"), QIcon(), p); }, line},
        {"ActionButton",
         [](QWidget* p) {
             auto* b = new ActionButton(p);
             // The action is a child of the button, so it lives exactly as long as the button that
             // uses it.
             auto* action = new Action(QStringLiteral("Start rendering"), b);
             b->setAction(action);
             return b;
         },
         line},
        {"CommandLinkButton",
         [](QWidget* p) {
             auto* b = new CommandLinkButton(p);
             b->setText(QStringLiteral("New project"));
             b->setDescription(QStringLiteral("Start from an empty scene"));
             b->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileIcon));
             return b;
         },
         QSize(180, 64)},
        {"IconWidget",
         [](QWidget* p) {
             auto* i = new IconWidget(p);
             i->setIconSize(QSize(24, 24));
             i->setIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
             return i;
         },
         line},
        {"Popover",
         [](QWidget* p) {
             // The popover is a window of its own: its picture is shown in place.
             auto* preview = new PopoverPreview(p);
             auto* content = new quorin::noon::Label(QStringLiteral("Signed in as Ada"));
             preview->popover->setContentWidget(content);
             preview->popover->setPadding(QMargins(8, 8, 8, 8));
             return preview;
         },
         QSize(180, 84)},
    };
}

} // namespace

TEST(GalleryTest, EveryStandardWidgetIsDrawnByTheStyleUnderBothThemes) {
    // Saved before anything touches the application's palette, which the loop below changes
    // repeatedly, and restored at the end for the tests that follow.
    const QPalette palette = QApplication::palette();
    NoonStyle style;
    style.setAnimationsEnabled(false);
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_NE(fusion, nullptr);
    const std::vector<GalleryEntry> entries = galleryEntries();
    // The column number is the index: 0 is the light theme and 1 the dark one.
    const Theme themes[] = {Theme(kLight), Theme(kDark)};
    constexpr int nameWidth = 150;
    constexpr int margin = 8;
    int height = margin;
    for (const GalleryEntry& entry : entries) height += entry.size.height() + margin;
    // The picture has the names, the style in light, the style in dark and then Fusion. With 8
    // pixels on both sides a column is 196 wide, so the whole is 150 + 3 * 196 = 738 wide.
    const int columnWidth = 180 + 2 * margin;
    QImage gallery(nameWidth + 3 * columnWidth, height, QImage::Format_ARGB32_Premultiplied);
    // The grey stays visible behind the names and the Fusion column, because only the style's two
    // columns are filled with their theme's paper.
    gallery.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&gallery);
    painter.setFont(themes[0].fontRegular);

    for (int column = 0; column < 2; ++column) {
        style.setTheme(themes[column]);
        const QColor paper = themes[column].backgroundColorMain1;
        painter.fillRect(QRect(nameWidth + column * columnWidth, 0, columnWidth, height), paper);
        int y = margin;
        for (const GalleryEntry& entry : entries) {
            const QImage ours = renderWidget(entry, &style, paper);
            // Widgets take their palette from the application, so Fusion is rendered with its own
            // standard palette in force. The style's palette has to be set again before its next
            // picture, or it would be drawn in Fusion's colours.
            QApplication::setPalette(fusion->standardPalette());
            const QImage theirs = renderWidget(entry, fusion.get(), paper);
            QApplication::setPalette(style.standardPalette());
            EXPECT_NE(ours, theirs) << entry.name.toStdString() << " looks as Fusion draws it";
            // Widget by widget: a change of state that Fusion shows legibly, the style shows too.
            // A change that recolours whole areas (a check box's fill) is seen from about 2.5:1
            // between before and after; a needle lost on its knob leaves only the value arc, near 2:1.
            if (entry.change) {
                // The changed picture comes from a new widget that is built in the same way, so it
                // differs from the first one by the entry's change alone.
                const QImage oursChanged = renderWidget(entry, &style, paper, true);
                QApplication::setPalette(fusion->standardPalette());
                const QImage theirsChanged = renderWidget(entry, fusion.get(), paper, true);
                QApplication::setPalette(style.standardPalette());
                const double theirsShow = changeContrast(theirs, theirsChanged);
                // Fusion is the yardstick. Where its own change stays below 2.5, nothing is asked
                // of the style for this entry.
                if (theirsShow >= 2.5) {
                    EXPECT_GE(changeContrast(ours, oursChanged), 2.5)
                        << entry.name.toStdString() << (column == 0 ? " (light)" : " (dark)")
                        << " shows a change of its state less legibly than Fusion (" << theirsShow << ")";
                }
            }
            // The paper goes through composed to get the rounding of the filled image. This check
            // catches a widget that painted nothing, which would also differ from Fusion's picture
            // and pass the comparison above.
            EXPECT_GT(inkIn(ours, ours.rect(), composed(Qt::transparent, paper)), 0) << entry.name.toStdString();
            painter.drawImage(nameWidth + column * columnWidth + margin, y, ours);
            // Names and Fusion's pictures go in once, during the light round, so the third column
            // shows Fusion on the light theme's paper.
            if (column == 0) {
                painter.drawImage(nameWidth + 2 * columnWidth + margin, y, theirs);
                painter.setPen(Qt::white);
                painter.drawText(QRect(margin, y, nameWidth - margin, entry.size.height()),
                                 Qt::AlignLeft | Qt::AlignVCenter, entry.name);
            }
            // Advances exactly as the height was added up before the loop, so the last row ends
            // one margin above the bottom of the picture.
            y += entry.size.height() + margin;
        }
    }
    // The painter has to release the image before it is saved.
    painter.end();
    // The palette is put back before the ASSERT below, which leaves the test at once when the
    // picture cannot be saved.
    QApplication::setPalette(palette);
    const auto path = quorin::test::testOutputDir("ui") / "widget-gallery.png";
    ASSERT_TRUE(gallery.save(QString::fromStdString(path.string())));
}
