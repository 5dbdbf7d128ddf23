// The render settings panel with its selectors and preview, and the auxiliary window, over the
// real shell: an AppController over a System in temporary folders whose engine renders nothing
// but carries the windows tests' render engine, which records the previews and tasks asked of it
// and sends the progress the test gives. Each edit is checked as one command on the document's
// stack, with the clock moved past the merge window between edits.
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/Settings.h"
#include "dusk/inspectors/CameraInspectorWidget.h"
#include "dusk/widgets/DoublePresetsWidget.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/SystemController.h"
#include "dusk/shell/AppController.h"
#include "dusk/shell/MenuBarManager.h"
#include "dusk/shell/RenderMenuController.h"
#include "dusk/viewport/RenderSelectorWidgets.h"
#include "dusk/viewport/RenderWidget.h"
#include "dusk/widgets/DoubleEditWidget.h"
#include "dusk/windows/AuxiliaryWindowView.h"
#include "dusk/windows/ProgressMessageWindow.h"
#include "dusk/windows/RenderWindowWidget.h"

#include "api/Auxiliary.h"
#include "api/Camera.h"
#include "api/OrthoCamera.h"
#include "api/Render.h"
#include "api/SceneGraphItem.h"
#include "asset/AssetLibraryImpl.h"
#include "document/DocumentImpl.h"
#include "document/SelectionManager.h"
#include "io/Thumbnail.h"
#include "system/SystemImpl.h"

#include "foundation/command/CommandStack.h"
#include "foundation/time/SteadyClock.h"

#include "noon/widgets/Action.h"
#include "noon/widgets/LineEdit.h"

#include "support/ProgramDriver.h"
#include "support/TempDir.h"
#include "windows/support/Pictures.h"
#include "windows/support/ShellFixture.h"
#include "windows/support/TestRenderEngine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include "noon/widgets/Label.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace quorin::dusk {
namespace {

namespace fs = std::filesystem;
using test::TestRenderEngine;
using Type = dawn::Archetype::Type;
using View = dawn::AuxiliaryCamera;

constexpr std::int64_t kSecond = 1'000'000'000;

// Answers the next modal dialog from a zero-delay timer: `answer` gets the active modal widget.
class ModalAnswer {
public:
    // Answers the first modal widget that `answer` takes, or each one with `everyOne`.
    explicit ModalAnswer(std::function<bool(QWidget*)> answer, bool everyOne = false)
        : m_answer(std::move(answer)) {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, everyOne] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && m_answer(modal)) {
                ++asked;
                if (!everyOne) {
                    m_timer.stop();
                }
            }
        });
        m_timer.start();
    }
    int asked = 0;

private:
    std::function<bool(QWidget*)> m_answer;
    QTimer m_timer;
};

class ViewportPanelsTest : public test::ShellFixture {
protected:
    void SetUp() override {
        qRegisterMetaType<dawn::Id>("dawn::Id");
        ShellFixture::SetUp();
    }

    dawn::Document& doc() { return app->document(); }
    foundation::CommandStack& stack() { return doc().commandStack(); }

    // Moves the clock past the merge window, so that the next edit is a command of its own.
    void nextEdit() { now += 2 * kSecond; }
    void undo() {
        doc().undo();
        stack().processRequests();
    }
    bool picture(QWidget& widget, const QString& name) {
        return test::saveThemedPictures(widget, app->themeManager(), name, QStringLiteral("viewport-panels"));
    }

    entt::entity camera(double ratio) {
        const entt::entity entity = doc().createArchetype(Type::Camera);
        dawn::Camera(entity, &doc()).setRatio(ratio);
        return entity;
    }
    // A render on a camera of `ratio`, `height` pixels high, its output in the test's folder.
    entt::entity render(double ratio, std::uint32_t height,
                        dawn::RenderType type = dawn::RenderType::Perspective) {
        const entt::entity entity = doc().createArchetype(Type::Render);
        dawn::Render handle(entity, &doc());
        handle.setCamera(camera(ratio));
        handle.setHeight(height);
        handle.setType(type);
        handle.setOutputPath(files.path() / "out.png");
        settle();
        // The history is bounded: each case counts its own commands from an empty stack.
        stack().clear();
        return entity;
    }

    // The ratio of one of the camera page's presets ("Standard - 16:9" is 1.77778, not 16/9).
    double presetRatio(const char* label) {
        InterfaceSettings interfaceSettings;
        CameraInspectorWidget cameraPage(&doc(), &interfaceSettings);
        QComboBox* presets = cameraPage.ratioEditor()->presetsComboBox();
        const int row = presets->findText(QString::fromLatin1(label));
        EXPECT_GE(row, 0) << label;
        return row < 0 ? 0.0 : presets->itemData(row).toDouble();
    }

    // The ways into a number box of a shown window: a click at the end of its text (the old text then
    // erased key by key), Tab from the control `before` it, or its whole text selected.
    enum class Way { Click, Tab, Selection };
    static void enterNumberBox(QWidget* box, QLineEdit* line, QWidget* before, Way way) {
        switch (way) {
        case Way::Click:
            QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier,
                              QPoint(line->width() - 4, line->height() / 2));
            QTest::keyClick(box, Qt::Key_End);
            for (int i = 0; i < 8; ++i) {
                QTest::keyClick(box, Qt::Key_Backspace);
            }
            break;
        case Way::Tab:
            before->setFocus(Qt::OtherFocusReason);
            for (int i = 0; i < 4 && QApplication::focusWidget() != box; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            break;
        case Way::Selection:
            box->setFocus();
            line->selectAll();
            break;
        }
    }
    static void enterSizeField(RenderWidget& panel, SpinBoxIcon* field, Way way) {
        QWidget* before = field == panel.widthField() ? static_cast<QWidget*>(panel.projectionChoice())
                                                      : panel.widthField();
        enterNumberBox(field, field, before, way);
    }

    static void typeInto(SpinBoxIcon* field, int value) {
        field->setText(QString::number(value));
        emit field->editingFinished();
    }

    std::int64_t now = 1000 * kSecond;
    foundation::ScopedClockOverride clock{[this] {
        return now;
    }};
};

// --- Selector and thumbnail ---------------------------------------------------------------------

TEST(RenderThumbnail, PaintRectangleIsCentredAtTheRatioAndAsHighAsTheWidget) {
    struct Case {
        QSize size;
        double ratio;
        QRect expected;
    };
    const Case cases[] = {
        {{400, 200}, 1.0, {100, 0, 200, 200}}, {{400, 200}, 3.0, {0, 0, 400, 200}},
        {{400, 200}, 2.0, {0, 0, 400, 200}},   {{400, 200}, 0.5, {150, 0, 100, 200}},
        {{0, 0}, 1.5, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        EXPECT_EQ(RenderThumbnailWidget::paintRect(QRect(QPoint(0, 0), c.size), c.ratio), c.expected);
    }
}

TEST_F(ViewportPanelsTest, ThumbnailShowsTheEnginePreviewUprightAtItsRatio) {
    // Stored bottom row first: blue below, red above, with a green left column, so that a wrong
    // row order or a mirror shows.
    constexpr std::uint32_t w = 40;
    constexpr std::uint32_t h = 20;
    std::vector<dawn::Rgba> pixels(w * h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            pixels[y * w + x] = x < 4 ? dawn::Rgba{0, 255, 0, 255}
                                      : (y < h / 2 ? dawn::Rgba{0, 0, 255, 255} : dawn::Rgba{255, 0, 0, 255});
        }
    }
    RenderThumbnailWidget thumbnail;
    thumbnail.resize(400, 200);
    thumbnail.setImage(dawn::ThumbnailImpl(w, h, pixels));
    const QImage image = thumbnail.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(200, 30)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(200, 170)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(12, 100)), QColor(0, 255, 0));

    // A square ratio draws nothing of the picture on the sides.
    thumbnail.setRatio(1.0);
    const QImage square = thumbnail.grab().toImage();
    for (const QColor& drawn : {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 255, 0)}) {
        EXPECT_NE(QColor(square.pixel(50, 100)), drawn);
        EXPECT_NE(QColor(square.pixel(350, 100)), drawn);
    }
    EXPECT_EQ(QColor(square.pixel(200, 30)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(square.pixel(200, 170)), QColor(0, 0, 255));
}

TEST_F(ViewportPanelsTest, SelectorListsItsKindsAndKeepsItsRowForAnUnknownId) {
    for (const entt::entity existing : doc().entitiesOfType(Type::Render)) {
        ASSERT_TRUE(doc().destroy(Type::Render, existing));
    }
    ASSERT_TRUE(settle());
    RenderArchetypeSelectorWidget empty(&doc(), &app->assetManagerModel(), Type::Render);
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.currentId(), dawn::Id(entt::null));

    const entt::entity first = camera(1.0);
    const entt::entity second = camera(2.0);
    ASSERT_TRUE(settle());
    RenderArchetypeSelectorWidget cameras(&doc(), &app->assetManagerModel(), Type::Camera);
    ASSERT_GE(cameras.count(), 2);
    QSignalSpy chosen(&cameras, &RenderArchetypeSelectorWidget::selectionChanged);
    cameras.setCurrentId(second);
    EXPECT_EQ(cameras.currentId(), second);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<dawn::Id>(), second);

    const int row = cameras.currentIndex();
    const entt::entity environment = doc().entitiesOfType(Type::Environment).front();
    for (const dawn::Id unknown : {dawn::Id(environment), dawn::Id(entt::null), dawn::Id(0x7ffff)}) {
        cameras.setCurrentId(unknown);
        EXPECT_EQ(cameras.currentIndex(), row);
    }
    EXPECT_EQ(chosen.count(), 1);
    cameras.setCurrentId(first);
    EXPECT_EQ(cameras.currentId(), first);
}

