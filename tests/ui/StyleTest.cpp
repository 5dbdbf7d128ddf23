// The application style on real widgets: theme changes, polish, metrics, hints, sizes and
// rectangles, standard icons, widget animations driven by setting their time, the event filters,
// the combo-box popup delegate, the caption buttons and title bar, and the command action.
#include "noon/style/ComboBoxDelegate.h"
#include "noon/style/EventFilters.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StyleOptions.h"
#include "noon/style/StyleState.h"
#include "noon/style/WidgetAnimation.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/Action.h"
#include "noon/widgets/RoundedFocusFrame.h"
#include "noon/widgets/Switch.h"
#include "noon/widgets/WindowsTitleBar.h"
#include "support/TestHome.h"
#include "ui/support/ThemeFiles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyleOption>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quorin::noon;

namespace {

using quorin::test::kDark;
using quorin::test::kLight;

// Every case gets its own style; the application palette that a repolish sets is put back.
class StyleTest : public ::testing::Test {
protected:
    // A theme change writes the application palette and the pixmap cache belongs to the whole
    // process, so both would leak from one case into the next. The palette goes back to what it
    // was when the fixture was built, and the cache is emptied rather than restored.
    void TearDown() override {
        QApplication::setPalette(m_palette);
        QPixmapCache::clear();
    }

    // Looks at direct children, not at grandchildren. The dynamic_cast matches on the C++ type, so
    // a filter class can be found without Qt's own type information, and a subclass of T counts as
    // well.
    template <typename T>
    static bool hasChildOfType(const QObject* object) {
        for (const QObject* child : object->children()) {
            if (dynamic_cast<const T*>(child) != nullptr) return true;
        }
        return false;
    }

    // A widget does not own the style given to setStyle. As a fixture member the style outlives
    // the widgets that the test bodies create on the stack, so those can still reach it while they
    // are destroyed.
    NoonStyle style;

private:
    // Read while the fixture is constructed, before the test body can call setTheme, so it holds
    // the palette from before the case.
    QPalette m_palette = QApplication::palette();
};

} // namespace

TEST_F(StyleTest, EqualThemeChangesNothingAndADifferentOneRepolishes) {
    QSignalSpy themeSpy(&style, &NoonStyle::themeChanged);
    // The red pixmap is a marker in the shared cache: whether it can still be found tells whether
    // setTheme emptied the cache.
    QPixmap kept(4, 4);
    kept.fill(Qt::red);
    QPixmapCache::insert(QStringLiteral("kept"), kept);
    // A default Theme equals the one the style starts with, so setTheme has to return early: no
    // signal, the marker still cached and no font metrics made. The metrics stay null until a
    // theme that differs arrives.
    style.setTheme(Theme());
    EXPECT_EQ(themeSpy.count(), 0);
    QPixmap found;
    EXPECT_TRUE(QPixmapCache::find(QStringLiteral("kept"), &found));
    EXPECT_EQ(style.fontMetrics(), nullptr);

    // A theme that differs runs the whole change: one signal, an emptied cache so that no pixmap
    // drawn in the old colours is used again, and font metrics that now exist.
    style.setTheme(Theme(kDark));
    EXPECT_EQ(themeSpy.count(), 1);
    EXPECT_FALSE(QPixmapCache::find(QStringLiteral("kept"), &found));
    EXPECT_EQ(style.theme().name, QStringLiteral("Dark"));
    EXPECT_NE(style.fontMetrics(), nullptr);
    // The colour is checked in two places because they are separate results: the palette pushed to
    // the application, and the one the style hands out when asked for its standard palette.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x1f, 0x1f, 0x1f));
    EXPECT_EQ(style.standardPalette().color(QPalette::Window), QColor(0x1f, 0x1f, 0x1f));
}

TEST_F(StyleTest, PolishSetsFontsPoliciesAndFilters) {
    style.setTheme(Theme(kLight));
    QLabel label;
    // A font set by hand before polishing has to survive it. Size 21 and a serif family are
    // unlikely to match a theme font, so a polish that overwrote them would show.
    const QFont labelFont(QStringLiteral("Serif"), 21);
    label.setFont(labelFont);
    label.setStyle(&style);
    // ensurePolished makes Qt call the style's polish at once; otherwise that would wait until the
    // widget is first shown.
    label.ensurePolished();
    EXPECT_EQ(label.font().pointSize(), 21);
    EXPECT_EQ(label.font().family(), labelFont.family());

    QToolButton toolButton;
    toolButton.setStyle(&style);
    toolButton.ensurePolished();
    EXPECT_EQ(toolButton.font().weight(), QFont::Bold);
    EXPECT_EQ(toolButton.popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_TRUE(toolButton.testAttribute(Qt::WA_Hover));

    // The slider starts with an orientation and a focus policy other than those expected after
    // polishing, so neither check can pass merely because polish left the widget alone.
    QSlider slider(Qt::Vertical);
    slider.setFocusPolicy(Qt::WheelFocus);
    slider.setStyle(&style);
    slider.ensurePolished();
    EXPECT_EQ(slider.orientation(), Qt::Horizontal);
    // StrongFocus is WheelFocus without the wheel: Tab and clicks still give the slider the focus,
    // scrolling over it does not.
    EXPECT_EQ(slider.focusPolicy(), Qt::StrongFocus);
    // The filter is found as a child of the slider, so it is deleted along with the widget it
    // watches.
    EXPECT_TRUE(hasChildOfType<MouseWheelBlockerEventFilter>(&slider));

    QPushButton button(QStringLiteral("Go"));
    button.setStyle(&style);
    button.ensurePolished();
    EXPECT_EQ(button.focusPolicy(), Qt::TabFocus);
    EXPECT_GE(button.minimumHeight(), 28);
}

// A window of many controls holds a focus frame only where a ring shows: none before any control
// has the focus, the focused control's, and the one of the control that lost it until its ring has
// faded. A spin box's ring is its line edit's; a control that goes takes its frame with it.
TEST_F(StyleTest, OnlyTheFocusedControlAndARingStillFadingHaveAFocusFrame) {
    style.setTheme(Theme(kLight));
    QWidget window;
    window.setStyle(&style);
    auto* grid = new QGridLayout(&window);
    // Sixty rows of four controls and one spin box make 241 controls, enough that a frame made per
    // control would stand out against the expected counts of 0 and 1.
    constexpr int rows = 60;
    for (int row = 0; row < rows; ++row) {
        grid->addWidget(new QLineEdit, row, 0);
        grid->addWidget(new QPushButton(QStringLiteral("Go")), row, 1);
        grid->addWidget(new QCheckBox(QStringLiteral("On")), row, 2);
        grid->addWidget(new QSlider(Qt::Horizontal), row, 3);
    }
    auto* spinBox = new QSpinBox;
    grid->addWidget(spinBox, rows, 0);
    auto* edit = qobject_cast<QLineEdit*>(grid->itemAtPosition(0, 0)->widget());
    auto* slider = qobject_cast<QSlider*>(grid->itemAtPosition(1, 3)->widget());
    // QWidget::setStyle does not reach child widgets, so each one is given the style itself. The
    // search is recursive and therefore also finds the line edit inside the spin box, which is
    // where that control's ring belongs.
    for (QWidget* child : window.findChildren<QWidget*>()) child->setStyle(&style);
    // The window itself holds the focus first, so that no control has it.
    window.setFocusPolicy(Qt::StrongFocus);
    window.setFocus();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Counts afresh at each call and searches the whole tree below the window, so a frame is found
    // whichever widget inside the window is its parent.
    const auto frames = [&] { return window.findChildren<QFocusFrame*>().size(); };
    ASSERT_EQ(QApplication::focusWidget(), &window);
    EXPECT_EQ(frames(), 0) << "frames for controls that have no focus";

    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    // The pointer is kept so that later checks can tell the same frame living on from a new one
    // made in its place.
    QFocusFrame* ring = focusFrameOf(edit);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->widget(), edit);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(frames(), 1);

    // The spin box takes the focus: its line edit's ring grows while the edit's fades, then goes.
    spinBox->setFocus();
    // The ring is looked up through the inner line edit, not through the spin box that was asked
    // to take the focus.
    ASSERT_NE(focusFrameOf(spinBox->findChild<QLineEdit*>()), nullptr);
    EXPECT_EQ(focusFrameOf(edit), ring) << "the ring that lost the focus goes before it has faded";
    // qWaitFor runs the event loop, which lets the fade advance, and returns as soon as the
    // condition holds. The 5000 ms are an upper limit for slow machines, not the length of the
    // fade.
    EXPECT_TRUE(QTest::qWaitFor([&] { return focusFrameOf(edit) == nullptr; }, 5000))
        << "the faded ring's frame stays";
    EXPECT_EQ(frames(), 1);

    // Back before the fade has ended: the same frame draws the ring again, and it stays after the
    // time its fade would have taken (the spin box's ring, which faded later, has gone by then).
    slider->setFocus();
    // Three focus changes follow each other without the event loop running in between, so the
    // slider's fade has no time to finish before the focus returns.
    QFocusFrame* sliderRing = focusFrameOf(slider);
    ASSERT_NE(sliderRing, nullptr);
    spinBox->setFocus();
    slider->setFocus();
    EXPECT_EQ(focusFrameOf(slider), sliderRing);
    // The spin box lost the focus after the slider did, so once its ring has gone, a fade still
    // pending for the slider would have run out too. That makes the next two checks meaningful.
    EXPECT_TRUE(QTest::qWaitFor([&] { return focusFrameOf(spinBox->findChild<QLineEdit*>()) == nullptr; }, 5000));
    EXPECT_EQ(focusFrameOf(slider), sliderRing) << "the focused control's ring went with an earlier fade";
    EXPECT_TRUE(sliderRing->isVisible());

    // The focused control goes: so does its frame.
    delete slider;
    // Objects given to deleteLater are destroyed when their DeferredDelete event is delivered.
    // Sending those events by hand, with nullptr for all receivers, does not leave it to the event
    // loop to get to them.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The other rings faded out above, so reaching zero depends on the deleted slider's frame
    // alone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames() == 0; }, 5000)) << frames() << " frames left";
}

