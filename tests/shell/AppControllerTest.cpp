// The application controller and the system controller over a real System in temporary
// folders (an engine that renders nothing, with the script state): the engine tick, the
// start-up order and the post-start branches, with modal boxes answered as a user would.
#include "dusk/shell/AppController.h"
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/EngineController.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Settings.h"
#include "dusk/core/SystemController.h"
#include "dusk/core/TranslationManager.h"
#include "support/QStringPrinter.h"

#include "asset/AssetLibraryImpl.h"
#include "document/Archetypes.h"
#include "document/DocumentImpl.h"
#include "document/observers/DocumentObserver.h"
#include "engine/Engine.h"
#include "io/StorageManagerImpl.h"
#include "script/LuaEngine.h"
#include "system/SystemImpl.h"

#include "foundation/task/TaskList.h"
#include "foundation/time/SteadyClock.h"

#include "noon/theme/ThemeManager.h"

#include "support/NextMessageBox.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include "updater/QtUpdateController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace quorin::dusk {
namespace {

namespace fs = std::filesystem;
using Type = dawn::Archetype::Type;

// Hears the document's replacement and loads as text.
class DocumentEvents final : public dawn::DocumentObserver {
public:
    explicit DocumentEvents(dawn::Document& document) : DocumentObserver(document) {}
    void clearing() override { events.emplace_back("clearing"); }
    void cleared() override { events.emplace_back("cleared"); }
    void aboutToReplace() override { events.emplace_back("aboutToReplace"); }
    // Only the file name is kept, so the expected text does not depend on the temporary folder:
    // "loaded:Second.slnx".
    void loaded(const fs::path& path) override { events.push_back("loaded:" + path.filename().string()); }
    std::vector<std::string> events;
};

// Temporary data and working-copy folders shared by the Systems a case makes, and the settings
// store emptied around each case.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { clearSettings(); }
    void TearDown() override { clearSettings(); }

    static void clearSettings() {
        // The same format, scope, organization and application as in putSetting, so both reach one
        // store. The local QSettings writes its changes out when it is destroyed at the end of the
        // function.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Tessary", "Solvane Nox");
        store.clear();
    }
    static void putSetting(const QString& key, const QVariant& value) {
        // Called before the controller is built in the cases that check its starting values,
        // because those are read from the store during construction or start-up.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Tessary", "Solvane Nox");
        store.setValue(key, value);
    }

    // Makes the System over the test's folders and remembers the data folder it was asked for.
    SystemController::SystemFactory factory() {
        return [this](const fs::path& dataFolder) {
            // The folder is only recorded. The System itself always goes into the fixture's
            // folders, whatever the controller asked for. The lambda holds `this`, so it must not
            // outlive the fixture.
            askedFolders.push_back(dataFolder);
            return makeSystem();
        };
    }
    std::unique_ptr<dawn::SystemImpl> makeSystem() {
        // Each call gives a new System over the same two folders, so what one leaves on disk is
        // there for the next; leaveBackup depends on this.
        return std::make_unique<dawn::SystemImpl>(data.path() / "Tessary", temporary.path(),
                                                  &dawn::SystemImpl::makeScriptingHeadlessEngine);
    }

    // One tick, as the timer gives it.
    static void tick(SystemController& controller) {
        // sendEvent delivers the event before it returns, so the tick is over when this function
        // ends. No timer has to be running, which lets cases tick a controller they never started
        // or have stopped.
        QTimerEvent event(0);
        QCoreApplication::sendEvent(&controller, &event);
    }
    // Ticks until the document's and the asset library's tasks are done.
    static bool settle(SystemController& controller) {
        // The cast is unchecked: it holds because makeSystem is the source of the Systems used
        // here.
        auto& system = static_cast<dawn::SystemImpl&>(controller.system());
        for (int i = 0; i < 100000; ++i) {
            // The lists are checked before each tick, so a settled System returns true without a
            // tick. A task that never ends gives false after 100000 ticks instead of hanging the
            // test.
            if (system.documentImpl().tasks().empty() &&
                system.documentImpl().assetLibraryImpl().tasks().empty()) {
                return true;
            }
            tick(controller);
        }
        return false;
    }
    // Runs the event loop until the post-start actions are done.
    static bool runStartup(AppController& controller) {
        // The spy hears only what is emitted from here on, so this must be called before the event
        // loop has had a chance to run the post-start actions, and once per controller.
        QSignalSpy done(&controller, &AppController::startupActionsDone);
        // The deadline uses the real clock, not the one a case may have overridden, so it still
        // passes while a test holds its own clock still.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (done.isEmpty() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return !done.isEmpty();
    }

