// The Render menu's commands and the main window's tool bar over the real shell: an
// AppController over a System in temporary folders whose engine carries the windows tests'
// recording render engine. The commands are reached as a user reaches them: keys on the main
// window, the tool bar's buttons and the command palette. Modal boxes are answered from a
// zero-delay timer on the active modal widget.
#include "dusk/core/CommandManager.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Settings.h"
#include "dusk/core/SystemController.h"
#include "dusk/shell/AppController.h"
#include "dusk/shell/CommandPalette.h"
#include "dusk/shell/EditMenuController.h"
#include "dusk/shell/MenuBarManager.h"
#include "dusk/shell/RenderMenuController.h"
#include "dusk/shell/WindowMenuController.h"
#include "dusk/viewport/ArtRenderTargetWidget.h"
#include "dusk/widgets/ArchetypeSelectorWidget.h"
#include "dusk/windows/MainWindowView.h"
#include "dusk/windows/ProgressMessageWindow.h"
#include "dusk/windows/RenderMessageWindow.h"
#include "dusk/windows/RenderWindowWidget.h"
#include "dusk/windows/ToolBarView.h"

#include "api/Archetype.h"
#include "document/Document.h"
#include "engine/Engine.h"
#include "render/RenderEngineObserver.h"
#include "system/SystemImpl.h"

#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"
#include "noon/style/WidgetAnimation.h"
#include "noon/theme/Theme.h"
#include "noon/theme/ThemeManager.h"
#include "noon/widgets/Action.h"
#include "noon/widgets/ActionButton.h"

#include "windows/support/Pictures.h"
#include "windows/support/ShellFixture.h"

#include "support/TestHome.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace quorin::dusk {
namespace {

namespace fs = std::filesystem;
using Type = dawn::Archetype::Type;

void putSetting(const QString& key, const QString& value) {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Tessary", "Solvane Nox");
    store.setValue(key, value);
    store.sync();
}

// Answers every modal message box with Ok from a zero-delay timer and keeps what each said.
class BoxAnswers {
public:
    BoxAnswers() {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr) {
                seen << box->windowTitle() + "|" + box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        m_timer.start();
    }
    QStringList seen;

private:
    QTimer m_timer;
};

int topLevelCount(const std::function<bool(QWidget*)>& matches) {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        count += matches(widget) && widget->isVisible() ? 1 : 0;
    }
    return count;
}