// A control that shapes its own ring (the switch) gets a rounded frame of its radii while it has
// the focus, and none before; radii asked for while the ring shows reach its frame.
TEST_F(StyleTest, AControlShapingItsRingHasARoundedFrameOfItsRadiiOnlyWhileFocused) {
    style.setTheme(Theme(kLight));
    QWidget window;
    window.setStyle(&style);
    window.setFocusPolicy(Qt::StrongFocus);
    auto* toggle = new Switch(&window);
    // The window's style does not pass to its children, so the switch needs its own call.
    toggle->setStyle(&style);
    // The switch's radii are asked for again under its new style.
    window.setFocus();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(window.findChildren<QFocusFrame*>().isEmpty()) << "a frame for a switch without the focus";

    toggle->setFocus();
    // The cast checks two things at once: that the switch has a frame at all, and that it is the
    // rounded kind and not a plain QFocusFrame.
    auto* ring = qobject_cast<RoundedFocusFrame*>(focusFrameOf(toggle));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->widget(), toggle);
    // Before other radii are asked for, the frame has the theme's border radius at its corners.
    EXPECT_EQ(ring->radiuses(), RadiusesF(style.theme().borderRadius));
    // Asking again while the ring shows has to change the frame already there. The old pointer
    // sees 7.5, and the count of one below rules out a second frame laid over the first.
    showFocusRing(toggle, RadiusesF(7.5));
    EXPECT_EQ(ring->radiuses(), RadiusesF(7.5));
    EXPECT_EQ(window.findChildren<QFocusFrame*>().size(), 1);
}

TEST_F(StyleTest, OnlyComboBoxPopupsGetTheViewFilterAndTheDelegate) {
    QComboBox combo;
    combo.addItems({QStringLiteral("One"), QStringLiteral("Two")});
    combo.setStyle(&style);
    combo.ensurePolished();
    // The delegate comes from polishing: the test never sets one, so finding a ComboBoxDelegate
    // here shows that the style put it in place of Qt's own.
    EXPECT_NE(dynamic_cast<ComboBoxDelegate*>(combo.itemDelegate()), nullptr);
    EXPECT_EQ(combo.sizeAdjustPolicy(), QComboBox::AdjustToContents);
    QAbstractItemView* popupView = combo.view();
    // The popup's view is a widget of its own and has to be given the style and polished
    // separately from the combo box.
    popupView->setStyle(&style);
    popupView->ensurePolished();
    EXPECT_TRUE(hasChildOfType<ComboboxItemViewFilter>(popupView));
    // The counter-example: a widget that is not a combo box's popup view goes through the same
    // polish and has to come out without the filter.
    QLineEdit lineEdit;
    lineEdit.setStyle(&style);
    lineEdit.ensurePolished();
    EXPECT_FALSE(hasChildOfType<ComboboxItemViewFilter>(&lineEdit));
}

TEST_F(StyleTest, TextRoleIsARegisteredMetatype) {
    // A lookup by name succeeds only if the type was registered under exactly this fully qualified
    // spelling. It stands before the QVariant line because fromValue can register the type itself
    // and would then hide a missing registration.
    EXPECT_NE(QMetaType::type("quorin::noon::Theme::TextRole"), QMetaType::UnknownType);
    EXPECT_EQ(QVariant::fromValue(Theme::H2).value<Theme::TextRole>(), Theme::H2);
}

TEST_F(StyleTest, UnpolishTakesBackHoverAndFont) {
    style.setTheme(Theme(kLight));
    QPushButton button(QStringLiteral("Go"));
    button.setStyle(&style);
    button.ensurePolished();
    ASSERT_TRUE(button.testAttribute(Qt::WA_Hover));
    // Called directly while the button still has the style, so what is checked afterwards is the
    // work of unpolish alone and not that of a new style taking over.
    style.unpolish(&button);
    EXPECT_FALSE(button.testAttribute(Qt::WA_Hover));
    EXPECT_TRUE(button.testAttribute(Qt::WA_OpaquePaintEvent));
    // The weight checked is the one left after unpolish, so a font that polish had given the
    // button would show here if it differs from medium.
    EXPECT_EQ(button.font().weight(), QFont::Medium);
}