// --- Render settings panel ----------------------------------------------------------------------

TEST_F(ViewportPanelsTest, WidthAndHeightFollowTheRatioAndEachEditIsOneCommand) {
    struct Case {
        const char* name;
        double ratio;
        dawn::RenderType type;
        bool typeWidth;
        int typed;
        std::uint32_t height;
        int width;
    };
    const Case cases[] = {
        {"1920 at 16:9", 16.0 / 9.0, dawn::RenderType::Perspective, true, 1920, 1080, 1920},
        {"panorama keeps the ratio 1", 16.0 / 9.0, dawn::RenderType::Panorama, true, 1920, 1920, 1920},
        {"height at 16:9", 16.0 / 9.0, dawn::RenderType::Perspective, false, 900, 900, 1600},
        {"a derived height above the range", 0.1, dawn::RenderType::Perspective, true, 64000, 64000, 6400},
        {"a derived height below the range", 10.0, dawn::RenderType::Perspective, true, 100, 64, 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const entt::entity id = render(c.ratio, 500, c.type);
        RenderWidget panel(app.get(), id);
        const dawn::Render handle(id, &doc());
        const std::uint64_t before = stack().index();
        nextEdit();
        typeInto(c.typeWidth ? panel.widthField() : panel.heightField(), c.typed);
        EXPECT_EQ(handle.height(), c.height);
        EXPECT_EQ(stack().index(), before + 1);
        EXPECT_EQ(panel.heightField()->text().toInt(), int(c.height));
        EXPECT_EQ(panel.widthField()->text().toInt(), c.width) << "the width of the stored height";
        // The same value again is no edit.
        nextEdit();
        typeInto(panel.heightField(), int(c.height));
        EXPECT_EQ(stack().index(), before + 1);
        undo();
        EXPECT_EQ(handle.height(), 500u);
    }
}

// Typed as a user types, ended with Return, Tab or the focus leaving: both fields then show the
// size that is stored, and so does the panel made anew when the window is opened again. The fields
// keep every key typed and judge the text whole when the edit ends, as every number box does: a
// number, in the exponent form too, is taken, beyond the range as its nearest bound; anything else
// is refused whole, stores nothing and says why on the field until the user types again. Escape
// gives back what the field showed. A width typed is the width stored whenever a height gives it
// (500 at 1.5 is 333 high, and 333 is 500 wide).
TEST_F(ViewportPanelsTest, TheSizeFieldsShowTheStoredSizeOnceAnEditEnds) {
    enum class End { Return, Tab, FocusLeaves, Escape };
    struct Case {
        const char* name;
        bool width;
        const char* typed;
        End end;
        std::uint32_t height;
        const char* shownWidth;
        bool edit;
        bool refused;
        // Kept other than typed, which the field says.
        bool kept = false;
    };
    // The camera's 16:9, 1080 high: 1920 wide. A width is the height times the ratio to the nearest
    // pixel, and a width typed is the width stored.
    const Case wide[] = {
        // Both sides keep the range: 64 wide would be 36 high, so the width is kept at 114 and said.
        {"a width whose height is below the range", true, "64", End::Return, 64, "114", true, false, true},
        {"a width below the range", true, "10", End::FocusLeaves, 64, "114", true, false, true},
        {"a height below the range", false, "5", End::Return, 64, "114", true, false, true},
        {"a height below the range, the focus leaving", false, "10", End::FocusLeaves, 64, "114", true, false,
         true},
        {"a width of a height that is no whole pixel", true, "1001", End::Return, 563, "1001", true, false},
        {"a width whose height gives another width", true, "1000", End::Return, 562, "1000", true, false},
        {"a cleared height", false, "", End::FocusLeaves, 1080, "1920", false, true},
        {"a cleared width", true, "", End::Return, 1080, "1920", false, true},
        {"the focus passing through", true, nullptr, End::FocusLeaves, 1080, "1920", false, false},
        // A comma is a decimal point, as in every numeric box, and a size takes no fraction.
        {"a width typed with a comma", true, "1,280", End::Return, 1080, "1920", false, true},
        {"a width typed with a comma, the focus leaving", true, "1,280", End::FocusLeaves, 1080, "1920",
         false, true},
        {"a height typed with a comma", false, "1,5", End::Return, 1080, "1920", false, true},
        {"a height typed with a point", false, "720.5", End::FocusLeaves, 1080, "1920", false, true},
        {"a height typed whole after a comma was taken back", false, "7,\b20", End::Return, 720, "1280",
         true, false},
    };
    // 1.5, 1000 high: 1500 wide.
    const Case threeByTwo[] = {
        {"a width in the exponent form", true, "3e3", End::Tab, 2000, "3000", true, false},
        {"a height in the exponent form", false, "7e2", End::Return, 700, "1050", true, false},
        {"a width whose height is half a pixel short", true, "500", End::Return, 333, "500", true, false},
        {"letters in the width", true, "abc", End::Tab, 1000, "1500", false, true},
        {"a number followed by letters", false, "12px", End::Return, 1000, "1500", false, true},
        {"Escape after typing", true, "500", End::Escape, 1000, "1500", false, false},
    };
    const struct {
        double ratio;
        std::uint32_t height;
        const Case* begin;
        const Case* end;
    } groups[] = {{presetRatio("Standard - 16:9"), 1080, std::begin(wide), std::end(wide)},
                  {1.5, 1000, std::begin(threeByTwo), std::end(threeByTwo)}};
    for (const auto& group : groups) {
        for (const Case& c : std::span(group.begin, group.end)) {
            SCOPED_TRACE(c.name);
            const entt::entity id = render(group.ratio, group.height);
            RenderWidget panel(app.get(), id);
            panel.show();
            QApplication::setActiveWindow(&panel);
            const dawn::Render handle(id, &doc());
            const std::uint64_t before = stack().index();
            nextEdit();
            SpinBoxIcon* field = c.width ? panel.widthField() : panel.heightField();
            field->setFocus();
            ASSERT_TRUE(field->hasFocus());
            if (c.typed != nullptr) {
                field->selectAll();
                QTest::keyClick(field, Qt::Key_Backspace);
                QTest::keyClicks(field, QString::fromLatin1(c.typed));
                if (QString::fromLatin1(c.typed).indexOf(QLatin1Char('\b')) < 0) {
                    EXPECT_EQ(field->text(), QString::fromLatin1(c.typed)) << "every key typed stays";
                }
            }
            if (c.end == End::Return || c.end == End::Escape) {
                QTest::keyClick(field, c.end == End::Return ? Qt::Key_Return : Qt::Key_Escape);
                // The next click elsewhere ends the edit too.
                panel.outputField()->setFocus();
            } else if (c.end == End::Tab) {
                QTest::keyClick(field, Qt::Key_Tab);
            } else {
                panel.outputField()->setFocus();
            }
            ASSERT_FALSE(field->hasFocus());
            EXPECT_EQ(handle.height(), c.height);
            EXPECT_EQ(panel.heightField()->text(), QString::number(c.height));
            EXPECT_EQ(panel.widthField()->text(), QString::fromLatin1(c.shownWidth));
            EXPECT_EQ(stack().index(), before + (c.edit ? 1 : 0));
            EXPECT_EQ(field->refusal().isEmpty(), !c.refused) << field->refusal().toStdString();
            EXPECT_EQ(field->status(), c.refused ? noon::LineEdit::Error
                                       : c.kept  ? noon::LineEdit::Warning
                                                 : noon::LineEdit::None);
            if (c.refused) {
                EXPECT_TRUE(field->refusal().contains(QString::fromLatin1(c.typed).trimmed()))
                    << "the reason names the entry";
                EXPECT_TRUE(picture(panel, QStringLiteral("render-panel-refused-size")));
                // Typing again takes the refusal back.
                field->setFocus();
                QTest::keyClicks(field, QStringLiteral("7"));
                EXPECT_TRUE(field->refusal().isEmpty());
                EXPECT_EQ(field->status(), noon::LineEdit::None);
            }
            // Shown again by a panel made anew, as when the window is opened again.
            RenderWidget again(app.get(), id);
            EXPECT_EQ(again.heightField()->text(), QString::number(c.height));
            EXPECT_EQ(again.widthField()->text(), QString::fromLatin1(c.shownWidth));
        }
    }
}

// The sizes at the ratios the program's camera presets give (16:9 is 1.77778, not 16/9), the field
// entered by a click, by Tab and over its whole text: a width typed is the width stored, one whose
// height would leave the range (64 wide at 16:9) is kept at the nearest and said, a number past the
// range is kept at its bound and said, and a height whose width would pass 64000 is refused with
// its reason.
TEST_F(ViewportPanelsTest, TheSizeTypedAtAPresetRatioIsKeptWithinItsLimitsOrSaid) {
    const double wide = presetRatio("Standard - 16:9");
    const double portrait = presetRatio("Portrait - 9:16");
    ASSERT_DOUBLE_EQ(wide, 1.77778) << "the program's 16:9";
    const struct {
        const char* name;
        double ratio;
        bool width;
        const char* typed;
        Way way;
        std::uint32_t height;
        int shownWidth;
        noon::LineEdit::Status said;
    } cases[] = {
        {"a width the ratio gives", wide, true, "1920", Way::Click, 1080, 1920, noon::LineEdit::None},
        {"the bottom of the width's range", wide, true, "64", Way::Tab, 64, 114, noon::LineEdit::Warning},
        {"a width whose height gives another width", wide, true, "1000", Way::Selection, 562, 1000,
         noon::LineEdit::None},
        {"a width past the range", wide, true, "64001", Way::Click, 36000, 64000, noon::LineEdit::Warning},
        {"a height whose width passes the range", wide, false, "36001", Way::Tab, 1080, 1920,
         noon::LineEdit::Error},
        {"a height whose width is the widest", wide, false, "36000", Way::Selection, 36000, 64000,
         noon::LineEdit::None},
        {"a portrait width at the bottom", portrait, true, "64", Way::Click, 114, 64, noon::LineEdit::None},
        {"a portrait width whose height passes the range", portrait, true, "64000", Way::Tab, 64000, 36000,
         noon::LineEdit::Warning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const entt::entity id = render(c.ratio, 1080);
        RenderWidget panel(app.get(), id);
        panel.show();
        panel.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        const dawn::Render handle(id, &doc());
        nextEdit();
        SpinBoxIcon* field = c.width ? panel.widthField() : panel.heightField();
        enterSizeField(panel, field, c.way);
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(handle.height(), c.height);
        EXPECT_EQ(panel.heightField()->text(), QString::number(c.height));
        EXPECT_EQ(panel.widthField()->text(), QString::number(c.shownWidth));
        EXPECT_EQ(field->status(), c.said) << field->toolTip().toStdString();
        if (c.said != noon::LineEdit::None) {
            EXPECT_TRUE(field->toolTip().contains(QString::fromLatin1(c.typed))) << field->toolTip().toStdString();
        }
        if (c.said == noon::LineEdit::Warning && c.width) {
            EXPECT_TRUE(picture(panel, QStringLiteral("render-panel-kept-size")));
        }
    }
}

// A width typed at the camera's own 16:9 preset is the width stored, whatever the way into the
// field: 1000 wide is 562 high, whose own width would be 999. The field says nothing, one edit holds
// both sides, and the render keeps the width through a save and an open.
TEST_F(ViewportPanelsTest, AWidthTypedIsTheWidthStoredAndKeptBySaveAndOpen) {
    const double wide = presetRatio("Standard - 16:9");
    const struct {
        const char* typed;
        Way way;
        std::uint32_t height;
        std::uint32_t width;
    } cases[] = {
        {"1000", Way::Click, 562, 1000},
        {"3e3", Way::Tab, 1687, 3000},
        {"1001", Way::Selection, 563, 1001},
    };
    std::vector<std::pair<entt::entity, std::uint32_t>> stored;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const entt::entity id = render(wide, 1080);
        RenderWidget panel(app.get(), id);
        panel.show();
        panel.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        const dawn::Render handle(id, &doc());
        const std::uint64_t before = stack().index();
        nextEdit();
        enterSizeField(panel, panel.widthField(), c.way);
        ASSERT_EQ(QApplication::focusWidget(), panel.widthField());
        QTest::keyClicks(panel.widthField(), QString::fromLatin1(c.typed));
        QTest::keyClick(panel.widthField(), Qt::Key_Return);
        EXPECT_EQ(handle.height(), c.height);
        EXPECT_EQ(handle.width(), c.width);
        EXPECT_EQ(panel.widthField()->text(), QString::number(c.width));
        EXPECT_EQ(panel.heightField()->text(), QString::number(c.height));
        EXPECT_EQ(panel.widthField()->status(), noon::LineEdit::None)
            << panel.widthField()->toolTip().toStdString();
        EXPECT_EQ(stack().index(), before + 1);
        if (c.way == Way::Click) {
            EXPECT_TRUE(picture(panel, QStringLiteral("render-panel-typed-width")));
        }
        undo();
        EXPECT_EQ(handle.height(), 1080u);
        EXPECT_EQ(handle.width(), 1920u);
        doc().redo();
        stack().processRequests();
        EXPECT_EQ(handle.width(), c.width);
        stored.emplace_back(id, c.width);
    }

    const fs::path saved = files.path() / "Sizes.slnx";
    ASSERT_TRUE(doc().saveAs(saved));
    ASSERT_TRUE(settle());
    doc().newDocument();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(doc().open(saved));
    ASSERT_TRUE(settle());
    for (const auto& [id, width] : stored) {
        SCOPED_TRACE(width);
        RenderWidget reopened(app.get(), id);
        EXPECT_EQ(reopened.widthField()->text(), QString::number(width));
        EXPECT_EQ(dawn::Render(id, &doc()).width(), width);
    }
}

TEST_F(ViewportPanelsTest, ACameraChangeUpdatesTheWidthOnlyAndRefreshesThePreview) {
    const entt::entity id = render(16.0 / 9.0, 900);
    const entt::entity wide = camera(2.0);
    ASSERT_TRUE(settle());
    RenderWidget panel(app.get(), id);
    EXPECT_EQ(panel.widthField()->text().toInt(), 1600);
    const std::size_t previews = renderEngine().thumbnailRequests().size();
    const std::uint64_t before = stack().index();
    nextEdit();
    panel.cameraSelector()->setCurrentId(wide);
    const dawn::Render handle(id, &doc());
    EXPECT_EQ(handle.camera(), wide);
    EXPECT_EQ(handle.height(), 900u);
    EXPECT_EQ(panel.widthField()->text().toInt(), 1800);
    EXPECT_DOUBLE_EQ(panel.thumbnail()->ratio(), 2.0);
    EXPECT_EQ(stack().index(), before + 1);
    ASSERT_EQ(renderEngine().thumbnailRequests().size(), previews + 1);
    EXPECT_EQ(renderEngine().thumbnailRequests().back().camera, wide);
    undo();
    EXPECT_NE(handle.camera(), wide);
}

TEST_F(ViewportPanelsTest, ProjectionChoiceSetsTypeAndQivonAndShowsTheOutputRow) {
    struct Case {
        int index;
        dawn::RenderType type;
        int width;
    };
    const entt::entity id = render(2.0, 300);
    RenderWidget panel(app.get(), id);
    const dawn::Render handle(id, &doc());
    const Case cases[] = {
        {1, dawn::RenderType::Panorama, 300},
        {0, dawn::RenderType::Perspective, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const std::uint64_t before = stack().index();
        nextEdit();
        panel.projectionChoice()->setCurrentIndex(c.index);
        EXPECT_EQ(handle.type(), c.type);
        EXPECT_FALSE(handle.isQivon());
        EXPECT_FALSE(panel.outputRow()->isHidden());
        EXPECT_EQ(panel.widthField()->text().toInt(), c.width);
        EXPECT_DOUBLE_EQ(panel.thumbnail()->ratio(), double(c.width) / 300.0);
        EXPECT_EQ(stack().index(), before + 1);
    }
    const std::uint64_t before = stack().index();
    nextEdit();
    panel.outputKindChoice()->setCurrentIndex(1);
    EXPECT_TRUE(handle.isRaytraced());
    EXPECT_EQ(stack().index(), before + 1);
    undo();
    EXPECT_FALSE(handle.isRaytraced());
}

TEST_F(ViewportPanelsTest, ConstructionWritesOnlyTheMissingLinksAndRefusesAnythingButARender) {
    const entt::entity bare = doc().createArchetype(Type::Render);
    dawn::Render handle(bare, &doc());
    handle.setVisibilityConfig(entt::null);
    handle.setEnvironment(entt::null);
    ASSERT_TRUE(settle());
    stack().clear();
    std::uint64_t before = stack().index();
    {
        RenderWidget panel(app.get(), bare);
        EXPECT_EQ(stack().index(), before + 2);
        EXPECT_NE(handle.visibilityConfig(), entt::entity(entt::null));
        EXPECT_NE(handle.environment(), entt::entity(entt::null));
        EXPECT_EQ(renderEngine().thumbnailRequests().back().environment, handle.environment());
    }
    before = stack().index();
    { RenderWidget again(app.get(), bare); }
    EXPECT_EQ(stack().index(), before);

    const entt::entity notRender = camera(1.0);
    EXPECT_THROW(RenderWidget(app.get(), notRender), std::bad_optional_access);
}

TEST_F(ViewportPanelsTest, AnUnwritableFolderIsMarkedAndStillStored) {
    const entt::entity id = render(1.5, 400);
    RenderWidget panel(app.get(), id);
    const fs::path locked = files.path() / "locked";
    fs::create_directories(locked);
    ASSERT_EQ(chmod(locked.c_str(), 0500), 0);
    const QString folder = QString::fromStdString(locked.string());

    ModalAnswer chooser([&folder](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) {
            return false;
        }
        EXPECT_EQ(dialog->windowTitle(), "Choose a file");
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        // The user's choice of the folder.
        emit dialog->fileSelected(folder);
        dialog->reject();
        return true;
    });
    const std::uint64_t before = stack().index();
    nextEdit();
    panel.chooseFolder();
    EXPECT_EQ(chooser.asked, 1);
    EXPECT_EQ(panel.outputField()->status(), noon::LineEdit::Warning);
    EXPECT_EQ(panel.outputField()->toolTip(),
              QString("Permission denied: no write access to %1.").arg(folder));
    EXPECT_EQ(dawn::Render(id, &doc()).outputPath(), locked / "out.png");
    EXPECT_EQ(stack().index(), before + 1);

    EXPECT_TRUE(picture(panel, "render-panel-unwritable-folder"));
    ASSERT_EQ(chmod(locked.c_str(), 0700), 0);

    // A writable folder is taken without a mark being added.
    RenderWidget fresh(app.get(), id);
    fresh.onFolderSelected(QString::fromStdString(files.path().string()));
    EXPECT_EQ(fresh.outputField()->status(), noon::LineEdit::None);
    EXPECT_EQ(dawn::Render(id, &doc()).outputPath(), files.path() / "out.png");
}

// The output file is typed as any value is: nothing is stored key by key, Escape gives back the
// file shown, and the end of the edit stores the file typed in one step.
TEST_F(ViewportPanelsTest, TheOutputFileIsStoredOnceItsEditEndsAndEscapeGivesItBack) {
    const entt::entity id = render(1.5, 1000);
    RenderWidget panel(app.get(), id);
    panel.show();
    QApplication::setActiveWindow(&panel);
    const dawn::Render handle(id, &doc());
    noon::LineEdit* field = panel.outputField();
    const QString shown = field->text();
    const QString typed = QString::fromStdString((files.path() / "Hall.png").string());
    const std::uint64_t before = stack().index();
    nextEdit();
    struct Step {
        const char* what;
        Qt::Key end;
        fs::path stored;
        std::uint64_t steps;
    } const steps[] = {
        {"Escape", Qt::Key_Escape, files.path() / "out.png", 0},
        {"Return", Qt::Key_Return, files.path() / "Hall.png", 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, typed);
        EXPECT_EQ(handle.outputPath(), files.path() / "out.png") << "nothing stored while typing";
        EXPECT_EQ(stack().index(), before);
        QTest::keyClick(field, step.end);
        EXPECT_EQ(field->text(), step.end == Qt::Key_Escape ? shown : typed);
        panel.heightField()->setFocus();
        EXPECT_EQ(handle.outputPath(), step.stored);
        EXPECT_EQ(stack().index(), before + step.steps);
    }
    // Focusing and leaving the field writes nothing.
    field->setFocus();
    panel.heightField()->setFocus();
    EXPECT_EQ(stack().index(), before + 1);
}

// A blank output file, however the field was entered and left, is refused with its reason as a
// value box refuses what it cannot take: the file shown and stored stays, and nothing is undone.
TEST_F(ViewportPanelsTest, ABlankOutputFileIsRefusedWithItsReason) {
    const entt::entity id = render(1.5, 1000);
    RenderWidget panel(app.get(), id);
    panel.show();
    QApplication::setActiveWindow(&panel);
    const dawn::Render handle(id, &doc());
    noon::LineEdit* field = panel.outputField();
    const QString shown = field->text();
    const std::uint64_t before = stack().index();
    nextEdit();
    const QPoint inside(field->width() / 2, field->height() / 2);
    struct Way {
        const char* what;
        std::function<void()> enter;
        std::function<void()> blank;
        std::function<void()> leave;
    } const ways[] = {
        {"a click, the whole selected, BackSpace, Return",
         [&] { QTest::mouseClick(field, Qt::LeftButton, {}, inside); },
         [&] {
             QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(field, Qt::Key_Backspace);
         },
         [&] { QTest::keyClick(field, Qt::Key_Return); }},
        {"Tab from the height, spaces over the selection, Tab",
         [&] {
             panel.heightField()->setFocus();
             QTest::keyClick(panel.heightField(), Qt::Key_Tab);
         },
         [&] { QTest::keyClicks(field, "   "); },
         [&] { QTest::keyClick(field, Qt::Key_Tab); }},
        {"a click, Home, Shift+End, Delete, the focus elsewhere",
         [&] { QTest::mouseClick(field, Qt::LeftButton, {}, inside); },
         [&] {
             QTest::keyClick(field, Qt::Key_Home);
             QTest::keyClick(field, Qt::Key_End, Qt::ShiftModifier);
             QTest::keyClick(field, Qt::Key_Delete);
         },
         [&] { panel.heightField()->setFocus(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        const bool first = &way == &ways[0];
        way.enter();
        ASSERT_TRUE(field->hasFocus());
        way.blank();
        ASSERT_TRUE(field->text().trimmed().isEmpty());
        way.leave();
        EXPECT_EQ(handle.outputPath(), files.path() / "out.png") << "the blank entry was stored";
        EXPECT_EQ(stack().index(), before);
        EXPECT_EQ(field->text(), shown);
        EXPECT_EQ(field->status(), noon::LineEdit::Error);
        EXPECT_EQ(field->refusal(), "The output file cannot be blank.");
        if (first) {
            EXPECT_TRUE(picture(panel, "render-panel-blank-output-file"));
        }
        // Typing again takes the refusal back.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_EQ(field->status(), noon::LineEdit::None);
        QTest::keyClick(field, Qt::Key_Escape);
        panel.heightField()->setFocus();
    }
}

// A panorama writes the horizontal cross of six faces as high as the stored height: the panel
// says how large that file is, follows the height typed, and says nothing for a still image.
TEST_F(ViewportPanelsTest, APanoramaPanelShowsTheSizeOfTheFileItWrites) {
    const entt::entity id = render(16.0 / 9.0, 1080, dawn::RenderType::Panorama);
    RenderWidget panel(app.get(), id);
    panel.show();
    QLabel* size = panel.panoramaSizeLabel();
    EXPECT_TRUE(size->isVisible());
    EXPECT_EQ(size->text(), "The file is 4320 × 3240 pixels: six faces of 1080 × 1080.");
    EXPECT_TRUE(picture(panel, "render-panel-panorama-size"));
    nextEdit();
    typeInto(panel.heightField(), 500);
    EXPECT_EQ(size->text(), "The file is 2000 × 1500 pixels: six faces of 500 × 500.");
    nextEdit();
    panel.projectionChoice()->setCurrentIndex(0);
    EXPECT_FALSE(size->isVisible());
    nextEdit();
    panel.projectionChoice()->setCurrentIndex(1);
    EXPECT_TRUE(size->isVisible());
    EXPECT_EQ(size->text(), "The file is 2000 × 1500 pixels: six faces of 500 × 500.");
}

TEST_F(ViewportPanelsTest, RenderAsksBeforeOverwritingAndEveryPanelWaitsForTheRunningTask) {
    // A preview for the pictures: sky above ground, stored bottom row first.
    std::vector<dawn::Rgba> preview(300 * 200);
    for (std::size_t i = 0; i < preview.size(); ++i) {
        const bool ground = i / 300 < 80;
        preview[i] = ground ? dawn::Rgba{90, 110, 70, 255} : dawn::Rgba{120, 170, 230, 255};
    }
    renderEngine().setThumbnailPicture(dawn::ThumbnailImpl(300, 200, preview));
    const entt::entity id = render(1.5, 400);
    const entt::entity other = render(1.0, 400, dawn::RenderType::Panorama);
    dawn::Render(other, &doc()).setOutputPath(files.path() / "second.png");
    RenderWidget panel(app.get(), id);
    RenderWidget second(app.get(), other);
    EXPECT_TRUE(picture(second, "render-panel-panorama"));
    EXPECT_TRUE(picture(panel, "render-panel-perspective"));
    std::ofstream(files.path() / "out.png") << "image";

    const QString existing = QString::fromStdString((files.path() / "out.png").string());
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Yes}) {
        ModalAnswer question([answer, existing](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr) {
                return false;
            }
            EXPECT_EQ(box->windowTitle(), "File already exists");
            // The question names the file it would replace.
            EXPECT_EQ(box->text(), "Render file already exists, do you want to overwrite ? \"" + existing + "\".");
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
            box->button(answer)->click();
            return true;
        });
        panel.renderButton()->click();
        EXPECT_EQ(question.asked, 1);
    }
    ASSERT_EQ(renderEngine().tasks().size(), 1u);
    EXPECT_EQ(renderEngine().tasks().front(), std::make_pair(1, std::size_t(1)));
    EXPECT_FALSE(panel.renderButton()->isEnabled());

    renderEngine().reportProgress(1, {0.25});
    EXPECT_FALSE(panel.renderButton()->isEnabled());
    EXPECT_FALSE(second.renderButton()->isEnabled());
    EXPECT_TRUE(picture(second, "render-panel-render-disabled"));
    renderEngine().reportProgress(1, {1.0});
    EXPECT_TRUE(panel.renderButton()->isEnabled());
    EXPECT_TRUE(second.renderButton()->isEnabled());

    // A bake started elsewhere before any notification: the engine refuses and says why.
    ASSERT_TRUE(renderEngine().startTask(2, {}));
    second.renderButton()->click();
    EXPECT_TRUE(second.renderButton()->isEnabled());
    EXPECT_FALSE(second.messageLabel()->isHidden());
    EXPECT_EQ(second.messageLabel()->text(), "A render or bake is already running.");
    renderEngine().reportProgress(2, {});
    EXPECT_TRUE(second.renderButton()->isEnabled());
}

TEST_F(ViewportPanelsTest, DuplicateAndDeleteAskTheRenderWindow) {
    const entt::entity id = render(1.5, 400);
    RenderWidget panel(app.get(), id);
    QSignalSpy duplicated(&panel, &RenderWidget::askDuplicate);
    QSignalSpy deleted(&panel, &RenderWidget::askDelete);
    panel.duplicateButton()->click();
    ASSERT_EQ(duplicated.count(), 1);
    const auto copy = duplicated.at(0).at(0).value<dawn::Id>();
    EXPECT_TRUE(doc().isOfType(Type::Render, copy));
    EXPECT_NE(copy, id);

    panel.deleteButton()->click();
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.at(0).at(0).value<dawn::Id>(), id);
    EXPECT_EQ(deleted.at(0).at(1).value<QWidget*>(), &panel);
}

