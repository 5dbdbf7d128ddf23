// The colour dialog of the colour editors, opened with the editor's edit button and driven with
// real keys and clicks: each of its number boxes takes the number typed, whole, or refuses it and
// says why, however the focus came into the box and however the entry ends, and OK never takes a
// colour built from part of the keys.
#include "dusk/inspectors/ColorDialog.h"
#include "dusk/inspectors/RgbEditWidget.h"
#include "dusk/widgets/ColorPreviewWidget.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/Label.h"
#include "noon/widgets/LineEdit.h"

#include "inspectors/support/PictureThemes.h"
#include "inspectors/support/WidgetInput.h"

#include "support/TestHome.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace quorin;
using namespace quorin::dusk;

namespace {

// The box that a label of the dialog names (the label's buddy), read without its mnemonic and colon.
QAbstractSpinBox* labelledBox(QWidget* dialog, const QString& caption) {
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        QString text = label->text();
        text.remove(QLatin1Char('&')).remove(QLatin1Char(':'));
        if (text.trimmed() == caption) {
            return qobject_cast<QAbstractSpinBox*>(label->buddy());
        }
    }
    return nullptr;
}

QPushButton* dialogButton(QWidget* dialog, QDialogButtonBox::StandardButton which) {
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    return buttons != nullptr ? buttons->button(which) : nullptr;
}

// The toolkit's line edit of a box, which shows a refusal or a notice; null for another box.
noon::LineEdit* lineOf(QAbstractSpinBox* box) {
    return qobject_cast<noon::LineEdit*>(box->findChild<QLineEdit*>());
}

// Runs `steps` once in the colour dialog that the edit button of the editor opens, as soon as the
// dialog is the active modal window, and closes it as Cancel does if the steps left it open.
void inColourDialog(BaseColorEditWidget& editor, const std::function<void(QDialog*)>& steps) {
    QTimer timer;
    timer.setInterval(0);
    int asked = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        timer.stop();
        ++asked;
        // The offscreen platform does not activate a window that opens: the test does, as a window
        // manager would.
        QApplication::setActiveWindow(dialog);
        if (QApplication::activeWindow() == dialog) {
            steps(dialog);
        } else {
            ADD_FAILURE() << "the dialog is not the active window";
        }
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    timer.start();
    QTest::mouseClick(editor.editButton(), Qt::LeftButton);
    EXPECT_EQ(asked, 1) << "the edit button opens the dialog";
}

int redOf(const QColor& colour) {
    return colour.red();
}

int hueOf(const QColor& colour) {
    return colour.hsvHue();
}

enum class Into { ClickThenSelectAll, Tab, FocusThenSelectAll };
enum class Ending { Return, Tab, ClickOnAnotherBox, OkClick };
enum class Said { Nothing, Refusal, Notice };

// Tabs from the box before `box` in the dialog until the focus is in `box`.
void tabInto(QWidget* dialog, QAbstractSpinBox* box) {
    for (int i = 0; i < 12 && QApplication::focusWidget() != box; ++i) {
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : dialog,
                        Qt::Key_Tab);
    }
}

} // namespace