TEST_F(StyleTest, MenuFromTheMenuBarMovesForItsShadow) {
    QMenuBar bar;
    // The menu bar as parent is what marks this menu as opened from the bar; the submenu further
    // down differs from it just in that.
    QMenu menu(&bar);
    menu.setStyle(&style);
    menu.ensurePolished();
    // The shadow is drawn inside the menu's own window, which therefore has to be see-through and
    // without a system frame.
    EXPECT_TRUE(menu.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(menu.windowFlags().testFlag(Qt::FramelessWindowHint));
    menu.setGeometry(100, 100, 60, 40);
    QShowEvent show;
    // The show event is sent by hand, so the move can be checked without opening a popup on the
    // platform.
    QApplication::sendEvent(&menu, &show);
    // The window goes 16 pixels left and 8 up, from (100, 100) to (84, 92), so that the visible
    // menu keeps its place despite the shadow margin around it.
    EXPECT_EQ(menu.geometry().topLeft(), QPoint(100 - 16, 100 - 8));

    QMenu submenu(&menu); // opened from a menu, not from the bar: stays where it is
    submenu.setStyle(&style);
    submenu.ensurePolished();
    submenu.setGeometry(100, 100, 60, 40);
    QApplication::sendEvent(&submenu, &show);
    EXPECT_EQ(submenu.geometry().topLeft(), QPoint(100, 100));
}

TEST_F(StyleTest, ComboPopupViewWidensToItsWidestItem) {
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("A very long entry of the popup list")));
    QListView view;
    view.setModel(&model);
    view.setMinimumWidth(10);
    // No style is set on this view, so the filter is made by hand. Constructing it is enough to
    // attach it: there is no installEventFilter call here.
    new ComboboxItemViewFilter(&view);
    QShowEvent show;
    QApplication::sendEvent(&view, &show);
    // The show event is the moment of measuring: the minimum width rises from 10 to the size hint
    // of the column, which covers the long entry.
    EXPECT_EQ(view.minimumWidth(), view.sizeHintForColumn(0));
    EXPECT_GT(view.minimumWidth(), 10);
}

TEST_F(StyleTest, AutoIconColour) {
    // Null is allowed in both functions: reading gives false, and setting, in the last line, does
    // nothing. A widget that was never configured counts as enabled.
    EXPECT_FALSE(isAutoIconColorEnabled(nullptr));
    QWidget widget;
    EXPECT_TRUE(isAutoIconColorEnabled(&widget));
    setAutoIconColorEnabled(&widget, false);
    EXPECT_FALSE(isAutoIconColorEnabled(&widget));
    setAutoIconColorEnabled(nullptr, false);
}

TEST_F(StyleTest, PixelMetricsAndHintsComeFromTheTheme) {
    struct Case {
        QStyle::PixelMetric metric;
        int value;
    };
    // Each row pairs a metric with its value in pixels. PM_CommandLinkButtonIconSize has no QStyle
    // prefix because it is a metric the library adds to Qt's own.
    const Case cases[] = {
        {QStyle::PM_TreeViewIndentation, 20},  {QStyle::PM_HeaderDefaultSectionSizeHorizontal, 144},
        {QStyle::PM_ScrollBarExtent, 12},      {QStyle::PM_TabBarScrollButtonWidth, 40},
        {QStyle::PM_LayoutLeftMargin, 16},     {QStyle::PM_ButtonMargin, 8},
        {QStyle::PM_IndicatorWidth, 16},       {QStyle::PM_DefaultFrameWidth, 0},
        {QStyle::PM_MaximumDragDistance, -1},  {QStyle::PM_TabBarTabOverlap, 6},
        {QStyle::PM_LargeIconSize, 24},        {QStyle::PM_IconViewIconSize, 24},
        {PM_CommandLinkButtonIconSize, 24},    {QStyle::PM_FocusFrameHMargin, 4},
    };
    // The metric's number is printed on a failure; without it a failing row of the table could not
    // be told from the others.
    for (const Case& c : cases) EXPECT_EQ(style.pixelMetric(c.metric), c.value) << c.metric;
    QStyleOptionSlider slider;
    slider.rect = QRect(0, 0, 100, 20);
    // The space is the slider's length less the handle's 16 pixels: 100 - 16 = 84.
    EXPECT_EQ(style.pixelMetric(QStyle::PM_SliderSpaceAvailable, &slider), 84);

    EXPECT_EQ(style.styleHint(QStyle::SH_Widget_Animation_Duration), 192);
    // This hint depends on a switch of the style and not on the theme, so it is read before and
    // after the switch is turned on.
    EXPECT_EQ(style.styleHint(QStyle::SH_ComboBox_Popup), 0);
    style.setUseMenuForComboBoxPopup(true);
    EXPECT_EQ(style.styleHint(QStyle::SH_ComboBox_Popup), 1);
    // styleHint returns an int, so the colour travels as its packed ARGB value. The cast back to
    // QRgb is needed because an opaque colour has its top bit set and comes out negative as an
    // int.
    EXPECT_EQ(static_cast<QRgb>(style.styleHint(QStyle::SH_Table_GridLineColor)),
              style.theme().neutralAlternativeColor.rgba());
    EXPECT_EQ(style.styleHint(QStyle::SH_ToolTip_FallAsleepDelay), 2500);
    QWidget widget;
    widget.resize(30, 20);
    QStyleHintReturnMask mask;
    // The hint has two results: the return value says whether a mask applies, and the region is
    // written into the mask object, here the widget's full 30 x 20. Without a widget there is
    // nothing to measure, so the answer is 0.
    EXPECT_EQ(style.styleHint(QStyle::SH_FocusFrame_Mask, nullptr, &widget, &mask), 1);
    EXPECT_EQ(mask.region, QRegion(0, 0, 30, 20));
    EXPECT_EQ(style.styleHint(QStyle::SH_FocusFrame_Mask, nullptr, nullptr, &mask), 0);
}

TEST_F(StyleTest, SizesFromContents) {
    QStyleOptionButton button;
    button.text = QStringLiteral("Apply");
    button.features = QStyleOptionButton::HasMenu;
    // The expected width is built on the option's own font metrics, so the check holds whatever
    // font the machine has.
    const int advance = button.fontMetrics.horizontalAdvance(button.text);
    const QSize pushSize = style.sizeFromContents(QStyle::CT_PushButton, &button, QSize(40, 14));
    // The width is the text's advance plus 52 pixels of fixed parts; the 40 passed in as contents
    // does not enter it. The height of 14 is raised to 28.
    EXPECT_EQ(pushSize, QSize(advance + 4 + 16 + 8 + 16 + 8, 28));
    QWidget narrow;
    narrow.setMaximumWidth(30);
    // A widget's maximum width wins over the computed size, even when the text no longer fits.
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_PushButton, &button, QSize(40, 14), &narrow).width(), 30);

    QStyleOptionTab tab;
    // Tab widths are held between 168 and 252: a width of 10 is raised to the lower bound and 1000
    // is cut to the upper.
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_TabBarTab, &tab, QSize(10, 10)), QSize(168, 36));
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_TabBarTab, &tab, QSize(1000, 10)).width(), 252);

    QStyleOptionMenuItem separator;
    separator.menuItemType = QStyleOptionMenuItem::Separator;
    // An invalid contents size is passed on purpose: a separator's 9 x 9 does not depend on it.
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_MenuItem, &separator, QSize()), QSize(9, 9));
    QStyleOptionSpinBox spin;
    spin.frame = true;
    // The width is the contents' 50, plus 28 and the 2 that go with the frame, 80 in all; the
    // height of 10 is raised to 28.
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_SpinBox, &spin, QSize(50, 10)), QSize(50 + 28 + 2, 28));
}