// --- Auxiliary window ---------------------------------------------------------------------------

class AuxiliaryWindowTest : public ViewportPanelsTest {
protected:
    dawn::Auxiliary auxiliary() { return doc().auxiliary(); }
    dawn::Camera cameraOf(View view) { return dawn::Camera(auxiliary().camera(view).entity(), &doc()); }
};

TEST_F(AuxiliaryWindowTest, ViewButtonsSwitchTheViewAndTheSlidersFollowItsDepth) {
    AuxiliaryWindowView window(app.get());
    window.show();
    window.viewButtons()->button(int(View::Front))->click();
    EXPECT_EQ(auxiliary().currentCamera(), View::Front);
    window.viewButtons()->button(int(View::Top))->click();
    EXPECT_EQ(auxiliary().currentCamera(), View::Top);
    EXPECT_TRUE(window.viewButtons()->button(int(View::Top))->isChecked());
    EXPECT_FALSE(window.viewButtons()->button(int(View::Front))->isChecked());
    const double depth = std::abs(cameraOf(View::Top).position().y - cameraOf(View::Bottom).position().y);
    EXPECT_DOUBLE_EQ(window.farSlider()->spinBox()->maximum(), std::round(depth * 10.0) / 10.0);
    const glm::vec2 clip = auxiliary().camera(View::Top).clipRange();
    EXPECT_NEAR(window.nearSlider()->value(), clip.x, 0.05);
    EXPECT_NEAR(window.farSlider()->value(), clip.y, 0.05);
    EXPECT_TRUE(picture(window, "auxiliary-window-top"));

    // A view chosen elsewhere checks its button.
    auxiliary().setCurrentCamera(View::Front);
    EXPECT_TRUE(window.viewButtons()->button(int(View::Front))->isChecked());
    EXPECT_TRUE(picture(window, "auxiliary-window-front"));
}