// The platform's dialog built the number from the keys its boxes let through: "300" in Red became
// 30 and "1e3" 13, and OK stored R 0.05. Every box of the dialog now judges the entry whole at
// Return, Tab, a click elsewhere and OK: a number beyond the range is kept at its bound and says
// so, anything else that is no whole number is refused with its reason, and in both cases the
// dialog stays open on the box until the user has seen it; the next OK takes what the boxes show.
TEST(ColorDialog, EveryBoxTakesTheNumberTypedWholeOrRefusesIt) {
    const struct Case {
        const char* box;
        const char* typed;
        Into into;
        Ending ending;
        bool openAfterTheEntry;
        Said said;
        // The component of the stored colour that the box edits, 8-bit, its expected value and how
        // far the round trip through red, green and blue may move it.
        int (*component)(const QColor&);
        int stored;
        int tolerance;
    } cases[] = {
        {"Red", "300", Into::ClickThenSelectAll, Ending::Return, true, Said::Notice, redOf, 255, 0},
        {"Red", "1e3", Into::Tab, Ending::OkClick, true, Said::Notice, redOf, 255, 0},
        {"Red", "abc", Into::Tab, Ending::Tab, true, Said::Refusal, redOf, 51, 0},
        {"Red", "", Into::FocusThenSelectAll, Ending::OkClick, true, Said::Refusal, redOf, 51, 0},
        {"Red", "0.5", Into::ClickThenSelectAll, Ending::ClickOnAnotherBox, true, Said::Refusal, redOf, 51,
         0},
        {"Red", "0.5", Into::Tab, Ending::OkClick, true, Said::Refusal, redOf, 51, 0},
        {"Red", "255", Into::ClickThenSelectAll, Ending::Return, false, Said::Nothing, redOf, 255, 0},
        {"Red", "-1", Into::FocusThenSelectAll, Ending::Tab, true, Said::Notice, redOf, 0, 0},
        {"Red", "1e2", Into::ClickThenSelectAll, Ending::OkClick, false, Said::Nothing, redOf, 100, 0},
        {"Hue", "1e2", Into::ClickThenSelectAll, Ending::Return, false, Said::Nothing, hueOf, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " \"" + c.typed + "\"");
        RgbEditWidget editor;
        editor.setColor(QColor::fromRgbF(0.2, 0.4, 0.6));
        test::showAtInspectorWidth(&editor);
        std::vector<QColor> stored;
        QObject::connect(&editor, &BaseColorEditWidget::colorChanged,
                         [&](const QColor& colour) { stored.push_back(colour); });

        inColourDialog(editor, [&](QDialog* dialog) {
            QAbstractSpinBox* box = labelledBox(dialog, QString::fromLatin1(c.box));
            QAbstractSpinBox* another = labelledBox(dialog, QStringLiteral("Green"));
            QPushButton* ok = dialogButton(dialog, QDialogButtonBox::Ok);
            ASSERT_NE(box, nullptr);
            ASSERT_NE(another, nullptr);
            ASSERT_NE(ok, nullptr);
            ASSERT_TRUE(ok->isDefault()) << "Return in a box that takes its entry presses OK";
            QLineEdit* line = box->findChild<QLineEdit*>();
            ASSERT_NE(line, nullptr);

            switch (c.into) {
            case Into::ClickThenSelectAll:
                QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier,
                                  QPoint(line->width() - 4, line->height() / 2));
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                break;
            case Into::Tab:
                // Red is the first stop after Val.
                labelledBox(dialog, QStringLiteral("Val"))->setFocus(Qt::OtherFocusReason);
                tabInto(dialog, box);
                break;
            case Into::FocusThenSelectAll:
                box->setFocus(Qt::OtherFocusReason);
                box->selectAll();
                break;
            }
            EXPECT_EQ(QApplication::focusWidget(), box)
                << (QApplication::focusWidget() != nullptr
                        ? QApplication::focusWidget()->metaObject()->className()
                        : "no focus");
            QTest::keyClick(box, Qt::Key_Delete);
            test::typeAsKeyboard(box, QString::fromLatin1(c.typed));
            switch (c.ending) {
            case Ending::Return:
                QTest::keyClick(box, Qt::Key_Return);
                break;
            case Ending::Tab:
                QTest::keyClick(box, Qt::Key_Tab);
                break;
            case Ending::ClickOnAnotherBox:
                QTest::mouseClick(another->findChild<QLineEdit*>(), Qt::LeftButton);
                break;
            case Ending::OkClick:
                QTest::mouseClick(ok, Qt::LeftButton);
                break;
            }

            EXPECT_EQ(dialog->isVisible(), c.openAfterTheEntry)
                << "the box shows " << line->text().toStdString();
            noon::LineEdit* said = lineOf(box);
            EXPECT_NE(said, nullptr) << "the box can say why it refuses an entry";
            const QString refusal = said != nullptr ? said->refusal() : QString();
            const QString notice = said != nullptr ? said->notice() : QString();
            EXPECT_EQ(!refusal.isEmpty(), c.said == Said::Refusal) << refusal.toStdString();
            EXPECT_EQ(!notice.isEmpty(), c.said == Said::Notice) << notice.toStdString();
            if (dialog->isVisible() && (c.ending == Ending::Return || c.ending == Ending::OkClick)) {
                EXPECT_EQ(QApplication::focusWidget(), box) << "the focus stays on the box that says why";
            }
            if (dialog->isVisible()) {
                QTest::mouseClick(ok, Qt::LeftButton);
                EXPECT_FALSE(dialog->isVisible()) << "OK takes what the boxes show once it is seen";
            }
        });

        ASSERT_EQ(stored.size(), 1u) << "OK stores the colour once";
        EXPECT_LE(std::abs(c.component(stored[0]) - c.stored), c.tolerance) << c.component(stored[0]);
        EXPECT_EQ(editor.currentColor().rgb(), stored[0].rgb()) << "the editor shows the colour stored";
    }
}

// The dialog in both themes with a refused entry in Red and a number kept at its bound in Green,
// written out for a person to look at (test-output/ui/color-dialog/).
TEST(ColorDialog, IsDrawnWithARefusedAndAKeptEntryUnderBothThemes) {
    noon::NoonStyle* style = test::installToolkitStyle();
    const auto themes = test::bothThemes();
    const QColor colour = QColor::fromRgbF(0.2, 0.4, 0.6);
    std::vector<QImage> pictures;
    for (const auto& theme : themes) {
        SCOPED_TRACE(theme.name);
        style->setTheme(noon::Theme(theme.file));
        ColorDialog dialog(colour);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_EQ(QApplication::activeWindow(), &dialog);
        test::typeAndReturn(dialog.box(ColorDialog::Component::Red), QStringLiteral("abc"));
        noon::SpinBox* green = dialog.box(ColorDialog::Component::Green);
        green->setFocus(Qt::OtherFocusReason);
        green->selectAll();
        test::typeAsKeyboard(green, QStringLiteral("300"));
        QTest::keyClick(green, Qt::Key_Tab);
        EXPECT_FALSE(dialog.box(ColorDialog::Component::Red)->behaviour().refusal().isEmpty());
        EXPECT_FALSE(green->behaviour().notice().isEmpty());

        const QImage picture = dialog.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QWidget* swatch = dialog.preview();
        const QPoint centre = swatch->mapTo(&dialog, swatch->rect().center()) * picture.devicePixelRatio();
        EXPECT_EQ(picture.pixelColor(centre).rgb(), QColor(51, 255, 153).rgb())
            << "the swatch shows the colour of the boxes";
        EXPECT_EQ(picture.pixelColor(2, picture.height() - 2), style->theme().palette.color(QPalette::Window))
            << "the dialog is in the theme's colours";
        const auto path =
            test::testOutputDir("ui/color-dialog") / (std::string("color-dialog-") + theme.name + ".png");
        ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));
        pictures.push_back(picture);
    }
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_NE(pictures[0], pictures[1]) << "the themes draw differently";
}