    // A saved project named after `stem`, made by a System of its own.
    fs::path makeProject(const std::string& stem) {
        const fs::path file = files.path() / (stem + ".slnx");
        auto system = makeSystem();
        // Initialised before a controller takes the System over, so that the document has its
        // default content to settle and save.
        static_cast<void>(system->engine().initialize());
        // Hands over the System made above instead of making another. It works for one call only:
        // the move leaves `system` empty.
        SystemController::SystemFactory reuse = [&system](const fs::path&) {
            return std::move(system);
        };
        SystemController controller(nullptr, reuse);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a path.
        EXPECT_TRUE(settle(controller));
        EXPECT_TRUE(controller.document().saveAs(file));
        return file;
    }

    // A working copy with unsaved content left behind, as a run that ended abruptly leaves it.
    void leaveBackup() {
        fs::path workingCopy;
        // The copy is kept outside the System's own folders until the System is gone.
        const fs::path aside = files.path() / "left-behind";
        {
            // This block bounds the System's life: the controller that owns it is destroyed at the
            // closing brace, before the copy is put back.
            auto system = makeSystem();
            static_cast<void>(system->engine().initialize());
            // Taken before the System is moved into the controller. The move passes on the pointer
            // and not the object, so the reference stays good for as long as the controller lives.
            dawn::SystemImpl& impl = *system;
            SystemController::SystemFactory reuse = [&system](const fs::path&) {
                return std::move(system);
            };
            SystemController controller(nullptr, reuse);
            ASSERT_TRUE(settle(controller));
            dawn::Document& document = controller.document();
            document.setAutoSaveEnabled(true);
            // "Oak" marks the backup: the backup question's case looks for this name to tell
            // restored content from a new document's.
            ASSERT_TRUE(dawn::setArchetypeName(document, document.createArchetype(Type::Material), "Oak"));
            document.requestAutoSave();
            ASSERT_TRUE(settle(controller));
            // settle may return without ticking when no task is waiting, so this makes sure of at
            // least one tick after the request.
            tick(controller);
            workingCopy = impl.storageManagerImpl().workingCopyPath();
            // Copied while the System still lives, then put back below once it is gone. The file
            // is therefore in place whatever an orderly shutdown does with the working copy, as
            // after a run that had no shutdown.
            fs::copy_file(workingCopy, aside, fs::copy_options::overwrite_existing);
        }
        fs::copy_file(aside, workingCopy, fs::copy_options::overwrite_existing);
    }

    test::TempDir data;
    test::TempDir temporary;
    test::TempDir files;
    std::vector<fs::path> askedFolders;
};