class RenderMenuTest : public test::ShellFixture {
protected:
    MenuBarManager& menus() { return *app->menuBarManager(); }
    RenderMenuController& render() { return *menus().renderMenuController(); }
    MainWindowView& mainWindow() {
        menus().windowMenuController()->showMainWindowAction()->trigger();
        MainWindowView& main = *menus().windowMenuController()->mainWindow();
        QApplication::setActiveWindow(&main);
        return main;
    }
    ToolBarView& toolBar() { return *mainWindow().editingPage()->toolBar(); }
    // The tool bar of the main window shown at its smallest, its navigation buttons, the Edit
    // menu's tool actions they show, and the style that paints them.
    struct ToolButtons {
        ToolBarView& bar;
        const QList<QToolButton*>& buttons;
        const QList<noon::Action*>& modes;
        noon::NoonStyle* style;
    };
    ToolButtons toolButtonsOfSmallestWindow() {
        MainWindowView& main = mainWindow();
        main.showNormal();
        main.resize(main.minimumSize());
        ToolBarView& bar = toolBar();
        return {bar, bar.navigationButtons(), menus().editMenuController()->actionModeActions(),
                qobject_cast<noon::NoonStyle*>(QApplication::style())};
    }
    void setLevel(const char* name, InterfaceLevel level) {
        putSetting("interface/level", name);
        emit app->settings().interfaceSettings().levelChanged(level);
    }
    // The live entities of exactly the kind, in the document's order.
    std::vector<entt::entity> entities(Type type) {
        std::vector<entt::entity> found;
        for (const entt::entity entity : app->document().entitiesOfType(type)) {
            if (app->document().isOfType(type, entity)) {
                found.push_back(entity);
            }
        }
        return found;
    }
    std::optional<entt::entity> firstSelected(SelectionController::Context context) {
        std::vector<dawn::Id> ids;
        if (!app->selectionController().selectedIds(context, ids) || ids.empty()) {
            return std::nullopt;
        }
        return ids.front();
    }
    QList<noon::Action*> sixActions() {
        return {render().renderWindowAction(),    render().bakingAction(),
                render().nextCameraAction(),      render().previousCameraAction(),
                render().nextEnvironmentAction(), render().previousEnvironmentAction()};
    }
    static void closeRenderWindows() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<RenderWindowWidget*>(widget) != nullptr) {
                widget->close();
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The shell before the engine has filled the document: only the welcome window could show.
class RenderMenuBeforeReadyTest : public test::ShellFixture {
protected:
    void SetUp() override {
        clearSettings();
        app = std::make_unique<AppController>(
            nullptr, QStringList{"solvanenox"}, nullptr, [this](const fs::path&) {
                return std::make_unique<dawn::SystemImpl>(data.path() / "Tessary", temporary.path(),
                                                          &test::EngineWithTestRenderEngine::make);
            });
        app->systemController().stop();
    }
};

TEST_F(RenderMenuBeforeReadyTest, EveryCommandWaitsForTheDocumentInThePaletteToo) {
    RenderMenuController& render = *app->menuBarManager()->renderMenuController();
    const QList<noon::Action*> actions = render.actions();
    ASSERT_EQ(actions.size(), 6);
    for (noon::Action* action : actions) {
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
    CommandPaletteController palette(app.get());
    // The palette's rows of the step commands found by a search, by label, with their enabled flag.
    const auto stepRows = [&palette, &render](const QString& search) {
        palette.setSearchText(search);
        QAbstractItemModel* rows = palette.proxyModel();
        std::map<QString, bool> found;
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QModelIndex index = rows->index(row, 0);
            if (index.data(CommandListModel::Action).value<noon::Action*>()->parent() == &render) {
                found[index.data(CommandListModel::Label).toString()] =
                    rows->flags(index).testFlag(Qt::ItemIsEnabled);
            }
        }
        return found;
    };
    EXPECT_EQ(stepRows("camera"),
              (std::map<QString, bool>{{"Next camera", false}, {"Previous camera", false}}));
    EXPECT_EQ(stepRows("environment"),
              (std::map<QString, bool>{{"Next environment", false}, {"Previous environment", false}}));

    static_cast<void>(app->engine().initialize());
    ASSERT_TRUE(settle());
    ASSERT_TRUE(app->document().isReady());
    for (noon::Action* action : actions) {
        EXPECT_EQ(action->isEnabled(), action != render.bakingAction()) << action->text().toStdString();
    }
    EXPECT_EQ(stepRows("camera"),
              (std::map<QString, bool>{{"Next camera", true}, {"Previous camera", true}}));
}

TEST_F(RenderMenuTest, TheSixCommandsAreRegisteredInTableOrderWithTheirKeys) {
    struct Row {
        noon::Action* action;
        QString text;
        QString shortcut;
        QString toolTip;
        bool icon;
    };
    const Row rows[] = {
        {render().renderWindowAction(), "", "Alt+R", "Show render window\n(Alt+R)", true},
        {render().bakingAction(), "", "Alt+B", "Precompute GI", true},
        {render().nextCameraAction(), "Next camera", "Shift+PgUp", "Next camera", false},
        {render().previousCameraAction(), "Previous camera", "Shift+PgDown", "Previous camera", false},
        {render().nextEnvironmentAction(), "Next environment", "Ctrl+PgUp", "Next environment", false},
        {render().previousEnvironmentAction(), "Previous environment", "Ctrl+PgDown", "Previous environment",
         false},
    };
    const std::vector<noon::Action*>& registered = app->commandManager().actions();
    std::vector<noon::Action*> ours;
    for (noon::Action* action : registered) {
        if (action->parent() == &render()) {
            ours.push_back(action);
        }
    }
    ASSERT_EQ(ours.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.shortcut.toStdString());
        EXPECT_EQ(ours[i], row.action) << "registered in table order";
        EXPECT_EQ(render().actions().at(static_cast<int>(i)), row.action);
        EXPECT_EQ(row.action->text(), row.text);
        EXPECT_EQ(row.action->shortcut().toString(QKeySequence::PortableText), row.shortcut);
        EXPECT_EQ(row.action->toolTip(), row.toolTip);
        EXPECT_EQ(!row.action->icon().isNull(), row.icon);
        EXPECT_FALSE(row.action->autoRepeat());
    }
    EXPECT_EQ(render().name(), "&Render") << "the translators' hint is not shown";
    // Without a label, the render-window and baking commands are never found in the palette.
    CommandPaletteController palette(app.get());
    for (const QString& search : {QStringLiteral("render window"), QStringLiteral("Precompute")}) {
        palette.setSearchText(search);
        EXPECT_EQ(palette.proxyModel()->rowCount(), 0) << search.toStdString();
    }
}

