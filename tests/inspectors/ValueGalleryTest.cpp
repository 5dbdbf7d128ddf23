// A gallery of every value editor of the inspectors in its states, drawn by the application's
// style under the light and the dark theme at the inspector's width, written out for a person to
// look at (test-output/ui/values/).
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
#include "dusk/widgets/SectionWidget.h"
#include "dusk/widgets/SegmentedControl.h"
#include "inspectors/support/PictureThemes.h"
#include "inspectors/support/WidgetInput.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/Label.h"

#include "support/TestHome.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

using namespace quorin;
using namespace quorin::dusk;

namespace {

using test::kInspectorWidth;

// A caption above a widget, as an inspector row shows it.
QWidget* row(const QString& caption, QWidget* editor) {
    // The editor moves under the holder, and the holder has no parent of its own until a column
    // takes it. Deleting the widget at the top therefore frees caption and editor together.
    auto* holder = new QWidget();
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(caption, holder));
    editor->setParent(holder);
    layout->addWidget(editor);
    return holder;
}

// Stacks the rows 12 pixels apart, against the 4 pixels between a caption and its editor, so that
// a caption reads as part of the editor below it. The rows become children of the returned holder,
// which the caller must place or delete.
QWidget* column(std::initializer_list<QWidget*> rows) {
    auto* holder = new QWidget();
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (QWidget* r : rows) {
        r->setParent(holder);
        layout->addWidget(r);
    }
    return holder;
}

// The drop-down list of a presets combo as the user sees it open: "Custom" only when listed.
QWidget* openList(const DoublePresetsWidget* presets) {
    const QComboBox* combo = presets->presetsComboBox();
    // Hidden rows belong to a view and not to the model, so they have to be read from the combo's
    // own list. The cast must succeed, since its result is used unchecked.
    const auto* source = qobject_cast<const QListView*>(combo->view());
    auto* list = new QListView();
    // The list refers to the combo's model without owning it, so both show the same entries and
    // the combo must live as long as the list is drawn.
    list->setModel(combo->model());
    int shown = 0;
    for (int r = 0; r < combo->count(); ++r) {
        list->setRowHidden(r, source->isRowHidden(r));
        shown += source->isRowHidden(r) ? 0 : 1;
    }
    list->setCurrentIndex(combo->model()->index(combo->currentIndex(), 0));
    // At most four rows are shown, plus 4 pixels: three listed rows give three row heights and 4,
    // while six listed rows stop at four heights and 4. The combo needs a current row, because the
    // size hint of row -1 is -1.
    list->setFixedHeight(std::min(shown, 4) * list->sizeHintForRow(combo->currentIndex()) + 4);
    return list;
}

// Widgets the checks below look at in the drawn page.
struct Landmarks {
    // The pointers belong to the page that buildGallery returns and are good only as long as that
    // page lives.
    ColorPreviewWidget* colorSwatch = nullptr;
    QColor color;
    ColorPreviewWidget* disabledSwatch = nullptr;
    // Set to 0.5, which the test expects as grey 128: half of 255 is 127.5, rounded up.
    ColorPreviewWidget* greySwatch = nullptr;
    QPushButton* lockButton = nullptr;
    DoubleEditWidget* widestNumber = nullptr; // holds the longest value of its range
    DoubleEditWidget* refused = nullptr;      // an entry that is no number is typed into it
};