TEST_F(AuxiliaryWindowTest, NearAndFarSlidersKeepTwoUnitsApartAndWriteTheClipRange) {
    auxiliary().setCurrentCamera(View::Front);
    dawn::OrthoCamera ortho = auxiliary().camera(View::Front);
    ortho.setClipRange(glm::vec2(1.0f, 15.0f));
    stack().clear();
    AuxiliaryWindowView window(app.get());
    window.show();
    const std::uint64_t before = stack().index();
    nextEdit();
    window.nearSlider()->setValue(3.0);
    emit window.nearSlider()->valueChanged(3.0);
    EXPECT_DOUBLE_EQ(window.farSlider()->spinBox()->minimum(), 5.0);
    EXPECT_EQ(ortho.clipRange(), glm::vec2(3.0f, 15.0f));
    EXPECT_EQ(stack().index(), before + 1);
    nextEdit();
    window.farSlider()->setValue(12.0);
    emit window.farSlider()->valueChanged(12.0);
    EXPECT_DOUBLE_EQ(window.nearSlider()->spinBox()->maximum(), 10.0);
    EXPECT_EQ(ortho.clipRange(), glm::vec2(3.0f, 12.0f));
    EXPECT_EQ(stack().index(), before + 2);
    undo();
    EXPECT_EQ(ortho.clipRange(), glm::vec2(3.0f, 15.0f));

    // A stored far depth beyond the opposite view is shown clamped, never written back.
    dawn::OrthoCamera top = auxiliary().camera(View::Top);
    const float depth = std::abs(cameraOf(View::Top).position().y - cameraOf(View::Bottom).position().y);
    top.setClipRange(glm::vec2(1.0f, depth + 50.0f));
    stack().clear();
    auxiliary().setCurrentCamera(View::Top);
    dawn::Camera(top.entity(), &doc()).setTransform(cameraOf(View::Top).transform());
    EXPECT_EQ(top.clipRange(), glm::vec2(1.0f, depth + 50.0f));
    EXPECT_EQ(stack().index(), 0u);
}