// Steps by the keys of the main window: (selected position or none, key, position selected after).
TEST_F(RenderMenuTest, StepsMoveTheSelectionWithinTheListAndNeverWrap) {
    dawn::Document& document = app->document();
    while (entities(Type::Camera).size() < 3) {
        ASSERT_NE(document.createArchetype(Type::Camera), entt::entity{entt::null});
    }
    while (entities(Type::Environment).size() < 2) {
        ASSERT_NE(document.createArchetype(Type::Environment), entt::entity{entt::null});
    }
    ASSERT_TRUE(settle());
    MainWindowView& main = mainWindow();
    const std::vector<entt::entity> cameras = entities(Type::Camera);
    const std::vector<entt::entity> environments = entities(Type::Environment);
    const int lastCamera = static_cast<int>(cameras.size()) - 1;
    const int lastEnvironment = static_cast<int>(environments.size()) - 1;
    constexpr int none = -1;
    struct Case {
        const char* name;
        SelectionController::Context context;
        int selected; // a position in the list, or none
        Qt::Key key;
        Qt::KeyboardModifier modifier;
        int expected;
    };
    const Case cases[] = {
        {"next camera", SelectionController::CameraContext, 0, Qt::Key_PageUp, Qt::ShiftModifier, 1},
        {"next camera from the last", SelectionController::CameraContext, lastCamera, Qt::Key_PageUp,
         Qt::ShiftModifier, lastCamera},
        {"previous camera", SelectionController::CameraContext, 2, Qt::Key_PageDown, Qt::ShiftModifier, 1},
        {"previous camera from the first", SelectionController::CameraContext, 0, Qt::Key_PageDown,
         Qt::ShiftModifier, 0},
        {"next camera without a selection", SelectionController::CameraContext, none, Qt::Key_PageUp,
         Qt::ShiftModifier, none},
        {"previous camera without a selection", SelectionController::CameraContext, none, Qt::Key_PageDown,
         Qt::ShiftModifier, none},
        {"next environment", SelectionController::EnvironmentContext, 0, Qt::Key_PageUp, Qt::ControlModifier,
         1},
        {"next environment from the last", SelectionController::EnvironmentContext, lastEnvironment,
         Qt::Key_PageUp, Qt::ControlModifier, lastEnvironment},
        {"previous environment", SelectionController::EnvironmentContext, 1, Qt::Key_PageDown,
         Qt::ControlModifier, 0},
        {"previous environment from the first", SelectionController::EnvironmentContext, 0, Qt::Key_PageDown,
         Qt::ControlModifier, 0},
        {"next environment without a selection", SelectionController::EnvironmentContext, none,
         Qt::Key_PageUp, Qt::ControlModifier, none},
    };
    SelectionController& selection = app->selectionController();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<entt::entity>& list =
            c.context == SelectionController::CameraContext ? cameras : environments;
        if (c.selected == none) {
            selection.clearSelection(c.context);
        } else {
            selection.select(c.context, std::vector<dawn::Id>{list[static_cast<std::size_t>(c.selected)]});
        }
        QTest::keyClick(&main, c.key, c.modifier);
        const std::optional<entt::entity> after = firstSelected(c.context);
        if (c.expected == none) {
            EXPECT_FALSE(after.has_value());
        } else {
            ASSERT_TRUE(after.has_value());
            EXPECT_EQ(*after, list[static_cast<std::size_t>(c.expected)]);
        }
    }
    // An entity of another kind selected in the context (the free camera) is not stepped from.
    const std::vector<entt::entity> free = entities(Type::FreeCamera);
    ASSERT_FALSE(free.empty());
    selection.select(SelectionController::CameraContext, std::vector<dawn::Id>{free.front()});
    render().nextCameraAction()->trigger();
    EXPECT_EQ(firstSelected(SelectionController::CameraContext), free.front());
}