TEST_F(StyleTest, SubRectanglesAndHitTests) {
    QStyleOptionSlider bar;
    bar.orientation = Qt::Horizontal;
    bar.rect = QRect(0, 0, 200, 12);
    // With nothing to scroll, minimum equal to maximum, the handle fills the whole bar.
    bar.minimum = bar.maximum = 5;
    EXPECT_EQ(style.subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider), bar.rect);
    // Now the range is 100 and a page is 100, so the handle takes 100 / (100 + 100), half of the
    // groove. Of the bar's 200 pixels, 2 off either end leave 196, and half of that is 98. The
    // position equals the minimum, so the handle starts at x = 2.
    bar.maximum = 105;
    bar.pageStep = 100;
    bar.sliderPosition = 5;
    const QRect handle = style.subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider);
    EXPECT_EQ(handle, QRect(2, 0, 98, 10));

    QStyleOptionTab tab;
    tab.rect = QRect(0, 0, 200, 36);
    // A tab option without text gives a null rectangle instead of an empty area to draw into.
    EXPECT_TRUE(style.subElementRect(QStyle::SE_TabBarTabText, &tab).isNull());

    QStyleOptionHeader header;
    header.rect = QRect(0, 0, 144, 24);
    header.text = QStringLiteral("Name");
    // The margins are 8 pixels at the sides and 4 above and below: 144 - 16 = 128 wide and 24 - 8
    // = 16 high.
    EXPECT_EQ(style.subElementRect(QStyle::SE_HeaderLabel, &header), QRect(8, 4, 128, 16));
    header.sortIndicator = QStyleOptionHeader::SortUp;
    EXPECT_EQ(style.subElementRect(QStyle::SE_HeaderArrow, &header), QRect(144 - 16 - 8, 4, 16, 16));
    header.text = QString(60, QLatin1Char('W')); // a centred title this wide reaches the arrow
    // The arrow's 16 pixels and a gap of 8 are taken from the label, 128 - 24 = 104, so that the
    // text cannot be drawn under the arrow.
    EXPECT_EQ(style.subElementRect(QStyle::SE_HeaderLabel, &header).width(), 128 - 24);

    QStyleOptionSpinBox spin;
    spin.rect = QRect(0, 0, 80, 28);
    // The same point, (75, 5), is tested with and without buttons. Near the right edge of an
    // 80-pixel box it belongs to the edit field when there are no buttons, and to the upper button
    // once they exist.
    spin.buttonSymbols = QAbstractSpinBox::NoButtons;
    spin.subControls = QStyle::SC_All;
    EXPECT_EQ(style.hitTestComplexControl(QStyle::CC_SpinBox, &spin, QPoint(75, 5)), QStyle::SC_SpinBoxEditField);
    spin.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    EXPECT_EQ(style.hitTestComplexControl(QStyle::CC_SpinBox, &spin, QPoint(75, 5)), QStyle::SC_SpinBoxUp);
    // At y = 20 the point is in the lower half of the 28-pixel box, hence the other button.
    EXPECT_EQ(style.hitTestComplexControl(QStyle::CC_SpinBox, &spin, QPoint(75, 20)), QStyle::SC_SpinBoxDown);

    AnimatedSliderOption slider;
    slider.rect = QRect(0, 0, 116, 24);
    slider.minimum = 0;
    slider.maximum = 10;
    slider.sliderPosition = 0;
    slider.animatedPosition = 5.0;
    // The marker tells the style that the extra fields of this option are filled in. Here
    // sliderPosition says 0 and animatedPosition 5, so the handle's place shows which of the two
    // was used.
    slider.animatedPositionMarker = kOptionExtrasSet;
    // The handle can travel 116 - 16 = 100 pixels, and 5 out of 10 puts it at x = 50. It is
    // centred in the height: (24 - 16) / 2 = 4.
    EXPECT_EQ(style.subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderHandle), QRect(50, 4, 16, 16));
    // An empty range would mean dividing by zero when the position is scaled, so the handle has to
    // sit at the start.
    slider.maximum = 0;
    EXPECT_EQ(style.subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderHandle).x(), 0);
}

TEST_F(StyleTest, StandardIconsAreDrawnOncePerThemeAndSize) {
    const QIcon first = style.standardIcon(QStyle::SP_MessageBoxWarning);
    const QIcon second = style.standardIcon(QStyle::SP_MessageBoxWarning);
    // Equal cache keys mean that both icons share the same data, so the second call drew nothing
    // new.
    EXPECT_EQ(first.cacheKey(), second.cacheKey());
    EXPECT_TRUE(first.availableSizes().contains(QSize(48, 48)));
    style.setTheme(Theme(kDark));
    const QIcon redrawn = style.standardIcon(QStyle::SP_MessageBoxWarning);
    // After the theme change the key has to differ, or an icon in the old theme's colours would
    // still be handed out.
    EXPECT_NE(redrawn.cacheKey(), first.cacheKey());
    EXPECT_TRUE(style.standardIcon(QStyle::SP_LineEditClearButton).availableSizes().contains(QSize(16, 16)));
    const QIcon check = style.standardIcon(SP_CheckIcon);
    // The check mark is asked for in the On state, the one that goes with a ticked item.
    EXPECT_FALSE(check.pixmap(QSize(16, 16), QIcon::Normal, QIcon::On).isNull());
}