// A far depth typed beyond the opposite view (1e3 where the views are 15 apart) is kept at the depth
// and said on the box, whichever way the box was entered; one within it is kept as typed.
TEST_F(AuxiliaryWindowTest, AFarDepthTypedBeyondTheViewIsKeptAtItsDepthAndSaid) {
    auxiliary().setCurrentCamera(View::Front);
    dawn::OrthoCamera ortho = auxiliary().camera(View::Front);
    ortho.setClipRange(glm::vec2(1.0f, 3.0f));
    AuxiliaryWindowView window(app.get());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    noon::DoubleSpinBox* far = window.farSlider()->spinBox();
    // The depth between the front and the back views, as the box holds it.
    const double depth = far->maximum();
    ASSERT_GT(depth, 4.0);
    ASSERT_LT(depth, 1000.0);
    auto* line = qobject_cast<noon::LineEdit*>(far->findChild<QLineEdit*>());
    ASSERT_NE(line, nullptr);
    const struct {
        const char* typed;
        Way way;
        double stored;
        bool said;
    } cases[] = {
        {"1e3", Way::Click, depth, true},
        {"1000", Way::Tab, depth, true},
        {"1E3", Way::Selection, depth, true},
        {"4", Way::Tab, 4.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ortho.setClipRange(glm::vec2(1.0f, 3.0f));
        nextEdit();
        enterNumberBox(far, line, window.nearSlider()->spinBox(), c.way);
        ASSERT_TRUE(far->hasFocus());
        QTest::keyClicks(far, QString::fromLatin1(c.typed));
        QTest::keyClick(far, Qt::Key_Return);
        EXPECT_NEAR(ortho.clipRange().y, c.stored, 1e-4);
        const QString notice = far->behaviour().notice();
        EXPECT_EQ(line->status(), c.said ? noon::LineEdit::Warning : noon::LineEdit::None)
            << notice.toStdString();
        if (c.said) {
            EXPECT_TRUE(notice.contains(QString::fromLatin1(c.typed))) << notice.toStdString();
            EXPECT_TRUE(notice.contains(QStringLiteral("largest"))) << notice.toStdString();
        }
        QTest::keyClick(far, Qt::Key_Escape);
        far->clearFocus();
    }

    // Views further apart than the deepest clip range a view keeps (1000): the box takes no more,
    // so a depth typed past it is kept at the largest and said, never rounded unseen.
    dawn::Camera back = cameraOf(View::Back);
    dawn::TargetedTransform moved = back.transform();
    moved.setPosition(cameraOf(View::Front).position() + glm::vec3(1500.0f, 0.0f, 0.0f));
    moved.updateMatrix();
    back.setTransform(moved);
    EXPECT_DOUBLE_EQ(far->maximum(), 1000.0);
    nextEdit();
    far->setFocus();
    far->selectAll();
    QTest::keyClicks(far, QStringLiteral("1200"));
    QTest::keyClick(far, Qt::Key_Return);
    EXPECT_NEAR(ortho.clipRange().y, 1000.0, 1e-4);
    const QString notice = far->behaviour().notice();
    EXPECT_EQ(line->status(), noon::LineEdit::Warning);
    EXPECT_TRUE(notice.contains(QStringLiteral("1200"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("largest"))) << notice.toStdString();
    EXPECT_TRUE(picture(window, "auxiliary-window-far-kept"));
}

// Ctrl+Z of a slider's clip change moves the slider back; the next move of the other slider then
// stores the undone end, not the one the slider had shown before the undo.
TEST_F(AuxiliaryWindowTest, TheSlidersFollowAnUndoneClipChangeAndTheNextMoveKeepsTheUndoneEnd) {
    auxiliary().setCurrentCamera(View::Front);
    dawn::OrthoCamera ortho = auxiliary().camera(View::Front);
    ortho.setClipRange(glm::vec2(0.0f, 20.0f));
    stack().clear();
    AuxiliaryWindowView window(app.get());
    window.show();
    ASSERT_DOUBLE_EQ(window.farSlider()->value(), 20.0) << "the view is deep enough for the range";

    // The sliders move as a drag moves them: one step is a tenth.
    nextEdit();
    window.nearSlider()->slider()->setValue(50);
    ASSERT_EQ(ortho.clipRange(), glm::vec2(5.0f, 20.0f));
    undo();
    ASSERT_EQ(ortho.clipRange(), glm::vec2(0.0f, 20.0f));
    EXPECT_DOUBLE_EQ(window.nearSlider()->value(), 0.0) << "the slider shows the undone value";
    EXPECT_EQ(window.nearSlider()->slider()->value(), 0);
    EXPECT_DOUBLE_EQ(window.farSlider()->spinBox()->minimum(), 2.0);

    nextEdit();
    window.farSlider()->slider()->setValue(150);
    EXPECT_EQ(ortho.clipRange(), glm::vec2(0.0f, 15.0f)) << "the near end stays undone";
    EXPECT_DOUBLE_EQ(window.nearSlider()->spinBox()->maximum(), 13.0);

    // A redo, and a change made elsewhere, show too; another view's range does not.
    undo();
    doc().redo();
    stack().processRequests();
    EXPECT_DOUBLE_EQ(window.farSlider()->value(), 15.0);
    ortho.setClipRange(glm::vec2(4.0f, 16.0f));
    EXPECT_DOUBLE_EQ(window.nearSlider()->value(), 4.0);
    EXPECT_DOUBLE_EQ(window.farSlider()->value(), 16.0);
    auxiliary().camera(View::Top).setClipRange(glm::vec2(7.0f, 9.0f));
    EXPECT_DOUBLE_EQ(window.nearSlider()->value(), 4.0);
    EXPECT_DOUBLE_EQ(window.farSlider()->value(), 16.0);
}

// The document replaced under the open window (New, Open): its buttons and sliders show the new
// project's current view and clip range, not those of the project before.
TEST_F(AuxiliaryWindowTest, TheWindowShowsTheNewProjectsViewOnceTheDocumentIsReplaced) {
    // The project opened below looks from the top, clipped at 1 and 7.
    auxiliary().setCurrentCamera(View::Top);
    auxiliary().camera(View::Top).setClipRange(glm::vec2(1.0f, 7.0f));
    const fs::path saved = files.path() / "Top view.slnx";
    ASSERT_TRUE(doc().saveAs(saved));
    ASSERT_TRUE(settle());
    AuxiliaryWindowView window(app.get());
    window.show();
    struct Case {
        const char* replacement;
        std::function<void()> replace;
    };
    const Case cases[] = {{"New",
                           [this] {
                               doc().newDocument();
                           }},
                          {"Open", [this, saved] {
                               ASSERT_TRUE(doc().open(saved));
                           }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replacement);
        // The project before looks from the left, clipped at 3 and 5.
        auxiliary().setCurrentCamera(View::Left);
        auxiliary().camera(View::Left).setClipRange(glm::vec2(3.0f, 5.0f));
        ASSERT_TRUE(window.viewButtons()->button(int(View::Left))->isChecked());
        ASSERT_DOUBLE_EQ(window.nearSlider()->value(), 3.0);

        c.replace();
        ASSERT_TRUE(settle());
        const View view = auxiliary().currentCamera();
        ASSERT_NE(view, View::Left);
        const glm::vec2 clip = auxiliary().camera(view).clipRange();
        EXPECT_TRUE(window.viewButtons()->button(int(view))->isChecked());
        EXPECT_NEAR(window.nearSlider()->value(), clip.x, 0.05);
        EXPECT_NEAR(window.farSlider()->value(), clip.y, 0.05);
    }
    EXPECT_EQ(auxiliary().currentCamera(), View::Top);
}

TEST_F(AuxiliaryWindowTest, ClosingHidesTheWindowAndShowingRestoresItsSize) {
    AuxiliaryWindowView window(app.get());
    QSignalSpy hidden(&window, &AuxiliaryWindowView::onHideEvent);
    window.setViewVisible(true);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(480, 360));
    window.resize(640, 420);
    EXPECT_FALSE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(hidden.count(), 1);
    window.setViewVisible(true);
    EXPECT_EQ(window.size(), QSize(640, 420));
    window.setViewVisible(false);
    EXPECT_EQ(hidden.count(), 2);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(AuxiliaryWindowTest, FramingCentresTheSelectionOrTheOriginAndKeepsTheDepth) {
    struct Case {
        const char* name;
        View view;
        std::function<void()> arrange;
        glm::vec3 centre;
        float size;
    };
    const entt::entity light = doc().createArchetype(Type::LightInstance);
    dawn::SceneGraphItem(light, &doc()).setPosition(glm::vec3(3.0f, 4.0f, 5.0f));
    dawn::SelectionManager& selection = doc().selectionManager();
    constexpr auto context = std::uint64_t(SelectionController::SceneGraphContext);
    const auto select = [&](entt::entity entity) {
        return [&selection, entity] {
            ASSERT_TRUE(selection.select({entity}, context, dawn::SelectionManager::Replace).has_value());
            ASSERT_EQ(selection.selection(context), std::vector<entt::entity>{entity});
        };
    };
    const auto none = [&selection] {
        static_cast<void>(selection.select({}, context, dawn::SelectionManager::Clear));
    };
    const Case cases[] = {
        {"a light in the top view", View::Top, select(light), {3.0f, 0.0f, 5.0f}, 10.0f},
        {"a light in the front view", View::Front, select(light), {0.0f, 4.0f, 5.0f}, 10.0f},
        {"nothing, objects without groups",
         View::Top,
         [&] {
             none();
             doc().createArchetype(Type::ObjectInstance);
         },
         {0.0f, 0.0f, 0.0f},
         5.0f},
        // Instances without any bounding box: nothing is counted, nothing is divided.
        {"nothing, instances without bounds",
         View::Right,
         [&] {
             none();
             doc().createArchetype(Type::GroupInstance);
         },
         {0.0f, 0.0f, 0.0f},
         5.0f},
    };
    AuxiliaryWindowView window(app.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auxiliary().setCurrentCamera(c.view);
        c.arrange();
        ASSERT_TRUE(settle());
        const glm::vec3 before = cameraOf(c.view).position();
        window.focusOnSelection();
        const glm::vec3 after = cameraOf(c.view).position();
        glm::vec3 expected = c.centre;
        const int depth = c.view == View::Top ? 1 : (c.view == View::Front ? 0 : 2);
        expected[depth] = before[depth];
        EXPECT_NEAR(after.x, expected.x, 1e-4);
        EXPECT_NEAR(after.y, expected.y, 1e-4);
        EXPECT_NEAR(after.z, expected.z, 1e-4);
        EXPECT_EQ(auxiliary().camera(c.view).size(), glm::vec2(c.size, c.size));
    }
}

// --- Render window ------------------------------------------------------------------------------

class RenderWindowTest : public ViewportPanelsTest {
protected:
    void noRenders() {
        for (const entt::entity existing : doc().entitiesOfType(Type::Render)) {
            ASSERT_TRUE(doc().destroy(Type::Render, existing));
        }
        ASSERT_TRUE(settle());
    }
    RenderMenuController& renderMenu() { return *app->menuBarManager()->renderMenuController(); }
};

// The end-to-end run types into the first panel's width field where the window lays it out.
TEST_F(RenderWindowTest, TheFirstPanelsWidthFieldLiesWhereTheEndToEndRunTypes) {
    render(16.0 / 9.0, 360);
    RenderWindowWidget window(app.get());
    window.show();
    QApplication::processEvents();
    const QList<RenderWidget*> panels = window.findChildren<RenderWidget*>();
    ASSERT_FALSE(panels.isEmpty());
    const RenderWidget* first = *std::min_element(panels.begin(), panels.end(), [&](auto* a, auto* b) {
        return a->mapTo(&window, QPoint(0, 0)).x() < b->mapTo(&window, QPoint(0, 0)).x();
    });
    const SpinBoxIcon* field = first->widthField();
    const auto [x, y] =
        test::layout::renderWidthFieldCentre(test::ScreenRect{0, 0, window.width(), window.height()});
    const QPoint centre = field->mapTo(&window, field->rect().center());
    EXPECT_TRUE(field->rect().contains(field->mapFrom(&window, QPoint(x, y))))
        << "the field's centre lies at " << centre.x() << ", " << centre.y();
}

TEST(RenderWindowAnswers, OverwriteAnswersKeepSkipOrStopTheBatch) {
    const struct {
        QMessageBox::StandardButton answer;
        OverwriteChoice expected;
    } cases[] = {
        {QMessageBox::Yes, OverwriteChoice::Keep},
        {QMessageBox::No, OverwriteChoice::Skip},
        {QMessageBox::Cancel, OverwriteChoice::Stop},
        // Escape or a closed box.
        {QMessageBox::NoButton, OverwriteChoice::Stop},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(overwriteChoice(c.answer), c.expected) << c.answer;
    }
}

TEST_F(RenderWindowTest, OverwriteQuestionAsksOnlyForTheExistingFileAndItsAnswerShapesTheBatch) {
    const struct {
        QMessageBox::StandardButton answer;
        bool everyFileExists; // else only the second one does
        std::optional<std::size_t> batch; // none: nothing started
    } cases[] = {
        {QMessageBox::Yes, false, 3},
        {QMessageBox::No, false, 2},
        {QMessageBox::Cancel, false, std::nullopt},
        // Every file declined: an empty batch starts nothing, not even a passing progress window.
        {QMessageBox::No, true, std::nullopt},
    };
    noRenders();
    const entt::entity renders[] = {render(1.5, 400), render(1.5, 400), render(1.5, 400)};
    const fs::path existing = files.path() / "second.png";
    const fs::path others[] = {files.path() / "first.png", files.path() / "third.png"};
    std::ofstream(existing) << "picture";
    dawn::Render(renders[0], &doc()).setOutputPath(others[0]);
    dawn::Render(renders[1], &doc()).setOutputPath(existing);
    dawn::Render(renders[2], &doc()).setOutputPath(others[1]);
    ASSERT_TRUE(settle());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        SCOPED_TRACE(c.everyFileExists);
        for (const fs::path& other : others) {
            if (c.everyFileExists) {
                std::ofstream(other) << "picture";
            } else {
                fs::remove(other);
            }
        }
        auto* window = new RenderWindowWidget(app.get());
        QPointer<RenderWindowWidget> guard(window);
        ASSERT_EQ(window->panelCount(), 3);
        QString text;
        ModalAnswer answer([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr) {
                return false;
            }
            text = box->text();
            box->button(c.answer)->click();
            return true;
        }, true);
        const std::size_t before = renderEngine().tasks().size();
        window->renderButton()->click();
        EXPECT_EQ(answer.asked, c.everyFileExists ? 3 : 1);
        if (!c.everyFileExists) {
            EXPECT_TRUE(text.endsWith(" \"" + QString::fromStdString(existing.string()) + "\"."))
                << text.toStdString();
        }
        if (c.batch) {
            ASSERT_EQ(renderEngine().tasks().size(), before + 1);
            EXPECT_EQ(renderEngine().tasks().back(), std::make_pair(1, *c.batch));
            EXPECT_EQ(window->buttonStack()->currentIndex(), 1);
            EXPECT_FALSE(window->scrollArea()->isEnabled());
            EXPECT_NE(window->progressWindow(), nullptr);
            renderEngine().reportProgress(1, {0.25});
            EXPECT_EQ(window->progressBar()->value(), 25);
            renderEngine().reportProgress(1, {});
        } else {
            EXPECT_EQ(renderEngine().tasks().size(), before);
            EXPECT_EQ(window->progressWindow(), nullptr);
        }
        // Idle again: the final notification resets the window.
        EXPECT_EQ(window->buttonStack()->currentIndex(), 0);
        EXPECT_EQ(window->progressBar()->value(), 0);
        EXPECT_TRUE(window->scrollArea()->isEnabled());
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull()) << "the window deletes itself when closed";
    }
}