TEST_F(RenderMenuTest, EachRenderWindowTriggerOpensOneMoreWindow) {
    MainWindowView& main = mainWindow();
    const auto renderWindows = [] {
        return topLevelCount(
            [](QWidget* widget) { return qobject_cast<RenderWindowWidget*>(widget) != nullptr; });
    };
    QTest::keyClick(&main, Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(renderWindows(), 1);
    QApplication::setActiveWindow(&main);
    QTest::mouseClick(toolBar().renderWindowButton(), Qt::LeftButton);
    EXPECT_EQ(renderWindows(), 2);
    closeRenderWindows();
    EXPECT_EQ(renderWindows(), 0);
}

// Baking opens the progress window of its task; while any task runs the engine refuses, and then
// no progress window opens (its Cancel would stop the running task) and the user is told.
TEST_F(RenderMenuTest, ARefusedBakeOpensNoProgressWindowAndSaysWhy) {
    setLevel("Administrator", InterfaceLevel::Administrator);
    MainWindowView& main = mainWindow();
    test::TestRenderEngine& engine = renderEngine();
    ASSERT_TRUE(render().bakingAction()->isEnabled());
    const auto progressWindows = [&main] {
        return main.findChildren<ProgressMessageWindow*>().size();
    };

    // Alt+B on the main window is the same command as the tool bar's button.
    QTest::keyClick(&main, Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(engine.tasks().size(), 1u);
    EXPECT_EQ(engine.tasks().back(), (std::pair<std::int32_t, std::size_t>{2, 0}));
    ASSERT_EQ(progressWindows(), 1);
    ProgressMessageWindow* first = main.findChild<ProgressMessageWindow*>();
    EXPECT_TRUE(first->isVisible());

    {
        BoxAnswers answers;
        QTest::mouseClick(toolBar().bakingButton(), Qt::LeftButton);
        EXPECT_EQ(answers.seen, QStringList{"Warning|A render or bake is already running."});
    }
    EXPECT_EQ(engine.tasks().size(), 2u) << "the second bake was asked for and refused";
    EXPECT_EQ(progressWindows(), 1) << "no second progress window";
    EXPECT_EQ(engine.state(), dawn::RenderEngine::Baking) << "the running bake goes on";

    // The first window's Cancel stops its own bake.
    first->cancelButton()->click();
    EXPECT_EQ(engine.tasks().back(), (std::pair<std::int32_t, std::size_t>{0, 0}));
    engine.reportProgress(dawn::RenderEngine::Baking, {});
    EXPECT_EQ(engine.state(), dawn::RenderEngine::Idle);
    // Once the bake has ended, its lingering window's Cancel reaches no other task.
    const std::size_t asked = engine.tasks().size();
    first->cancelButton()->click();
    EXPECT_EQ(engine.tasks().size(), asked);
}

// A bake that cannot run ends its progress window and says why in a box, with what makes it run:
// never a bake reported done.
TEST_F(RenderMenuTest, ABakeThatCannotRunClosesItsProgressAndSaysWhyInABox) {
    setLevel("Administrator", InterfaceLevel::Administrator);
    MainWindowView& main = mainWindow();
    test::TestRenderEngine& engine = renderEngine();
    QTest::keyClick(&main, Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(engine.tasks().size(), 1u);
    const QPointer<ProgressMessageWindow> progress = main.findChild<ProgressMessageWindow*>();
    ASSERT_FALSE(progress.isNull());
    EXPECT_TRUE(progress->isVisible());

    const struct {
        dawn::BakeFailure failure;
        QString text;
    } cases[] = {
        {{dawn::BakeFailure::Reason::SceneTooWide, 4000.0, 4.01},
         "Warning|The global illumination was not baked: the scene is 4.0 km wide. Raise the filtering "
         "positions spacing of the baking settings to 4.01 m or more."},
        {{dawn::BakeFailure::Reason::SceneTooWide, 120.0, 0.13},
         "Warning|The global illumination was not baked: the scene is 120 m wide. Raise the filtering "
         "positions spacing of the baking settings to 0.13 m or more."},
        {{dawn::BakeFailure::Reason::NoSettings},
         "Warning|The global illumination was not baked: the project has no baking settings."},
        {{dawn::BakeFailure::Reason::KitRefused},
         "Warning|The global illumination was not baked: the rendering kit refused the bake. The program's "
         "log says why."},
    };
    BoxAnswers answers;
    QStringList expected;
    for (const auto& c : cases) {
        engine.reportBakeFailure(c.failure);
        expected << c.text;
    }
    engine.reportProgress(dawn::RenderEngine::Baking, {});
    ASSERT_TRUE(tickUntil([&answers, &expected] { return answers.seen.size() >= expected.size(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.seen, expected);
    EXPECT_EQ(engine.state(), dawn::RenderEngine::Idle);
    EXPECT_TRUE(tickUntil([&progress] { return progress.isNull(); })) << "the bake's progress window goes";
}

// The Render menu owns the one box that tells of the render engine's messages; it listens from
// the start, before any window exists.
TEST_F(RenderMenuTest, TheRenderMenuShowsEachRenderMessageOnce) {
    ASSERT_NE(render().renderMessageWindow(), nullptr);
    BoxAnswers answers;
    renderEngine().reportMessage(dawn::RenderEngineObserver::SaveFailed, "/out/shot.png");
    renderEngine().reportMessage(dawn::RenderEngineObserver::PathNotFound, "/nowhere");
    ASSERT_TRUE(tickUntil([&answers] { return answers.seen.size() >= 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.seen, (QStringList{"Fatal Error|The file /out/shot.png could not be saved.",
                                         "Fatal Error|The path /nowhere doesn't exist."}));
}

// The level table: the baking button and the badge follow the level, and the baking action's
// enabled state, owned by the Render menu, agrees with them also after its next re-evaluation.
TEST_F(RenderMenuTest, TheToolBarFollowsTheInterfaceLevel) {
    ToolBarView& bar = toolBar();
    // The offscreen screen is smaller than the window's least size: the pictures show the bar
    // of a window of that size.
    MainWindowView& main = mainWindow();
    main.showNormal();
    main.resize(main.minimumSize());
    noon::Action* baking = render().bakingAction();
    struct Case {
        const char* name;
        InterfaceLevel level;
        const char* picture;
        bool baking;
        QString badge;
    };
    const Case cases[] = {
        {"Administrator", InterfaceLevel::Administrator, "administrator", true, "Administrator"},
        {"Debug", InterfaceLevel::Debug, "debug", true, "Debug"},
        {"Standard", InterfaceLevel::Standard, "standard", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLevel(c.name, c.level);
        // The right group's layout settles over two rounds of posted layout requests.
        QApplication::processEvents();
        QApplication::processEvents();
        const auto check = [&] {
            EXPECT_EQ(bar.bakingButton()->isVisibleTo(&bar), c.baking);
            EXPECT_EQ(bar.bakingButton()->isEnabled(), c.baking);
            EXPECT_EQ(baking->isEnabled(), c.baking);
            EXPECT_EQ(bar.levelBadge()->isVisibleTo(&bar), c.baking);
            EXPECT_EQ(bar.levelBadge()->text(), c.badge);
        };
        check();
        // The main window's activation re-evaluates every Render command.
        emit menus().windowMenuController()->mainWindowActivated(true);
        check();
        render().updateActions();
        check();
        EXPECT_TRUE(test::saveThemedPictures(bar, app->themeManager(), QString("toolbar-") + c.picture,
                                             "main-window"));
        EXPECT_EQ(bar.height(), ToolBarView::kHeight);
    }
    // Back at Standard, Alt+B on the main window starts nothing.
    const std::size_t asked = renderEngine().tasks().size();
    QApplication::setActiveWindow(&main);
    QTest::keyClick(&main, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(renderEngine().tasks().size(), asked);
}

// The strongest contrast between a pixel of the button's middle (where its icon sits) and the
// button's commonest colour, its ground.
double toolIconContrast(const QImage& button) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < button.height(); ++y) {
        for (int x = 0; x < button.width(); ++x) {
            ++counts[button.pixel(x, y)];
        }
    }
    const QRgb ground =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    double best = 1.0;
    const QRect middle(button.width() / 2 - 8, button.height() / 2 - 8, 16, 16);
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
        for (int x = middle.left(); x <= middle.right(); ++x) {
            best = std::max(best, noon::contrastRatio(button.pixelColor(x, y), QColor::fromRgb(ground)));
        }
    }
    return best;
}

// Every tool's icon reads on its button, chosen or not, under either theme.
TEST_F(RenderMenuTest, EveryToolIconReadsChosenOrNotInBothThemes) {
    const auto [bar, buttons, modes, style] = toolButtonsOfSmallestWindow();
    ASSERT_EQ(buttons.size(), 5);
    ASSERT_NE(style, nullptr);
    // The buttons as they stand once their colours have moved to the new state.
    style->setAnimationsEnabled(false);
    for (const QString theme : {"Light", "Dark"}) {
        SCOPED_TRACE(theme.toStdString());
        app->themeManager().setCurrentTheme(theme);
        for (int chosen = 0; chosen < modes.size(); ++chosen) {
            SCOPED_TRACE(modes[chosen]->text().toStdString() + " chosen");
            modes[chosen]->trigger();
            QApplication::processEvents();
            ASSERT_TRUE(buttons[chosen]->isChecked());
            for (int i = 0; i < buttons.size(); ++i) {
                EXPECT_GE(toolIconContrast(buttons[i]->grab().toImage()), 3.0) << modes[i]->text().toStdString();
            }
        }
    }
    modes[2]->trigger();
    EXPECT_TRUE(test::saveThemedPictures(bar, app->themeManager(), "toolbar-orbit-chosen", "main-window"));
    style->setAnimationsEnabled(true);
}

// A chosen tool's button fades from the bar's ground to its checked colour, and the tool it
// replaced fades back, while each label takes its new state at once. At every step of the fade,
// from its first frame to its end, each of the two icons reads on its button, in both themes;
// the animations' time is set rather than waited for. The bar at the fade's first frame goes to
// test-output/ui/main-window.
TEST_F(RenderMenuTest, EveryToolIconReadsWhileItsButtonFades) {
    const auto [bar, buttons, modes, style] = toolButtonsOfSmallestWindow();
    ASSERT_EQ(buttons.size(), 5);
    ASSERT_NE(style, nullptr);
    ASSERT_TRUE(style->animationsEnabled());
    const int duration = style->theme().animationDuration;
    ASSERT_GT(duration, 0);
    // Sets the fade of a button's panel to `ms` after its start.
    const auto fadeAt = [style](QToolButton* button, int ms) {
        noon::WidgetAnimator* animator = style->animations().findAnimator(button);
        ASSERT_NE(animator, nullptr);
        animator->backgroundColorAnimation().animation().setCurrentTime(ms);
    };
    // Chosen in turn: each switch fades one button in and the one before it out.
    const int order[] = {1, 2, 3, 4, 0, 3};
    for (const QString theme : {"Light", "Dark"}) {
        SCOPED_TRACE(theme.toStdString());
        app->themeManager().setCurrentTheme(theme);
        modes[0]->trigger();
        QApplication::processEvents();
        for (QToolButton* button : buttons) {
            static_cast<void>(button->grab());
            fadeAt(button, duration);
        }
        int previous = 0;
        for (const int chosen : order) {
            SCOPED_TRACE(modes[previous]->text().toStdString() + " to " + modes[chosen]->text().toStdString());
            modes[chosen]->trigger();
            ASSERT_TRUE(buttons[chosen]->isChecked());
            // The first paint in the new state starts both fades.
            for (const int index : {previous, chosen}) {
                static_cast<void>(buttons[index]->grab());
            }
            if (chosen == 3) {
                const fs::path file = test::testOutputDir("ui/main-window") /
                                      ("toolbar-fade-start-" + theme.toLower().toStdString() + ".png");
                EXPECT_TRUE(bar.grab().save(QString::fromStdString(file.string())));
            }
            for (int quarter = 0; quarter <= 4; ++quarter) {
                const int ms = duration * quarter / 4;
                for (const int index : {previous, chosen}) {
                    fadeAt(buttons[index], ms);
                }
                for (const int index : {previous, chosen}) {
                    EXPECT_GE(toolIconContrast(buttons[index]->grab().toImage()), 3.0)
                        << modes[index]->text().toStdString() << " at " << ms << " ms of " << duration;
                }
            }
            previous = chosen;
        }
    }
    app->themeManager().setCurrentTheme("Light");
}

TEST_F(RenderMenuTest, ZSelectsZoomAndItsButtonShowsChecked) {
    MainWindowView& main = mainWindow();
    ToolBarView& bar = toolBar();
    const QList<QToolButton*>& buttons = bar.navigationButtons();
    const QList<noon::Action*>& modes = menus().editMenuController()->actionModeActions();
    ASSERT_EQ(buttons.size(), 5);
    for (int i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->defaultAction(), modes[i]);
    }
    QTest::keyClick(&main, Qt::Key_Z);
    EXPECT_EQ(app->settings().generalSettings().actionMode(), ActionMode::Zoom);
    for (int i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->isChecked(), i == 4) << i;
    }
    // A click on Orbit checks it alone.
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_EQ(app->settings().generalSettings().actionMode(), ActionMode::Orbit);
    for (int i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->isChecked(), i == 2) << i;
    }
}

TEST_F(RenderMenuTest, TheBarKeepsItsHeightAndNeverTakesTheFocus) {
    setLevel("Debug", InterfaceLevel::Debug);
    MainWindowView& main = mainWindow();
    ToolBarView& bar = toolBar();
    QApplication::processEvents();
    EXPECT_EQ(bar.height(), ToolBarView::kHeight);
    EXPECT_EQ(bar.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(bar.focusPolicy(), Qt::NoFocus);
    const QWidget* content = main.editingPage()->viewport()->parentWidget();
    EXPECT_EQ(bar.parentWidget(), main.editingPage());
    EXPECT_EQ(bar.y(), main.editingPage()->layout()->contentsMargins().top()) << "the bar stands on top";
    EXPECT_EQ(content->y(), bar.y() + ToolBarView::kHeight) << "the sidebars and the viewport below it";
    std::vector<QWidget*> controls;
    for (QAbstractButton* button : bar.findChildren<QAbstractButton*>()) {
        controls.push_back(button);
    }
    controls.push_back(bar.cameraSelector());
    controls.push_back(bar.environmentSelector());
    controls.push_back(bar.visibilityConfigSelector());
    ASSERT_GE(controls.size(), 7u);
    for (QWidget* control : controls) {
        EXPECT_EQ(control->focusPolicy(), Qt::NoFocus) << control->metaObject()->className();
    }
    main.editingPage()->viewport()->setFocus();
    QWidget* focused = QApplication::focusWidget();
    for (QToolButton* button : bar.navigationButtons()) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), focused);
    }
    // Its content grows no taller than the bar.
    bar.levelBadge()->setText("A badge with\nthree lines\nof text");
    QApplication::processEvents();
    EXPECT_EQ(bar.height(), ToolBarView::kHeight);
}

} // namespace
} // namespace quorin::dusk