// Builds the page section by section from top to bottom and notes in `marks` the widgets that the
// test samples. The page has no parent, so the caller owns it. Values are set here, but the
// refused entry needs real key presses and is typed by the test once the page is shown.
QWidget* buildGallery(Landmarks& marks) {
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* number = new DoubleEditWidget(0.0, 1.0, 2);
    number->setValue(0.37);
    auto* vector = new ThreeDoubleSpinBoxWidget();
    vector->setValue({1.25f, -2.0f, 3.5f});
    auto* partial = new ThreeDoubleSpinBoxWidget();
    partial->setValue({4.0f, 0.0f, 2.0f});
    partial->setEnabledComponents({true, false, true});
    auto* uv = new TwoDoubleSpinBoxWidget();
    uv->setValue({0.5f, 2.0f});
    // Starts out equal to the opacity editor, so that after the refused entry the two differ only
    // by what the refusal changed.
    marks.refused = new DoubleEditWidget(0.0, 1.0, 2);
    marks.refused->setValue(0.37);
    layout->addWidget(new SectionWidget(
        QStringLiteral("Numbers"),
        column({row(QStringLiteral("Opacity"), number), row(QStringLiteral("Position"), vector),
                row(QStringLiteral("Rotation, Y disabled"), partial), row(QStringLiteral("Offset"), uv),
                row(QStringLiteral("\u201c1x3\u201d typed: refused, 0.37 kept"), marks.refused)})));

    // Shared by the two presets editors here and the two intensity editors further down. 8.0 meets
    // "Bulb" and 20.0 meets "Spot", while 12.5 and 10000.0 meet no entry.
    const DoublePresetsWidget::Presets lamps = {
        {QStringLiteral("Candle"), 1.0}, {QStringLiteral("Bulb"), 8.0}, {QStringLiteral("Spot"), 20.0}};
    auto* matching = new DoublePresetsWidget(0.0, 50.0, 2, lamps);
    matching->setValue(8.0);
    auto* custom = new DoublePresetsWidget(0.0, 50.0, 2, lamps);
    custom->setValue(12.5);
    // Both values are set before openList runs, because it copies the hidden rows and the current
    // row once. A value changed later would leave the drawn list behind its combo.
    layout->addWidget(new SectionWidget(
        QStringLiteral("Presets"),
        column({row(QStringLiteral("A preset: \"Custom\" not listed"), matching), openList(matching),
                row(QStringLiteral("Another value: \"Custom\" listed"), custom), openList(custom)})));

    auto* mirror = new TwoCheckBoxWidget();
    mirror->setValue({true, false});
    auto* symmetry = new ThreeCheckBoxWidget();
    symmetry->setValue({true, false, true});
    layout->addWidget(new SectionWidget(
        QStringLiteral("Flags"),
        column({row(QStringLiteral("Mirror"), mirror), row(QStringLiteral("Symmetry"), symmetry)})));

    auto* unlocked = new ThreeSizeWidget();
    unlocked->setValue({2.0f, 1.0f, 3.0f});
    auto* locked = new ThreeSizeWidget();
    locked->setValue({4.0f, 2.0f, 6.0f});
    // The lock is closed after the value is set, so it closes on the sizes 4, 2 and 6. click()
    // also sends the button's clicked signal, which setChecked() would not.
    locked->lockButton()->click();
    locked->setAxesEnabled({true, true, false});
    auto* texture = new TwoSizeWidget();
    texture->setValue({1.5f, 0.75f});
    texture->lockButton()->click();
    auto* frozen = new ThreeSizeWidget();
    frozen->setValue({1.0f, 1.0f, 1.0f});
    frozen->setAxesEnabled({false, false, false});
    layout->addWidget(new SectionWidget(QStringLiteral("Sizes"),
                                        column({row(QStringLiteral("Unlocked"), unlocked),
                                                row(QStringLiteral("Locked, depth disabled"), locked),
                                                row(QStringLiteral("Texture size, locked"), texture),
                                                row(QStringLiteral("Every axis disabled"), frozen)})));

    auto* rgb = new ColorSegmentedWidget(nullptr, nullptr);
    rgb->setValue({0.85f, 0.35f, 0.15f});
    auto* hsv = new ColorSegmentedWidget(nullptr, nullptr);
    // The value is given as red, green and blue, as for the first editor, before the switch to the
    // page at index 1.
    hsv->setValue({0.2f, 0.5f, 0.9f});
    hsv->setCurrentIndex(1);
    auto* disabled = new ColorPreviewWidget();
    disabled->setColor(QColor(40, 160, 90));
    // The swatch is twice as wide as it is tall, measured by the style in use. The cast gives null
    // under any other kind of style, so installToolkitStyle must have run before the page is
    // built.
    disabled->setFixedSize(2 * swatchExtent(qobject_cast<noon::NoonStyle*>(QApplication::style())),
                           swatchExtent(qobject_cast<noon::NoonStyle*>(QApplication::style())));
    disabled->setEnabled(false);
    layout->addWidget(new SectionWidget(
        QStringLiteral("Colours"),
        column({row(QStringLiteral("Diffuse, RGB page"), rgb), row(QStringLiteral("Tint, HSV page"), hsv),
                row(QStringLiteral("Disabled swatch"), disabled)})));
    marks.colorSwatch = rgb->rgbEditor()->preview();
    // The same numbers as the RGB editor's value; in 8-bit channels they come to 217, 89 and 38,
    // which is how the test compares them.
    marks.color = QColor::fromRgbF(0.85, 0.35, 0.15);
    marks.disabledSwatch = disabled;

    auto* reflect = new NormalizedDoubleWidget(
        nullptr, nullptr, true, {{QStringLiteral("Matt"), 0.0}, {QStringLiteral("Mirror"), 1.0}});
    reflect->setValue(0.5);
    auto* ior = new IorWidget(nullptr, nullptr);
    ior->setValue(1.5);
    auto* presetsOnly = new IorWidget(nullptr, nullptr);
    presetsOnly->setValue(2.42);
    presetsOnly->setVisibility(dawn::MaterialVisibility::OnlyPresets);
    auto* intensity = new IntensityWidget(nullptr, nullptr, 100.0, lamps);
    intensity->setValue(20.0);
    // The value sits at the top of its range and so gives the longest text the box must hold, the
    // eight characters of "10000.00".
    auto* brightest = new IntensityWidget(nullptr, nullptr, 10000.0, lamps);
    brightest->setValue(10000.0);
    marks.widestNumber = brightest->editor();
    auto* segments = new DoubleSegmentedWidget(nullptr, nullptr, 0.0, 1.0, true, {});
    segments->setValue(0.8);
    // A plain label is page enough, since the row is there to show the segments.
    segments->addItem(new QLabel(QStringLiteral("(texture page)")), QStringLiteral("Texture"));
    layout->addWidget(
        new SectionWidget(QStringLiteral("Segmented values"),
                          column({row(QStringLiteral("Reflection, grey preview at 0.5"), reflect),
                                  row(QStringLiteral("Index of refraction: Glass"), ior),
                                  row(QStringLiteral("Only presets: the number hidden"), presetsOnly),
                                  row(QStringLiteral("Intensity"), intensity),
                                  row(QStringLiteral("Intensity at its maximum"), brightest),
                                  row(QStringLiteral("A value with a second segment"), segments)})));
    marks.greySwatch = reflect->preview();
    marks.lockButton = locked->lockButton();
    // If the page is taller than its sections, the stretch takes the spare height at the foot and
    // the sections keep their own.
    layout->addStretch(1);
    return page;
}