// Each start or stop that takes effect gives three signals, with isRunningChanged last. The second
// start() and the second stop() add nothing, so two full rounds make 2 x (3 + 3) = 12 entries.
TEST_F(ShellTest, StartAndStopActOnceAndDestructionStops) {
    auto controller = std::make_unique<SystemController>(nullptr, factory());
    std::vector<std::string> heard;
    for (auto [signal, name] : std::initializer_list<std::pair<void (SystemController::*)(), const char*>>{
             {&SystemController::beforeStart, "beforeStart"},
             {&SystemController::afterStart, "afterStart"},
             {&SystemController::beforeStop, "beforeStop"},
             {&SystemController::afterStop, "afterStop"},
             {&SystemController::isRunningChanged, "isRunningChanged"}}) {
        // The name is copied into the lambda, while `heard` is held by reference and has to be
        // alive for every signal.
        QObject::connect(controller.get(), signal,
                         [&heard, name = std::string(name)] { heard.push_back(name); });
    }
    EXPECT_FALSE(controller->isRunning());
    controller->start();
    controller->start();
    EXPECT_TRUE(controller->isRunning());
    controller->stop();
    controller->stop();
    EXPECT_FALSE(controller->isRunning());
    controller->start();
    // Destroyed by hand while running, so that the destructor's stop signals are heard before the
    // comparison and while `heard`, which is declared later than the controller, still exists.
    controller.reset();
    EXPECT_EQ(heard,
              (std::vector<std::string>{"beforeStart", "afterStart", "isRunningChanged", "beforeStop",
                                        "afterStop", "isRunningChanged", "beforeStart", "afterStart",
                                        "isRunningChanged", "beforeStop", "afterStop", "isRunningChanged"}));
}

// The folder is asked for during construction: one request has arrived although start() was never
// called.
TEST_F(ShellTest, DataFolderIsTheOrganizationWithoutSpacesBelowLocalAppData) {
    QCoreApplication::setOrganizationName("Tes sary");
    SystemController controller(nullptr, factory());
    // The organization name belongs to the whole process. It is put back before the first
    // assertion, since a failing ASSERT would leave the function and pass the changed name on to
    // later cases.
    QCoreApplication::setOrganizationName("Tessary");
    ASSERT_EQ(askedFolders.size(), 1u);
    EXPECT_EQ(askedFolders.front().filename(), "Tessary");
    EXPECT_EQ(askedFolders.front().parent_path(), test::testRoot() / "home/.local/share");
}

TEST_F(ShellTest, TickMeasuresTheSteadyClockAndUpdatesBetweenItsSignals) {
    // In nanoseconds. The override reads the variable by reference, so adding to it moves the
    // clock. It is set up before the controller, which takes its first reading from it.
    std::int64_t now = 1'000'000'000;
    const foundation::ScopedClockOverride clock([&now] { return now; });
    SystemController controller(nullptr, factory());
    std::vector<std::pair<std::string, double>> seen;
    QObject::connect(&controller, &SystemController::beforeUpdate, [&](double delta) {
        seen.emplace_back("before", delta);
        // A modal dialog opened inside the tick runs the timer again: that tick returns at once.
        tick(controller);
    });
    QObject::connect(&controller, &SystemController::afterUpdate,
                     [&](double delta) { seen.emplace_back("after", delta); });

    now += 2'000'000'000; // the event loop blocked for two seconds
    // The controller was built at 1 s and the clock now shows 3 s, so even the first tick passes
    // the full 2.0 s: the time since construction, not shortened for being long.
    tick(controller);
    now += 16'000'000;
    tick(controller);
    // Two ticks with a before and an after each. The ticks nested in the "before" handler add no
    // entries; if they emitted too, the handler would call itself without end.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], (std::pair<std::string, double>{"before", 2.0}));
    EXPECT_EQ(seen[1], (std::pair<std::string, double>{"after", 2.0}));
    // 2.0 is exact in binary and is compared exactly above; 0.016 is not, so this comparison
    // allows for rounding.
    EXPECT_DOUBLE_EQ(seen[2].second, 0.016);
    EXPECT_EQ(seen[3].first, "after");
}

TEST_F(ShellTest, TickAdvancesTheSystemAndRelaysTheDocumentsClearing) {
    SystemController controller(nullptr, factory());
    QSignalSpy clearing(&controller, &SystemController::documentClearing);
    QSignalSpy cleared(&controller, &SystemController::documentCleared);
    EXPECT_TRUE(controller.engineController().initialize());
    EXPECT_TRUE(controller.engineController().initialize()); // already up: nothing again
    ASSERT_TRUE(settle(controller));
    EXPECT_TRUE(controller.document().isReady());
    // Start-up may already have sent these signals, so the counts are compared with their values
    // just before the step and not with zero.
    const int before = clearing.count();
    // documentClearing is relayed during this call, while documentCleared follows only once ticks
    // have run. That is why the second count is taken after the call and before settling.
    controller.document().newDocument();
    EXPECT_EQ(clearing.count(), before + 1);
    const int clearedBefore = cleared.count();
    ASSERT_TRUE(settle(controller)); // the clearing happens on the ticks
    EXPECT_EQ(cleared.count(), clearedBefore + 1);
}