TEST_F(RenderWindowTest, RenderButtonFollowsThePanelCountAndNewRendersGetDistinctSafeNames) {
    noRenders();
    RenderWindowWidget window(app.get());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Renders")) << "the title says what the window holds";
    EXPECT_EQ(window.panelCount(), 0);
    EXPECT_FALSE(window.renderButton()->isEnabled());
    window.renderAll();
    EXPECT_TRUE(renderEngine().tasks().empty()) << "no panel, no render";

    // The new renders are named after the current camera, whose name no file name can hold.
    std::optional<dawn::Camera> current = doc().currentCamera();
    ASSERT_TRUE(current.has_value());
    const entt::entity cameraEntity = current->entity();
    ASSERT_TRUE(current->setName("Hall/North: view"));
    ASSERT_TRUE(settle());
    window.addRender();
    window.addRender();
    ASSERT_TRUE(settle());
    EXPECT_EQ(window.panelCount(), 2);
    EXPECT_TRUE(window.renderButton()->isEnabled());
    std::vector<fs::path> paths;
    std::vector<fs::path> folders;
    for (const entt::entity entity : doc().entitiesOfType(Type::Render)) {
        const dawn::Render handle(entity, &doc());
        EXPECT_EQ(handle.camera(), cameraEntity);
        folders.push_back(handle.outputPath().parent_path());
        paths.push_back(handle.outputPath().filename());
    }
    ASSERT_EQ(paths.size(), 2U);
    EXPECT_EQ(folders[0], folders[1]) << "the second goes into the folder of the last render";
    EXPECT_NE(paths[0], paths[1]) << "one batch would write both renders into one file";
    for (const fs::path& path : paths) {
        EXPECT_EQ(path.string().find_first_of("/:"), std::string::npos) << path;
    }

    std::vector<std::pair<dawn::Id, QWidget*>> panels;
    for (RenderWidget* panel : window.findChildren<RenderWidget*>()) {
        panels.emplace_back(panel->renderId(), panel);
    }
    ASSERT_EQ(panels.size(), 2U);
    window.removeRender(panels[0].first, panels[0].second);
    EXPECT_TRUE(window.renderButton()->isEnabled());
    window.removeRender(panels[1].first, panels[1].second);
    EXPECT_EQ(window.panelCount(), 0);
    EXPECT_FALSE(window.renderButton()->isEnabled());
    EXPECT_TRUE(doc().entitiesOfType(Type::Render).empty());
}

