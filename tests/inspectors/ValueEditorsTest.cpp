// The inspectors' value editors driven as a user drives them: sliders dragged, numbers typed and
// confirmed with Return, the wheel turned over a spin box, check boxes and segments clicked,
// presets chosen from the open list, the colour dialog confirmed or cancelled. Every signal is
// logged with its value, so that a case checks what was emitted, how often and in which order.
#include "dusk/inspectors/ColorDialog.h"
#include "dusk/inspectors/ColorSegmentedWidget.h"
#include "dusk/inspectors/HsvEditWidget.h"
#include "dusk/inspectors/IntensityWidget.h"
#include "dusk/inspectors/RgbEditWidget.h"
#include "dusk/inspectors/ThreeCheckBoxWidget.h"
#include "dusk/inspectors/ThreeDoubleSpinBoxWidget.h"
#include "dusk/inspectors/ThreeSizeWidget.h"
#include "dusk/inspectors/TwoCheckBoxWidget.h"
#include "dusk/inspectors/TwoDoubleSpinBoxWidget.h"
#include "dusk/inspectors/TwoSizeWidget.h"
#include "dusk/widgets/ColorPreviewWidget.h"
#include "dusk/widgets/DoubleEditWidget.h"
#include "dusk/widgets/DoublePresetsWidget.h"
#include "dusk/widgets/DoubleSegmentedWidget.h"
#include "dusk/widgets/SegmentedControl.h"

#include "noon/style/NoonStyle.h"
#include "noon/style/WidgetAnimation.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/Label.h"

#include "inspectors/support/DrawnText.h"
#include "inspectors/support/WidgetInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFocusFrame>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace quorin;
using namespace quorin::dusk;