TEST_F(ShellTest, BuiltTwiceArmsTheTickAndShowsTheWelcomeWindowFirst) {
    // The second round shows that a controller can be built, started and shut down again in a
    // process that has already had one.
    for (int run = 0; run < 2; ++run) {
        AppController controller(nullptr, {"solvanenox"}, nullptr, factory());
        EXPECT_TRUE(controller.systemController().isRunning());
        EXPECT_FALSE(controller.startupCompleted());
        EXPECT_EQ(controller.themeManager().themeCount(), 2);
        EXPECT_EQ(controller.themeManager().currentTheme(), "Light");
        // Early enough although the controller is already built: the window is requested from the
        // event loop, which has not run yet.
        QSignalSpy windows(&controller, &AppController::windowRequested);
        ASSERT_TRUE(runStartup(controller));
        EXPECT_TRUE(controller.startupCompleted());
        ASSERT_EQ(windows.count(), 1);
        EXPECT_EQ(windows.at(0).at(0).value<AppController::Window>(), AppController::Window::Welcome);
        controller.shutdown();
        // A second shutdown must be harmless, since the first has already stopped the system
        // controller.
        controller.shutdown();
        EXPECT_FALSE(controller.systemController().isRunning());
    }
}

TEST_F(ShellTest, SharedControllersAreBoundToTheDocumentAndTheSettings) {
    putSetting("interface/level", "Administrator");
    AppController controller(nullptr, {"solvanenox"}, nullptr, factory());
    EXPECT_EQ(controller.selectionController().document(), &controller.document());
    AssetManagerModel& model = controller.assetManagerModel();
    // The stored "Administrator" arrives as 1 and Debug below as 3: the model takes the interface
    // level as a plain number.
    EXPECT_EQ(model.interfaceLevel(), 1);
    // The signal is emitted directly instead of changing the setting, so this tests the connection
    // to the model alone.
    emit controller.settings().interfaceSettings().levelChanged(InterfaceLevel::Debug);
    EXPECT_EQ(model.interfaceLevel(), 3);
    // The model draws its icons again once the style holds the new theme, whichever side changed.
    std::vector<QString> themesWhenRedrawn;
    QObject::connect(&model, &AssetManagerModel::themeChanged,
                     [&] { themesWhenRedrawn.push_back(controller.themeManager().currentTheme()); });
    // The first change comes from the theme manager and the second, below, from the setting.
    controller.themeManager().setNextTheme();
    const QString next = controller.themeManager().currentTheme();
    // The other of the two themes, so that the setting really changes the theme and a second
    // redraw has a cause.
    const QString first = next == "Dark" ? "Light" : "Dark";
    controller.settings().interfaceSettings().setTheme(first);
    // Exactly two entries, each naming the new theme: one redraw per change, and none while the
    // old theme was still current.
    EXPECT_EQ(themesWhenRedrawn, (std::vector<QString>{next, first}));

    // The model shows the entities the engine's start gives the new document.
    static_cast<void>(controller.engineController().initialize());
    ASSERT_TRUE(settle(controller.systemController()));
    EXPECT_GT(model.rowCount(), 0);
}

TEST_F(ShellTest, ThemeFollowsTheSettingAndTheSettingFollowsTheTheme) {
    putSetting("interface/theme", "Dark");
    AppController controller(nullptr, {"solvanenox"}, nullptr, factory());
    InterfaceSettings& interface = controller.settings().interfaceSettings();
    noon::ThemeManager& themes = controller.themeManager();
    EXPECT_EQ(themes.currentTheme(), "Dark");
    // The spies are made after construction, so applying the stored "Dark" is not counted.
    QSignalSpy themeSettings(&interface, &InterfaceSettings::themeChanged);
    QSignalSpy currentThemes(&themes, &noon::ThemeManager::currentThemeChanged);
    themes.setNextTheme();
    EXPECT_EQ(interface.theme(), themes.currentTheme());
    interface.setTheme("Dark");
    EXPECT_EQ(themes.currentTheme(), "Dark");
    // Two changes, one from each side, give two signals on each object. The side that follows
    // signals once, and its answer does not set off another round.
    EXPECT_EQ(themeSettings.count(), 2);
    EXPECT_EQ(currentThemes.count(), 2);
}