// The pictures of Qt's own file dialog (the Open, Import and Save As dialogs where the platform
// has no native one): its tool-bar buttons and its folder, file, drive and computer icons. The
// style recolours an icon to the text's colour, so each must be an outline of one colour: a
// picture of several colours would come out as a blob of its shape.
TEST_F(StyleTest, FileDialogPicturesAreOutlinesOfOneColourInEitherTheme) {
    const QStyle::StandardPixmap pictures[] = {
        QStyle::SP_ArrowBack,          QStyle::SP_ArrowForward,          QStyle::SP_FileDialogToParent,
        QStyle::SP_FileDialogNewFolder, QStyle::SP_FileDialogListView,   QStyle::SP_FileDialogDetailedView,
        QStyle::SP_DirIcon,            QStyle::SP_FileIcon,              QStyle::SP_DriveHDIcon,
        QStyle::SP_ComputerIcon};
    for (const QString& file : {kLight, kDark}) {
        // The two traces add the theme file and the picture's number to any failure inside the
        // loops.
        SCOPED_TRACE(file.toStdString());
        const Theme theme(file);
        style.setTheme(theme);
        for (const QStyle::StandardPixmap picture : pictures) {
            SCOPED_TRACE(int(picture));
            const QImage image =
                style.standardIcon(picture).pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(image.isNull());
            QColor ink;
            int opaque = 0;
            bool oneColour = true;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    // Faint edge pixels are left out: at low alpha the colour has been rounded too
                    // much to compare.
                    if (pixel.alpha() < 128) {
                        continue;
                    }
                    ++opaque;
                    // The first pixel that is solid enough sets the colour which those after it
                    // are measured against.
                    if (!ink.isValid()) {
                        ink = pixel;
                    }
                    // Once false, the flag stays false. The tolerance of 2 per channel allows for
                    // rounding when alpha is divided out again.
                    oneColour = oneColour && std::abs(pixel.red() - ink.red()) <= 2 &&
                                std::abs(pixel.green() - ink.green()) <= 2 && std::abs(pixel.blue() - ink.blue()) <= 2;
                }
            }
            EXPECT_TRUE(oneColour);
            EXPECT_GT(opaque, 4) << "something is drawn";
            // For a 16 x 16 image the limit is 128 of the 256 pixels, so a folder filled with
            // colour would fail where its outline passes.
            EXPECT_LT(opaque, image.width() * image.height() / 2) << "an outline, not a filled shape";
            // An image without any solid pixel leaves the colour invalid, and a contrast computed
            // from it would mean nothing, so the test stops here.
            ASSERT_TRUE(ink.isValid());
            EXPECT_GE(contrastRatio(ink, theme.backgroundColorMain1), 3.0);
        }
    }
}

TEST_F(StyleTest, AnimationsMoveTowardsTheirTargetWhenDriven) {
    // The animate functions serve both to set a target and to read the value: each call names the
    // wanted target and returns the colour to paint with now.
    WidgetAnimationManager& animations = style.animations();
    QWidget widget;
    EXPECT_EQ(animations.animateBackgroundColor(&widget, Qt::red, 100), QColor(Qt::red)); // first: the target
    EXPECT_EQ(animations.animatorCount(), 1);
    animations.animateBackgroundColor(&widget, Qt::blue, 100);
    // The underlying Qt animation is held by reference so that its time can be set by hand. No
    // event loop runs in this test, so the results do not depend on how fast the machine is.
    QVariantAnimation& fade = animations.animator(&widget)->backgroundColorAnimation().animation();
    ASSERT_EQ(fade.state(), QAbstractAnimation::Running);
    fade.setCurrentTime(0);
    // At time 0 the returned colour is still the old one, although the target passed in is already
    // blue.
    EXPECT_EQ(animations.animateBackgroundColor(&widget, Qt::blue, 100), QColor(Qt::red));
    fade.setCurrentTime(50);
    const QColor middle = animations.animateBackgroundColor(&widget, Qt::blue, 100);
    // Half-way through, both channels have to be above zero, which proves a mixture without fixing
    // the exact easing or rounding.
    EXPECT_GT(middle.blue(), 0);
    EXPECT_GT(middle.red(), 0);
    EXPECT_EQ(fade.currentTime(), 50); // the same target does not restart
    fade.setCurrentTime(100);
    EXPECT_EQ(animations.animateBackgroundColor(&widget, Qt::blue, 100), QColor(Qt::blue));

    // A disabled widget changes at once.
    widget.setEnabled(false);
    EXPECT_EQ(animations.animateBackgroundColor(&widget, Qt::green, 100), QColor(Qt::green));
}