namespace {

using test::kInspectorWidth;
using test::showAtInspectorWidth;

using Log = std::vector<std::string>;

using test::chooseFromList;
using test::clickCheckBox;
using test::dragSlider;
using test::sendMouse;
using test::text;
using test::typeAndReturn;

// The bvec overloads below call this for each component, so it has to be declared before them: a
// flag then reads as a word in the log, as in "(false, true)".
std::string text(bool flag) {
    return flag ? "true" : "false";
}
std::string text(const glm::bvec2& v) {
    return "(" + text(v.x) + ", " + text(v.y) + ")";
}
std::string text(const glm::bvec3& v) {
    return "(" + text(v.x) + ", " + text(v.y) + ", " + text(v.z) + ")";
}
// QColor::name() gives "#rrggbb", so two colours that differ only in alpha, or by less than one of
// 255 steps in a component, log the same text.
std::string text(const QColor& c) {
    return c.name().toStdString();
}

// Appends "<name> <value>" to the log whenever the signal is emitted.
template <class Sender, class Signal>
void logSignal(Sender* sender, Signal signal, const std::string& name, Log& log) {
    // The name is captured by copy because callers pass a temporary string, while the log is
    // captured by reference and has to exist whenever the signal is emitted. The lambda is
    // generic, so one template serves numbers, vectors, flags and colours; the type of the
    // argument picks the text() overload.
    QObject::connect(sender, signal,
                     [&log, name](const auto& value) { log.push_back(name + " " + text(value)); });
}

// One notch of the mouse wheel over the widget, up (+1) or down (-1).
void turnWheel(QWidget* widget, int notches) {
    const QPoint centre = widget->rect().center();
    // Qt counts wheel angles in eighths of a degree and an ordinary wheel turns 15 degrees a
    // notch, hence 120 per notch. The pixel delta stays null, as it does for a wheel without pixel
    // scrolling.
    QWheelEvent event(QPointF(centre), QPointF(widget->mapToGlobal(centre)), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers to the widget directly and returns after it is handled, so the event may
    // live on the stack and the mouse pointer need not be over the widget.
    QApplication::sendEvent(widget, &event);
}

// A widget of the table with its signals logged, the programmatic setters to call and a user's
// gesture with what it must emit.
struct EditorCase {
    // Shown through SCOPED_TRACE, so a failure names the row of the table it came from.
    const char* name;
    // Creates the widget under the parent, which then owns it, and connects the log. A value set
    // here before the connection is not logged.
    std::function<QWidget*(QWidget* parent, Log& log)> make;
    // Runs after the signals are connected and must log nothing. The value it leaves is the one
    // the user's edit starts from, so the expected log depends on it.
    std::function<void(QWidget*)> set;
    std::function<void(QWidget*)> edit;
    // The entries in the order of emission. The whole vector is compared, so a missing, repeated
    // or swapped signal fails the case as a wrong value does.
    Log expected;
};

// An unchecked cast: W has to be the type that the same case's make function created, since a
// mismatch is undefined behaviour and not a null pointer.
template <class W> W* as(QWidget* widget) {
    return static_cast<W*>(widget);
}

// Each row connects its signals last in make, so the test sees what set and edit cause and nothing
// from the construction. To add a widget, add a row; the test that walks the table needs no
// change.
std::vector<EditorCase> editorCases() {
    return {
        {"DoubleEditWidget, slider dragged to 37",
         [](QWidget* parent, Log& log) {
             // With two decimals the slider counts hundredths, so position 37 stands for 0.37.
             auto* w = new DoubleEditWidget(0.0, 1.0, 2, parent);
             logSignal(w, &DoubleEditWidget::valueChanged, "valueChanged", log);
             return w;
         },
         [](QWidget* w) { as<DoubleEditWidget>(w)->setValue(0.8); },
         [](QWidget* w) { dragSlider(as<DoubleEditWidget>(w)->slider(), 37); },
         {"valueChanged 0.37"}},
        {"DoubleEditWidget, wheel turned up over the spin box",
         [](QWidget* parent, Log& log) {
             auto* w = new DoubleEditWidget(0.0, 1.0, 2, parent);
             // Set before the connection and so not logged. The set step then moves the value to
             // 0.25, and one notch up adds one step of 0.01, which gives the expected 0.26.
             w->setValue(0.5);
             logSignal(w, &DoubleEditWidget::valueChanged, "valueChanged", log);
             return w;
         },
         [](QWidget* w) { as<DoubleEditWidget>(w)->setValue(0.25); },
         [](QWidget* w) { turnWheel(as<DoubleEditWidget>(w)->spinBox(), 1); },
         {"valueChanged 0.26"}},
        {"ThreeDoubleSpinBoxWidget, y typed",
         [](QWidget* parent, Log& log) {
             // The whole vector and the three axes are logged together, so that the expected log
             // also proves the silence of the other two axes: typing y gives valueChanged, then
             // yValueChanged, and nothing for x or z.
             auto* w = new ThreeDoubleSpinBoxWidget(parent);
             logSignal(w, &ThreeDoubleSpinBoxWidget::valueChanged, "valueChanged", log);
             logSignal(w, &ThreeDoubleSpinBoxWidget::xValueChanged, "xValueChanged", log);
             logSignal(w, &ThreeDoubleSpinBoxWidget::yValueChanged, "yValueChanged", log);
             logSignal(w, &ThreeDoubleSpinBoxWidget::zValueChanged, "zValueChanged", log);
             return w;
         },
         [](QWidget* w) {
             auto* v = as<ThreeDoubleSpinBoxWidget>(w);
             // The first call moves every axis off zero, so that the second one, back to zero, is
             // a real change on each axis. Setting only zeros could pass simply because nothing
             // had changed.
             v->setValue({1.0f, 2.0f, 3.0f});
             v->setValue({0.0f, 0.0f, 0.0f});
         },
         [](QWidget* w) {
             typeAndReturn(as<ThreeDoubleSpinBoxWidget>(w)->spinBox(1), QStringLiteral("2.5"));
         },
         {"valueChanged (0.00, 2.50, 0.00)", "yValueChanged 2.50"}},
        {"ThreeDoubleSpinBoxWidget, wheel turned down over z",
         [](QWidget* parent, Log& log) {
             // One notch down takes z from 3 to 2, so these boxes step by 1, unlike the 0.01 of
             // the two-decimal number editor. The x and y signals are not connected here.
             auto* w = new ThreeDoubleSpinBoxWidget(parent);
             logSignal(w, &ThreeDoubleSpinBoxWidget::valueChanged, "valueChanged", log);
             logSignal(w, &ThreeDoubleSpinBoxWidget::zValueChanged, "zValueChanged", log);
             return w;
         },
         [](QWidget* w) {
             as<ThreeDoubleSpinBoxWidget>(w)->setValue({1.0f, 2.0f, 3.0f});
         },
         [](QWidget* w) { turnWheel(as<ThreeDoubleSpinBoxWidget>(w)->spinBox(2), -1); },
         {"valueChanged (1.00, 2.00, 2.00)", "zValueChanged 2.00"}},
        {"DoubleEditWidget, the stored value's rounded display typed",
         [](QWidget* parent, Log& log) {
             // The setter keeps 40.7128 while the box shows 40.71. Typing 40.71 leaves the shown
             // text the same but changes the stored number, so it has to count as an edit;
             // comparing only the displayed texts would lose it.
             auto* w = new DoubleEditWidget(0.0, 90.0, 2, parent);
             logSignal(w, &DoubleEditWidget::valueChanged, "valueChanged", log);
             return w;
         },
         [](QWidget* w) { as<DoubleEditWidget>(w)->setValue(40.7128); },
         [](QWidget* w) { typeAndReturn(as<DoubleEditWidget>(w)->spinBox(), QStringLiteral("40.71")); },
         {"valueChanged 40.71"}},
        {"ThreeDoubleSpinBoxWidget, the stored x's rounded display typed",
         [](QWidget* parent, Log& log) {
             // The same rule for one axis of a vector: 12.345 is shown as 12.35, and typing 12.35
             // is an edit of x. The log prints two decimals, so the untouched 0.126 and -3.004
             // appear as 0.13 and -3.00.
             auto* w = new ThreeDoubleSpinBoxWidget(parent);
             logSignal(w, &ThreeDoubleSpinBoxWidget::valueChanged, "valueChanged", log);
             logSignal(w, &ThreeDoubleSpinBoxWidget::xValueChanged, "xValueChanged", log);
             return w;
         },
         [](QWidget* w) {
             as<ThreeDoubleSpinBoxWidget>(w)->setValue({12.345f, 0.126f, -3.004f});
         },
         [](QWidget* w) {
             typeAndReturn(as<ThreeDoubleSpinBoxWidget>(w)->spinBox(0), QStringLiteral("12.35"));
         },
         {"valueChanged (12.35, 0.13, -3.00)", "xValueChanged 12.35"}},
        {"TwoDoubleSpinBoxWidget, v typed",
         [](QWidget* parent, Log& log) {
             // Typing v leaves u at the 4 that the setter gave it, and uValueChanged is connected
             // only to show that it stays silent.
             auto* w = new TwoDoubleSpinBoxWidget(parent);
             logSignal(w, &TwoDoubleSpinBoxWidget::valueChanged, "valueChanged", log);
             logSignal(w, &TwoDoubleSpinBoxWidget::uValueChanged, "uValueChanged", log);
             logSignal(w, &TwoDoubleSpinBoxWidget::vValueChanged, "vValueChanged", log);
             return w;
         },
         [](QWidget* w) {
             as<TwoDoubleSpinBoxWidget>(w)->setValue({4.0f, 5.0f});
         },
         [](QWidget* w) { typeAndReturn(as<TwoDoubleSpinBoxWidget>(w)->spinBox(1), QStringLiteral("3")); },
         {"valueChanged (4.00, 3.00)", "vValueChanged 3.00"}},
        {"TwoCheckBoxWidget, V clicked",
         [](QWidget* parent, Log& log) {
             auto* w = new TwoCheckBoxWidget(parent);
             logSignal(w, &TwoCheckBoxWidget::valueChanged, "valueChanged", log);
             return w;
         },
         [](QWidget* w) {
             // Both boxes are switched on and off again, so each is toggled by the program in both
             // directions. A setter that let the toggles of its boxes through would show up in the
             // log.
             as<TwoCheckBoxWidget>(w)->setValue({true, true});
             as<TwoCheckBoxWidget>(w)->setValue({false, false});
         },
         [](QWidget* w) { clickCheckBox(as<TwoCheckBoxWidget>(w)->checkBox(1)); },
         {"valueChanged (false, true)"}},
        {"ThreeCheckBoxWidget, X clicked",
         [](QWidget* parent, Log& log) {
             auto* w = new ThreeCheckBoxWidget(parent);
             logSignal(w, &ThreeCheckBoxWidget::valueChanged, "valueChanged", log);
             return w;
         },
         [](QWidget* w) {
             // As with two boxes: every flag goes on and off by program before the click, and the
             // click on the first box then has to report the whole vector with only x set.
             as<ThreeCheckBoxWidget>(w)->setValue({true, true, true});
             as<ThreeCheckBoxWidget>(w)->setValue({false, false, false});
         },
         [](QWidget* w) { clickCheckBox(as<ThreeCheckBoxWidget>(w)->checkBox(0)); },
         {"valueChanged (true, false, false)"}},
        {"DoublePresetsWidget, preset chosen from the list",
         [](QWidget* parent, Log& log) {
             // The list starts with the entry for a custom value, so the presets count from 1: Dim
             // is row 1 and Bright, chosen in the edit step, is row 2.
             auto* w = new DoublePresetsWidget(0.0, 4.0, 2, {{"Dim", 0.5}, {"Bright", 3.0}}, parent);
             logSignal(w, &DoublePresetsWidget::valueChanged, "valueChanged", log);
             return w;
         },
         [](QWidget* w) { as<DoublePresetsWidget>(w)->setValue(0.5); },
         [](QWidget* w) { chooseFromList(as<DoublePresetsWidget>(w)->presetsComboBox(), 2); },
         {"valueChanged 3.00"}},
        {"ThreeSizeWidget, z typed while unlocked",
         [](QWidget* parent, Log& log) {
             auto* w = new ThreeSizeWidget(parent);
             // Set before the connection. The set step then changes x from 1 to 2, a real change
             // that must stay silent, and the typed 7 replaces z alone because the size is not
             // locked.
             w->setValue({1.0f, 2.0f, 3.0f});
             logSignal(w, &ThreeSizeWidget::valueChanged, "valueChanged", log);
             return w;
         },
         [](QWidget* w) {
             as<ThreeSizeWidget>(w)->setValue({2.0f, 2.0f, 3.0f});
         },
         [](QWidget* w) {
             typeAndReturn(as<ThreeSizeWidget>(w)->spinBoxes()->spinBox(2), QStringLiteral("7"));
         },
         {"valueChanged (2.00, 2.00, 7.00)"}},
        {"TwoSizeWidget, u typed while unlocked",
         [](QWidget* parent, Log& log) {
             // The lock is left off, so typing 5 over u keeps v at 1. With the lock on, the same
             // edit would scale v as well.
             auto* w = new TwoSizeWidget(parent);
             logSignal(w, &TwoSizeWidget::valueChanged, "valueChanged", log);
             return w;
         },
         [](QWidget* w) {
             as<TwoSizeWidget>(w)->setValue({2.0f, 1.0f});
         },
         [](QWidget* w) {
             typeAndReturn(as<TwoSizeWidget>(w)->spinBoxes()->spinBox(0), QStringLiteral("5"));
         },
         {"valueChanged (5.00, 1.00)"}},
        {"ColorSegmentedWidget, red dragged on the RGB page",
         [](QWidget* parent, Log& log) {
             // The RGB page is the one shown at the start, so the red slider can be dragged
             // without changing the page first. Position 50 is 0.50, and green and blue keep the
             // values from the setter.
             auto* w = new ColorSegmentedWidget(parent, nullptr);
             logSignal(w, &ColorSegmentedWidget::valueChanged, "valueChanged", log);
             return w;
         },
         [](QWidget* w) {
             as<ColorSegmentedWidget>(w)->setValue({0.0f, 0.2f, 0.4f});
         },
         [](QWidget* w) { dragSlider(as<ColorSegmentedWidget>(w)->rgbEditor()->editor(0)->slider(), 50); },
         {"valueChanged (0.50, 0.20, 0.40)"}},
        {"HsvEditWidget, value dragged",
         [](QWidget* parent, Log& log) {
             // Row 2 is the value component. Pure red at half value has a red of 127.5 out of 255,
             // which rounds to 128, or 80 in hexadecimal.
             auto* w = new HsvEditWidget(parent);
             logSignal(w, &BaseColorEditWidget::colorChanged, "colorChanged", log);
             return w;
         },
         [](QWidget* w) { as<HsvEditWidget>(w)->setColor(QColor(255, 0, 0)); },
         [](QWidget* w) { dragSlider(as<HsvEditWidget>(w)->editor(2)->slider(), 50); },
         {"colorChanged #800000"}},
        {"NormalizedDoubleWidget, slider dragged",
         [](QWidget* parent, Log& log) {
             // The signal is named through DoubleSegmentedWidget, the class that declares it. The
             // empty preset list leaves the number editor as the part to drag.
             auto* w = new NormalizedDoubleWidget(parent, nullptr, true, {});
             logSignal(w, &DoubleSegmentedWidget::valueChanged, "valueChanged", log);
             return w;
         },
         [](QWidget* w) { as<NormalizedDoubleWidget>(w)->setValue(0.3); },
         [](QWidget* w) {
             dragSlider(as<NormalizedDoubleWidget>(w)->presetsEditor()->editor()->slider(), 64);
         },
         {"valueChanged 0.64"}},
        {"IorWidget, Glass chosen from the list",
         [](QWidget* parent, Log& log) {
             // Glass is row 6 with the custom entry at row 0. The value starts at 1.33, so
             // choosing 1.50 is a real change that has to be reported once.
             auto* w = new IorWidget(parent, nullptr);
             logSignal(w, &DoubleSegmentedWidget::valueChanged, "valueChanged", log);
             return w;
         },
         [](QWidget* w) { as<IorWidget>(w)->setValue(1.33); },
         [](QWidget* w) { chooseFromList(as<IorWidget>(w)->presetsEditor()->presetsComboBox(), 6); },
         {"valueChanged 1.50"}},
        {"IntensityWidget, number typed",
         [](QWidget* parent, Log& log) {
             // The typed 12.5 lies off the only preset, 1.0, so the number has to be reported as
             // typed and not be pulled to a preset.
             auto* w = new IntensityWidget(parent, nullptr, 100.0, {{"Candle", 1.0}});
             logSignal(w, &DoublePresetsWidget::valueChanged, "valueChanged", log);
             return w;
         },
         [](QWidget* w) { as<IntensityWidget>(w)->setValue(42.0); },
         [](QWidget* w) {
             typeAndReturn(as<IntensityWidget>(w)->editor()->spinBox(), QStringLiteral("12.5"));
         },
         {"valueChanged 12.50"}},
    };
}

// Runs a case under the application's own style, whose edit fields are narrower than Qt's by their
// padding, and puts Qt's style, palette and font back after it.
class ApplicationStyleForValueEditors {
public:
    // The old style is remembered by its name and not by its pointer, because
    // QApplication::setStyle deletes the style it replaces. Name, palette and font are read in the
    // initialiser list, before the body installs the new style.
    ApplicationStyleForValueEditors()
        : m_previous(QApplication::style()->objectName()), m_palette(QApplication::palette()),
          m_font(QApplication::font()), m_style(new noon::NoonStyle()) {
        // Without animations a grabbed picture shows the final state at once. A test about the
        // animations themselves switches them on again.
        m_style->setAnimationsEnabled(false);
        // The application takes ownership of the style here, so this class must not delete it.
        QApplication::setStyle(m_style);
    }
    ~ApplicationStyleForValueEditors() {
        // This deletes the NoonStyle, so m_style is not to be used after it. Palette and font come
        // afterwards because installing a style may change the application's palette, which would
        // undo an earlier restore.
        QApplication::setStyle(QStyleFactory::create(m_previous));
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
    }
    // A copy would restore the application a second time and hold a pointer to a style that the
    // first destructor had already deleted.
    ApplicationStyleForValueEditors(const ApplicationStyleForValueEditors&) = delete;
    ApplicationStyleForValueEditors& operator=(const ApplicationStyleForValueEditors&) = delete;

    // The name becomes a resource path, so "light" loads :/dusk/resources/themes/light.json. The
    // method can be const because it changes the style pointed to and not this object.
    void setTheme(const char* name) const {
        m_style->setTheme(noon::Theme(QStringLiteral(":/dusk/resources/themes/%1.json").arg(name)));
    }
    void setAnimationsEnabled(bool enabled) const { m_style->setAnimationsEnabled(enabled); }

private:
    QString m_previous;
    QPalette m_palette;
    QFont m_font;
    // Not owned: the application holds the style from the constructor until the destructor
    // replaces it.
    noon::NoonStyle* m_style;
};

} // namespace

// The contract every row of the table is held to: the setters are silent, a user's edit is
// reported exactly as listed, and finishing the same edit again by losing the focus adds nothing.
TEST(ValueEditors, SettersNeverEmitAndAUserEditEmitsOnceWithTheWholeValue) {
    for (const EditorCase& c : editorCases()) {
        SCOPED_TRACE(c.name);
        // Declared before the top widget, so that it is destroyed after the widgets whose
        // connections refer to it.
        Log log;
        QWidget top;
        QWidget* widget = c.make(&top, log);
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(widget);
        // Shown before any input, since the focus and the visibility that typing and clicking
        // depend on need a shown window.
        showAtInspectorWidth(&top);

        c.set(widget);
        EXPECT_TRUE(log.empty()) << "a setter emitted " << (log.empty() ? "" : log.front());
        // Cleared even after a failure, so that an entry from a setter does not spoil the
        // comparison of the edit as well.
        log.clear();
        c.edit(widget);
        EXPECT_EQ(log, c.expected);
        // Leaving the edited widget finishes its edit once more: nothing new to report.
        log.clear();
        // There may be no focused widget, depending on the gesture. When a spin box has the focus,
        // clearing it makes the box finish its edit again, just as moving to another field would.
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        QApplication::processEvents();
        EXPECT_TRUE(log.empty()) << "finishing again emitted " << (log.empty() ? "" : log.front());
    }
}

// The slider is an integer control, so the range is scaled by ten to the power of the decimals: 0
// to 1 with two decimals gives 0 to 100, and -5 to 250 with one decimal gives -50 to 2500. The
// spin box steps by the inverse of that factor.
TEST(ValueEditors, DoubleEditWidgetWorksInWholeStepsOfItsDecimals) {
    DoubleEditWidget editor(0.0, 1.0, 2);
    showAtInspectorWidth(&editor);
    EXPECT_EQ(editor.slider()->minimum(), 0);
    EXPECT_EQ(editor.slider()->maximum(), 100);
    EXPECT_DOUBLE_EQ(editor.spinBox()->singleStep(), 0.01);

    // Not shown on purpose: the ranges are already in place after construction. The negative
    // minimum checks that the scaling keeps the sign.
    DoubleEditWidget wide(-5.0, 250.0, 1);
    EXPECT_EQ(wide.slider()->minimum(), -50);
    EXPECT_EQ(wide.slider()->maximum(), 2500);
    EXPECT_DOUBLE_EQ(wide.spinBox()->singleStep(), 0.1);
}

// The number box is wide enough for the longest value of its range inside the text area of the
// application's style, under both themes: the drawn text keeps clear of the area's edges and is
// drawn as wide as the text alone (a cut or scrolled text is narrower).
TEST(ValueEditors, TheLongestValueOfTheRangeIsDrawnWhole) {
    struct Case {
        double minimum;
        double maximum;
        unsigned decimals;
        double shown;
    };
    // Has to exist before the editors and outlive them, because they take their metrics from the
    // application's style. Each editor is local to the inner loop and is gone before the style is
    // put back.
    const ApplicationStyleForValueEditors style;
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        style.setTheme(theme);
        // A long positive number with one decimal, a negative one whose sign takes room too, and a
        // short value in a narrow range.
        for (const Case& c :
             {Case{0.0, 10000.0, 1, 10000.0}, Case{-1000.0, 1000.0, 2, -1000.0}, Case{0.0, 1.0, 2, 0.55}}) {
            SCOPED_TRACE(c.shown);
            DoubleEditWidget editor(c.minimum, c.maximum, c.decimals);
            showAtInspectorWidth(&editor);
            editor.setValue(c.shown);
            // As the value stands on the page, without the focus ring and cursor of an edit.
            if (QWidget* focused = QApplication::focusWidget()) {
                focused->clearFocus();
            }
            QApplication::processEvents();
            // The spin box keeps its line edit private, so it is looked up among the children. Its
            // width is the room for the text, without the box's buttons.
            auto* field = editor.spinBox()->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            EXPECT_GE(field->width() - 2 * 2 - 1, field->fontMetrics().horizontalAdvance(field->text()))
                << field->text().toStdString() << " in " << field->width() << " pixels";
            const QImage picture = field->grab().toImage();
            // The ground colour is taken from the picture itself, so the same check works under
            // the light and the dark theme.
            const QColor ground = test::fieldGround(picture);
            const test::InkSpan ink = test::inkSpan(picture, ground);
            ASSERT_FALSE(ink.empty()) << "the value is drawn";
            // Column 0 and, by the next check, the last column have to be free of ink: text that
            // touches an edge may have been cut there.
            EXPECT_GE(ink.first, 1) << "ink from column " << ink.first;
            EXPECT_LE(ink.last, picture.width() - 2)
                << "ink to column " << ink.last << " of " << picture.width();
            // The reference for a whole text, measured on the same ground. Free edges alone would
            // not prove that nothing is missing, so the widths are compared too, with one pixel of
            // tolerance.
            const test::InkSpan alone = test::wholeTextInk(field, field->text(), ground);
            EXPECT_GE(ink.width(), alone.width() - 1)
                << "drawn " << ink.width() << " pixels wide of " << alone.width();
        }
    }
}