TEST_F(ShellTest, LanguageFollowsTheSettingAndTheSettingFollowsTheLanguage) {
    const test::TempDir translations;
    // Copied into a folder of their own, so the manager is pointed at a directory with just these
    // two translations.
    fs::copy_file(fs::path(SOLVANE_TRANSLATIONS_DIR) / "en_US.qm", translations.path() / "en_US.qm");
    fs::copy_file(fs::path(SOLVANE_TEST_TRANSLATIONS_DIR) / "fr_FR.qm", translations.path() / "fr_FR.qm");
    AppController controller(nullptr, {"solvanenox"}, nullptr, factory());
    TranslationManager& manager = controller.translationManager();
    InterfaceSettings& interface = controller.settings().interfaceSettings();
    manager.setSourceDirectory(QString::fromStdString(translations.path().string()));
    ASSERT_EQ(manager.currentTranslation(), "en_US");
    QSignalSpy languages(&interface, &InterfaceSettings::languageChanged);
    QSignalSpy translated(&manager, &TranslationManager::currentTranslationChanged);

    // First the setting leads and then, below, the manager. As with the theme, the counts of 2
    // show that neither direction echoes back.
    interface.setLanguage("fr_FR");
    EXPECT_EQ(manager.currentTranslation(), "fr_FR");
    manager.setCurrentTranslation("en_US");
    EXPECT_EQ(interface.language(), "en_US");
    EXPECT_EQ(languages.count(), 2);
    EXPECT_EQ(translated.count(), 2);
}

TEST_F(ShellTest, TheLastFileOpenRequestBeforeStartupIsOpenedAndLaterOnesAtOnce) {
    // Both projects are written by Systems that are gone before the controller's own is made over
    // the same folders.
    const fs::path first = makeProject("First");
    const fs::path second = makeProject("Second");
    AppController controller(nullptr, {"solvanenox"}, nullptr, factory());
    static_cast<void>(controller.engineController().initialize());
    ASSERT_TRUE(settle(controller.systemController()));
    // Attached after settling, so the events of the engine's start are not among those recorded.
    DocumentEvents events(controller.document());
    QSignalSpy windows(&controller, &AppController::windowRequested);
    controller.openFileRequest(QString::fromStdString(first.string()));
    // Replaces the first request, which is still waiting; only one project is opened by the
    // start-up.
    controller.openFileRequest(QString::fromStdString(second.string()));
    ASSERT_TRUE(runStartup(controller));
    ASSERT_TRUE(settle(controller.systemController()));
    EXPECT_EQ(controller.document().name(), "Second");
    EXPECT_NE(std::find(events.events.begin(), events.events.end(), "loaded:Second.slnx"),
              events.events.end());
    ASSERT_EQ(windows.count(), 1);
    EXPECT_EQ(windows.at(0).at(0).value<AppController::Window>(), AppController::Window::Main);

    // After start-up the request is no longer held back: the name has changed when the call
    // returns, without a tick or a turn of the event loop.
    controller.openFileRequest(QString::fromStdString(first.string()));
    EXPECT_EQ(controller.document().name(), "First");
}