// mapTo adds up the offsets from parent to parent, so the widget must lie somewhere inside `page`,
// and `image` must be a picture of that same page.
QColor pixelAtCentre(const QImage& image, const QWidget* page, const QWidget* widget) {
    const QPoint centre = widget->mapTo(page, widget->rect().center());
    return image.pixelColor(centre);
}

} // namespace

// Each theme gets a page of its own: built, shown, laid out, typed into, pictured once and then
// checked at its landmarks. A failed EXPECT lets the other theme still be drawn, while a failed
// ASSERT ends the test. The style is installed once, before the first page, because the swatch
// sizes are read from it.
TEST(ValueGallery, EveryValueEditorIsDrawnInItsStatesUnderBothThemes) {
    noon::NoonStyle* style = test::installToolkitStyle();
    const auto themes = test::bothThemes();

    std::vector<QImage> pictures;
    for (const auto& theme : themes) {
        SCOPED_TRACE(theme.name);
        // The theme changes before the page is built, so the editors meet it from their
        // construction on.
        style->setTheme(noon::Theme(theme.file));
        Landmarks marks;
        std::unique_ptr<QWidget> page(buildGallery(marks));
        // Fills the page with the window colour of its palette, which the paper sample below is
        // compared with.
        page->setAutoFillBackground(true);
        page->resize(kInspectorWidth, page->sizeHint().height());
        page->show();
        // Combo boxes that fit their contents resize themselves from a timer and then ask their
        // layouts again: those requests are handled before the picture is taken.
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        page->layout()->activate();
        // Typed with keys and not set as a value, so that the entry passes through the box's own
        // validation. It has to come before the picture, which is to show the error frame.
        test::typeAndReturn(marks.refused->spinBox(), QStringLiteral("1x3"));
        // Without focus no box is drawn with a caret or a focus frame, and the error frame has to
        // stand on its own. There is no focus widget when nothing in the application holds the
        // keyboard.
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        const QImage picture = page->grab().toImage().convertToFormat(QImage::Format_ARGB32);

        // The picture counts device pixels: at a ratio of 2 it is 676 wide, which is again 338.
        EXPECT_EQ(picture.width() / picture.devicePixelRatio(), kInspectorWidth);
        // Compared through rgb(), in 8 bits a channel. fromRgbF keeps 16 bits a channel, so the
        // colours themselves would differ from a pixel read back.
        EXPECT_EQ(pixelAtCentre(picture, page.get(), marks.colorSwatch).rgb(), marks.color.rgb())
            << "the colour's swatch";
        EXPECT_EQ(pixelAtCentre(picture, page.get(), marks.greySwatch), QColor(128, 128, 128))
            << "the grey swatch";
        const QColor paper = picture.pixelColor(2, picture.height() - 2);
        EXPECT_EQ(pixelAtCentre(picture, page.get(), marks.disabledSwatch), paper)
            << "a disabled swatch shows only its outline";
        EXPECT_EQ(paper, style->theme().palette.color(QPalette::Window))
            << "the page is in the theme's colours";
        // A refused entry keeps the value and frames the box in the theme's error colour.
        const QLineEdit* refusedLine = marks.refused->spinBox()->findChild<QLineEdit*>();
        ASSERT_NE(refusedLine, nullptr);
        EXPECT_EQ(refusedLine->text(), QStringLiteral("0.37"));
        // The middle of the line's top edge, clear of the corners. The point is in layout units
        // and is multiplied by the ratio to reach its pixel.
        const QPoint frameTop = refusedLine->mapTo(page.get(), QPoint(refusedLine->width() / 2, 0));
        const QColor frame = picture.pixelColor(frameTop * picture.devicePixelRatio());
        const QColor error = style->theme().statusColorError;
        // The three channel differences are added up, which leaves room for a frame blended with
        // its surroundings: 20 off in each channel still passes, 21 in each makes 63 and fails.
        EXPECT_LE(std::abs(frame.red() - error.red()) + std::abs(frame.green() - error.green()) +
                      std::abs(frame.blue() - error.blue()),
                  60)
            << frame.name().toStdString() << " for " << error.name().toStdString();
        // The longest number of a range fits its box whole: the line's own margins of 2 pixels
        // a side and its text margins leave the rest for the text.
        const QLineEdit* line = marks.widestNumber->spinBox()->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), QStringLiteral("10000.00"));
        const QMargins textMargins = line->textMargins();
        EXPECT_GE(line->width() - 4 - textMargins.left() - textMargins.right(),
                  line->fontMetrics().horizontalAdvance(line->text()))
            << "box " << marks.widestNumber->spinBox()->width() << ", line " << line->width();
        const auto widest = quorin::test::testOutputDir("ui/values") /
                            (std::string("value-editor-widest-number-") + theme.name + ".png");
        EXPECT_TRUE(marks.widestNumber->grab().save(QString::fromStdString(widest.string())));

        // The style makes push buttons bold; the segments keep the regular weight.
        EXPECT_TRUE(marks.lockButton->font().bold());
        const auto controls = page->findChildren<SegmentedControl*>();
        // Controls nested inside the editors are found too. The fixed count keeps the loop below
        // from passing over an empty list, and it has to follow when the gallery gains or loses
        // segments.
        EXPECT_EQ(controls.size(), 6);
        for (const SegmentedControl* control : controls) {
            for (int index = 0; index < control->count(); ++index) {
                EXPECT_FALSE(control->button(index)->font().bold())
                    << control->button(index)->text().toStdString();
            }
        }

        const auto path =
            quorin::test::testOutputDir("ui/values") / (std::string("value-editors-") + theme.name + ".png");
        ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));
        pictures.push_back(picture);
    }
    ASSERT_EQ(pictures.size(), 2u);
    // Images compare by their pixels, so equal pictures would mean that changing the theme changed
    // nothing on the page.
    EXPECT_NE(pictures[0], pictures[1]) << "the themes draw differently";
}