TEST_F(StyleTest, HidingStopsAFadeAtItsTarget) {
    WidgetAnimationManager& animations = style.animations();
    QWidget widget;
    // The widget has to be visible first, since hiding one that was never shown sends no hide
    // event and the fade would not be stopped.
    widget.show();
    animations.animateForegroundColor(&widget, Qt::red, 100);
    animations.animateForegroundColor(&widget, Qt::blue, 100);
    QVariantAnimation& fade = animations.animator(&widget)->foregroundColorAnimation().animation();
    fade.setCurrentTime(30);
    // Hidden at 30 of 100 ms. The colour read afterwards is the target and not the mixture reached
    // at that moment, so a widget shown again does not appear with a half-finished colour.
    widget.hide();
    EXPECT_EQ(fade.state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(animations.animateForegroundColor(&widget, Qt::blue, 100), QColor(Qt::blue));
}

TEST_F(StyleTest, PulsingProgressLoopsFromZero) {
    WidgetAnimationManager& animations = style.animations();
    QWidget widget;
    // A pulsing progress begins at 0 instead of jumping to its target, unlike the first call for a
    // colour.
    EXPECT_DOUBLE_EQ(animations.animateIndeterminateProgress(&widget, 1.0, 1000, true), 0.0);
    QVariantAnimation& sweep = animations.animator(&widget)->indeterminateProgressAnimation().animation();
    EXPECT_EQ(sweep.loopCount(), -1);
    // The time set counts across loops: 2500 ms are two full loops of 1000 and 500 ms of the
    // third, so the value is 500 / 1000 = 0.5. A loop count of -1 means without end.
    sweep.setCurrentTime(2500); // half-way through the third loop
    EXPECT_NEAR(animations.animateIndeterminateProgress(&widget, 1.0, 1000, true), 0.5, 1e-9);
}

TEST_F(StyleTest, AnimatorsGoWithTheirWidgetAndWhenAnimationsAreOff) {
    WidgetAnimationManager& animations = style.animations();
    {
        QWidget shortLived;
        animations.animateProgress(&shortLived, 0.5, 100);
        EXPECT_EQ(animations.animatorCount(), 1);
    }
    EXPECT_EQ(animations.animatorCount(), 0);
    QWidget widget;
    animations.animateProgress(&widget, 0.5, 100);
    // The second call with another target starts a real animation, so switching animations off
    // meets one that is under way.
    animations.animateProgress(&widget, 1.0, 100);
    QSignalSpy spy(&style, &NoonStyle::animationsEnabledChanged);
    style.setAnimationsEnabled(false);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(animations.animatorCount(), 0);
    // With animations off the value passed in comes straight back, and the count below shows that
    // no animator is made along the way.
    EXPECT_DOUBLE_EQ(animations.animateProgress(&widget, 0.25, 100), 0.25);
    EXPECT_EQ(animations.animatorCount(), 0);
    // Null is accepted too: without a widget to animate, the target is the answer.
    EXPECT_EQ(animations.animateBackgroundColor(nullptr, Qt::red, 100), QColor(Qt::red));
}

TEST_F(StyleTest, LineEditButtonActsAsReturnAndSitsAtTheRightEnd) {
    QLineEdit lineEdit;
    lineEdit.setStyle(&style);
    lineEdit.ensurePolished();
    QPixmap find(16, 16);
    find.fill(Qt::black);
    lineEdit.addAction(QIcon(find), QLineEdit::TrailingPosition);
    lineEdit.resize(200, 28);
    lineEdit.show();
    QToolButton* button = nullptr;
    for (QToolButton* candidate : lineEdit.findChildren<QToolButton*>()) {
        // The class of this button is private to Qt and its header cannot be included, so it is
        // recognised by its class name.
        if (candidate->inherits("QLineEditIconButton")) button = candidate;
    }
    ASSERT_NE(button, nullptr);
    button->setStyle(&style);
    button->ensurePolished();
    EXPECT_EQ(button->size(), QSize(24, 24));
    // The move event stands in for Qt placing the button itself. The style's filter has to answer
    // it by putting the button back in its own place.
    QMoveEvent move(QPoint(0, 0), QPoint(1, 1));
    QApplication::sendEvent(button, &move);
    // The button ends 4 pixels before the right edge: 200 - 4 - 24 = 172. Vertically it is
    // centred: (28 - 24) / 2 = 2.
    EXPECT_EQ(button->geometry(), QRect(200 - 4 - 24, 2, 24, 24));
    QSignalSpy returnSpy(&lineEdit, &QLineEdit::returnPressed);
    button->click();
    EXPECT_EQ(returnSpy.count(), 1);
}

TEST_F(StyleTest, UnfocusedSpinBoxLetsTheWheelPass) {
    QSpinBox spin;
    spin.setRange(0, 10);
    // The value sits in the middle of its range, so a step in either direction would show; at 0 or
    // 10 a step could be lost against the limit.
    spin.setValue(5);
    spin.setStyle(&style);
    spin.ensurePolished();
    // An angle delta of 120 is one notch of an ordinary mouse wheel. The spin box is never shown,
    // so it cannot have the focus.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&spin, &wheel);
    EXPECT_EQ(spin.value(), 5);
    // An event left unaccepted goes on to the parent widget, which lets a page scroll although the
    // pointer is over a spin box.
    EXPECT_FALSE(wheel.isAccepted());
}

TEST_F(StyleTest, TabBarClicksAndWheel) {
    QTabBar tabBar;
    tabBar.addTab(QStringLiteral("One"));
    tabBar.addTab(QStringLiteral("Two"));
    tabBar.setStyle(&style);
    tabBar.ensurePolished();
    tabBar.resize(600, 40);
    tabBar.show();
    QSignalSpy closeSpy(&tabBar, &QTabBar::tabCloseRequested);
    QSignalSpy menuSpy(&tabBar, &QTabBar::customContextMenuRequested);
    // The second tab is used because its index, 1, cannot be mistaken for a default of 0.
    const QPoint second = tabBar.tabRect(1).center();
    QTest::mouseClick(&tabBar, Qt::MiddleButton, Qt::NoModifier, second);
    ASSERT_EQ(closeSpy.count(), 1);
    EXPECT_EQ(closeSpy.at(0).at(0).toInt(), 1);
    QTest::mouseClick(&tabBar, Qt::RightButton, Qt::NoModifier, second);
    ASSERT_EQ(menuSpy.count(), 1);
    EXPECT_EQ(menuSpy.at(0).at(0).toPoint(), second);

    // With other than two tool buttons there are no scroll buttons: a wheel is swallowed.
    new QToolButton(&tabBar);
    TabBarEventFilter filter(&tabBar);
    EXPECT_EQ(filter.leftButton(), nullptr);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Calling the filter directly shows its return value: true keeps the event from the tab bar,
    // even though there was no button to scroll with.
    EXPECT_TRUE(filter.eventFilter(&tabBar, &wheel));
    EXPECT_FALSE(wheel.isAccepted());
}

TEST_F(StyleTest, ComboBoxDelegateRows) {
    QStandardItemModel model;
    auto* separator = new QStandardItem;
    // Qt's combo box marks a separator by this text in the accessible description. The match is
    // case-sensitive: the next item, with a capital S, has to be treated as an ordinary row 24
    // pixels high.
    separator->setData(QStringLiteral("separator"), Qt::AccessibleDescriptionRole);
    auto* capital = new QStandardItem(QStringLiteral("x"));
    capital->setData(QStringLiteral("Separator"), Qt::AccessibleDescriptionRole);
    auto* number = new QStandardItem;
    // The display data is a number and not text, which the painting check below relies on.
    number->setData(42, Qt::DisplayRole);
    auto* empty = new QStandardItem;
    model.appendRow(separator);
    model.appendRow(capital);
    model.appendRow(number);
    model.appendRow(empty);

    QComboBox combo;
    combo.setStyle(&style);
    combo.ensurePolished();
    ComboBoxDelegate delegate(&combo);
    QStyleOptionViewItem option;
    option.state = QStyle::State_Enabled;
    EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)), QSize(9, 9));
    EXPECT_EQ(delegate.sizeHint(option, model.index(1, 0)).height(), 24);

    // Paints one row on a transparent image, so any pixel with alpha was drawn by the delegate. It
    // writes into the shared option, whose state and rectangle keep their last values afterwards.
    const auto paintRow = [&](int row, QStyle::State state, const QRect& rect) {
        QImage image(100, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        option.state = state;
        option.rect = rect;
        delegate.paint(&painter, option, model.index(row, 0));
        // The painter has to let go of the image before it is returned, since an image must not be
        // copied or destroyed under an active painter.
        painter.end();
        return image;
    };
    const QImage line = paintRow(0, QStyle::State_Enabled, QRect(0, 0, 100, 9));
    // In a row 9 pixels high the line is at the centre, y = 4, while y = 2 has to stay empty.
    EXPECT_GT(qAlpha(line.pixel(50, 4)), 0);
    EXPECT_EQ(qAlpha(line.pixel(50, 2)), 0);
    // The row with the number 42 has to look exactly like the empty one: display data that is not
    // a string is not drawn.
    EXPECT_EQ(paintRow(2, QStyle::State_Enabled, QRect(0, 0, 100, 24)),
              paintRow(3, QStyle::State_Enabled, QRect(0, 0, 100, 24)));
    const QImage selected = paintRow(1, QStyle::State_Enabled | QStyle::State_Selected, QRect(0, 0, 100, 24));
    // The pixel is near the right end, well clear of the short text at the left, so it shows the
    // selection's background alone.
    EXPECT_EQ(selected.pixelColor(95, 12), style.theme().primaryColor);

    // This combo box does not have the application style, so its delegate has no theme to read and
    // falls back to the colours of a default Theme. Turning the fixture's style dark must not
    // affect it.
    QComboBox plain;
    ComboBoxDelegate fallback(&plain);
    style.setTheme(Theme(kDark));
    option.state = QStyle::State_Enabled | QStyle::State_Selected;
    option.rect = QRect(0, 0, 100, 24);
    QImage image(100, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    fallback.paint(&painter, option, model.index(1, 0));
    painter.end();
    EXPECT_EQ(image.pixelColor(95, 12), Theme().primaryColor);
}

TEST(TitleBar, CaptionButtonLooksAndTooltips) {
    QWidget window;
    // The state is set without showing the window; the maximise button reads it to choose between
    // its two tooltips.
    window.setWindowState(Qt::WindowMaximized);
    WindowsTitleBarButton button(WindowsTitleBarButton::Minimize, &window);
    EXPECT_EQ(button.toolTip(), QStringLiteral("Minimize"));
    button.setButtonType(WindowsTitleBarButton::Maximize);
    EXPECT_EQ(button.toolTip(), QStringLiteral("Restore Down"));
    window.setWindowState(Qt::WindowNoState);
    button.setSystemTheme(SystemTheme::Dark);
    button.setSystemWindowType(SystemWindowType::Dialog);
    // The tooltip still reads as it did when the type was set: changing the theme or the window
    // type does not choose it again, although the window is no longer maximised.
    EXPECT_EQ(button.toolTip(), QStringLiteral("Restore Down"));
    EXPECT_EQ(button.size(), button.sizeHint());

    // The look is made by a static function from the type and the theme, so it can be examined
    // without a button on screen.
    const WindowsTitleBarButtonLook light = WindowsTitleBarButton::makeButtonLook(WindowsTitleBarButton::Maximize,
                                                                                 SystemTheme::Light);
    const WindowsTitleBarButtonLook dark = WindowsTitleBarButton::makeButtonLook(WindowsTitleBarButton::Maximize,
                                                                                SystemTheme::Dark);
    // The overlays are translucent: black on the light theme, white on the dark one, with alpha 24
    // at index 1 and 48 at index 2.
    EXPECT_EQ(light.colors[1], QColor(0, 0, 0, 24));
    EXPECT_EQ(dark.colors[2], QColor(255, 255, 255, 48));
    ASSERT_FALSE(dark.glyph.isNull());
    ASSERT_FALSE(light.alternativeGlyph.isNull());
    // The pixel (0, 5) lies on the left stroke of the outline. Comparing rgb() leaves the alpha
    // out, so a softened edge does not matter.
    EXPECT_EQ(light.glyph.toImage().pixelColor(0, 5).rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(dark.glyph.toImage().pixelColor(0, 5).rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(qAlpha(light.glyph.toImage().pixel(5, 5)), 0); // an outline, hollow inside
    const WindowsTitleBarButtonLook closeLight = WindowsTitleBarButton::makeButtonLook(WindowsTitleBarButton::Close,
                                                                                      SystemTheme::Light);
    // The value 5 is outside the enumeration and gets the dark look. For the close button the two
    // themes differ by alpha alone at this index, 152 against 154.
    const WindowsTitleBarButtonLook closeDark = WindowsTitleBarButton::makeButtonLook(WindowsTitleBarButton::Close,
                                                                                     static_cast<SystemTheme>(5));
    EXPECT_EQ(closeLight.colors[2], QColor(232, 17, 35, 152));
    EXPECT_EQ(closeDark.colors[2], QColor(232, 17, 35, 154));
    // The hovered close glyph is white in the light theme as well, since it is drawn on red.
    EXPECT_EQ(closeLight.glyphHovered.toImage().pixelColor(0, 0).rgb(), QColor(Qt::white).rgb());
    // An unknown button type yields no glyph but still the theme's ordinary overlay colours, so
    // such a button can be painted as an empty one.
    const WindowsTitleBarButtonLook unknown =
        WindowsTitleBarButton::makeButtonLook(static_cast<WindowsTitleBarButton::ButtonType>(7), SystemTheme::Light);
    EXPECT_TRUE(unknown.glyph.isNull());
    EXPECT_EQ(unknown.colors[2], QColor(0, 0, 0, 48));
}

TEST(TitleBar, DialogBarShowsOnlyCloseAndATitleAtTheLeft) {
    WindowsTitleBar bar;
    bar.resize(400, 32);
    // isVisible is false for every child of a bar that is not shown, so without this call the
    // checks for hidden buttons would pass for the wrong reason.
    bar.show();
    bar.setTitle(QStringLiteral("Render settings"));
    QSignalSpy themeSpy(&bar, &WindowsTitleBar::buttonsSystemThemeChanged);
    bar.setButtonsSystemTheme(SystemTheme::Dark);
    // Setting the same theme again must not send the signal a second time; the close button shows
    // that the theme is passed on to the buttons.
    bar.setButtonsSystemTheme(SystemTheme::Dark);
    EXPECT_EQ(themeSpy.count(), 1);
    EXPECT_EQ(bar.closeButton()->systemTheme(), SystemTheme::Dark);

    bar.setSystemWindowType(SystemWindowType::Dialog);
    EXPECT_FALSE(bar.minimizeButton()->isVisible());
    EXPECT_FALSE(bar.maximizeButton()->isVisible());
    EXPECT_FALSE(bar.contentWidget()->isVisible());
    EXPECT_TRUE(bar.titleLabel()->isVisible());
    // In a dialog the title is not centred but starts 5 pixels after the leading widget.
    EXPECT_EQ(bar.titleLabel()->x(), bar.leadingWidget()->sizeHint().width() + 5);
}

TEST(TitleBar, CentredTitleThatWouldOverlapIsHidden) {
    WindowsTitleBar bar;
    bar.resize(170, 32);
    bar.show();
    bar.setTitle(QStringLiteral("A rather long window title that cannot fit"));
    // The dialog layout shows the title at the left. Going back to the main window layout then has
    // to hide it, because centred in 170 pixels it would run into the buttons.
    bar.setSystemWindowType(SystemWindowType::Dialog);
    bar.setSystemWindowType(SystemWindowType::MainWindow);
    EXPECT_FALSE(bar.titleLabel()->isVisible());
}

// A shown title never runs into a caption button, whether or not the bar was shown before its
// title was set.
TEST(TitleBar, TitleKeepsClearOfTheCaptionButtons) {
    for (const int width : {260, 320, 400, 480, 640}) {
        for (const bool shown : {false, true}) {
            WindowsTitleBar bar;
            bar.resize(width, 32);
            if (shown) bar.show();
            bar.setTitle(QStringLiteral("Solvane"));
            // grab renders the bar into a pixmap and lays it out first, so the geometry read next
            // is up to date even for a bar that was never shown.
            bar.grab();
            const QLabel* title = bar.titleLabel();
            // isHidden tells whether the title itself was hidden, while isVisible would be false
            // for everything in an unshown bar. A hidden title cannot overlap anything, so that
            // width is passed over.
            if (title->isHidden()) continue;
            // The title's rectangle is widened by 16 pixels at the left and 4 at the right, so a
            // title that merely comes too close to a button fails as well.
            const QRect guarded = title->geometry().adjusted(-16, 0, 4, 0);
            for (const QWidget* button : {bar.minimizeButton(), bar.maximizeButton(), bar.closeButton()}) {
                EXPECT_FALSE(guarded.intersects(button->geometry()))
                    << width << (shown ? " shown" : " hidden") << ": title " << title->geometry().left() << ".."
                    << title->geometry().right() << ", button from " << button->geometry().left();
            }
        }
    }
    // A wide bar has room for its title.
    WindowsTitleBar wide;
    wide.resize(640, 32);
    wide.setTitle(QStringLiteral("Solvane"));
    wide.grab();
    // The loop skips hidden titles, so a bar that hid its title at every width would pass it. This
    // check closes that gap.
    EXPECT_FALSE(wide.titleLabel()->isHidden());
}

TEST(TitleBar, GalleryOfLightAndDarkBars) {
    // The image is not filled first: the two bars of 480 x 32, drawn at y = 0 and y = 32, cover
    // its 64 rows completely.
    QImage gallery(480, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&gallery);
    const std::pair<SystemTheme, QColor> looks[] = {{SystemTheme::Light, QColor(0xfa, 0xfa, 0xfa)},
                                                    {SystemTheme::Dark, QColor(0x1f, 0x1f, 0x1f)}};
    int top = 0;
    for (const auto& [theme, background] : looks) {
        WindowsTitleBar bar;
        bar.setBackgroundColor(background);
        bar.setButtonsSystemTheme(theme);
        bar.resize(480, 32);
        bar.setTitle(QStringLiteral("Solvane"));
        painter.drawPixmap(0, top, bar.grab());
        top += 32;
    }
    painter.end();
    const auto path = quorin::test::testOutputDir("ui") / "title-bars.png";
    ASSERT_TRUE(gallery.save(QString::fromStdString(path.string())));
    // The close glyph's 10 x 10 box: dark strokes on the light bar, light ones on the dark bar.
    const auto lightnessRange = [&gallery](int top) {
        // Both values start at the opposite end of the scale, so the first pixel read replaces
        // them.
        int darkest = 255;
        int lightest = 0;
        // The box is centred in the bar's height, (32 - 10) / 2 = 11, and covers x from 452 to
        // 461. The parameter top is the first row of the bar to examine and hides the outer
        // variable of that name.
        for (int y = top + 11; y < top + 21; ++y) {
            for (int x = 480 - 28; x < 480 - 18; ++x) {
                darkest = std::min(darkest, gallery.pixelColor(x, y).lightness());
                lightest = std::max(lightest, gallery.pixelColor(x, y).lightness());
            }
        }
        return std::make_pair(darkest, lightest);
    };
    // The strokes need to differ from their background by more than 100 steps of lightness: darker
    // than 150 on the light bar, lighter than 131 on the dark one.
    EXPECT_LT(lightnessRange(0).first, 0xfa - 100);
    EXPECT_GT(lightnessRange(32).second, 0x1f + 100);
    EXPECT_EQ(gallery.pixelColor(5, 5), QColor(0xfa, 0xfa, 0xfa));
    // The point (5, 37) is (5, 5) in the second bar, 32 rows further down; both are far from the
    // title and the buttons.
    EXPECT_EQ(gallery.pixelColor(5, 37), QColor(0x1f, 0x1f, 0x1f));
}

TEST(TitleBar, FramelessBehaviourClampsTheSystemMenuWidth) {
    FramelessWindowBehavior behaviour;
    QSignalSpy spy(&behaviour, &FramelessWindowBehavior::systemMenuAreaWidthChanged);
    // Negative widths become 0 before they are compared. The width starts at 0, so -3 changes
    // nothing, 5 is the first change, -3 goes back to 0 as the second, and -1 is 0 again: two
    // signals.
    behaviour.setSystemMenuAreaWidth(-3);
    behaviour.setSystemMenuAreaWidth(5);
    behaviour.setSystemMenuAreaWidth(-3);
    behaviour.setSystemMenuAreaWidth(-1);
    EXPECT_EQ(behaviour.systemMenuAreaWidth(), 0);
    EXPECT_EQ(spy.count(), 2);
    QSignalSpy marginSpy(&behaviour, &FramelessWindowBehavior::resizeMarginsChanged);
    behaviour.setResizeMargins(QMargins(4, 4, 4, 4));
    behaviour.setResizeMargins(QMargins(4, 4, 4, 4));
    EXPECT_EQ(marginSpy.count(), 1);
}

TEST(Action, UserShortcutRemembersTheDefaultItReplaced) {
    Action action(QKeySequence(QStringLiteral("Ctrl+S")), Qt::WindowShortcut, nullptr);
    QSignalSpy userSpy(&action, &Action::userShortcutChanged);
    QSignalSpy editedSpy(&action, &Action::shortcutEditedByUserChanged);
    // A new action is not editable, so this call has to be ignored without a signal.
    action.setUserShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    EXPECT_EQ(action.shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(userSpy.count(), 0);

    action.setShortcutEditable(true);
    action.setUserShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    // The repeated Ctrl+D changes nothing, so the three calls give two signals. The edited flag
    // turns true once, at the first of them, and is not announced again for Ctrl+E.
    action.setUserShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    action.setUserShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
    EXPECT_EQ(userSpy.count(), 2);
    EXPECT_EQ(editedSpy.count(), 1);
    EXPECT_TRUE(action.shortcutEditedByUser());
    // The default is the shortcut from before the first edit. Had each edit stored the one it
    // replaced, this would now be Ctrl+D.
    EXPECT_EQ(action.defaultShortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(action.shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    EXPECT_EQ(action.shortcutContext(), Qt::WindowShortcut);
}

TEST(Action, ConditionsDecideEnabledCheckedAndVisible) {
    Action action(QStringLiteral("Render"), nullptr);
    // Made checkable before the condition is set, because the condition is evaluated right away
    // and a checked state has its meaning on a checkable action.
    action.setCheckable(true);
    bool enabled = false;
    bool checked = true;
    bool visible = true;
    // Setting a condition applies its result at once, so the action is disabled below without any
    // update call. The lambdas refer to the local variables, but a later change to those is not
    // noticed until an update function runs.
    action.setEnabledCondition([&] { return enabled; });
    action.setCheckedCondition([&] { return checked; });
    action.setVisibleCondition([&] { return visible; });
    EXPECT_FALSE(action.isEnabled());
    EXPECT_TRUE(action.isChecked());
    EXPECT_TRUE(action.isVisible());
    enabled = true;
    action.updateEnabled();
    EXPECT_TRUE(action.isEnabled());
    checked = false;
    visible = false;
    // updateState evaluates the checked and visible conditions in one call, whereas updateEnabled
    // and updateVisible are each asked for one property.
    action.updateState();
    EXPECT_FALSE(action.isChecked());
    EXPECT_FALSE(action.isVisible());
    visible = true;
    action.updateVisible();
    EXPECT_TRUE(action.isVisible());
    EXPECT_FALSE(action.isChecked());
}

TEST(Action, OnlyTheLastCallbackRunsAndDescriptionsAnnounceChanges) {
    Action action(nullptr);
    int first = 0;
    int second = 0;
    action.setOnTriggered([&] { ++first; });
    // The second callback replaces the first instead of joining it, unlike a further connection to
    // the triggered signal.
    action.setOnTriggered([&] { ++second; });
    action.trigger();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    action.setOnTriggered({});
    action.trigger(); // an empty callback does nothing

    QSignalSpy descriptionSpy(&action, &Action::descriptionChanged);
    QSignalSpy changedSpy(&action, &QAction::changed);
    action.setDescription(QStringLiteral("Save the project"));
    // The same text again is no change. The first call sends both signals: descriptionChanged for
    // the new property, and QAction's own changed, which widgets showing an action use to refresh
    // themselves.
    action.setDescription(QStringLiteral("Save the project"));
    EXPECT_EQ(descriptionSpy.count(), 1);
    EXPECT_EQ(changedSpy.count(), 1);
    // Read by name, as code that knows the object just as a QObject would do it.
    EXPECT_EQ(action.property("description").toString(), QStringLiteral("Save the project"));
}