TEST_F(ShellTest, SelfTestFlagStartsANewProjectAndLeavesTheWaitingProject) {
    const fs::path project = makeProject("Waiting");
    // The flag is given together with a script and a waiting project, the two other things that
    // could decide what start-up does.
    AppController controller(nullptr, {"solvanenox", "-g", "--script", "/nowhere.lua"}, nullptr, factory());
    static_cast<void>(controller.engineController().initialize());
    ASSERT_TRUE(settle(controller.systemController()));
    QSignalSpy windows(&controller, &AppController::windowRequested);
    controller.openFileRequest(QString::fromStdString(project.string()));
    ASSERT_TRUE(runStartup(controller));
    ASSERT_TRUE(settle(controller.systemController()));
    ASSERT_EQ(windows.count(), 1);
    EXPECT_EQ(windows.at(0).at(0).value<AppController::Window>(), AppController::Window::Welcome);
    EXPECT_NE(controller.document().name(), "Waiting");
    // An empty path means that the document belongs to no file, as a new project does.
    EXPECT_TRUE(controller.document().path().empty());
}

TEST_F(ShellTest, ScriptBranchRunsTheScriptAndLeavesTheWaitingProject) {
    const fs::path script = files.path() / "start.lua";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before a controller reads it.
    std::ofstream(script) << "ran_from_command_line = 7\n";
    const fs::path project = makeProject("Waiting");
    struct Case {
        std::string script;
        AppController::Window window;
        bool ran;
    };
    for (const Case& c :
         {Case{script.string(), AppController::Window::Main, true},
          Case{(files.path() / "missing.lua").string(), AppController::Window::Welcome, false}}) {
        AppController controller(nullptr, {"solvanenox", "--script", QString::fromStdString(c.script)},
                                 nullptr, factory());
        QSignalSpy windows(&controller, &AppController::windowRequested);
        controller.openFileRequest(QString::fromStdString(project.string()));
        ASSERT_TRUE(runStartup(controller));
        ASSERT_EQ(windows.count(), 1) << c.script;
        EXPECT_EQ(windows.at(0).at(0).value<AppController::Window>(), c.window) << c.script;
        // The global is the trace the script leaves. Where it was not run, the Lua assert fails
        // and runString returns false, which also shows that the first round's value is not
        // carried over.
        EXPECT_EQ(controller.engineController().luaEngine().runString("assert(ran_from_command_line == 7)"),
                  c.ran);
        EXPECT_NE(controller.document().name(), "Waiting"); // a waiting project is not opened
    }
}

TEST_F(ShellTest, AutoSaveSettingsReachTheDocument) {
    putSetting("general/autoSave", true);
    putSetting("general/autoSaveEvery", 10);
    AppController controller(nullptr, {"solvanenox"}, nullptr, factory());
    ASSERT_TRUE(runStartup(controller));
    EXPECT_TRUE(controller.document().isAutoSaveEnabled());
    EXPECT_EQ(controller.document().autoSaveInterval(), 10);
    // Emitted by hand, as a change in the settings would be, so the new values reach the document
    // through the connections and not through the store.
    emit controller.settings().generalSettings().autoSaveEveryChanged(3);
    EXPECT_EQ(controller.document().autoSaveInterval(), 3);
    emit controller.settings().generalSettings().autoSaveChanged(false);
    EXPECT_FALSE(controller.document().isAutoSaveEnabled());
}

TEST_F(ShellTest, TurningAutoSaveOnStartsItsIntervalAgain) {
    std::int64_t now = 0;
    // Time stands still at 0 until tickAfter moves it, so start-up takes no time off the interval
    // however long it really lasts.
    const foundation::ScopedClockOverride clock([&now] { return now; });
    putSetting("general/autoSave", true);
    putSetting("general/autoSaveEvery", 1);
    AppController controller(nullptr, {"solvanenox"}, nullptr, factory());
    SystemController& system = controller.systemController();
    // Without this the controller's own timer would add ticks while runStartup turns the event
    // loop.
    controller.systemController().stop(); // the test gives the ticks
    static_cast<void>(controller.engineController().initialize());
    ASSERT_TRUE(settle(system));
    ASSERT_TRUE(runStartup(controller));
    dawn::Document& document = controller.document();
    ASSERT_TRUE(dawn::setArchetypeName(document, document.createArchetype(Type::Material), "Oak"));
    const auto entitiesChanged = [&document] {
        // Bit 4 of the flags stands for changed entities. It is set by the new material, and the
        // auto-save is seen by its being cleared.
        return (document.modifiedFlags() & 4u) != 0;
    };
    ASSERT_TRUE(entitiesChanged());

    const auto tickAfter = [&](double seconds) {
        // Seconds to nanoseconds: 50.0 becomes 50,000,000,000, which needs the 64-bit type.
        now += static_cast<std::int64_t>(seconds * 1e9);
        tick(system);
    };
    tickAfter(50.0);
    // Auto-save is already on, so the value does not change; the signal alone has to restart the
    // interval.
    emit controller.settings().generalSettings().autoSaveChanged(true);
    tickAfter(20.0); // 70 s since the start, 20 s since the interval started again
    EXPECT_TRUE(entitiesChanged());
    // 115 s since the start and 65 s since the restart. A setting of 1 is thus not yet due after
    // 20 s but is due after 65 s.
    tickAfter(45.0);
    EXPECT_FALSE(entitiesChanged()); // written into the working copy
}