// The document replaced under the open window (New, Open): it shows one panel for each render of
// the new project, none of the renders before, and its Render All button follows.
TEST_F(RenderWindowTest, ThePanelsAreTheNewProjectsRendersOnceTheDocumentIsReplaced) {
    noRenders();
    static_cast<void>(render(1.5, 400));
    const fs::path saved = files.path() / "One render.slnx";
    ASSERT_TRUE(doc().saveAs(saved));
    RenderWindowWidget window(app.get());
    const auto shownRenders = [&window] {
        std::vector<dawn::Id> shown;
        QLayout* row = window.scrollArea()->widget()->layout();
        for (int index = 0; index < row->count(); ++index) {
            if (auto* panel = qobject_cast<RenderWidget*>(row->itemAt(index)->widget())) {
                shown.push_back(panel->renderId());
            }
        }
        return shown;
    };
    struct Case {
        const char* replacement;
        std::function<void()> replace;
        std::size_t renders;
    };
    const Case cases[] = {{"New", [this] { doc().newDocument(); }, 0},
                          {"Open", [this, saved] { ASSERT_TRUE(doc().open(saved)); }, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replacement);
        window.addRender();
        window.addRender();
        ASSERT_TRUE(settle());
        ASSERT_GE(window.panelCount(), 2);

        c.replace();
        ASSERT_TRUE(settle());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<dawn::Id> renders;
        for (const entt::entity entity : doc().entitiesOfType(Type::Render)) {
            renders.push_back(entity);
        }
        ASSERT_EQ(renders.size(), c.renders);
        EXPECT_EQ(shownRenders(), renders);
        EXPECT_EQ(window.panelCount(), static_cast<int>(c.renders));
        EXPECT_EQ(window.renderButton()->isEnabled(), c.renders > 0);
    }
}

// The panels stand in the order the renders were added, when they are added and when the window
// opens again over them.
TEST_F(RenderWindowTest, PanelsKeepTheOrderOfTheirRendersWhenTheWindowOpensAgain) {
    noRenders();
    const auto panelOrder = [](RenderWindowWidget& window) {
        std::vector<dawn::Id> order;
        QLayout* row = window.scrollArea()->widget()->layout();
        for (int index = 0; index < row->count(); ++index) {
            if (auto* panel = qobject_cast<RenderWidget*>(row->itemAt(index)->widget())) {
                order.push_back(panel->renderId());
            }
        }
        return order;
    };
    std::vector<dawn::Id> created;
    {
        RenderWindowWidget window(app.get());
        for (int index = 0; index < 3; ++index) {
            const std::vector<entt::entity> before = doc().entitiesOfType(Type::Render);
            window.addRender();
            ASSERT_TRUE(settle());
            for (const entt::entity entity : doc().entitiesOfType(Type::Render)) {
                if (std::find(before.begin(), before.end(), entity) == before.end()) {
                    created.push_back(entity);
                }
            }
        }
        ASSERT_EQ(created.size(), 3U);
        EXPECT_EQ(panelOrder(window), created);
    }
    {
        RenderWindowWidget again(app.get());
        EXPECT_EQ(panelOrder(again), created) << "the window opens again in the same order";
    }
    // Each save and open writes and reads the renders in another order than the document lists
    // them; the panels keep theirs however often the project is opened again.
    const std::filesystem::path project = files.path() / "renders.slnx";
    for (int reopening = 1; reopening <= 3; ++reopening) {
        ASSERT_TRUE(system().documentImpl().saveAs(project));
        ASSERT_TRUE(settle());
        ASSERT_TRUE(system().documentImpl().open(project));
        ASSERT_TRUE(settle());
        ASSERT_EQ(doc().path(), project);
        RenderWindowWidget reopened(app.get());
        EXPECT_EQ(panelOrder(reopened), created) << "after opening the project again, time " << reopening;
    }
}