// With the ceiling of value × 100, 0.55 (55.000000000000007) put the slider on 56 and wrote 0.56
// back into the spin box; the nearest step keeps what the user typed.
TEST(ValueEditors, TypedValuesStayAsTypedAndPlaceTheSliderOnTheNearestStep) {
    // The products miss the whole number on both sides: 0.55 × 100 and 0.07 × 100 come out
    // slightly above 55 and 7, while 0.29, 0.57 and 0.58 come out slightly below 29, 57 and 58.
    // Rounding up fails the first kind and truncating the second; 1 checks the upper bound.
    const struct {
        const char* typed;
        double value;
        int slider;
    } cases[] = {{"0.55", 0.55, 55}, {"0.29", 0.29, 29}, {"0.57", 0.57, 57},
                 {"0.58", 0.58, 58}, {"1", 1.0, 100},    {"0.07", 0.07, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        DoubleEditWidget editor(0.0, 1.0, 2);
        showAtInspectorWidth(&editor);
        // Kept as doubles and not in the text log, whose two decimals would hide a small
        // deviation.
        std::vector<double> emitted;
        QObject::connect(&editor, &DoubleEditWidget::valueChanged, [&](double v) { emitted.push_back(v); });
        typeAndReturn(editor.spinBox(), QString::fromLatin1(c.typed));
        EXPECT_EQ(editor.slider()->value(), c.slider);
        EXPECT_DOUBLE_EQ(editor.value(), c.value);
        // Asserted, because the next line reads the first element. Two entries would mean that the
        // slider's move had been reported as a second edit.
        ASSERT_EQ(emitted.size(), 1u);
        EXPECT_DOUBLE_EQ(emitted[0], c.value);

        // The same value through the setter, on a fresh editor: both ways in have to place the
        // slider alike and keep the number as given.
        DoubleEditWidget set(0.0, 1.0, 2);
        set.setValue(c.value);
        EXPECT_EQ(set.slider()->value(), c.slider);
        EXPECT_DOUBLE_EQ(set.value(), c.value);
    }
}

TEST(ValueEditors, AnEditFinishedWithoutAChangeEmitsNothing) {
    DoubleEditWidget editor(0.0, 1.0, 2);
    // Set before the connection; the later typing of 0.37 then repeats the value already held.
    editor.setValue(0.37);
    showAtInspectorWidth(&editor);
    Log log;
    logSignal(&editor, &DoubleEditWidget::valueChanged, "valueChanged", log);
    typeAndReturn(editor.spinBox(), QStringLiteral("0.37"));
    // Return on a text that nobody has touched since: the box finishes editing a second time, and
    // this must stay silent too.
    QTest::keyClick(editor.spinBox(), Qt::Key_Return);
    EXPECT_TRUE(log.empty());
}

// Neighbouring steps may lie a hair less than one step apart in floating point (0.29 − 0.28 is
// 0.00999999999999998): a drag of one step is still an edit.
TEST(ValueEditors, EveryOneStepSliderMoveIsReported) {
    DoubleEditWidget editor(0.0, 1.0, 2);
    showAtInspectorWidth(&editor);
    std::vector<double> emitted;
    QObject::connect(&editor, &DoubleEditWidget::valueChanged, [&](double v) { emitted.push_back(v); });
    // The pair from the comment above is met on the move from 29 to 28. A threshold of a full 0.01
    // would swallow that move although the slider had moved.
    for (int position = 30; position >= 0; --position) {
        dragSlider(editor.slider(), position);
        // After the move to position p there have to be 31 - p reports: one at 30 and 31 at 0. It
        // is asserted so that the loop stops at the first lost move and names it.
        ASSERT_EQ(emitted.size(), std::size_t(31 - position)) << "the move to " << position << " was lost";
        EXPECT_NEAR(emitted.back(), position / 100.0, 1e-12);
        EXPECT_NEAR(editor.value(), position / 100.0, 1e-12);
    }
}

TEST(ValueEditors, TypedValuesBeyondTheRangeAreBoundedAndTextIsRefused) {
    // Numbers beyond ±9999 end at the bound, and letters leave the 0 of a new widget and report
    // nothing. "-123456" has more digits than the bound, so cutting it to the digits that fit
    // would give another number.
    const struct {
        const char* typed;
        double expected;
        bool emits;
    } cases[] = {
        {"99999", 9999.0, true}, {"-99999", -9999.0, true}, {"-123456", -9999.0, true}, {"abc", 0.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new widget for each text, so that x starts from 0 and a result cannot be left over
        // from the row before.
        ThreeDoubleSpinBoxWidget vector;
        showAtInspectorWidth(&vector);
        Log log;
        logSignal(&vector, &ThreeDoubleSpinBoxWidget::xValueChanged, "x", log);
        typeAndReturn(vector.spinBox(0), QString::fromLatin1(c.typed));
        // The component is a float, but 9999 is a whole number that a float holds exactly, so the
        // strict comparison works.
        EXPECT_DOUBLE_EQ(vector.value().x, c.expected);
        EXPECT_EQ(log, c.emits ? Log{"x " + text(c.expected)} : Log{});
    }

    DoubleEditWidget editor(0.0, 1.0, 2);
    editor.setValue(0.5);
    showAtInspectorWidth(&editor);
    std::vector<double> emitted;
    QObject::connect(&editor, &DoubleEditWidget::valueChanged, [&](double v) { emitted.push_back(v); });
    // The editor is kept from one text to the next, so each starts from the previous result. Only
    // the bounds are checked here, not which value inside them is chosen.
    for (const char* typed : {"7", "1.5", "-0.2", "x"}) {
        typeAndReturn(editor.spinBox(), QString::fromLatin1(typed));
        EXPECT_GE(editor.value(), 0.0) << typed;
        EXPECT_LE(editor.value(), 1.0) << typed;
        EXPECT_GE(editor.slider()->value(), 0) << typed;
        EXPECT_LE(editor.slider()->value(), 100) << typed;
    }
    // The reported values are checked as well as the final one: a number outside the range, sent
    // before the bound was applied, would otherwise pass unseen.
    for (double v : emitted) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
}

// A box that refuses each key which would leave the range stops "95" at 9 for an upper bound of
// 90. The whole text has to be accepted first and bounded when it is committed. 45 and 15 lie
// inside their ranges and must pass unchanged.
TEST(ValueEditors, AValueTypedBeyondTheRangeBecomesTheBoundNotItsFirstDigits) {
    // An elevation (0 to 90) and a far clipping distance (10 to 20), each committed with Return.
    const struct {
        double minimum, maximum;
        unsigned decimals;
        const char* typed;
        double expected;
    } cases[] = {
        {0.0, 90.0, 2, "95", 90.0},      {0.0, 90.0, 2, "99999", 90.0}, {0.0, 90.0, 2, "45", 45.0},
        {10.0, 20.0, 1, "99999", 20.0}, {10.0, 20.0, 1, "5", 10.0},     {10.0, 20.0, 1, "15", 15.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " into " + std::to_string(c.minimum) + ".." + std::to_string(c.maximum));
        DoubleEditWidget editor(c.minimum, c.maximum, c.decimals);
        // One above the minimum, so 1 or 11, which equals none of the expected results. Every row
        // is therefore a real change and owes exactly one report.
        editor.setValue(c.minimum + 1.0);
        showAtInspectorWidth(&editor);
        std::vector<double> emitted;
        QObject::connect(&editor, &DoubleEditWidget::valueChanged, [&](double v) { emitted.push_back(v); });
        typeAndReturn(editor.spinBox(), QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(editor.value(), c.expected);
        EXPECT_EQ(emitted, std::vector<double>{c.expected});
        // The slider's scale is applied by hand: 90 with two decimals is position 9000, and 20
        // with one decimal is 200. It is rounded because the product need not be a whole number in
        // floating point.
        EXPECT_EQ(editor.slider()->value(), int(std::lround(c.expected * std::pow(10.0, c.decimals))));
    }
}

namespace {

// The columns of the image whose pixels at the row come near the colour, as [first, last]; empty
// (first > last) when none does.
std::pair<int, int> columnsOf(const QImage& image, int row, const QColor& colour) {
    // Starting from the image's width and -1 makes the result empty by itself when no pixel
    // matches. The columns between first and last need not all match: only the outermost ones are
    // recorded.
    int first = image.width();
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, row);
        // The differences of the three channels are added up and may reach 24, which lets pixels
        // through that smoothing has tinted slightly.
        if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                std::abs(c.blue() - colour.blue()) <=
            24) {
            first = std::min(first, x);
            last = x;
        }
    }
    return {first, last};
}

// The slider's handle where the style places it for a position, in the slider.
QRect handleRect(QSlider* slider, int position) {
    // The option is filled by hand, so the style can be asked about a position the slider does not
    // hold, such as the one before a change. Position and value are both set, since they differ
    // only during a drag without tracking.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = position;
    option.sliderValue = position;
    option.subControls = QStyle::SC_SliderHandle;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

} // namespace

// The style moves a slider's handle to a new position over an animation. A value the program sets
// (another material shown, an undo, a colour picked) or the user types in the box must show at
// once: the handle stood where it was, and the focus ring around it too, so that a page opened for
// another material showed the previous one's positions.
TEST(ValueEditors, TheSliderIsDrawnAtItsValueTheMomentTheValueChanges) {
    const ApplicationStyleForValueEditors style;
    style.setTheme("light");
    // The helper switches animations off, and with them off this test would prove nothing: the
    // handle could not lag behind.
    style.setAnimationsEnabled(true);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* editor = new DoubleEditWidget(0.0, 1.0, 2, &window);
    layout->addWidget(editor);
    showAtInspectorWidth(&window);
    window.activateWindow();
    // Only an active window gives its widgets the keyboard focus, which the typed case and the
    // focus ring at the end depend on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSlider* slider = editor->slider();
    // The handle and the filled groove before it are both in the primary colour: the last column
    // of that colour is the handle's right edge.
    const QColor handle = noon::themeOf(slider)->primaryColor;
    // grab() paints on the spot without returning to the event loop, so a running animation gets
    // no time to catch up before the picture is taken. The result is -1 when the handle's colour
    // is not found in the row.
    const auto handleEdge = [&] {
        const QImage picture = slider->grab().toImage();
        return columnsOf(picture, handleRect(slider, slider->value()).center().y(), handle).second;
    };

    // The rows run in order on one editor, each starting where the last one ended: 80, 25, 60, 5.
    // Neighbouring positions have to lie far apart, because the old and the new place of the
    // handle must be told apart by more than 10 pixels. The typed text uses a decimal comma.
    const struct {
        const char* what;
        std::function<void()> change;
        int position;
    } cases[] = {
        {"set by the program", [&] { editor->setValue(0.8); }, 80},
        {"typed in the box", [&] { typeAndReturn(editor->spinBox(), QStringLiteral("0,25")); }, 25},
        {"set while hidden, then shown",
         [&] {
             editor->hide();
             editor->setValue(0.6);
             editor->show();
         },
         60},
        {"set again by the program", [&] { editor->setValue(0.05); }, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = slider->value();
        // The handle stands where it was drawn last.
        QApplication::processEvents();
        // A row that did not move the slider would check nothing.
        ASSERT_NE(before, c.position);
        c.change();
        ASSERT_EQ(slider->value(), c.position);
        const int edge = handleEdge();
        ASSERT_GE(edge, 0) << "the handle is drawn";
        // The style's own geometry for the position is the reference, with 3 pixels of tolerance
        // for the smoothed edge.
        EXPECT_NEAR(edge, handleRect(slider, c.position).right(), 3) << "drawn at its value";
        EXPECT_GT(std::abs(edge - handleRect(slider, before).right()), 10) << "not where it was";
    }

    // The focus ring around a focused slider's handle follows the value at once as well.
    slider->setFocus();
    QApplication::processEvents();
    QFocusFrame* ring = nullptr;
    // The window may hold several focus frames, so the one wrapped around this slider is picked.
    for (QFocusFrame* frame : window.findChildren<QFocusFrame*>()) {
        if (frame->widget() == slider) ring = frame;
    }
    ASSERT_NE(ring, nullptr);
    // The ring fades in over its own animation: it is shown at its end.
    static_cast<void>(ring->grab());
    auto* noonStyle = qobject_cast<noon::NoonStyle*>(QApplication::style());
    // Both the ring and the slider may have a focus fade of their own. Each is put at its end, or
    // the ring could be drawn too faintly to stand out from the ground. Only the focus fades are
    // moved on: a handle still travelling would keep its place and be caught below.
    for (QWidget* faded : {static_cast<QWidget*>(ring), static_cast<QWidget*>(slider)}) {
        if (noon::WidgetAnimator* animator = noonStyle->animations().findAnimator(faded)) {
            QVariantAnimation& fade = animator->focusAnimation().animation();
            fade.setCurrentTime(fade.duration());
        }
    }
    const int before = slider->value();
    // No events are processed between this change and the picture, so the ring has to have moved
    // within setValue.
    editor->setValue(0.9);
    const QImage drawn = ring->grab().toImage();
    // The handle's centre goes from the slider's coordinates to the window's and, less the ring's
    // position, into those of the ring's picture.
    const QPoint centre = slider->mapTo(&window, handleRect(slider, 90).center()) - ring->pos();
    // The ring is the only ink on the frame's ground at the handle's height.
    const QColor ground = drawn.pixelColor(0, 0);
    // The reverse of columnsOf: here the pixels that differ from the ground count. The ring's left
    // and right sides are the outermost ones, so the middle between them is the centre of the
    // ring.
    int first = drawn.width();
    int last = -1;
    for (int x = 0; x < drawn.width(); ++x) {
        const QColor c = drawn.pixelColor(x, centre.y());
        if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                std::abs(c.blue() - ground.blue()) >
            24) {
            first = std::min(first, x);
            last = x;
        }
    }
    ASSERT_LE(first, last) << "the ring is drawn";
    EXPECT_NEAR((first + last) / 2, centre.x(), 3) << "around the handle at its value";
    const QPoint old = slider->mapTo(&window, handleRect(slider, before).center()) - ring->pos();
    EXPECT_GT(std::abs((first + last) / 2 - old.x()), 10) << "not where the handle was";
}

TEST(ValueEditors, PresetsFollowTheValueAndListCustomOnlyWhenNoPresetMatches) {
    // Two presets share the value 1.0, so the test fixes which one is shown: the first in the
    // list, "Mid" and not "Again".
    DoublePresetsWidget presets(0.0, 4.0, 2, {{"Low", 0.25}, {"Mid", 1.0}, {"High", 3.5}, {"Again", 1.0}});
    showAtInspectorWidth(&presets);
    QComboBox* combo = presets.presetsComboBox();
    auto* list = qobject_cast<QListView*>(combo->view());
    ASSERT_NE(list, nullptr);
    // The four presets and the custom entry. That entry stays in the model and only its row in the
    // list is hidden, so the presets keep their indices whether it is offered or not.
    ASSERT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Custom"));
    EXPECT_DOUBLE_EQ(presets.value(), 1.0) << "the editor starts at 1";

    const struct {
        double value;
        const char* shown;
        bool customListed;
    } cases[] = {{1.0, "Mid", false},    {0.25, "Low", false},  {3.5, "High", false},
                 {0.26, "Custom", true}, {2.0, "Custom", true}, {1.0, "Mid", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        presets.setValue(c.value);
        EXPECT_EQ(combo->currentText().toStdString(), c.shown);
        EXPECT_EQ(!list->isRowHidden(0), c.customListed);
    }

    // A value edited in the editor selects its preset too.
    Log log;
    logSignal(&presets, &DoublePresetsWidget::valueChanged, "valueChanged", log);
    dragSlider(presets.editor()->slider(), 350);
    EXPECT_EQ(combo->currentText(), QStringLiteral("High"));
    EXPECT_TRUE(list->isRowHidden(0));
    // Exactly one entry: the combo box follows the edit to High, and that selection must not come
    // back as a second change.
    EXPECT_EQ(log, Log{"valueChanged 3.50"});
}

TEST(ValueEditors, ChoosingCustomChangesNothing) {
    DoublePresetsWidget presets(0.0, 4.0, 2, {{"Low", 0.25}, {"Mid", 1.0}});
    // No preset has this value, so the custom entry is listed and a user can choose it. It carries
    // no number of its own, so choosing it has to leave 0.77 alone.
    presets.setValue(0.77);
    showAtInspectorWidth(&presets);
    Log log;
    logSignal(&presets, &DoublePresetsWidget::valueChanged, "valueChanged", log);
    chooseFromList(presets.presetsComboBox(), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_DOUBLE_EQ(presets.value(), 0.77);
    EXPECT_EQ(presets.presetsComboBox()->currentIndex(), 0);
}

TEST(ValueEditors, WithoutPresetsOnlyTheEditorShows) {
    DoublePresetsWidget presets(0.0, 1.0, 2, {});
    showAtInspectorWidth(&presets);
    EXPECT_TRUE(presets.presetsComboBox()->isHidden());
    // Not even the custom entry is added when there are no presets: the combo box is empty as well
    // as hidden.
    EXPECT_EQ(presets.presetsComboBox()->count(), 0);
    EXPECT_TRUE(presets.editor()->isVisible());
    presets.setValue(0.4);
    EXPECT_DOUBLE_EQ(presets.value(), 0.4);
}

TEST(ValueEditors, IndexOfRefractionPresets) {
    IorWidget ior(nullptr, nullptr);
    showAtInspectorWidth(&ior);
    QComboBox* combo = ior.presetsEditor()->presetsComboBox();
    // The count includes the custom entry, which leaves 18 materials.
    EXPECT_EQ(combo->count(), 19);
    EXPECT_TRUE(ior.preview()->isHidden());
    EXPECT_TRUE(ior.control()->isHidden()) << "one page needs no segments";

    // A preset has to match exactly and is not the nearest one: 1.55 lies just above Glass at 1.5
    // and shows as custom.
    const struct {
        double value;
        const char* shown;
    } cases[] = {{1.5, "Glass"}, {1.55, "Custom"}, {2.95, "Iron"}, {1.0, "Vacuum"}, {10.0, "Custom"}};
    for (const auto& c : cases) {
        ior.setValue(c.value);
        EXPECT_EQ(combo->currentText().toStdString(), c.shown) << c.value;
    }
}

TEST(ValueEditors, OnlyPresetsHidesTheNumberAndKeepsThePresets) {
    IorWidget ior(nullptr, nullptr);
    IntensityWidget intensity(nullptr, nullptr, 100.0, {{"Candle", 1.0}});
    ColorSegmentedWidget color(nullptr, nullptr);
    for (QWidget* widget :
         {static_cast<QWidget*>(&ior), static_cast<QWidget*>(&intensity), static_cast<QWidget*>(&color)}) {
        // Shown first, because isVisible() is false for a child of a hidden window and the checks
        // below would then fail or pass for the wrong reason.
        showAtInspectorWidth(widget);
    }
    // The flags are combined here and alone in the next line: the number is hidden in both, so the
    // flag has to be tested as a bit and not compared as a whole value.
    ior.setVisibility(dawn::MaterialVisibility::OnlyPresets | dawn::MaterialVisibility::HideTexture);
    intensity.setVisibility(dawn::MaterialVisibility::OnlyPresets);
    color.setVisibility(dawn::MaterialVisibility::OnlyPresets);
    EXPECT_FALSE(ior.presetsEditor()->editor()->isVisible());
    EXPECT_TRUE(ior.presetsEditor()->presetsComboBox()->isVisible());
    EXPECT_FALSE(intensity.editor()->isVisible());
    EXPECT_TRUE(intensity.presetsComboBox()->isVisible());
    EXPECT_TRUE(color.rgbEditor()->isVisible()) << "a colour has nothing to restrict";

    ior.setVisibility(dawn::MaterialVisibility::Public);
    // A different flag without OnlyPresets has to bring the number back just as Public does.
    intensity.setVisibility(dawn::MaterialVisibility::HideTexture);
    EXPECT_TRUE(ior.presetsEditor()->editor()->isVisible());
    EXPECT_TRUE(intensity.editor()->isVisible());
}

TEST(ValueEditors, ALockedSizeScalesFromTheLastAcceptedSize) {
    ThreeSizeWidget size;
    size.setValue({2.0f, 1.0f, 3.0f});
    showAtInspectorWidth(&size);
    Log log;
    logSignal(&size, &ThreeSizeWidget::valueChanged, "valueChanged", log);
    QTest::mouseClick(size.lockButton(), Qt::LeftButton);
    ASSERT_TRUE(size.isLocked());
    EXPECT_TRUE(log.empty()) << "the lock changes no value";

    // Each row scales from the size the row before it left. The third takes z from 3 to 1.5, a
    // factor of 0.5, so (2, 1, 3) becomes (1, 0.5, 1.5). The last multiplies by 900, which would
    // put z at 1350 but for the box's limit of 1000.
    const struct {
        int axis;
        const char* typed;
        const char* shown;
    } edits[] = {{0, "4", "(4.00, 2.00, 6.00)"}, // (2, 1, 3) × 2
                 {1, "1", "(2.00, 1.00, 3.00)"}, // from (4, 2, 6), not from the first size
                 {2, "1.5", "(1.00, 0.50, 1.50)"},
                 {0, "900", "(900.00, 450.00, 1000.00)"}}; // z bounded by its spin box
    for (const auto& e : edits) {
        SCOPED_TRACE(e.shown);
        log.clear();
        typeAndReturn(size.spinBoxes()->spinBox(e.axis), QString::fromLatin1(e.typed));
        EXPECT_EQ(text(size.value()), e.shown);
        EXPECT_EQ(log, Log{std::string("valueChanged ") + e.shown});
        // The reference is the size after bounding, as shown, and not the scaled size before it:
        // after the last row its z is 1000 and not 1350.
        EXPECT_EQ(text(size.referenceSize()), e.shown);
    }

    // Unlocked, an edit changes its own axis and still renews the reference.
    QTest::mouseClick(size.lockButton(), Qt::LeftButton);
    ASSERT_FALSE(size.isLocked());
    log.clear();
    typeAndReturn(size.spinBoxes()->spinBox(1), QStringLiteral("10"));
    EXPECT_EQ(log, Log{"valueChanged (900.00, 10.00, 1000.00)"});
    QTest::mouseClick(size.lockButton(), Qt::LeftButton);
    log.clear();
    // From (900, 10, 1000) the factor is 2, which gives (1800, 20, 2000), and the boxes bound x
    // and z to 1000. An older reference would give other numbers.
    typeAndReturn(size.spinBoxes()->spinBox(1), QStringLiteral("20"));
    EXPECT_EQ(log, Log{"valueChanged (1000.00, 20.00, 1000.00)"}) << "scaled from the unlocked edit";
}

// A 4 mm part showed 0.01 m, the boxes' least size, on every axis, and a size typed was compared
// with that: a size below the display's precision shows as it is, and the vector keeps the sizes
// as they are, not as shown.
TEST(ValueEditors, ASizeBelowTheDisplaysPrecisionShowsAsItIs) {
    ThreeSizeWidget size;
    size.setValue({0.004f, 0.0045f, 2.345f});
    showAtInspectorWidth(&size);
    ThreeDoubleSpinBoxWidget* boxes = size.spinBoxes();
    EXPECT_EQ(boxes->spinBox(0)->text(), QStringLiteral("0.004 m"));
    EXPECT_EQ(boxes->spinBox(1)->text(), QStringLiteral("0.0045 m"));
    EXPECT_EQ(boxes->spinBox(2)->text(), QStringLiteral("2.35 m"));
    // Compared exactly as floats: the widget has to return what it was given, although the third
    // box shows 2.35 for 2.345.
    EXPECT_EQ(size.value(), glm::vec3(0.004f, 0.0045f, 2.345f));

    std::vector<glm::vec3> emitted;
    QObject::connect(&size, &ThreeSizeWidget::valueChanged,
                     [&](const glm::vec3& v) { emitted.push_back(v); });
    // The least size typed over a 4 mm size is an edit of that axis alone.
    typeAndReturn(boxes->spinBox(0), QStringLiteral("0.01"));
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0], glm::vec3(0.01f, 0.0045f, 2.345f));
    EXPECT_EQ(boxes->spinBox(0)->text(), QStringLiteral("0.01 m"));
    // The focus passing through the other boxes writes nothing.
    boxes->spinBox(1)->setFocus();
    boxes->spinBox(2)->setFocus();
    boxes->spinBox(2)->clearFocus();
    EXPECT_EQ(emitted.size(), 1u);
    EXPECT_EQ(size.value(), glm::vec3(0.01f, 0.0045f, 2.345f));
}

TEST(ValueEditors, ATwoAxisLockedSizeScalesToo) {
    TwoSizeWidget size;
    size.setValue({3.0f, 2.0f});
    showAtInspectorWidth(&size);
    Log log;
    logSignal(&size, &TwoSizeWidget::valueChanged, "valueChanged", log);
    QTest::mouseClick(size.lockButton(), Qt::LeftButton);
    // The factor comes from the edited axis: 4 over the former 2 doubles both, so u goes from 3 to
    // 6.
    typeAndReturn(size.spinBoxes()->spinBox(1), QStringLiteral("4"));
    EXPECT_EQ(log, Log{"valueChanged (6.00, 4.00)"});
}

// A size never set has a zero reference: a locked edit has no ratio to apply and must neither
// divide by zero nor hand its owner an infinite or undefined size.
TEST(ValueEditors, ALockedEditAgainstAZeroReferenceScalesNothing) {
    // The rows cover a size never set, a zero on the edited axis only, and zeros on two axes. The
    // typed number is taken as it is and the other axes keep what their boxes hold, where an axis
    // at zero is reported as the box's least size, 0.01.
    const struct {
        glm::vec3 reference;
        bool set;
        int axis;
        const char* typed;
        const char* shown;
    } cases[] = {{{0.0f, 0.0f, 0.0f}, false, 0, "4", "(4.00, 0.01, 0.01)"},
                 {{0.0f, 2.0f, 3.0f}, true, 0, "4", "(4.00, 2.00, 3.00)"},
                 {{0.0f, 0.0f, 5.0f}, true, 1, "2", "(0.01, 2.00, 5.00)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ThreeSizeWidget size;
        if (c.set) {
            size.setValue(c.reference);
        }
        showAtInspectorWidth(&size);
        std::vector<glm::vec3> emitted;
        QObject::connect(&size, &ThreeSizeWidget::valueChanged,
                         [&](const glm::vec3& v) { emitted.push_back(v); });
        QTest::mouseClick(size.lockButton(), Qt::LeftButton);
        typeAndReturn(size.spinBoxes()->spinBox(c.axis), QString::fromLatin1(c.typed));
        ASSERT_EQ(emitted.size(), 1u);
        for (int axis = 0; axis < 3; ++axis) {
            // Checked on each axis before the text, so a division by zero is reported as such and
            // not only as a differing string.
            EXPECT_TRUE(std::isfinite(emitted[0][axis])) << "axis " << axis;
        }
        EXPECT_EQ(text(emitted[0]), c.shown);
        // The size shown is now the reference: the next locked edit scales from it.
        const glm::vec3 reference = size.referenceSize();
        EXPECT_EQ(text(reference), c.shown);
        // The expected size is worked out from the reference itself: (4, 0.01, 0.01) with 8 typed
        // over x doubles to (8, 0.02, 0.02), and (0.01, 2, 5) with 8 over y becomes (0.04, 8, 20).
        glm::vec3 scaled = reference * (8.0f / reference[c.axis]);
        // The edited axis is exactly the typed number, so a rounding error from dividing and
        // multiplying back is not carried into the expectation.
        scaled[c.axis] = 8.0f;
        emitted.clear();
        typeAndReturn(size.spinBoxes()->spinBox(c.axis), QStringLiteral("8"));
        ASSERT_EQ(emitted.size(), 1u);
        EXPECT_EQ(text(emitted[0]), text(scaled));
    }
}

TEST(ValueEditors, TheLockButtonShowsItsStateAndFollowsTheEnabledAxes) {
    ThreeSizeWidget size;
    showAtInspectorWidth(&size);
    EXPECT_EQ(size.lockButton()->text(), QStringLiteral("Unlocked"));
    QTest::mouseClick(size.lockButton(), Qt::LeftButton);
    EXPECT_EQ(size.lockButton()->text(), QStringLiteral("Locked"));
    EXPECT_FALSE(size.lockButton()->icon().isNull());

    // The lock is enabled as soon as one axis is. The rows run on one widget and go off, on and
    // off again, so that both directions are checked and not only the first call.
    const struct {
        glm::bvec3 axes;
        bool lockEnabled;
    } cases[] = {{{false, false, false}, false},
                 {{false, true, false}, true},
                 {{true, true, true}, true},
                 {{false, false, false}, false},
                 {{false, false, true}, true}};
    for (const auto& c : cases) {
        size.setAxesEnabled(c.axes);
        EXPECT_EQ(size.lockButton()->isEnabled(), c.lockEnabled) << text(c.axes);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(size.spinBoxes()->spinBox(axis)->isEnabled(), c.axes[axis]) << text(c.axes);
        }
    }
}

TEST(ValueEditors, ASegmentCannotBeSwitchedOff) {
    ColorSegmentedWidget color(nullptr, nullptr);
    showAtInspectorWidth(&color);
    SegmentedControl* control = color.control();
    ASSERT_EQ(control->count(), 2);
    EXPECT_EQ(control->button(0)->text(), QStringLiteral("RGB"));
    EXPECT_EQ(control->button(1)->text(), QStringLiteral("HSV"));
    EXPECT_TRUE(control->isVisible());

    std::vector<int> pages;
    QObject::connect(&color, &SegmentedWidget::currentItemChanged,
                     [&](int index) { pages.push_back(index); });
    QTest::mouseClick(control->button(1), Qt::LeftButton);
    // The second click falls on the segment already chosen. It must neither uncheck it, which
    // would leave no page selected, nor announce the page again.
    QTest::mouseClick(control->button(1), Qt::LeftButton);
    EXPECT_EQ(pages, std::vector<int>{1});
    EXPECT_TRUE(control->button(1)->isChecked());
    EXPECT_FALSE(control->button(0)->isChecked());
    EXPECT_EQ(color.currentIndex(), 1);

    QTest::mouseClick(control->button(0), Qt::LeftButton);
    EXPECT_EQ(pages, (std::vector<int>{1, 0}));
    EXPECT_EQ(control->currentIndex(), 0);

    color.setItemEnabled(1, false);
    // A disabled button ignores the click, so the page chosen before it stays.
    QTest::mouseClick(control->button(1), Qt::LeftButton);
    EXPECT_EQ(color.currentIndex(), 0) << "a disabled segment cannot be chosen";
}

TEST(ValueEditors, HidingSegmentsShowsTheControlOnlyForTwoOrMoreAndLeavesNoHiddenPageCurrent) {
    // One change of visibility and the state it has to leave: the current page, whether the
    // control is shown, and the pages announced during this step alone.
    struct Step {
        int index;
        bool visible;
        int current;
        bool controlShown;
        std::vector<int> emitted;
    };
    // When the current page is hidden, the first visible one takes over, not the nearest: hiding 2
    // of three goes to 0, and with 0 already hidden, hiding 2 of four goes to 1. Showing a page
    // again does not switch to it. The control needs two visible segments, so it goes when two
    // become one.
    const struct {
        const char* name;
        int segments;
        int startAt;
        std::vector<Step> steps;
    } cases[] = {
        {"three segments, the checked one hidden", 3, 2, {{2, false, 0, true, {0}}}},
        {"three segments, the checked first one hidden", 3, 0, {{0, false, 1, true, {1}}}},
        {"three segments, an unchecked one hidden", 3, 1, {{2, false, 1, true, {}}, {2, true, 1, true, {}}}},
        {"two segments, the unchecked one hidden", 2, 0, {{1, false, 0, false, {}}, {1, true, 0, true, {}}}},
        {"two segments, the checked one hidden", 2, 1, {{1, false, 0, false, {0}}}},
        {"four segments, the first hidden, then the checked one",
         4,
         2,
         {{0, false, 2, true, {}}, {2, false, 1, true, {1}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SegmentedWidget widget;
        for (int page = 0; page < c.segments; ++page) {
            widget.addItem(new QWidget(&widget), QStringLiteral("Page %1").arg(page));
        }
        showAtInspectorWidth(&widget);
        // Done before any connection, so the switch to the starting page is not among the recorded
        // pages.
        widget.setCurrentIndex(c.startAt);
        ASSERT_EQ(widget.currentIndex(), c.startAt);
        for (const Step& step : c.steps) {
            std::vector<int> emitted;
            const auto connection = QObject::connect(&widget, &SegmentedWidget::currentItemChanged,
                                                     [&](int index) { emitted.push_back(index); });
            widget.setItemVisible(step.index, step.visible);
            // The lambda refers to a vector that lives for one step only, so the connection has to
            // end with the step.
            QObject::disconnect(connection);
            EXPECT_EQ(widget.currentIndex(), step.current);
            // The widget and its control each know a current index, and the two have to agree
            // after every step.
            EXPECT_EQ(widget.control()->currentIndex(), step.current);
            EXPECT_EQ(widget.control()->isVisible(), step.controlShown);
            EXPECT_EQ(emitted, step.emitted);
        }
    }
}

TEST(ValueEditors, OneSegmentNeedsNoControl) {
    SegmentedWidget widget;
    widget.addItem(new QWidget(&widget), QStringLiteral("Value"));
    showAtInspectorWidth(&widget);
    EXPECT_FALSE(widget.control()->isVisible());
    // Added while the widget is on screen: the control has to appear at once, without the widget
    // being shown again.
    widget.addItem(new QWidget(&widget), QStringLiteral("Texture"));
    EXPECT_TRUE(widget.control()->isVisible());
    EXPECT_EQ(widget.count(), 2);
}

TEST(ValueEditors, RgbAndHsvAlwaysShowTheSameColour) {
    ColorSegmentedWidget color(nullptr, nullptr);
    showAtInspectorWidth(&color);
    // The value before the first setValue lies outside the 0 to 1 that the components of a
    // displayed colour cover.
    EXPECT_EQ(text(color.value()), "(2.00, 2.00, 2.00)") << "a colour never set";

    color.setValue({1.0f, 0.5f, 0.0f});
    EXPECT_EQ(color.rgbEditor()->currentColor().name(), color.hsvEditor()->currentColor().name());

    // Edits on either page reach the other page, and the value is the colour both show.
    std::vector<glm::vec3> emitted;
    QObject::connect(&color, &ColorSegmentedWidget::valueChanged,
                     [&](const glm::vec3& v) { emitted.push_back(v); });
    // The edits alternate between the pages, so each one starts from a colour that the other page
    // may have set. A page that was not kept up to date would bring back an old component.
    const struct {
        bool hsvPage;
        int row;
        int position;
    } edits[] = {{false, 2, 80}, {true, 0, 50}, {true, 1, 20}, {false, 0, 10}, {true, 2, 40}};
    for (const auto& e : edits) {
        BaseColorEditWidget* editor = e.hsvPage ? static_cast<BaseColorEditWidget*>(color.hsvEditor())
                                                : static_cast<BaseColorEditWidget*>(color.rgbEditor());
        // The page has to be current before the drag, because the sliders of the other page are
        // hidden.
        color.setCurrentIndex(e.hsvPage ? 1 : 0);
        dragSlider(editor->editor(e.row)->slider(), e.position);
        const QColor rgb = color.rgbEditor()->currentColor();
        const QColor hsv = color.hsvEditor()->currentColor();
        // The two pages hold the colour in different components, so converting between them may
        // cost one step of 255. The widget's value is compared more strictly below, with the page
        // that was edited.
        EXPECT_LE(std::abs(rgb.red() - hsv.red()), 1);
        EXPECT_LE(std::abs(rgb.green() - hsv.green()), 1);
        EXPECT_LE(std::abs(rgb.blue() - hsv.blue()), 1);
        EXPECT_NEAR(color.value().r, float(editor->currentColor().redF()), 1e-6f);
        EXPECT_NEAR(color.value().g, float(editor->currentColor().greenF()), 1e-6f);
        EXPECT_NEAR(color.value().b, float(editor->currentColor().blueF()), 1e-6f);
    }
    // One report per edit: bringing the other page up to date must not be reported as an edit of
    // its own.
    EXPECT_EQ(emitted.size(), std::size(edits));
    // The HSV page's value row at 40 % gives a colour whose brightest component is 0.4.
    EXPECT_NEAR(std::max({color.value().r, color.value().g, color.value().b}), 0.4f, 0.005f);
}

TEST(ValueEditors, AGreyHasNoHueAndStaysGrey) {
    HsvEditWidget hsv;
    showAtInspectorWidth(&hsv);
    hsv.setColor(QColor::fromRgbF(0.5, 0.5, 0.5));
    // QColor gives a hue of -1 to a colour without one. The component keeps that -1, while the row
    // for it shows 0, the least its slider can show.
    EXPECT_DOUBLE_EQ(hsv.componentValues()[0], -1.0);
    EXPECT_EQ(hsv.editor(0)->value(), 0.0);
    EXPECT_EQ(hsv.editor(0)->slider()->value(), 0);
    const QColor shown = hsv.currentColor();
    EXPECT_EQ(shown.red(), shown.green());
    EXPECT_EQ(shown.green(), shown.blue());
    // 0.5 × 255 is 127.5, which rounds to 128. The -1 must not leak into the conversion back,
    // where it could tint the grey.
    EXPECT_EQ(shown.red(), 128);
}

TEST(ValueEditors, SetColorStoresTheColoursComponentsAndEmitsNothing) {
    RgbEditWidget rgb;
    HsvEditWidget hsv;
    Log log;
    logSignal(&rgb, &BaseColorEditWidget::colorChanged, "rgb", log);
    logSignal(&hsv, &BaseColorEditWidget::colorChanged, "hsv", log);
    const QColor colour = QColor::fromRgbF(0.2, 0.6, 0.9);
    rgb.setColor(colour);
    hsv.setColor(colour);
    EXPECT_TRUE(log.empty());
    // The expectation is read from the colour and not written as 0.2, 0.6 and 0.9, because QColor
    // stores its components as 16-bit integers and returns slightly different numbers.
    EXPECT_EQ(rgb.componentValues(), (std::vector<double>{colour.redF(), colour.greenF(), colour.blueF()}));
    EXPECT_EQ(hsv.componentValues(),
              (std::vector<double>{colour.hsvHueF(), colour.hsvSaturationF(), colour.valueF()}));
    EXPECT_EQ(rgb.editor(1)->slider()->value(), 60);
    EXPECT_EQ(rgb.preview()->color(), colour);
}

// The component handler dropped changes under 0.01, and 0.29 − 0.28 is 0.00999999999999998: a
// one-step drag of a colour component was lost. Half a step is the bound now.
TEST(ValueEditors, AOneStepColourComponentMoveIsNeverDropped) {
    RgbEditWidget rgb;
    showAtInspectorWidth(&rgb);
    std::vector<QColor> emitted;
    QObject::connect(&rgb, &BaseColorEditWidget::colorChanged,
                     [&](const QColor& c) { emitted.push_back(c); });
    for (int position = 35; position >= 20; --position) {
        dragSlider(rgb.editor(0)->slider(), position);
        // 16 moves from 35 to 20 give 16 reports: after the move to position p there are 36 - p.
        ASSERT_EQ(emitted.size(), std::size_t(36 - position)) << "the move to " << position << " was dropped";
        // The emitted colour went through QColor's 16-bit components and is only near the
        // position; the component kept by the editor is a double and is compared far more closely.
        EXPECT_NEAR(emitted.back().redF(), position / 100.0, 1e-4);
        EXPECT_NEAR(rgb.componentValues()[0], position / 100.0, 1e-12);
    }
    // Two steps, one at a time upwards, too.
    emitted.clear();
    // From 20 to 21 is one step and from 21 to 23 two, and each drag is one report.
    dragSlider(rgb.editor(0)->slider(), 21);
    dragSlider(rgb.editor(0)->slider(), 23);
    EXPECT_EQ(emitted.size(), 2u);
}

namespace {

// Answers the colour dialog from a zero-delay timer once it is the active modal widget: tries
// each colour of `tried` as a user clicking through the dialog would, then presses the button.
class ColorDialogAnswer {
public:
    // The click that opens the dialog does not return until it is closed, so the answer has to be
    // prepared beforehand. An object of this class is created first, and its timer then fires
    // inside the dialog's own event loop.
    ColorDialogAnswer(std::vector<QColor> tried, QDialogButtonBox::StandardButton button)
        : m_tried(std::move(tried)), m_button(button) {
        m_timer.setInterval(0);
        // The lambda holds this, which is sound because the timer is a member: it stops and drops
        // the connection when the object is destroyed.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start();
    }

    // How often a dialog was found. The test expects 1: with 0 no dialog was opened, and a higher
    // count means that the button did not close it or that another one followed.
    int asked = 0;
    QColor offered;

private:
    void answer() {
        // Null as long as no modal dialog is active or when it is of another type. The timer keeps
        // running, so the next timeout simply looks again.
        auto* dialog = qobject_cast<ColorDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        ++asked;
        // Read before any colour is tried, since it has to be the one the dialog opened with.
        offered = dialog->currentColor();
        for (const QColor& colour : m_tried) {
            dialog->setCurrentColor(colour);
        }
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (buttons == nullptr || buttons->button(m_button) == nullptr) {
            // The dialog is rejected as well as the failure recorded; if it stayed open, the click
            // in the test would not return and the run would hang.
            ADD_FAILURE() << "the colour dialog has no such button";
            dialog->reject();
            return;
        }
        buttons->button(m_button)->click();
    }

    std::vector<QColor> m_tried;
    QDialogButtonBox::StandardButton m_button;
    QTimer m_timer;
};

} // namespace

// Each colour touched in the dialog used to be applied and announced at once, and Cancel kept the
// last one: each of them an undoable edit. Now OK applies the chosen colour as one edit and Cancel
// leaves everything as it was.
TEST(ValueEditors, TheColourDialogAppliesItsColourOnOkOnlyAsOneEdit) {
    const QColor start = QColor::fromRgbF(0.2, 0.4, 0.6);
    // Only the last of these may arrive after OK. The two before it stand for colours touched on
    // the way and must leave no trace.
    const std::vector<QColor> tried = {Qt::red, Qt::yellow, QColor(10, 200, 30)};
    const struct {
        QDialogButtonBox::StandardButton button;
        bool applies;
    } cases[] = {{QDialogButtonBox::Ok, true}, {QDialogButtonBox::Cancel, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.applies ? "OK" : "Cancel");
        ColorSegmentedWidget color(nullptr, nullptr);
        color.setValue({0.2f, 0.4f, 0.6f});
        showAtInspectorWidth(&color);
        std::vector<QColor> changed;
        std::vector<glm::vec3> values;
        QObject::connect(color.rgbEditor(), &BaseColorEditWidget::colorChanged,
                         [&](const QColor& colour) { changed.push_back(colour); });
        QObject::connect(&color, &ColorSegmentedWidget::valueChanged,
                         [&](const glm::vec3& v) { values.push_back(v); });
        // The exact components, so that Cancel is shown to leave them untouched and not merely
        // rounded to the same colour.
        const std::vector<double> before = color.rgbEditor()->componentValues();

        // Created before the click and alive until the end of the case, so the timer is already
        // running when the dialog opens.
        ColorDialogAnswer answer(tried, c.button);
        QTest::mouseClick(color.rgbEditor()->editButton(), Qt::LeftButton);
        ASSERT_EQ(answer.asked, 1);
        EXPECT_EQ(answer.offered.rgb(), start.rgb()) << "the dialog opens on the editor's colour";

        if (c.applies) {
            ASSERT_EQ(changed.size(), 1u);
            EXPECT_EQ(changed[0].rgb(), tried.back().rgb());
            ASSERT_EQ(values.size(), 1u);
            // The 8-bit components become fractions of 255, so 10, 200 and 30 read as 0.04, 0.78
            // and 0.12.
            EXPECT_EQ(text(values[0]), text(glm::vec3(10 / 255.0f, 200 / 255.0f, 30 / 255.0f)));
            EXPECT_EQ(color.rgbEditor()->currentColor().rgb(), tried.back().rgb());
            EXPECT_EQ(color.hsvEditor()->currentColor().rgb(), tried.back().rgb());
        } else {
            EXPECT_TRUE(changed.empty());
            EXPECT_TRUE(values.empty());
            EXPECT_EQ(color.rgbEditor()->componentValues(), before);
            EXPECT_EQ(text(color.value()), "(0.20, 0.40, 0.60)");
            EXPECT_EQ(color.rgbEditor()->preview()->color().rgb(), start.rgb());
        }
        // An object given to deleteLater() is normally deleted when control returns to the event
        // loop, which does not happen inside the test. Sending the deferred deletions by hand lets
        // the next line see whether the dialog has gone.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(color.rgbEditor()->findChild<ColorDialog*>(), nullptr)
            << "the dialog is deleted after use";
    }
}

namespace {

// The image starts transparent and DrawChildren is passed without DrawWindowBackground, so pixels
// the widget does not paint keep an alpha of 0. The swatch test relies on this; a grab would fill
// in the background.
QImage renderWidget(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(ValueEditors, TheSwatchIsFilledWhenEnabledAndOnlyOutlinedWhenDisabled) {
    // Given to the swatch alone and not to the application. QWidget::setStyle takes no ownership,
    // so the style is declared first and outlives the swatch.
    noon::NoonStyle style;
    style.setTheme(noon::Theme(QStringLiteral(":/dusk/resources/themes/light.json")));
    const noon::Theme& theme = style.theme();
    ColorPreviewWidget swatch;
    swatch.setStyle(&style);
    // The size fixes the pixels probed below: (36, 18) is the middle, and column 71 and row 35 are
    // the last ones.
    swatch.resize(72, 36);
    swatch.setColor(QColor(200, 40, 90));

    const QImage filled = renderWidget(&swatch);
    EXPECT_EQ(filled.pixelColor(36, 18), QColor(200, 40, 90));
    EXPECT_EQ(filled.pixelColor(10, 10), QColor(200, 40, 90));
    // Nearly transparent and not exactly 0, because the smoothed curve may touch the corner pixel.
    EXPECT_LT(qAlpha(filled.pixel(0, 0)), 16) << "the corners are rounded off";

    swatch.setEnabled(false);
    const QImage outlined = renderWidget(&swatch);
    EXPECT_EQ(qAlpha(outlined.pixel(36, 18)), 0) << "a disabled swatch is not filled";
    EXPECT_EQ(qAlpha(outlined.pixel(10, 10)), 0);
    // The outline runs along every edge in the theme's border colour.
    for (const QPoint edge : {QPoint(36, 0), QPoint(36, 35), QPoint(0, 18), QPoint(71, 18)}) {
        const QColor pixel = outlined.pixelColor(edge);
        EXPECT_GT(pixel.alpha(), 0) << edge.x() << "," << edge.y();
        // The colour of a nearly transparent pixel is unreliable, so the alpha is compared with
        // that of the border colour, with 2 steps of tolerance.
        EXPECT_LE(std::abs(pixel.alpha() - theme.borderColor3.alpha()), 2) << edge.x() << "," << edge.y();
    }
}

TEST(ValueEditors, TheGreyPreviewShowsTheValueBoundedToOne) {
    NormalizedDoubleWidget normalized(nullptr, nullptr, true, {});
    // Its range reaches 5, so it can hold values that the preview cannot show as a grey.
    DoubleSegmentedWidget wide(nullptr, nullptr, 0.0, 5.0, true, {});
    showAtInspectorWidth(&normalized);
    showAtInspectorWidth(&wide);
    ASSERT_TRUE(normalized.preview()->isVisible());
    // The grey is the value, at most 1, times 255 and rounded: 0.5 gives 127.5 and so 128, 0.25
    // gives 63.75 and so 64, and 2 and 4.99 both end at 255.
    const struct {
        DoubleSegmentedWidget* widget;
        double value;
        int grey;
    } cases[] = {{&normalized, 0.0, 0}, {&normalized, 0.5, 128}, {&normalized, 1.0, 255},
                 {&wide, 2.0, 255},     {&wide, 0.25, 64},       {&wide, 4.99, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        c.widget->setValue(c.value);
        EXPECT_DOUBLE_EQ(c.widget->value(), c.value) << "the number itself is not bounded";
        const QImage image = renderWidget(c.widget->preview());
        const QColor centre = image.pixelColor(image.rect().center());
        EXPECT_EQ(centre, QColor(c.grey, c.grey, c.grey));
    }

    // An edit above 1 is reported as it is and shown white.
    std::vector<double> emitted;
    QObject::connect(&wide, &DoubleSegmentedWidget::valueChanged, [&](double v) { emitted.push_back(v); });
    typeAndReturn(wide.presetsEditor()->editor()->spinBox(), QStringLiteral("3"));
    EXPECT_EQ(emitted, std::vector<double>{3.0});
    EXPECT_EQ(wide.preview()->color(), QColor(Qt::white));
}

// Destroying an editor hides its focused spin box, which finishes the edit in progress: the
// half-destroyed editor must neither run its handler nor emit.
TEST(ValueEditors, DestroyingAnEditorWithAnEditInProgressEmitsNothing) {
    // Each maker returns the editor to destroy and the box to type into. The common base types let
    // three unrelated editors share one loop.
    const std::function<std::pair<QWidget*, QAbstractSpinBox*>(Log&)> makers[] = {
        [](Log& log) -> std::pair<QWidget*, QAbstractSpinBox*> {
            // Made without a parent, so that the test itself can delete it at the chosen moment.
            auto* w = new DoubleEditWidget(0.0, 1.0, 2);
            logSignal(w, &DoubleEditWidget::valueChanged, "number", log);
            return {w, w->spinBox()};
        },
        [](Log& log) -> std::pair<QWidget*, QAbstractSpinBox*> {
            auto* w = new ThreeDoubleSpinBoxWidget();
            logSignal(w, &ThreeDoubleSpinBoxWidget::valueChanged, "vector", log);
            return {w, w->spinBox(1)};
        },
        [](Log& log) -> std::pair<QWidget*, QAbstractSpinBox*> {
            auto* w = new TwoDoubleSpinBoxWidget();
            logSignal(w, &TwoDoubleSpinBoxWidget::valueChanged, "pair", log);
            return {w, w->spinBox(0)};
        },
    };
    for (const auto& make : makers) {
        // Outside the widget's lifetime on purpose: a signal sent during destruction still finds a
        // log to write to.
        Log log;
        auto [widget, box] = make(log);
        showAtInspectorWidth(widget);
        box->setFocus();
        // Without the focus there would be no edit in progress, and the deletion would pass
        // without testing anything.
        ASSERT_TRUE(box->hasFocus());
        box->selectAll();
        // No Return follows, so the text is still uncommitted when the editor is destroyed.
        QTest::keyClicks(box, QStringLiteral("0.3"));
        delete widget;
        // front() is reached only when the expectation fails, and then the log has an entry.
        EXPECT_TRUE(log.empty()) << log.front();
    }
}