// The backup question, answered from a zero-delay timer once the box is up; its picture is kept
// under the theme of the case.
TEST_F(ShellTest, BackupQuestionLoadsTheBackupOnYesAndShowsTheWelcomeWindowOnNo) {
    struct Case {
        const char* theme;
        QMessageBox::StandardButton answer;
        AppController::Window window;
    };
    for (const Case& c : {Case{"Light", QMessageBox::Yes, AppController::Window::Main},
                          Case{"Dark", QMessageBox::No, AppController::Window::Welcome}}) {
        // Made anew for each case, so the second does not depend on what the first answer did with
        // the working copy.
        leaveBackup();
        putSetting("general/autoSave", true);
        putSetting("interface/theme", c.theme);
        AppController controller(nullptr, {"solvanenox"}, nullptr, factory());
        static_cast<void>(controller.engineController().initialize());
        ASSERT_TRUE(settle(controller.systemController()));
        // Without a backup in place the question would have no reason to appear, so a failure here
        // points at the preparation and not at the start-up.
        ASSERT_TRUE(static_cast<dawn::SystemImpl&>(controller.systemController().system())
                        .storageManagerImpl()
                        .hasWorkingContent());
        DocumentEvents events(controller.document());
        QSignalSpy windows(&controller, &AppController::windowRequested);

        QString text;
        QTimer answerer;
        // Prepared before the event loop runs, so that the answer is already waiting when start-up
        // opens the box.
        test::answerNextMessageBox(answerer, [&](QMessageBox& box) {
            text = box.text() + "|" + box.informativeText();
            // defaultButton() returns a QPushButton and button() a QAbstractButton; the cast gives
            // both sides the same pointer type.
            EXPECT_EQ(static_cast<QAbstractButton*>(box.defaultButton()), box.button(QMessageBox::Yes));
            const QString name = QStringLiteral("backup-question-%1.png").arg(QString(c.theme).toLower());
            // The picture has to be taken before the click, which closes the box.
            box.grab().save(
                QString::fromStdString((test::testOutputDir("ui/shell") / name.toStdString()).string()));
            box.button(c.answer)->click();
        });
        ASSERT_TRUE(runStartup(controller));
        EXPECT_EQ(text, "A backup file has been found.|Do you want to load it?");
        ASSERT_EQ(windows.count(), 1);
        EXPECT_EQ(windows.at(0).at(0).value<AppController::Window>(), c.window);
        // The recorder was attached to a settled document, so a replacement begins with
        // aboutToReplace as the first entry. After No it must not appear there.
        const bool replaced = !events.events.empty() && events.events.front() == "aboutToReplace";
        EXPECT_EQ(replaced, c.answer == QMessageBox::Yes) << c.theme;
        if (c.answer == QMessageBox::Yes) {
            // The content arrives over further ticks, so the materials are looked at only after
            // settling.
            ASSERT_TRUE(settle(controller.systemController()));
            const std::vector<entt::entity> materials = controller.document().entitiesOfType(Type::Material);
            // The document may hold other materials too, so each name is checked and neither
            // number nor order matters.
            bool oak = false;
            for (const entt::entity material : materials) {
                oak = oak || dawn::archetypeName(controller.document(), material) == "Oak";
            }
            EXPECT_TRUE(oak);
        }
    }
}