// Duplicate in the window, then Render All: the copy writes to a numbered file of its own, so the
// batch writes two files. Renders that still share a file (given one by hand) start no batch, and
// the window says which file it is.
TEST_F(RenderWindowTest, ADuplicatedRenderWritesItsOwnFileAndABatchNeverWritesOneFileTwice) {
    noRenders();
    const entt::entity source = render(16.0 / 9.0, 400);
    RenderWindowWidget window(app.get());
    ASSERT_EQ(window.panelCount(), 1);
    RenderWidget* sourcePanel = window.findChild<RenderWidget*>();
    ASSERT_NE(sourcePanel, nullptr);
    sourcePanel->duplicateButton()->click();
    ASSERT_TRUE(settle());
    ASSERT_EQ(window.panelCount(), 2);
    RenderWidget* copyPanel = nullptr;
    for (RenderWidget* panel : window.findChildren<RenderWidget*>()) {
        if (panel->renderId() != source) {
            copyPanel = panel;
        }
    }
    ASSERT_NE(copyPanel, nullptr);
    const dawn::Render copy(copyPanel->renderId(), &doc());
    EXPECT_EQ(copy.outputPath(), files.path() / "out (2).png");
    EXPECT_EQ(copyPanel->outputField()->text(),
              QString::fromStdString((files.path() / "out (2).png").string()));
    EXPECT_EQ(dawn::Render(source, &doc()).outputPath(), files.path() / "out.png");

    // The copy turned into a panorama keeps its own file.
    copyPanel->projectionChoice()->setCurrentIndex(1);
    EXPECT_EQ(copy.type(), dawn::RenderType::Panorama);
    EXPECT_EQ(copy.outputPath(), files.path() / "out (2).png");
    window.renderAll();
    ASSERT_FALSE(renderEngine().tasks().empty());
    EXPECT_EQ(renderEngine().tasks().back(), std::make_pair(1, std::size_t{2}));
    renderEngine().reportProgress(1, {});

    // The copy given the source's file by hand, written another way: nothing starts.
    const std::size_t before = renderEngine().tasks().size();
    copyPanel->outputField()->setText(QString::fromStdString((files.path() / "." / "out.png").string()));
    emit copyPanel->outputField()->editingFinished();
    window.renderAll();
    EXPECT_EQ(renderEngine().tasks().size(), before) << "one file would get both images";
    EXPECT_EQ(window.buttonStack()->currentIndex(), 0);
    EXPECT_FALSE(window.messageLabel()->isHidden());
    EXPECT_EQ(window.messageLabel()->text(),
              QStringLiteral("Two renders write to out.png: give each a file of its own."));
    EXPECT_TRUE(picture(window, "render-window-shared-output"));

    // Each with its own file again: the batch starts and the message goes.
    copyPanel->outputField()->setText(QString::fromStdString((files.path() / "copy.png").string()));
    emit copyPanel->outputField()->editingFinished();
    window.renderAll();
    ASSERT_EQ(renderEngine().tasks().size(), before + 1);
    EXPECT_EQ(renderEngine().tasks().back(), std::make_pair(1, std::size_t{2}));
    EXPECT_TRUE(window.messageLabel()->isHidden());
    renderEngine().reportProgress(1, {});
}

// A window over many renders shows before their previews: each is drawn on a later turn of the
// event loop, one per turn, until every panel has its own; a render added in the window shows
// its panel at once and draws its preview on the next turn, so the click is answered first.
TEST_F(RenderWindowTest, PreviewsAreDrawnOnePerTurnAfterTheWindowIsBuilt) {
    noRenders();
    for (int index = 0; index < 3; ++index) {
        render(1.5, 400);
    }
    const std::size_t before = renderEngine().thumbnailRequests().size();
    RenderWindowWidget window(app.get());
    ASSERT_EQ(window.panelCount(), 3);
    EXPECT_EQ(renderEngine().thumbnailRequests().size(), before) << "no preview while the window is built";
    for (std::size_t turn = 1; turn <= 3; ++turn) {
        QCoreApplication::processEvents();
        EXPECT_EQ(renderEngine().thumbnailRequests().size(), before + turn) << "one preview per turn";
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(renderEngine().thumbnailRequests().size(), before + 3) << "each panel once";
    for (RenderWidget* panel : window.findChildren<RenderWidget*>()) {
        EXPECT_FALSE(panel->previewPending());
    }
    window.addRender();
    EXPECT_EQ(window.panelCount(), 4) << "the new panel shows at once";
    EXPECT_EQ(renderEngine().thumbnailRequests().size(), before + 3) << "its preview waits for the next turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(renderEngine().thumbnailRequests().size(), before + 4) << "the new panel draws its preview then";
    QCoreApplication::processEvents();
    EXPECT_EQ(renderEngine().thumbnailRequests().size(), before + 4) << "and only once";
}

TEST_F(RenderWindowTest, ARefusedStartKeepsTheIdleLookAndSaysWhy) {
    noRenders();
    render(1.5, 400);
    auto* window = new RenderWindowWidget(app.get());
    ASSERT_TRUE(renderEngine().startTask(2, {})) << "someone else's bake";
    window->renderAll();
    EXPECT_EQ(renderEngine().tasks().back(), std::make_pair(1, std::size_t{1}));
    EXPECT_EQ(window->buttonStack()->currentIndex(), 0);
    EXPECT_TRUE(window->scrollArea()->isEnabled());
    EXPECT_FALSE(window->messageLabel()->isHidden());
    EXPECT_EQ(window->messageLabel()->text(), QStringLiteral("A render or bake is already running."));
    EXPECT_EQ(window->progressWindow(), nullptr) << "its Cancel would end the bake";
    // The bake moves the bar but leaves the Render button; closing does not cancel it.
    renderEngine().reportProgress(2, {0.5});
    EXPECT_EQ(window->buttonStack()->currentIndex(), 0);
    const std::size_t before = renderEngine().tasks().size();
    window->close();
    EXPECT_EQ(renderEngine().tasks().size(), before);
    renderEngine().reportProgress(2, {});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(RenderWindowTest, ClosingDuringARenderCancelsIt) {
    noRenders();
    render(1.5, 400);
    auto* window = new RenderWindowWidget(app.get());
    window->renderAll();
    ASSERT_EQ(window->buttonStack()->currentIndex(), 1);
    ASSERT_NE(window->progressWindow(), nullptr);
    // The progress window's Cancel ends this window's render.
    emit window->progressWindow()->cancelClicked();
    EXPECT_EQ(renderEngine().tasks().back(), std::make_pair(0, std::size_t{0}));
    EXPECT_FALSE(window->cancelButton()->isEnabled());
    window->close();
    EXPECT_EQ(renderEngine().tasks().back(), std::make_pair(0, std::size_t{0}));
    renderEngine().reportProgress(1, {});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(RenderWindowTest, EachTriggerOpensOneMoreWindowOnlyOnceTheDocumentIsReady) {
    render(1.5, 400);
    EXPECT_TRUE(renderMenu().renderWindowAction()->isEnabled());
    EXPECT_EQ(renderMenu().renderWindowAction()->shortcut(), QKeySequence(QStringLiteral("Alt+R")));
    renderMenu().renderWindowAction()->trigger();
    renderMenu().renderWindowAction()->trigger();
    QList<RenderWindowWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<RenderWindowWidget*>(widget);
            window != nullptr && window->isVisible()) {
            windows << window;
        }
    }
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0]->panelCount(), static_cast<int>(doc().entitiesOfType(Type::Render).size()));
    EXPECT_TRUE(test::saveThemedPictures(*windows[0], app->themeManager(), QStringLiteral("render-window"),
                                         QStringLiteral("main-window")));
    for (RenderWindowWidget* window : windows) {
        window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A new shell, its engine not yet started: the document is not ready.
    app.reset();
    app =
        std::make_unique<AppController>(nullptr, QStringList{"solvanenox"}, nullptr, [this](const fs::path&) {
            return std::make_unique<dawn::SystemImpl>(data.path() / "Tessary", temporary.path(),
                                                      &test::EngineWithTestRenderEngine::make);
        });
    app->systemController().stop();
    ASSERT_FALSE(doc().isReady());
    EXPECT_FALSE(renderMenu().renderWindowAction()->isEnabled());
    static_cast<void>(app->engine().initialize());
    ASSERT_TRUE(settle());
    ASSERT_TRUE(doc().isReady());
    EXPECT_TRUE(renderMenu().renderWindowAction()->isEnabled());
}

} // namespace
} // namespace quorin::dusk