TEST_F(ShellTest, TheUpdateCheckIsAskedForTwoSecondsAfterStartUp) {
    // A feed address where nothing listens: the check starts, then fails, and nothing more.
    fs::create_directories(data.path() / "Tessary");
    // Written into the folder makeSystem uses, and before the controller is built, so the address
    // is there whenever it is read.
    std::ofstream(data.path() / "Tessary" / "online.json")
        << R"({"updateFeed":"https://127.0.0.1:1/feed.json"})";
    QElapsedTimer sinceStart;
    // Started before the controller, so the measured time covers the construction as well and
    // cannot come out shorter than the delay itself.
    sinceStart.start();
    AppController controller(nullptr, {"solvanenox"}, nullptr, factory());
    vintra::QtUpdateController& updates = controller.updateController();
    ASSERT_TRUE(runStartup(controller));
    EXPECT_EQ(updates.state(), vintra::QtUpdateController::None);
    // -1 means that no check has been seen. Only the first change to Checking is recorded, so the
    // later failure does not overwrite the time; if none comes within 20 s, -1 fails the
    // comparison below.
    qint64 checkedAfter = -1;
    QObject::connect(&updates, &vintra::QtUpdateController::stateChanged, [&] {
        if (checkedAfter < 0 && updates.state() == vintra::QtUpdateController::Checking) {
            checkedAfter = sinceStart.elapsed();
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (checkedAfter < 0 && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_GE(checkedAfter, 1900); // a coarse timer may fire up to 5 % early
}

TEST_F(ShellTest, HelpAndVersionStopStartUpBeforeThePostStartActions) {
    AppController controller(nullptr, {"solvanenox", "--version"}, nullptr, factory());
    EXPECT_EQ(controller.exitCode(), 0);
    // Gives any post-start action that was queued its chance to run, so that the check below means
    // something.
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller.startupCompleted());
}

// A message box that names a project in a very deep folder, or gives a cause of many words, fits
// the screen whole: the path is shortened in its middle, so that its start and the file's name
// stay, and the box's buttons remain on the screen.
TEST_F(ShellTest, AMessageBoxNamingAVeryLongPathFitsTheScreen) {
    // The box below is a plain QMessageBox that this test never shortens or hands to the
    // controller; the controller only has to exist while the box is shown.
    AppController controller(nullptr, {"solvanenox"}, nullptr, factory());
    std::string deep = "/home/ada";
    // Starts with 9 characters and adds 31 a round: 126 rounds give 3915, and the file name brings
    // the path to 3926.
    while (deep.size() < 3900) {
        deep += "/a-folder-of-the-office-archive";
    }
    const QString path = QString::fromStdString(deep + "/house.slnx");
    const QString cause = QString("The disk is full. ").repeated(60);
    QMessageBox box(QMessageBox::Warning, "Solvane Nox", "The project could not be saved to " + path,
                    QMessageBox::Ok);
    box.setInformativeText(cause);
    box.show();
    // Lets the box finish its layout before its size and text are read.
    QApplication::processEvents();
    const QRect screen = box.screen()->availableGeometry();
    // The frame geometry includes the window's border and title, so the whole window has to fit
    // and not only its content.
    EXPECT_LE(box.frameGeometry().width(), screen.width());
    EXPECT_LE(box.frameGeometry().height(), screen.height());
    EXPECT_TRUE(box.text().startsWith("The project could not be saved to /home/ada/")) << box.text().toStdString();
    EXPECT_TRUE(box.text().endsWith("/house.slnx")) << box.text().toStdString();
    // The text also holds the words before the path, yet must be shorter than the path alone, so a
    // part of the path has really been left out.
    EXPECT_LT(box.text().size(), path.size());
    box.close();
    controller.shutdown();
}

} // namespace
} // namespace quorin::dusk
