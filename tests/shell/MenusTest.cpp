// The menu controllers over the application controller and a real System in temporary folders
// (the scripting headless engine): the commands triggered through their actions, the recent
// projects, the guards before the document is replaced, imports with their options, the import
// options dialog and the recent-file tiles. Modal boxes and Qt's file dialogs are answered from a
// zero-delay timer, as a user would answer them.
#include "dusk/core/CommandManager.h"
#include "dusk/core/EngineController.h"
#include "dusk/core/MenuText.h"
#include "dusk/core/RecentFileModel.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Settings.h"
#include "dusk/core/SystemController.h"
#include "dusk/core/Translate.h"
#include "dusk/inspectors/CameraInspectorWidget.h"
#include "dusk/inspectors/ProjectSettingsInspectorWidget.h"
#include "dusk/shell/AppController.h"
#include "dusk/shell/CommandPalette.h"
#include "dusk/shell/EditMenuController.h"
#include "dusk/shell/FileMenuController.h"
#include "dusk/shell/HelpMenuController.h"
#include "dusk/shell/IMenuController.h"
#include "dusk/shell/MenuBarManager.h"
#include "dusk/shell/RenderMenuController.h"
#include "dusk/shell/ToolsMenuController.h"
#include "dusk/shell/ViewMenuController.h"
#include "dusk/shell/WindowMenuController.h"
#include "dusk/windows/ImporterOptionDialog.h"
#include "dusk/windows/ImporterOptionWidget.h"
#include "dusk/windows/PreferencesOpener.h"
#include "dusk/windows/RecentFileDelegate.h"
#include "dusk/windows/RecentFileEditor.h"
#include "dusk/windows/RecentFileTile.h"
#include "dusk/windows/SettingsWindowView.h"

#include "api/ProjectSettings.h"
#include "api/Camera.h"
#include "asset/AssetLibraryImpl.h"
#include "document/Archetypes.h"
#include "document/DocumentImpl.h"
#include "document/ImporterDescriptor.h"
#include "document/MetadataImpl.h"
#include "document/SelectionContext.h"
#include "document/SelectionManager.h"
#include "document/observers/DocumentObserver.h"
#include "engine/Engine.h"
#include "io/StorageManager.h"
#include "io/StorageManagerImpl.h"
#include "io/Thumbnail.h"
#include "script/LuaEngine.h"
#include "system/SystemImpl.h"

#include "noon/theme/ThemeManager.h"
#include "noon/widgets/Action.h"
#include "noon/widgets/LineEdit.h"

#include "storage/support/FifoReaderWatch.h"
#include "storage/support/RawDatabase.h"
#include "storage/support/SmallDisk.h"
#include "support/NextMessageBox.h"
#include "support/TempDir.h"
#include "support/TestHome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QTranslator>

#include <gtest/gtest.h>

#include <climits>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace quorin::dusk {
namespace {

namespace fs = std::filesystem;
using Type = dawn::Archetype::Type;
using Kind = dawn::ImporterOption::Kind;

// The path goes through its narrow string and is read as UTF-8, so accented names such as "Villa
// Rosée.slnx" compare equal to what the dialogs and the settings return as long as the platform's
// paths are UTF-8.
QString text(const fs::path& path) {
    return QString::fromStdString(path.string());
}

fs::path outputDir() {
    return test::testOutputDir("ui/menus");
}

void savePicture(const QPixmap& picture, const QString& name) {
    // A fatal assertion in a helper returns from the helper alone: a picture that cannot be
    // written marks the test as failed, yet the test goes on and its modal windows are still
    // answered.
    ASSERT_TRUE(picture.save(text(outputDir() / name.toStdString())));
}

// Answers modal windows in order from a zero-delay timer: each step waits for the active modal
// widget to be of its kind, acts on it and is done. What the boxes said is kept in `seen`.
class ModalAnswers {
public:
    using Step = std::function<void(QWidget*)>;

    // A modal window turns an event loop of its own inside the command that opened it, so the
    // command does not return until the window is closed. The timer is served by that inner loop,
    // which is how a step can act while the test itself is still blocked in trigger(). Several of
    // these objects alive at once all look at the same active window, and each goes by its own
    // queue.
    ModalAnswers() {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start();
    }
    ~ModalAnswers() { m_timer.stop(); }

    // A message box: its text and informative text go to `seen` and its width to `widths`, then
    // `button` is clicked.
    ModalAnswers& box(QMessageBox::StandardButton button, const QString& picture = {}) {
        // Queued, not run: the step waits for its turn in answer(), and returning the object lets
        // a test chain the windows in the order it expects them.
        m_steps.push_back({"box", [this, button, picture](QWidget* widget) {
                               auto* box = static_cast<QMessageBox*>(widget);
                               // Text and informative text are joined by a bar, so a box without
                               // informative text is recorded with a trailing bar, as in
                               // "Successful Lua script execution.|". Both this and the width are
                               // read before the click, which closes the box.
                               seen.push_back(box->text() + "|" + box->informativeText());
                               widths.push_back(box->width());
                               if (!picture.isEmpty()) {
                                   savePicture(box->grab(), picture);
                               }
                               // button() gives null when the box does not have that standard
                               // button, so a step has to name one the box really offers. Buttons
                               // with texts of their own are out of reach here; the test of a
                               // recent project moved away finds them by text instead.
                               box->button(button)->click();
                           }});
        return *this;
    }
    // A file dialog: `files` typed in the name field (several as "a" "b"), then accepted; an
    // empty list cancels. Its picture is saved first under the name `picture`, when one is given.
    ModalAnswers& files(const QStringList& files, const QString& picture = {}) {
        m_steps.push_back({"file", [this, files, picture](QWidget* widget) {
                               auto* dialog = static_cast<QFileDialog*>(widget);
                               if (!picture.isEmpty()) {
                                   savePicture(dialog->grab(), picture);
                               }
                               // Recorded before anything is typed, so the last of the four parts
                               // is the name the program suggested and not the test's answer. The
                               // parts are title, folder, name filters and suggested name, and the
                               // tests compare or split the whole string at the bars.
                               fileDialogs.push_back(dialog->windowTitle() + "|" +
                                                     dialog->directory().absolutePath() + "|" +
                                                     dialog->nameFilters().join(";") + "|" +
                                                     dialog->findChild<QLineEdit*>("fileNameEdit")->text());
                               if (files.isEmpty()) {
                                   dialog->reject();
                                   return;
                               }
                               // One file is typed bare, several each in quotes with a space
                               // between: a.png and b.png become "a.png" "b.png", the form in
                               // which Qt's dialog reads more than one name. The space after the
                               // last one is trimmed off.
                               QString typed;
                               for (const QString& file : files) {
                                   typed += files.size() == 1 ? file : "\"" + file + "\" ";
                               }
                               // The field is found by the object name it has in Qt's own file
                               // dialog. A native dialog of the platform has no such child, so the
                               // steps depend on the dialogs being Qt's.
                               dialog->findChild<QLineEdit*>("fileNameEdit")->setText(typed.trimmed());
                               // accept() is protected in QFileDialog and public in QDialog. The
                               // cast only gets past the access check: the call is virtual and
                               // still runs the file dialog's own version, with its check of the
                               // typed names.
                               static_cast<QDialog*>(dialog)->accept();
                           }});
        return *this;
    }
    // The given function has to close the dialog itself, usually by clicking one of its buttons.
    // If it only looked at the dialog, the command that opened it would not return.
    ModalAnswers& options(std::function<void(ImporterOptionDialog*)> act) {
        m_steps.push_back({"options", [act = std::move(act)](QWidget* widget) {
                               act(static_cast<ImporterOptionDialog*>(widget));
                           }});
        return *this;
    }

    // Steps are taken off the queue before they act, so this is already true while the last step
    // is closing its window. It says that the expected windows came, not that no further one did.
    [[nodiscard]] bool done() const { return m_steps.empty(); }

    // One entry per answered box, in the order they were shown. A box that no step answers is not
    // recorded, it stays open.
    std::vector<QString> seen;
    // Runs parallel to `seen`: widths[i] is the width of the box whose text is seen[i].
    std::vector<int> widths;
    // One entry per file dialog, cancelled ones included, as "title|folder|filters|suggested
    // name".
    std::vector<QString> fileDialogs;

private:
    struct Pending {
        const char* kind;
        Step act;
    };

    // Runs each time the event loop is idle, so most calls find nothing to do and leave at once.
    // At most one step is taken per call, and the steps are taken strictly in order: a window of
    // another kind than the front step expects is left open rather than skipped over.
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog can be the active modal widget before it is on the screen; acting on it then
        // would read sizes and texts that are not final and close it before it was shown.
        if (modal == nullptr || m_steps.empty() || !modal->isVisible()) {
            return;
        }
        // The kind is a plain character pointer; copying it into a string makes the comparisons
        // below compare the characters and not the addresses.
        const std::string kind = m_steps.front().kind;
        const bool matches = (kind == "box" && qobject_cast<QMessageBox*>(modal) != nullptr) ||
                             (kind == "file" && qobject_cast<QFileDialog*>(modal) != nullptr) ||
                             (kind == "options" && qobject_cast<ImporterOptionDialog*>(modal) != nullptr);
        if (!matches) {
            return;
        }
        // The function is moved out and its entry removed before it runs. Acting may close the
        // window and let the command go on, and by then the queue must already stand at the next
        // step. Calling it through the queue and popping afterwards would tie a running function
        // to an entry that can change under it.
        Step act = std::move(m_steps.front().act);
        m_steps.pop_front();
        act(modal);
    }

    QTimer m_timer;
    std::deque<Pending> m_steps;
};

// Hears the document's replacements.
class MenuDocumentEvents final : public dawn::DocumentObserver {
public:
    explicit MenuDocumentEvents(dawn::Document& document) : DocumentObserver(document) {}
    // Counts the moments at which the document is about to be exchanged for another one. Tests
    // that expect a command to be refused compare this with zero, which is stronger than finding
    // the same name or path afterwards.
    void aboutToReplace() override { ++replacing; }
    void loadFailed(const fs::path& path, const std::string& reason) override {
        failed.push_back(path);
        reasons.push_back(reason);
    }
    int replacing = 0;
    // Grows together with `reasons`, so the same index in both belongs to one failed load.
    std::vector<fs::path> failed;
    std::vector<std::string> reasons;
};

// The fixture keeps the whole program under the test's control. putSetting() prepares what a start
// finds, start() builds the application controller and stops its timer, and from then on the
// document advances only when tick() or settle() is called. Commands go in through the actions
// that file(), edit() and tools() give, and run() pairs such a command with the answers to its
// modal windows. A command that opens or replaces the document needs settle() before its result
// can be looked at.
class MenusTest : public ::testing::Test {
protected:
    // The settings live in the user's store and not in the temporary folders, so they outlast a
    // test and are emptied before each one. The two standard folders are made because the file
    // dialogs are expected to start in them.
    void SetUp() override {
        clearSettings();
        fs::create_directories(desktop());
        fs::create_directories(documents());
    }
    void TearDown() override {
        // The controller goes first: whatever it still stores while it is taken down is then wiped
        // by the clear that follows. The other way round it could leave settings behind for the
        // next test.
        controller.reset();
        clearSettings();
    }

    // Scope and names are the same as in putSetting() and storedRecentFiles(). All three must open
    // one and the same store, the one the program uses, or the tests would prepare and check
    // something the program does not see.
    static void clearSettings() {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Tessary", "Solvane Nox");
        store.clear();
    }
    // Meant to be called before start() when the value has to be there from the beginning. The
    // local store object writes what is pending when it is destroyed, so the value is stored by
    // the time the function returns.
    static void putSetting(const QString& key, const QVariant& value) {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Tessary", "Solvane Nox");
        store.setValue(key, value);
    }
    // Read from the settings on each call and not from the menu, so a test can tell a list that is
    // merely shown from one that was also stored.
    static QStringList storedRecentFiles() {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Tessary", "Solvane Nox");
        return store.value("file/recentFiles").toStringList();
    }
    static fs::path desktop() {
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
    }
    static fs::path documents() {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    }

    // Each call gives a separate System, but all of them work on the same data folder and the same
    // temporary folder. The projects made by makeProject() and the program under test therefore
    // run in the same surroundings.
    std::unique_ptr<dawn::SystemImpl> makeSystem() {
        return std::make_unique<dawn::SystemImpl>(data.path() / "Tessary", temporary.path(),
                                                  &dawn::SystemImpl::makeScriptingHeadlessEngine);
    }

    // The application controller with its engine started and a ready new document; the tick is
    // given by the test.
    AppController& start(bool ready = true) {
        // The new controller is fully built before the assignment destroys an earlier one. A test
        // that starts a second time resets the pointer first, so that two controllers do not exist
        // side by side on the same settings and folders.
        controller = std::make_unique<AppController>(nullptr, QStringList{"solvanenox"}, nullptr,
                                                     [this](const fs::path&) { return makeSystem(); });
        // Without its own timer the System stands still between two calls of tick(). That is what
        // lets a test look at an import that is still running or at a load that has not ended.
        controller->systemController().stop();
        if (ready) {
            // With `ready` false the engine is left as it is, which the tests of disabled actions
            // need. The result is dropped because settle() on the next line is the check that
            // counts.
            static_cast<void>(controller->engineController().initialize());
            // EXPECT and not ASSERT: the fatal form needs a function returning void, and this one
            // returns the controller.
            EXPECT_TRUE(settle());
        }
        return *controller;
    }

    // Like the accessors after it, this goes through the controller anew on each call, so it is
    // usable only after start() and follows a restart. A reference kept across a reset would
    // dangle.
    FileMenuController& file() { return *controller->menuBarManager()->fileMenuController(); }
    EditMenuController& edit() { return *controller->menuBarManager()->editMenuController(); }
    ToolsMenuController& tools() { return *controller->menuBarManager()->toolsMenuController(); }
    dawn::Document& document() { return controller->document(); }
    // The cast down holds because the factory handed over in start() makes a SystemImpl and
    // nothing else.
    dawn::SystemImpl& system() {
        return static_cast<dawn::SystemImpl&>(controller->systemController().system());
    }

    // Sends the system controller the timer event its own timer would have sent. The call is
    // synchronous: when it returns, one step of the System is done. Events queued elsewhere, such
    // as posted calls, are not run by it and need processEvents().
    void tick() {
        QTimerEvent event(0);
        QCoreApplication::sendEvent(&controller->systemController(), &event);
    }
    // Ticks first and looks afterwards, so a request that is only taken up by the next tick is not
    // overlooked, and at least one tick runs even with nothing to do. The document's tasks and the
    // asset library's are separate lists and both must be empty. The limit of 100000 ticks turns
    // work that does not end into a false result instead of a hanging test.
    bool settle() {
        for (int i = 0; i < 100000; ++i) {
            tick();
            if (system().documentImpl().tasks().empty() &&
                system().documentImpl().assetLibraryImpl().tasks().empty()) {
                return true;
            }
        }
        return false;
    }

    // A saved project at `file`, made by a System of its own; with a preview of `preview` pixels.
    fs::path makeProject(const fs::path& file, std::uint32_t preview = 0) {
        // The folder is made here, so callers can ask for a project in a folder that does not
        // exist yet, as the recent-files test does with an accented folder name.
        fs::create_directories(file.parent_path());
        auto made = makeSystem();
        static_cast<void>(made->engine().initialize());
        // The reference is taken now because the owning pointer is moved into the controller
        // below. Moving a unique_ptr does not move the object, so the reference stays good as long
        // as `maker` lives.
        dawn::SystemImpl& impl = *made;
        // The factory ignores the folder it is given and hands out the System that is already
        // initialised. It can do so once only: after the move there is nothing left to give.
        SystemController::SystemFactory reuse = [&made](const fs::path&) {
            return std::move(made);
        };
        SystemController maker(nullptr, reuse);
        maker.stop();
        // The same driving as in tick() and settle(), but on the controller of this function;
        // those two work on the test's own controller, which may not exist yet when a project is
        // made.
        QTimerEvent event(0);
        for (int i = 0; i < 100000 && !impl.documentImpl().tasks().empty(); ++i) {
            QCoreApplication::sendEvent(&maker, &event);
        }
        // Runs even when the loop above had nothing to do, so the controller is given at least one
        // step before the project is saved.
        QCoreApplication::sendEvent(&maker, &event);
        if (preview > 0) {
            // The picture is twice as wide as high: for a preview of 64 that is 64 by 32, or 2048
            // pixels, and the recent-files test expects exactly that size back. The cast comes
            // first so that the product is computed in the wider type. With 0 the project gets no
            // preview from here.
            std::vector<dawn::Rgba> pixels(static_cast<std::size_t>(preview) * preview / 2,
                                           dawn::Rgba{200, 120, 40, 255});
            impl.documentImpl().metadata().setThumbnail(
                dawn::ThumbnailImpl(preview, preview / 2, std::move(pixels)));
        }
        EXPECT_TRUE(maker.document().saveAs(file));
        return file;
    }

    // Runs `trigger` while `answers` answers its modal windows; every step must be used.
    static void run(ModalAnswers& answers, const std::function<void()>& trigger) {
        // Returns only when the command has come back, which means that its modal windows were
        // closed. The check afterwards fails when a window that was announced did not appear.
        // Tests that queue an answer for a window that must not come call the action directly
        // instead.
        trigger();
        EXPECT_TRUE(answers.done());
    }

    // Starts with a material "Oak" made and the project saved as `project`.
    void startSavedAs(const fs::path& project) {
        // The assertions in here end this helper and not the test that calls it, which is why
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        start();
        ASSERT_TRUE(dawn::setArchetypeName(document(), document().createArchetype(Type::Material), "Oak"));
        ModalAnswers first;
        first.files({text(project)});
        run(first, [&] { file().saveAsAction()->trigger(); });
        ASSERT_EQ(document().path(), project);
    }

    // Ctrl+S with `meanwhile` run from the event loop while the save's file work waits after the
    // first chunk it writes; whether the save was under way when `meanwhile` ran.
    bool saveWhile(const std::function<void()>& meanwhile) {
        // These three tie two threads together: the save's thread waits in the probe for `ran`,
        // and the event loop's thread sets it after `meanwhile`. They live on this function's
        // stack, so the probe may not outlast the call.
        std::mutex mutex;
        std::condition_variable turned;
        bool ran = false;
        // The probe runs on the thread that writes the file. Holding it there keeps the save under
        // way for as long as `meanwhile` takes, without any guess about how long writing lasts.
        system().storageManagerImpl().setSaveProbe([&] {
            std::unique_lock lock(mutex);
            // The wait returns at once when the flag is already set, so later calls of the probe
            // do not hold the save again, and a spurious wake-up does not let it go early. The
            // limit of 30 seconds keeps a save that blocks the event loop from waiting forever for
            // a flag that only the event loop can set.
            turned.wait_for(lock, std::chrono::seconds(30), [&] { return ran; });
        });
        bool during = false;
        // Zero delay means as soon as an event loop turns, and the loop that turns next is the one
        // inside the save command. Had the command written the file without turning a loop, this
        // would not run during it.
        QTimer::singleShot(0, &controller->systemController(), [&] {
            // Noted before `meanwhile`, which may itself cancel the save. This is the value the
            // function returns.
            during = document().isSaving();
            meanwhile();
            {
                // Set under the mutex so that the change cannot fall between the waiting thread's
                // look at the flag and its going to sleep, where the notification would be lost.
                const std::lock_guard lock(mutex);
                ran = true;
            }
            turned.notify_all();
        });
        file().saveAction()->trigger();
        // The probe holds references to the locals above. Left in place, the next save would call
        // it after they are gone.
        system().storageManagerImpl().setSaveProbe({});
        return during;
    }

    // Returns the first match, and null when there is none. The tests use it for both answers: the
    // material is there after a change was kept, and null after it was discarded.
    entt::entity anyMaterialNamed(const std::string& name) {
        for (const entt::entity material : document().entitiesOfType(Type::Material)) {
            if (dawn::archetypeName(document(), material) == name) {
                return material;
            }
        }
        return entt::null;
    }

    // The data folder, the temporary folder for working copies and the folder for the test's own
    // projects are kept apart, so a test can damage or list one without touching the others. The
    // controller is declared after them and is therefore destroyed before the folders are removed.
    test::TempDir data;
    test::TempDir temporary;
    test::TempDir files;
    std::unique_ptr<AppController> controller;
};

QStringList actionTexts(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions) {
        // A separator has no text to compare, so it is written as a dash. The expected lists can
        // then state the grouping of a menu as well as its entries.
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

// Takes the path from the data the action carries, not from its label: in the label an ampersand
// is written differently, while the data holds the path as it is stored.
QStringList pathsOf(const QList<noon::Action*>& actions) {
    QStringList paths;
    for (const noon::Action* action : actions) {
        paths.append(action->data().value<RecentFileModel::RecentFileItem>().path);
    }
    return paths;
}

// --- Menu texts and the common controller part ------------------------------------------------

// A key no translation holds shows its English text, less a trailing hint for translators.
TEST(MenuTexts, TheEnglishFallbackDropsOnlyATrailingTranslatorsHint) {
    // A hint is dropped only when it is in brackets, starts with "to ", stands at the very end and
    // has text before it. So "(around a point)" stays, "(to render)" alone stays because nothing
    // would be left, and a bracket that is not closed or is followed by more text stays too.
    const std::vector<std::pair<const char*, QString>> cases = {
        {"Render All (to render all)", "Render All"},           {"&Render (to render)", "&Render"},
        {"Rotate (around a point)", "Rotate (around a point)"}, {"(to render)", "(to render)"},
        {"Render (to render) now", "Render (to render) now"},   {"Render (to", "Render (to"},
    };
    for (const auto& [english, shown] : cases) {
        EXPECT_EQ(translate("MenuBar", "TXT_NoTranslationHoldsThis", english), shown) << english;
    }
}

TEST(MenuTexts, IdsGiveTheEnglishTextsOfTheProgramsTranslation) {
    QTranslator english;
    // The folder comes from the build. If the translation file is not found the test must stop
    // here, since the English fallback would otherwise answer in its place and most comparisons
    // would still pass.
    ASSERT_TRUE(
        english.load(QString::fromStdString((fs::path(SOLVANE_TRANSLATIONS_DIR) / "en_US.qm").string())));
    QCoreApplication::installTranslator(&english);
    // The numbers -1 and 73 lie just outside the range of 0 to 72 that the loop below walks. The
    // number 7 lies inside it and is expected to give an empty text as well.
    const std::vector<std::pair<int, QString>> cases = {
        {-1, ""},
        {7, ""},
        {73, ""},
        {0, "&File"},
        {2, QString::fromUtf8("Open\u2026")},
        {44, QString::fromUtf8("Run Lua script\u2026")},
        {56, "&Render"},
        {62, "Render All"},
        {72, "Previous environment"},
    };
    for (const auto& [id, expected] : cases) {
        EXPECT_EQ(menuText(id), expected) << id;
    }
    // The translation holds every row: the key is never shown.
    for (int id = 0; id <= 72; ++id) {
        EXPECT_FALSE(menuText(id).startsWith("TXT_")) << id;
    }
    // Asks the translator itself and not translate(): a translator without the entry answers with
    // an empty string, whereas translate() would cover the gap with the English text passed in.
    EXPECT_EQ(english.translate("MenuBar", "TXT_&File", "&File"), "&File");
    EXPECT_EQ(english.translate("MainWindow", "TXT_TaskRunningQuestion", "Do you want to quit anyway?"),
              "Do you want to quit anyway?");
    // An installed translator acts on the whole application, so it is taken out again before the
    // local object is destroyed and before other tests read texts.
    QCoreApplication::removeTranslator(&english);
}

TEST(MenuController, AddAndRemoveKeepTheControllerAndTheCommandManagerInStep) {
    CommandManager manager;
    IMenuController menu(&manager);
    noon::Action a("a", nullptr), b("b", nullptr), c("c", nullptr), other("other", nullptr);
    // Compares both lists with one expectation after each change, so an action that is left in
    // only one of them shows at the step where the two went apart.
    const auto both = [&](const std::vector<noon::Action*>& expected) {
        EXPECT_EQ(std::vector<noon::Action*>(menu.actions().begin(), menu.actions().end()), expected);
        EXPECT_EQ(manager.actions(), expected);
    };
    for (noon::Action* action : {&a, &b, &c}) {
        menu.addAction(action);
    }
    menu.removeAction(&b);
    both({&a, &c});
    manager.addAction(&other); // registered elsewhere: the manager still drops it
    // The controller has no such action, yet the call goes through to the command manager, which
    // holds one registered directly.
    menu.removeAction(&other);
    both({&a, &c});
    // Adding an action twice is not filtered: both lists become a, c, a. Removing it once then
    // takes out both places, which leaves c alone.
    menu.addAction(&a);
    both({&a, &c, &a});
    menu.removeAction(&a);
    both({&c});

    QWidget widget;
    bool enabled = false;
    // The two functions decide whether the widget is enabled and whether it is visible. They are
    // kept and asked again at each update: `enabled` is still false here and is changed only
    // later.
    menu.addWidget(
        &widget, [&enabled] { return enabled; }, [] { return false; });
    {
        // Destroyed at the end of this block while still registered. Its visibility function is
        // empty on purpose, so the update has to cope with both.
        QWidget gone;
        menu.addWidget(&gone, [] { return true; }, {});
    }
    enabled = true;
    menu.updateWidgets(); // the deleted widget is skipped
    EXPECT_TRUE(widget.isEnabled());
    EXPECT_TRUE(widget.isHidden());
}

// --- Menu bar -------------------------------------------------------------------------------

TEST_F(MenusTest, MenuBarShowsTheSharedActionsAndBothRecentSubmenusRefill) {
    start();
    // Two bars built by one manager, as two windows would have them. The actions are shared
    // objects, but each bar has submenus of its own, so the recent files must be refilled in both.
    QMenuBar first, second;
    controller->menuBarManager()->buildMenuBar(&first);
    controller->menuBarManager()->buildMenuBar(&second);
    EXPECT_EQ(actionTexts(first.actions()),
              (QStringList{"&File", "&Edit", "&View", "&Tools", "&Help"}));
    QMenu* fileMenu = first.actions().at(0)->menu();
    EXPECT_EQ(actionTexts(fileMenu->actions()),
              (QStringList{"New", QString::fromUtf8("Open\u2026"), "Recent files", "-",
                           QString::fromUtf8("Import\u2026"), "-", "Save", QString::fromUtf8("Save as\u2026"),
                           "-", QString::fromUtf8("Preferences\u2026"), "-", "Quit"}));
    // Compares the addresses: the entry in the second bar is the very action of the first, so that
    // its enabled state and shortcut cannot differ between windows.
    EXPECT_EQ(fileMenu->actions().at(0), second.actions().at(0)->menu()->actions().at(0)); // the same object
    EXPECT_EQ(actionTexts(first.actions().at(1)->menu()->actions()), (QStringList{"Undo", "Redo"}));
    EXPECT_EQ(actionTexts(first.actions().at(2)->menu()->actions()), (QStringList{"Theme"}));
    QMenu* toolsMenu = first.actions().at(3)->menu();
    EXPECT_EQ(actionTexts(toolsMenu->actions()), (QStringList{"Create", "-", "Purge unused"}));
    EXPECT_EQ(actionTexts(toolsMenu->actions().at(0)->menu()->actions()),
              (QStringList{"Create visibility config", "Create group", "Create material",
                           "Create environment", "Create light"}));
    QMenu* helpMenu = first.actions().at(4)->menu();
    EXPECT_EQ(actionTexts(helpMenu->actions()),
              (QStringList{"Help", QString::fromUtf8("Command palette\u2026"), "-", "Links", "-",
                           QString::fromUtf8("About\u2026")}));
    ASSERT_NE(helpMenu->actions().at(3)->menu(), nullptr);
    EXPECT_EQ(actionTexts(helpMenu->actions().at(3)->menu()->actions()),
              (QStringList{"&Youtube", "&Facebook", "&Instagram", "-", "Tessary website"}));
    // Check for updates and the Window and Render commands are on no menu of the bar, yet every
    // one of them stays registered for the command palette.
    QList<QAction*> shown;
    // The function calls itself for submenus and therefore has to be a std::function captured by
    // reference; a plain lambda of deduced type cannot name itself. Submenu titles are collected
    // as well as their entries.
    std::function<void(const QMenu*)> collect = [&](const QMenu* menu) {
        for (QAction* action : menu->actions()) {
            shown.append(action);
            if (action->menu() != nullptr) {
                collect(action->menu());
            }
        }
    };
    for (const QAction* title : first.actions()) {
        collect(title->menu());
    }
    const CommandManager& commands = controller->commandManager();
    const auto registered = [&commands](const QAction* action) {
        return std::find(commands.actions().begin(), commands.actions().end(), action) != commands.actions().end();
    };
    const QString checkForUpdates = QString::fromUtf8("Check for updates\u2026");
    const auto updates = std::find_if(commands.actions().begin(), commands.actions().end(),
                                      [&](const noon::Action* action) { return action->text() == checkForUpdates; });
    ASSERT_NE(updates, commands.actions().end());
    // Being in the command list while not in the collected menu entries is the state wanted here:
    // the command can be found in the palette without taking a place in the bar.
    EXPECT_FALSE(shown.contains(*updates));
    for (const IMenuController* hidden :
         {static_cast<const IMenuController*>(controller->menuBarManager()->windowMenuController()),
          static_cast<const IMenuController*>(controller->menuBarManager()->renderMenuController())}) {
        ASSERT_FALSE(hidden->actions().isEmpty());
        for (noon::Action* action : hidden->actions()) {
            EXPECT_FALSE(shown.contains(action)) << action->text().toStdString();
            EXPECT_TRUE(registered(action)) << action->text().toStdString();
        }
    }

    // No recent files: every Recent files submenu is disabled; Clear is hidden and disabled.
    QMenu* recentFirst = fileMenu->actions().at(2)->menu();
    QMenu* recentSecond = second.actions().at(0)->menu()->actions().at(2)->menu();
    EXPECT_FALSE(recentFirst->isEnabled());
    // An empty submenu is not truly empty: it keeps its separator and the Clear entry. That is why
    // the sizes are compared with 2 further down, and why a submenu that shows a project has three
    // entries.
    EXPECT_EQ(actionTexts(recentFirst->actions()), (QStringList{"-", "Clear recent files"}));
    EXPECT_FALSE(file().clearRecentFilesAction()->isVisible());
    EXPECT_FALSE(file().clearRecentFilesAction()->isEnabled());

    // Preferences opens the one preferences window.
    QSignalSpy opened(&controller->settings(), &Settings::settingsWindowOpenedChanged);
    file().preferencesAction()->trigger();
    // Triggered twice: the second time has to bring up the window that exists already. Each
    // trigger is announced, hence at least two signals.
    file().preferencesAction()->trigger();
    ASSERT_NE(file().preferences().window(), nullptr);
    EXPECT_TRUE(file().preferences().window()->isVisible());
    EXPECT_GE(opened.count(), 2);
    // This role is what moves the entry into the application menu on macOS, where users look for
    // it.
    EXPECT_EQ(file().preferencesAction()->menuRole(), QAction::PreferencesRole);
    file().preferences().window()->close();

    const fs::path project = makeProject(files.path() / "Plan.slnx");
    // open() only asks for the load. The entry appears in the recent files once the ticks have
    // carried the load out, so both submenus are looked at after settle().
    file().open(text(project));
    ASSERT_TRUE(settle());
    for (QMenu* recent : {recentFirst, recentSecond}) {
        EXPECT_TRUE(recent->isEnabled());
        EXPECT_EQ(actionTexts(recent->actions()), (QStringList{text(project), "-", "Clear recent files"}));
    }
    EXPECT_TRUE(file().clearRecentFilesAction()->isVisible());
    // One action serves both bars, so a single trigger has to empty both submenus as well as the
    // stored list.
    file().clearRecentFilesAction()->trigger();
    for (QMenu* recent : {recentFirst, recentSecond}) {
        EXPECT_FALSE(recent->isEnabled());
        EXPECT_EQ(recent->actions().size(), 2);
    }
    EXPECT_TRUE(storedRecentFiles().isEmpty());
}

// The picture of a bar with File (three recent projects), Edit, Tools > Create and Help > Links open.
TEST_F(MenusTest, MenuBarPicturesUnderBothThemes) {
    // One project is made and then copied under three names, which is quicker than making three.
    // Opening each copy in turn is what fills the recent files.
    const fs::path made = makeProject(files.path() / "made.slnx");
    start();
    for (const char* name : {"First project", "Second", "Third \u00e9t\u00e9"}) {
        const fs::path copy = files.path() / (std::string(name) + ".slnx");
        fs::copy_file(made, copy);
        file().open(text(copy));
        ASSERT_TRUE(settle());
    }
    ASSERT_EQ(file().recentFileActions().size(), 3);
    // Nothing here compares pixels: the pictures are for a person to look at. The test itself
    // fails only when a project does not open or a picture cannot be written.
    for (const QString theme : {"Light", "Dark"}) {
        controller->themeManager().setCurrentTheme(theme);
        QWidget window;
        window.resize(900, 420);
        auto* bar = new QMenuBar(&window);
        controller->menuBarManager()->buildMenuBar(bar);
        bar->setGeometry(0, 0, 900, bar->sizeHint().height());
        window.show();
        QMenu* fileMenu = bar->actions().at(0)->menu();
        QMenu* recent = fileMenu->actions().at(2)->menu();
        QMenu* edit = bar->actions().at(1)->menu();
        QMenu* tools = bar->actions().at(3)->menu();
        QMenu* create = tools->actions().at(0)->menu();
        QMenu* help = bar->actions().at(4)->menu();
        QMenu* links = help->actions().at(3)->menu();
        QPixmap canvas(1800, 420);
        canvas.fill(window.palette().window().color());
        QPainter painter(&canvas);
        painter.drawPixmap(0, 0, bar->grab());
        int x = 0;
        for (QMenu* menu : {fileMenu, recent, edit, tools, create, help, links}) {
            // A menu gets its final size and look when it is shown, so it is opened and the events
            // are run before it is grabbed. The grabs are set side by side on one canvas, each
            // starting 8 pixels after the one before, because popups are windows of their own and
            // would not be part of a picture of the bar.
            menu->popup(QPoint(x, 40));
            QCoreApplication::processEvents();
            painter.drawPixmap(x, bar->height() + 4, menu->grab());
            x += menu->width() + 8;
            menu->hide();
        }
        painter.end();
        savePicture(canvas, QString("menubar-%1.png").arg(theme.toLower()));
    }
}

// --- Recent files ------------------------------------------------------------------------------

// The stored list may name things that are no project files; reading the list opens none of
// them (a FIFO would block the start in open() until a writer came) and shows each as missing.
TEST_F(MenusTest, RecentEntriesThatAreNoRegularFilesShowAsMissing) {
    const fs::path fifo = files.path() / "pipe.slnx";
    // A FIFO without a writer makes a plain blocking open for reading wait. A program that opened
    // the entry would therefore hang in start(), and the watch below tells that case apart from
    // other failures.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = files.path() / "folder.slnx";
    fs::create_directories(folder);
    // This one has a preview, so that the only entry that is not missing can be recognised by its
    // picture as well as by its date.
    const fs::path project = makeProject(files.path() / "real.slnx", 64);
    struct Case {
        QString path;
        bool missing;
    };
    const std::vector<Case> cases = {
        {text(fifo), true}, {"/dev/null", true}, {text(folder), true}, {text(project), false}};
    QStringList stored;
    for (const Case& c : cases) {
        stored.append(c.path);
    }
    putSetting("file/recentFiles", stored);

    // Set up before start(), because the stored list is read while the controller is being built.
    // A watch begun afterwards would miss the very moment it is for.
    test::FifoReaderWatch watch(fifo);
    start();
    watch.stop();
    EXPECT_FALSE(watch.readerSeen()) << "the FIFO of the recent list was opened";
    const QList<noon::Action*>& actions = file().recentFileActions();
    // Entries that cannot be opened are still listed, in the stored order. Being missing changes
    // how an entry looks and not whether it is there.
    ASSERT_EQ(pathsOf(actions), stored);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto item = actions.at(static_cast<int>(i))->data().value<RecentFileModel::RecentFileItem>();
        EXPECT_EQ(item.picture.isNull(), cases[i].missing) << cases[i].path.toStdString();
        EXPECT_EQ(item.lastEditDate.isValid(), !cases[i].missing) << cases[i].path.toStdString();
    }
}

// Opening what is no regular file ends at once as a load that failed, with the reason the load
// error box shows; the entry leaves the recent files and the FIFO is never opened.
TEST_F(MenusTest, OpeningWhatIsNoRegularFileFailsTheLoadAndLeavesTheRecentFiles) {
    const fs::path fifo = files.path() / "pipe.slnx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = files.path() / "folder.slnx";
    fs::create_directories(folder);
    const fs::path project = makeProject(files.path() / "real.slnx");
    const QStringList refused = {text(fifo), "/dev/null", text(folder)};
    // The list is copied before the real project is added to it, so `refused` keeps its three
    // paths for the loop below.
    putSetting("file/recentFiles", QStringList(refused) << text(project));
    start();
    MenuDocumentEvents events(document());

    test::FifoReaderWatch watch(fifo);
    for (const QString& path : refused) {
        SCOPED_TRACE(path.toStdString());
        // Each round takes the first entry, and a failed load removes it, so the next refused path
        // has moved up to the front by the next round. An entry that stayed would be noticed here.
        ASSERT_EQ(pathsOf(file().recentFileActions()).at(0), path);
        file().recentFileActions().at(0)->trigger();
        ASSERT_TRUE(settle()) << "the open never ends";
        ASSERT_FALSE(events.reasons.empty());
        EXPECT_EQ(events.failed.back(), path.toStdString());
        EXPECT_EQ(events.reasons.back(),
                  "Cannot open '" + path.toStdString() + "' as a project file: it is not a regular file");
        EXPECT_FALSE(pathsOf(file().recentFileActions()).contains(path));
    }
    watch.stop();
    EXPECT_FALSE(watch.readerSeen()) << "the FIFO was opened";
    EXPECT_EQ(events.failed.size(), 3u);
    EXPECT_EQ(storedRecentFiles(), QStringList{text(project)});
    // After three refused loads the document is still usable and has no path: a failed load must
    // not leave it pointing at the file it could not read.
    EXPECT_TRUE(document().isReady());
    EXPECT_TRUE(document().path().empty());
}

TEST_F(MenusTest, RecentFilesKeepOrderWithoutRepeatsAndAtMostTen) {
    // A stored list with a repeat, a path differing only in case and more than ten entries.
    QStringList stored;
    for (int i = 0; i < 12; ++i) {
        stored.append(text(files.path() / ("p" + std::to_string(i) + ".slnx")));
    }
    // After the two insertions the list reads p0, p1, p2, p1, P1, p3 and so on to p11, which makes
    // 14 entries.
    stored.insert(3, stored.at(1));
    stored.insert(4, text(files.path() / "P1.slnx"));
    putSetting("file/recentFiles", stored);
    start();
    // Of the 14, the second p1 at index 3 is left out, while P1 counts as another file because
    // case matters. The ten that remain are p0, p1, p2, P1 and p3 to p8; p9, p10 and p11 are
    // beyond the limit.
    QStringList expected = {stored.at(0), stored.at(1), stored.at(2), stored.at(4), stored.at(5),
                            stored.at(6), stored.at(7), stored.at(8), stored.at(9), stored.at(10)};
    EXPECT_EQ(pathsOf(file().recentFileActions()), expected);
    // The cleaned list is also written back, so the repeat and the surplus are gone for the next
    // start too.
    EXPECT_EQ(storedRecentFiles(), expected);
    // A missing file keeps its entry, with no picture and an invalid date.
    const auto missing = file().recentFileActions().at(0)->data().value<RecentFileModel::RecentFileItem>();
    EXPECT_TRUE(missing.picture.isNull());
    EXPECT_FALSE(missing.lastEditDate.isValid());
    EXPECT_EQ(missing.title, missing.path);
    EXPECT_FALSE(missing.pinned);

    // The fifth entry, once it exists, moves to the front; the others keep their order.
    const fs::path fifth = makeProject(expected.at(4).toStdString(), 64);
    // Entry 4 is p3, which exists only since the line above made it. The entry was listed as
    // missing at the start, and choosing it must look at the disk again instead of trusting that
    // first look.
    file().recentFileActions().at(4)->trigger();
    ASSERT_TRUE(settle());
    QStringList moved = expected;
    moved.move(4, 0);
    EXPECT_EQ(pathsOf(file().recentFileActions()), moved);
    const auto opened = file().recentFileActions().at(0)->data().value<RecentFileModel::RecentFileItem>();
    // Half as high as wide, as makeProject() makes its previews. The picture was null when the
    // list was first read, so the entry was rebuilt after the load.
    EXPECT_EQ(opened.picture.size(), QSize(64, 32));
    EXPECT_TRUE(opened.lastEditDate.isValid());

    // Opening the first again keeps the list; an eleventh project drops the oldest.
    file().recentFileActions().at(0)->trigger();
    ASSERT_TRUE(settle());
    EXPECT_EQ(pathsOf(file().recentFileActions()), moved);
    const fs::path eleventh = makeProject(files.path() / "dossier \u00e9t\u00e9" / "Villa Ros\u00e9e.slnx");
    file().open(text(eleventh));
    ASSERT_TRUE(settle());
    // The list was full, so the new project takes the front and the first nine stay. The one that
    // drops out is p8, the last of the ten.
    QStringList pushed = moved.mid(0, 9);
    pushed.prepend(text(eleventh));
    EXPECT_EQ(pathsOf(file().recentFileActions()), pushed);
    EXPECT_EQ(storedRecentFiles(), pushed);
    EXPECT_EQ(document().name(), "Villa Ros\u00e9e");
}

// Another instance of the program on the same home writes the settings file behind this one's
// back: the list it stores is written here as a separate file and copied over the store's file,
// as a second process would leave it.
void storeRecentFilesAsAnotherInstance(const QStringList& paths, const fs::path& scratch) {
    // The settings object is used only to learn where the store keeps its file; nothing is read
    // from or written to it.
    const QString settingsFile =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tessary", "Solvane Nox").fileName();
    const fs::path written = scratch / "other-instance.conf";
    {
        QSettings other(text(written), QSettings::IniFormat);
        other.setValue("file/recentFiles", paths);
        // Forces the list to disk, and the status is checked before the file is copied over the
        // real store. An incomplete file would look like lost entries and blame the program.
        other.sync();
        ASSERT_EQ(other.status(), QSettings::NoError);
    }
    // The store's file exists already, and without this option the copy would end with an error
    // instead of replacing it.
    fs::copy_file(written, settingsFile.toStdString(), fs::copy_options::overwrite_existing);
}

// Two instances on one home: what the other stored since this one read the list stays, when this
// one saves a project and when it drops a project that failed to load.
TEST_F(MenusTest, RecentFilesKeepWhatAnotherInstanceStoredMeanwhile) {
    const fs::path plan = files.path() / "Plan.slnx";
    // A regular file whose 4096 bytes are no project at all. It keeps its place in the list at the
    // start, since it exists, and fails only when it is opened further down.
    std::ofstream(plan) << std::string(4096, '#');
    putSetting("file/recentFiles", QStringList{text(plan)});
    start();
    ASSERT_EQ(pathsOf(file().recentFileActions()), QStringList{text(plan)});

    const QString a1 = text(files.path() / "A1.slnx");
    // The other instance adds A1 in front. A1 is not on the disk, which does not matter: entries
    // are kept whether their file exists or not.
    storeRecentFilesAsAnotherInstance({a1, text(plan)}, temporary.path());
    const fs::path b1 = files.path() / "B1.slnx";
    ModalAnswers saveAs;
    saveAs.files({text(b1)});
    run(saveAs, [&] { file().saveAsAction()->trigger(); });
    ASSERT_TRUE(fs::exists(b1));
    // Saving puts B1 in front of the list as it is stored now, not of the one read at the start.
    // With the older list, A1 would be gone.
    EXPECT_EQ(storedRecentFiles(), (QStringList{text(b1), a1, text(plan)}));
    EXPECT_EQ(pathsOf(file().recentFileActions()), (QStringList{text(b1), a1, text(plan)}));

    // The other instance saves C1; here Plan fails to load and leaves the list, C1 stays.
    const QString c1 = text(files.path() / "C1.slnx");
    storeRecentFilesAsAnotherInstance({c1, text(b1), a1, text(plan)}, temporary.path());
    file().open(text(plan));
    ASSERT_TRUE(settle());
    // Only Plan is taken out. C1, which this instance meets here for the first time, stays at the
    // front because the removal too starts from what is stored.
    EXPECT_EQ(storedRecentFiles(), (QStringList{c1, text(b1), a1}));
}

// A menu shows an "&" of a label as a mnemonic; a project path is shown as it is, and the stored
// list and the opened file keep the path unchanged.
TEST_F(MenusTest, AnAmpersandInARecentPathIsShownAsItIs) {
    // The second name has a doubled ampersand and one at the end of the stem: an escape that
    // doubles single ones only, or misses some, would show it differently.
    const QStringList stored = {text(files.path() / "R&D \u00e9t\u00e9.slnx"), text(files.path() / "a && b&.slnx"),
                                text(files.path() / "plain.slnx")};
    putSetting("file/recentFiles", stored);
    start();
    ASSERT_EQ(pathsOf(file().recentFileActions()), stored);
    QMenuBar bar;
    controller->menuBarManager()->buildMenuBar(&bar);
    const QList<QAction*> entries = bar.actions().at(0)->menu()->actions().at(2)->menu()->actions();
    // The two entries beyond the projects are the separator and the Clear command.
    ASSERT_EQ(entries.size(), stored.size() + 2);
    for (int i = 0; i < stored.size(); ++i) {
        // The text a menu shows: mnemonic marks taken out, "&&" shown as one "&".
        EXPECT_EQ(entries.at(i)->iconText(), stored.at(i));
        EXPECT_EQ(entries.at(i)->shortcut(), QKeySequence());
    }
    // Made only now, so the entry was listed as missing while its label was checked. Opening it
    // proves that the path behind the label was not changed by the way the label is written.
    static_cast<void>(makeProject(stored.at(0).toStdString()));
    file().recentFileActions().at(0)->trigger();
    ASSERT_TRUE(settle());
    EXPECT_EQ(storedRecentFiles(), stored);
    EXPECT_EQ(document().name(), "R&D \u00e9t\u00e9");
}

// Where the platform names no key for a standard command, the program gives it the usual one.
// Without a Desktop folder the Open, Import and Save As dialogs start in the nearest folder that
// exists, with no folder name typed as the file's name.
TEST_F(MenusTest, FileDialogsStartInAnExistingFolderWhenTheDesktopIsMissing) {
    fs::remove_all(desktop());
    // The desktop's parent is the nearest folder left. It is brought into the same clean form that
    // the dialog's absolute path has, so the two strings can be compared.
    const QString home = QDir::cleanPath(QString::fromStdString(desktop().parent_path().string()));
    start();
    const std::string name = document().name();
    struct Case {
        const char* title;
        std::function<void()> trigger;
        QString typedName;
    };
    // All three dialogs start in the same folder. They differ in the suggested name: Save As
    // proposes the document's name, the other two propose nothing. A start path whose last part
    // does not exist would show up there, as a file name.
    for (const Case& c : {Case{"Open", [&] { file().openAction()->trigger(); }, {}},
                          Case{"Import file", [&] { file().importAction()->trigger(); }, {}},
                          Case{"Save As...", [&] { file().saveAsAction()->trigger(); },
                               QString::fromStdString(name)}}) {
        ModalAnswers answers;
        answers.files({});
        run(answers, c.trigger);
        ASSERT_EQ(answers.fileDialogs.size(), 1u) << c.title;
        // The parts are split at the bars that the file step put between them, which works because
        // none of the folders, filters and names here contains a bar.
        const QStringList parts = answers.fileDialogs[0].split('|');
        ASSERT_EQ(parts.size(), 4) << c.title;
        EXPECT_EQ(parts[0], c.title);
        EXPECT_EQ(parts[1], home) << c.title;
        EXPECT_EQ(parts[3], c.typedName) << c.title;
    }
    EXPECT_FALSE(fs::exists(desktop())) << "no dialog creates the folder";
}

TEST_F(MenusTest, SaveAsAndPreferencesHaveAKeyOnEveryPlatform) {
    start(false);
    struct Case {
        const noon::Action* action;
        QKeySequence::StandardKey standard;
        QKeySequence fallback;
    };
    for (const Case& c : {Case{file().saveAsAction(), QKeySequence::SaveAs, QKeySequence("Ctrl+Shift+S")},
                          Case{file().preferencesAction(), QKeySequence::Preferences, QKeySequence("Ctrl+,")}}) {
        // The key sequence is empty when the platform binds no key to the standard command. Then
        // the program's own key is expected, otherwise the platform's key has to win over it.
        const QKeySequence platform(c.standard);
        EXPECT_EQ(c.action->shortcut(), platform.isEmpty() ? c.fallback : platform) << c.action->text().toStdString();
        EXPECT_FALSE(c.action->shortcut().isEmpty());
    }
}

// A stored theme name that no theme has: the light theme is applied, checked and stored, and the
// first toggle goes to the dark theme.
TEST_F(MenusTest, AnUnknownStoredThemeFallsBackToTheLightTheme) {
    // The first name differs from a real theme only in its case: names are matched exactly, so
    // "dark" is as unknown as "Blue". The empty name takes the same way.
    for (const QString& name : {QString("dark"), QString("Blue"), QString("")}) {
        SCOPED_TRACE(name.toStdString());
        // The old controller goes before the settings are emptied and filled again, so nothing it
        // stores on its way out can replace the prepared name.
        controller.reset();
        clearSettings();
        putSetting("interface/theme", name);
        start(false);
        noon::ThemeManager& themes = controller->themeManager();
        const ViewMenuController& view = *controller->menuBarManager()->viewMenuController();
        // Lists the checked theme actions instead of asking for one. This way neither two marks at
        // once nor none at all can pass for the right state.
        const auto checked = [&view] {
            QStringList names;
            for (const noon::Action* action : view.themeActions()) {
                if (action->isChecked()) {
                    names << action->data().toString();
                }
            }
            return names;
        };
        // The theme in use, the mark in the menu and the stored name must agree. With an unknown
        // name still stored, the toggle would have no known theme to start from.
        EXPECT_EQ(themes.currentTheme(), "Light");
        EXPECT_EQ(checked(), QStringList{"Light"});
        EXPECT_EQ(controller->settings().interfaceSettings().theme(), "Light");
        view.toggleThemeAction()->trigger();
        EXPECT_EQ(themes.currentTheme(), "Dark");
        EXPECT_EQ(checked(), QStringList{"Dark"});
        EXPECT_EQ(controller->settings().interfaceSettings().theme(), "Dark");
    }
}

// --- Guards, open and save ---------------------------------------------------------------------

TEST_F(MenusTest, NewAsksAboutUnsavedChangesAndFollowsTheAnswer) {
    struct Case {
        QMessageBox::StandardButton answer;
        bool saveAsCancelled;
        bool kept;
    };
    start();
    // Three ways through the guard. Cancel keeps the document, Save whose Save As dialog is then
    // cancelled counts as Cancel, and only Discard goes on to the new project. The order matters:
    // the first two rounds leave their changes in place, so the discarding one comes last.
    for (const Case& c : {Case{QMessageBox::Cancel, false, true}, Case{QMessageBox::Save, true, true},
                          Case{QMessageBox::Discard, false, false}}) {
        ASSERT_TRUE(dawn::setArchetypeName(document(), document().createArchetype(Type::Material), "Oak"));
        ModalAnswers answers;
        answers.box(c.answer);
        if (c.saveAsCancelled) {
            answers.files({});
        }
        run(answers, [&] { file().newAction()->trigger(); });
        ASSERT_TRUE(settle());
        ASSERT_EQ(answers.seen.size(), 1u);
        EXPECT_EQ(answers.seen[0],
                  "The document has been modified.|<nobr>Do you want to save your changes?</nobr>");
        EXPECT_EQ(anyMaterialNamed("Oak") != entt::null, c.kept) << c.answer;
        EXPECT_EQ(document().modifiedFlags() != 0, c.kept) << c.answer;
        if (c.saveAsCancelled) {
            // Save without a file asks where, starting on the desktop with the document's name.
            ASSERT_EQ(answers.fileDialogs.size(), 1u);
            // Both values are filled in with a single arg() call, so a percent sign followed by a
            // digit in the folder or the name would not be taken for another place to fill.
            EXPECT_EQ(answers.fileDialogs[0],
                      QString("Save As...|%1|Project (*.slnx)|%2")
                          .arg(text(desktop()), QString::fromStdString(document().name())));
        }
    }
    // Nothing left unsaved: New asks nothing.
    ModalAnswers none;
    // No step is queued, so a question asked here would stay open and the trigger would not
    // return. Getting past this line is the main part of the proof.
    file().newAction()->trigger();
    EXPECT_TRUE(none.seen.empty());
}

// A name typed into an inspector's box and not confirmed (no Return) is part of the document:
// every command that replaces or ends the document takes it first and so asks about it; kept with
// Cancel, the project keeps the typed name and the box keeps the focus. Save and Save as write it.
TEST_F(MenusTest, ANameTypedAndNotConfirmedIsAskedAboutByEveryCommandThatEndsTheDocumentAndSaved) {
    start();
    const fs::path project = files.path() / "Typed.slnx";
    ASSERT_TRUE(dawn::setArchetypeName(document(), document().createArchetype(Type::Camera), "Site camera"));
    ASSERT_TRUE(document().saveAs(project));
    // Reopening the saved file gives an unmodified document and puts the project at the front of
    // the recent files, where one of the commands below picks it.
    file().open(text(project));
    ASSERT_TRUE(settle());
    const auto cameraNamed = [this](const std::string& name) {
        for (const entt::entity camera : document().entitiesOfType(Type::Camera)) {
            if (dawn::archetypeName(document(), camera) == name) {
                return camera;
            }
        }
        // The type is written out because both returns of the lambda must have the same one, and
        // the null constant has a type of its own.
        return entt::entity(entt::null);
    };
    const entt::entity camera = cameraNamed("Site camera");
    ASSERT_NE(camera, entt::null);
    ASSERT_EQ(document().modifiedFlags(), 0u);
    CameraInspectorWidget page(&document(), &controller->settings().interfaceSettings());
    page.setSelection({camera});
    page.show();
    // A widget can take the keyboard focus only in the active window. Tests have no user who
    // clicks, so the window is made active by hand here and again before each name is typed.
    QApplication::setActiveWindow(&page);
    QLineEdit* box = page.nameEdit();
    // The page's window is the active one, as when the user clicks into it.
    const auto typeName = [&](const QString& name) {
        QApplication::processEvents();
        QApplication::setActiveWindow(&page);
        box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), box);
        // Selects the old text, so the keys that follow replace it. No Return is sent, so the new
        // name so far exists only in the box.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, name);
    };
    // Every question is cancelled and every file dialog closed: the counts tell what came.
    int questions = 0;
    int dialogs = 0;
    // Not a ModalAnswers queue: here it is not known beforehand which windows come. All are turned
    // down and counted, so a command that asks twice, or goes straight to its dialog, shows in the
    // numbers instead of hanging.
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        if (auto* question = qobject_cast<QMessageBox*>(modal)) {
            ++questions;
            question->button(QMessageBox::Cancel)->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            ++dialogs;
            dialog->reject();
        }
    });
    answer.start();
    struct Case {
        const char* command;
        std::function<void()> run;
    };
    // Six ways to replace or end the document. They reach the guard by different routes, through
    // menu actions, the welcome tile's call and the window's close, and each has to fetch the
    // typed name first.
    const Case cases[] = {
        {"New",
         [&] {
             file().newAction()->trigger();
         }},
        {"Open",
         [&] {
             file().openAction()->trigger();
         }},
        {"recent entry or palette",
         [&] {
             file().recentFileActions().at(0)->trigger();
         }},
        {"welcome tile",
         [&] {
             controller->menuBarManager()->openRecentFile(text(project));
         }},
        {"Quit",
         [&] {
             file().quitAction()->trigger();
         }},
        {"main window closed",
         [&] {
             // Any result other than 0 means that the window must not close, which is the outcome
             // expected after Cancel.
             EXPECT_NE(controller->menuBarManager()->confirmClose(), 0);
         }},
    };
    int typed = 0;
    std::string stored = "Site camera";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const QString name = QString("Ghost %1").arg(++typed);
        typeName(name);
        // Makes sure that the name is still only in the box. Were it already in the document, the
        // question would come for that reason and prove nothing about the command.
        ASSERT_EQ(dawn::archetypeName(document(), camera), stored) << "confirmed before the command";
        questions = 0;
        dialogs = 0;
        c.run();
        ASSERT_TRUE(settle());
        // Zero questions would mean that the document was judged before the typed name was taken
        // into it, and two that the guard ran twice.
        EXPECT_EQ(questions, 1) << "the typed name was not asked about";
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(document().path(), project) << "the document was replaced";
        stored = dawn::archetypeName(document(), camera);
        EXPECT_EQ(stored, name.toStdString());
        // Asks the page for the focus inside its own window, which holds whether or not that
        // window is the active one after the question has closed.
        EXPECT_EQ(page.focusWidget(), box) << "the box lost the focus";
        // Unmodified again for the next command.
        ASSERT_TRUE(document().save());
        ASSERT_EQ(document().modifiedFlags(), 0u);
    }

    // Save and Save as write what is typed: the file opened again holds the name.
    const fs::path copy = files.path() / "Typed copy.slnx";
    // The timer turns down all modal windows, so it must be silent before the file dialog of Save
    // as is answered by the queue below.
    answer.stop();
    struct Save {
        const char* command;
        noon::Action* action;
        QStringList dialogAnswer;
        fs::path written;
    };
    // Save writes the open project and asks nothing, Save as goes through a dialog to a second
    // file. Each entry names the file that must hold the typed name afterwards.
    const Save saves[] = {{"Save", file().saveAction(), {}, project},
                          {"Save as", file().saveAsAction(), {text(copy)}, copy}};
    for (const Save& save : saves) {
        SCOPED_TRACE(save.command);
        const std::string name = std::string("Saved by ") + save.command;
        typeName(QString::fromStdString(name));
        ModalAnswers answers;
        if (!save.dialogAnswer.isEmpty()) {
            answers.files(save.dialogAnswer);
        }
        run(answers, [&] { save.action->trigger(); });
        // The flags are clear only when the name was taken before the write. Taken afterwards, it
        // would be a fresh edit and leave the project modified.
        EXPECT_EQ(document().modifiedFlags(), 0u) << "the typed name came after the save";
        box->clearFocus();
        file().open(text(save.written));
        ASSERT_TRUE(settle());
        EXPECT_NE(cameraNamed(name), entt::null) << "the file holds no camera of the typed name";
        EXPECT_EQ(document().modifiedFlags(), 0u);
        // The reload made new entities, so the page is pointed at the camera of the document now
        // open before the next name is typed into it.
        page.setSelection({cameraNamed(name)});
    }
}

// Open asks about the document once more after its dialog when the document changed while the
// dialog was up; Cancel keeps it, Discard opens the chosen project.
TEST_F(MenusTest, OpenAsksAgainWhenTheDocumentChangedWhileItsDialogWasUp) {
    start();
    const fs::path kept = files.path() / "Kept.slnx";
    const fs::path chosen = makeProject(files.path() / "Chosen.slnx");
    // Saved, so the guard before the dialog has nothing to ask. The one question expected below
    // can then only come from the check after the dialog.
    ASSERT_TRUE(document().saveAs(kept));
    ASSERT_TRUE(settle());
    ASSERT_EQ(document().modifiedFlags(), 0u);
    struct Case {
        QMessageBox::StandardButton answer;
        fs::path open;
    };
    for (const Case& c : {Case{QMessageBox::Cancel, kept}, Case{QMessageBox::Discard, chosen}}) {
        SCOPED_TRACE(c.answer);
        QStringList questions;
        int dialogs = 0;
        // Two timers: a timer whose timeout is still running is not fired again, and the question
        // may open before the dialog's answer has returned.
        QTimer answer;
        QTimer nested;
        // One function for both timers. It sorts by the kind of the window and not by a fixed
        // order, because the order in which windows come is what is being tested.
        const auto act = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible()) {
                return;
            }
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                questions << box->text();
                // Only the first question gets the answer of the case. A further one is cancelled,
                // so the test goes on and the list of questions shows that there were too many.
                box->button(questions.size() == 1 ? c.answer : QMessageBox::Cancel)->click();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                if (++dialogs == 1) {
                    // The document changes while the dialog is up.
                    EXPECT_TRUE(dawn::setArchetypeName(document(), document().createArchetype(Type::Material),
                                                       "Oak"));
                    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(text(chosen));
                    static_cast<QDialog*>(dialog)->accept();
                } else {
                    dialog->reject();
                }
            }
        };
        for (QTimer* timer : {&answer, &nested}) {
            timer->setInterval(0);
            QObject::connect(timer, &QTimer::timeout, act);
            timer->start();
        }
        file().openAction()->trigger();
        ASSERT_TRUE(settle());
        answer.stop();
        nested.stop();
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(questions, QStringList{"The document has been modified."})
            << "nothing asked about the change made meanwhile";
        EXPECT_EQ(document().path(), c.open);
        // After Cancel the change made during the dialog is still there. After Discard the chosen
        // project is open, and it was made without that material.
        EXPECT_EQ(anyMaterialNamed("Oak") != entt::null, c.answer == QMessageBox::Cancel);
        if (c.answer == QMessageBox::Cancel) {
            // Saving makes the document unmodified again, which the second case needs as much as
            // the first: its Open must not ask before the dialog.
            ASSERT_TRUE(document().save());
        }
    }
}

// A recent project moved away since, chosen in File > Recent files, in the command palette or on
// a welcome tile: one box says that it no longer exists and offers to remove its entry, before
// anything is asked about the modified document; Cancel keeps the entry, the box's Remove drops
// it. Nothing is opened.
TEST_F(MenusTest, ARecentProjectMovedAwayIsSaidToBeGoneWhereverItIsChosen) {
    const fs::path kept = makeProject(files.path() / "Kept.slnx");
    const fs::path gone = makeProject(files.path() / "Moved away.slnx");
    putSetting("file/recentFiles", QStringList{text(gone), text(kept)});
    start();
    // Moved only after the start, so the entry was read while its file was there. The program has
    // to notice the loss when the entry is chosen.
    fs::rename(gone, files.path() / "Elsewhere.slnx");
    ASSERT_TRUE(document().saveAs(files.path() / "Current.slnx"));
    MenuDocumentEvents events(document());
    HelpMenuController& help = *controller->menuBarManager()->helpMenuController();
    // The palette is fetched after its action has run, because it is the opened popup whose search
    // field the second case types into.
    help.commandPaletteAction()->trigger();
    CommandPalettePopup* palette = help.commandPalette();
    ASSERT_NE(palette, nullptr);
    // Looked up by path at each use instead of keeping the pointer, since the list of actions
    // changes when entries are removed and put back between the rounds.
    const auto entryOf = [this](const fs::path& path) -> noon::Action* {
        for (noon::Action* action : file().recentFileActions()) {
            if (action->data().value<RecentFileModel::RecentFileItem>().path == text(path)) {
                return action;
            }
        }
        return nullptr;
    };
    struct Case {
        const char* where;
        std::function<void()> choose;
    };
    const Case cases[] = {
        {"File menu",
         [&] {
             ASSERT_NE(entryOf(gone), nullptr);
             entryOf(gone)->trigger();
         }},
        {"command palette",
         [&] {
             palette->searchField()->clear();
             palette->searchField()->setText("Moved away");
             // Return takes what the search found, so there has to be exactly one row; otherwise
             // the case could choose another command.
             ASSERT_EQ(palette->controller().proxyModel()->rowCount(), 1);
             QTest::keyClick(palette->searchField(), Qt::Key_Return);
         }},
        {"welcome tile",
         [&] {
             controller->menuBarManager()->openRecentFile(text(gone));
         }},
    };
    const QString said = "The project Moved away no longer exists.";
    // Six rounds, three places with two answers each. Keeping comes first, then removing, where
    // the stored list has to be filled again for each round.
    for (const bool remove : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.where) + (remove ? ", removed" : ", kept"));
            // The entry among the recent files again, and the document modified.
            putSetting("file/recentFiles", QStringList{text(gone), text(kept)});
            // The save makes the program read the stored list again, which brings a removed entry
            // back. It also clears the modified state, so the material made below is the only
            // unsaved change when the entry is chosen.
            file().saveAction()->trigger();
            ASSERT_NE(entryOf(gone), nullptr);
            ASSERT_TRUE(
                dawn::setArchetypeName(document(), document().createArchetype(Type::Material), c.where));
            QStringList boxes;
            QTimer poll;
            // Looks for the button by its text, because Remove is no standard button. When no text
            // fits the box is rejected, so the test fails on its checks and does not hang.
            test::answerNextMessageBox(poll, [&boxes, remove](QMessageBox& box) {
                boxes << box.text() + "|" + box.informativeText();
                for (QAbstractButton* button : box.buttons()) {
                    if (button->text() == (remove ? "Remove from recent files" : "Cancel")) {
                        button->click();
                        return;
                    }
                }
                box.reject();
            });
            c.choose();
            ASSERT_TRUE(settle());
            // Exactly one box: the question about unsaved changes must not come before it or after
            // it, although the document is modified.
            EXPECT_EQ(boxes, QStringList{said + "|No file is found at " + text(gone) +
                                         ": it may have been moved, renamed or deleted."});
            EXPECT_EQ(entryOf(gone) != nullptr, !remove);
            EXPECT_NE(entryOf(kept), nullptr);
            EXPECT_NE(anyMaterialNamed(c.where), entt::null);
        }
    }
    // The observer was there for all six rounds, so this covers a document that was replaced and
    // then happened to look the same.
    EXPECT_EQ(events.replacing, 0) << "something was opened";
    EXPECT_TRUE(events.failed.empty());
}

// A recent project chosen over unsaved changes, answered with Discard: the guard's new project
// and the open are asked for in one tick, and the open, the last of them, ends with the project.
TEST_F(MenusTest, DiscardingChangesForARecentProjectOpensIt) {
    start();
    const fs::path project = makeProject(files.path() / "Recent house.slnx");
    file().open(text(project));
    ASSERT_TRUE(settle());
    ASSERT_FALSE(file().recentFileActions().isEmpty());
    ASSERT_EQ(file().recentFileActions().at(0)->text(), text(project));
    ASSERT_TRUE(dawn::setArchetypeName(document(), document().createArchetype(Type::Material), "Oak"));

    ModalAnswers answers;
    answers.box(QMessageBox::Discard);
    // The first recent entry is the project that is already open. Opening it again reads it from
    // its file, where the new material was not saved.
    run(answers, [&] { file().recentFileActions().at(0)->trigger(); });
    ASSERT_TRUE(settle()) << "the open never ends";
    EXPECT_EQ(document().path(), project);
    EXPECT_EQ(document().name(), "Recent house");
    EXPECT_EQ(anyMaterialNamed("Oak"), entt::null) << "the discarded change is gone";
    EXPECT_EQ(document().modifiedFlags(), 0u);
    EXPECT_TRUE(document().isReady());
}

// The question about unsaved changes opens with Save as its default button and keyboard focus:
// Space answers it (the standard buttons carry no mnemonic).
TEST_F(MenusTest, UnsavedChangesBoxFocusesSaveSoSpaceSaves) {
    start();
    const fs::path project = files.path() / "Kept.slnx";
    ASSERT_TRUE(document().saveAs(project));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(dawn::setArchetypeName(document(), document().createArchetype(Type::Material), "Oak"));
    ASSERT_NE(document().modifiedFlags(), 0u);
    QString focused;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        // Stopped before the key is sent, because the key may close the box and let the command go
        // on, and the handler is meant for this one box only.
        answer.stop();
        auto* button = qobject_cast<QPushButton*>(box->focusWidget());
        focused = button != nullptr ? button->text() : QString();
        if (box->defaultButton() != nullptr) {
            EXPECT_EQ(box->standardButton(box->defaultButton()), QMessageBox::Save);
        }
        // The key goes to whatever has the focus and not to the Save button directly: a focus that
        // was on another button would then answer differently and show in the checks below.
        QTest::keyClick(box->focusWidget() != nullptr ? box->focusWidget() : box, Qt::Key_Space);
        if (box->isVisible()) {
            // Reached only when Space did not close the box. Cancel ends it, so a wrong focus
            // gives a failed comparison and not a hanging test.
            box->button(QMessageBox::Cancel)->click();
        }
    });
    answer.start();
    file().newAction()->trigger();
    ASSERT_TRUE(settle());
    EXPECT_EQ(focused, "Save");
    // Saved, then replaced by the new project.
    EXPECT_EQ(anyMaterialNamed("Oak"), entt::null);
    // New has replaced the document, so only the file can tell whether Space meant Save: it has to
    // hold the material made after the first save.
    file().open(text(project));
    ASSERT_TRUE(settle());
    EXPECT_NE(anyMaterialNamed("Oak"), entt::null) << "Space saved the change";
}

// Discard answered and another command of the menu at once: its key reaches the program inside
// the question's own event loop, before the answer is acted on. The command waits for the
// answer, so the discarded changes are neither asked about again nor saved.
TEST_F(MenusTest, ACommandRightAfterDiscardFindsTheChangesDiscarded) {
    start();
    const fs::path project = files.path() / "Kept.slnx";
    ASSERT_TRUE(dawn::setArchetypeName(document(), document().createArchetype(Type::Material), "Oak"));
    ASSERT_TRUE(document().saveAs(project));
    // `opens` says which command is carried out in the end. Open leads to its dialog and a
    // project, while Save and Save as are expected to bring no dialog once the changes are
    // discarded.
    struct Case {
        const char* command;
        noon::Action* action;
        bool opens;
    };
    for (const Case& c : {Case{"Open", file().openAction(), true}, Case{"Save", file().saveAction(), false},
                          Case{"Save as", file().saveAsAction(), false}}) {
        SCOPED_TRACE(c.command);
        file().open(text(project));
        ASSERT_TRUE(settle());
        // The file holds "Oak", the document now "Walnut". Which of the names is found at the end
        // tells whether the discarded change was written.
        ASSERT_TRUE(dawn::setArchetypeName(document(), anyMaterialNamed("Oak"), "Walnut"));
        int questions = 0;
        int dialogs = 0;
        // Two timers: a timer whose timeout is still running is not fired again, and a second
        // question would open inside the first timer's answer.
        QTimer answer;
        QTimer nested;
        const auto act = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible()) {
                return;
            }
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (++questions == 1) {
                    box->button(QMessageBox::Discard)->click();
                    // Runs inside the handler that has just clicked Discard, so the question's own
                    // loop has not returned yet and New has not acted on the answer. This is the
                    // moment at which a quick second key would arrive.
                    c.action->trigger();
                } else {
                    box->button(QMessageBox::Cancel)->click();
                }
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                ++dialogs;
                dialog->findChild<QLineEdit*>("fileNameEdit")->setText(text(project));
                static_cast<QDialog*>(dialog)->accept();
            }
        };
        for (QTimer* timer : {&answer, &nested}) {
            timer->setInterval(0);
            QObject::connect(timer, &QTimer::timeout, act);
            timer->start();
        }
        file().newAction()->trigger();
        ASSERT_TRUE(settle());
        answer.stop();
        nested.stop();
        EXPECT_EQ(questions, 1) << "the discarded changes were asked about again";
        EXPECT_EQ(dialogs, c.opens ? 1 : 0);
        if (!c.opens) {
            EXPECT_TRUE(document().path().empty()) << "New ends on a new project";
            // For Save and Save as the document is now an empty project, so the file is opened to
            // see what it holds. For Open it is open already.
            file().open(text(project));
            ASSERT_TRUE(settle());
        }
        EXPECT_EQ(document().path(), project);
        EXPECT_NE(anyMaterialNamed("Oak"), entt::null);
        EXPECT_EQ(anyMaterialNamed("Walnut"), entt::null) << "the discarded change was saved";
    }
}

TEST_F(MenusTest, RunningImportsStopNewAndQuitAsksToQuitAnyway) {
    start();
    const fs::path image = files.path() / "wall texture.png";
    QImage(16, 16, QImage::Format_RGB32).save(text(image));
    // Starting the import only queues it. No tick runs until the end of the test, so it stays
    // unfinished for all the questions below.
    document().assetLibrary().importList(image, dawn::importerOptionsFor(dawn::ImporterType::Texture));
    // Bit 1 of the modified flags is set while the import is outstanding. It is apart from the
    // bits for edits, and it is the one that brings the question about running tasks.
    ASSERT_NE(document().modifiedFlags() & 1u, 0u);
    SelectionController& selection = controller->selectionController();
    selection.setCurrentContext(SelectionController::LibraryContext);

    for (const QString theme : {"Light", "Dark"}) {
        controller->themeManager().setCurrentTheme(theme);
        // Set back before each command, because the refusal switches to the activity context.
        // Without this, the second round would find it there already and prove nothing.
        selection.setCurrentContext(SelectionController::LibraryContext);
        ModalAnswers running;
        running.box(QMessageBox::Ok, QString("box-tasks-running-%1.png").arg(theme.toLower()));
        run(running, [&] { file().newAction()->trigger(); });
        ASSERT_EQ(running.seen.size(), 1u);
        EXPECT_EQ(
            running.seen[0],
            "Tasks are still processing.|<nobr>Please stop all the running tasks before continuing.</nobr>");
        EXPECT_EQ(selection.currentContext(), SelectionController::ActivityContext);
    }

    selection.setCurrentContext(SelectionController::LibraryContext);
    ModalAnswers stay;
    stay.box(QMessageBox::No);
    run(stay, [&] { file().quitAction()->trigger(); });
    EXPECT_EQ(stay.seen.at(0), "Tasks are still processing.|<nobr>Do you want to quit anyway?</nobr>");
    EXPECT_EQ(selection.currentContext(), SelectionController::ActivityContext);
    EXPECT_NE(document().modifiedFlags() & 1u, 0u);

    for (const foundation::Uid& importer : document().assetLibrary().importers()) {
        document().assetLibrary().cancelImport(importer);
    }
    // Cancelled imports may end at once or go on for a while, so this state is checked only when
    // it is there: nothing left in the library but the bit still set. The command is then refused
    // with a text of its own.
    if (document().assetLibrary().isIdle() && (document().modifiedFlags() & 1u) != 0) {
        ModalAnswers cancelling;
        cancelling.box(QMessageBox::Ok);
        run(cancelling, [&] { EXPECT_NE(file().confirmDiscard(), 0); });
        EXPECT_EQ(cancelling.seen.at(0),
                  "Tasks are currently cancelling.|<nobr>Please wait a few seconds to continue.</nobr>");
    }
    ModalAnswers quit;
    quit.box(QMessageBox::Yes);
    if ((document().modifiedFlags() & 1u) != 0) {
        // The answer Yes gives 0, which lets the window close although tasks are still running.
        // With No, above, the program stayed.
        run(quit, [&] { EXPECT_EQ(file().confirmClose(), 0); });
    }
    ASSERT_TRUE(settle());
}

TEST_F(MenusTest, OpenRefusesANewerProjectAndADamagedOneLeavesTheRecentFiles) {
    const fs::path newer = makeProject(files.path() / "Newer.slnx");
    // The last four bytes of the stored metadata are replaced by 03 00 00 00. The check after it
    // reads them back as version 3, so the file is known to be the newer project the test needs.
    test::executeRaw(newer, "UPDATE _default SET chunk = substr(chunk, 1, length(chunk) - 4) || x'03000000' "
                            "WHERE name='kMetadata';");
    ASSERT_EQ(dawn::MetadataImpl::fromFile(newer)->version(), 3);
    const fs::path damaged = files.path() / "Damaged.slnx";
    std::ofstream(damaged) << std::string(4096, '#');
    const fs::path alsoDamaged = files.path() / "Also damaged.slnx";
    fs::copy_file(damaged, alsoDamaged);
    // The newer project stands between two damaged ones. Index 1 is refused without being removed,
    // index 0 then fails and leaves, and the other damaged file moves up to index 1.
    putSetting("file/recentFiles", QStringList{text(damaged), text(newer), text(alsoDamaged)});
    start();
    // Held by a pointer so that it can be destroyed in the middle of the test: the removal of a
    // failed project has to work with this model and without it.
    auto model = std::make_unique<RecentFileModel>(controller.get());
    ASSERT_EQ(model->rowCount(), 3);
    MenuDocumentEvents events(document());
    const std::string name = document().name();

    for (const QString theme : {"Light", "Dark"}) {
        controller->themeManager().setCurrentTheme(theme);
        ModalAnswers refused;
        refused.box(QMessageBox::Ok, QString("box-newer-project-%1.png").arg(theme.toLower()));
        run(refused, [&] { file().recentFileActions().at(1)->trigger(); });
        ASSERT_EQ(refused.seen.size(), 1u);
        EXPECT_EQ(refused.seen[0], "This project has been saved by a newer version of the application|");
    }
    // The version is found out before the document is touched. The open project is therefore kept,
    // where a failed load would already have given it up.
    EXPECT_EQ(events.replacing, 0);
    EXPECT_EQ(document().name(), name);

    file().recentFileActions().at(0)->trigger();
    ASSERT_TRUE(settle());
    ASSERT_EQ(events.failed, std::vector<fs::path>{damaged});
    EXPECT_EQ(pathsOf(file().recentFileActions()), (QStringList{text(newer), text(alsoDamaged)}));
    EXPECT_EQ(model->rowCount(), 2);
    // Without the welcome window's model the File menu drops the entry itself.
    model.reset();
    // This is the second damaged file now. With the model gone, no one else mirrors the list, and
    // the entry must still leave both the menu and the settings.
    file().recentFileActions().at(1)->trigger();
    ASSERT_TRUE(settle());
    EXPECT_EQ(pathsOf(file().recentFileActions()), QStringList{text(newer)});
    EXPECT_EQ(storedRecentFiles(), QStringList{text(newer)});
}

TEST_F(MenusTest, SaveAsCompletesTheExtensionAsksBeforeReplacingAndSaveThenWritesTheFile) {
    start();
    const fs::path folder = files.path() / "Projets \u00e9t\u00e9";
    fs::create_directories(folder);
    const fs::path project = folder / "Maison bleue.slnx";
    ASSERT_TRUE(dawn::setArchetypeName(document(), document().createArchetype(Type::Material), "Oak"));

    ModalAnswers first;
    // Typed without the extension. The file that appears has it, and so have the document's path
    // and the recent entry.
    first.files({text(folder / "Maison bleue")});
    run(first, [&] { file().saveAsAction()->trigger(); });
    ASSERT_TRUE(fs::exists(project));
    EXPECT_EQ(document().path(), project);
    EXPECT_EQ(storedRecentFiles(), QStringList{text(project)});

    // The completed name exists: No keeps the file, Yes replaces it.
    const auto written = fs::last_write_time(project);
    ModalAnswers no;
    // The dialog saw a name that does not exist, as it lacks the extension, so it had nothing to
    // ask. The question comes from the program, once it has completed the name, and it names the
    // completed file.
    no.files({text(folder / "Maison bleue")}).box(QMessageBox::No);
    run(no, [&] { file().saveAsAction()->trigger(); });
    EXPECT_EQ(no.seen.at(0), "Maison bleue.slnx already exists.|<nobr>Do you want to replace it?</nobr>");
    // An unchanged write time shows that No did not write at all, not even the same contents.
    EXPECT_EQ(fs::last_write_time(project), written);
    ModalAnswers yes;
    yes.files({text(folder / "Maison bleue")}).box(QMessageBox::Yes);
    run(yes, [&] { file().saveAsAction()->trigger(); });

    // Save writes the open file without asking; the reopened project holds the edit.
    ASSERT_TRUE(dawn::setArchetypeName(document(), anyMaterialNamed("Oak"), "Walnut"));
    ModalAnswers nothing;
    file().saveAction()->trigger();
    EXPECT_TRUE(nothing.seen.empty());
    EXPECT_EQ(document().modifiedFlags(), 0u);
    // A new project comes in between, so the material checked below has to come from the file and
    // cannot be left over from the document that was saved.
    file().newAction()->trigger();
    ASSERT_TRUE(settle());
    file().open(text(project));
    ASSERT_TRUE(settle());
    EXPECT_NE(anyMaterialNamed("Walnut"), entt::null);
    EXPECT_EQ(storedRecentFiles(), QStringList{text(project)});
}

TEST_F(MenusTest, AFailedSaveShowsTheReasonAndQuitStaysOpen) {
    start();
    ASSERT_TRUE(dawn::setArchetypeName(document(), document().createArchetype(Type::Material), "Oak"));
    // The folder does not exist, so the write fails for a reason that does not depend on the
    // rights of the user who runs the test.
    const QString unreachable = text(files.path() / "no such folder" / "Plan.slnx");
    for (const QString theme : {"Light", "Dark"}) {
        controller->themeManager().setCurrentTheme(theme);
        ModalAnswers failed;
        // Three windows in a row: Save answers the question, the project has no file and so a
        // dialog asks where, and the failure is then told in a box. After that the close must be
        // refused, or the unsaved work would be lost.
        failed.box(QMessageBox::Save)
            .files({unreachable})
            .box(QMessageBox::Ok, QString("box-save-failed-%1.png").arg(theme.toLower()));
        run(failed, [&] { EXPECT_NE(file().confirmClose(), 0); });
        ASSERT_EQ(failed.seen.size(), 2u);
        // Which file and why, in words: no internal name, no system message.
        EXPECT_EQ(failed.seen[1].toStdString(), "The project Plan.slnx could not be saved.|The folder does not exist.");
    }
    // A project enters the recent files only when it was really written, so the failed target is
    // not listed.
    EXPECT_TRUE(storedRecentFiles().isEmpty());
    EXPECT_NE(document().modifiedFlags(), 0u);
}

// Save of an opened, edited project that cannot write its file while the file itself still reads
// whole: the box blames what stops the write, never the file the project came from. A file the
// user may only read, in a folder they may write, says so; a full disk under the project names
// the folder whose disk is full. The failed save goes on to Save As, whose dialog is cancelled,
// and the file keeps every byte.
TEST_F(MenusTest, ASaveThatCannotWriteAHealthyProjectFileNamesWhatStopsIt) {
    // Mounted before the program's threads start, so that they all see it.
    test::SmallDisk disk(files.path() / "Small disk", 16U << 20U);
    // An empty text means that the small disk is there. Anything else ends the test here, before
    // its results could be mistaken for those of the program.
    ASSERT_EQ(disk.failure(), "");
    start();
    const struct {
        const char* name;
        fs::path project;
        bool fillTheDisk;
        std::string cause;
    } cases[] = {
        {"the file can only be read", files.path() / "Shared" / "Plan.slnx", false,
         "The file can only be read. Save As writes the project under another name."},
        {"the disk under the project is full", disk.folder() / "Plan.slnx", true,
         "The disk of the folder " + disk.folder().string() +
             " is full. Free space on it, or save into a folder on another disk."},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        makeProject(each.project);
        file().open(text(each.project));
        ASSERT_TRUE(settle());
        ASSERT_EQ(document().path(), each.project);
        ASSERT_TRUE(dawn::setArchetypeName(document(), document().createArchetype(Type::Material), "Oak"));
        // Kept outside the branch so that the object lives to the end of the round, through the
        // save and the comparison of the bytes.
        std::optional<test::ReadOnlyFile> readOnly;
        if (each.fillTheDisk) {
            ASSERT_TRUE(disk.fill());
        } else {
            readOnly.emplace(each.project);
            ASSERT_TRUE(readOnly->isReadOnly());
        }
        // Taken after the file was made read-only or its disk filled, right before the save, so
        // that any difference later is the work of the save.
        const foundation::DataBuffer before = test::readFileBytes(each.project);

        ModalAnswers failed;
        // The picture's number is the index of the case plus 2, giving 2 and 3. Number 0 is used
        // by the test of a failed Save As, which writes into the same folder.
        failed.box(QMessageBox::Ok, QString("box-save-failed-%1.png").arg(&each - cases + 2)).files({});
        run(failed, [&] { file().saveAction()->trigger(); });
        ASSERT_EQ(failed.seen.size(), 1u);
        EXPECT_EQ(failed.seen[0].toStdString(), "The project Plan.slnx could not be saved.|" + each.cause);
        EXPECT_EQ(failed.fileDialogs.size(), 1u) << "the failed save goes on to Save As";
        EXPECT_EQ(test::readFileBytes(each.project), before);
        EXPECT_NE(document().modifiedFlags(), 0u) << "the edit is still to be saved";
        if (each.fillTheDisk) {
            disk.makeRoom();
        }
    }
}

// An auto-save that cannot write its backup says so once, in a box that says why, however many
// auto-saves go on failing; after one that succeeded, the next failure is told again.
TEST_F(MenusTest, AFailingAutoSaveIsToldOnceInABox) {
    // Stored before the start, since the program takes the setting over when it starts up.
    putSetting("general/autoSave", true);
    start();
    // The start-up actions, which take the stored settings, run from the event loop.
    QCoreApplication::processEvents();
    ASSERT_TRUE(document().isAutoSaveEnabled());
    const fs::path workingCopy = system().storageManagerImpl().workingCopyPath();
    // A folder where the working copy's file was: no connection to it can be opened.
    const auto breakWorkingCopy = [&workingCopy] {
        fs::remove(workingCopy);
        fs::create_directory(workingCopy);
    };
    // The request by itself writes nothing. The tick carries it out, and running the events then
    // lets a box that was posted as a result come up and be answered before the function returns.
    const auto autoSave = [this] {
        document().requestAutoSave();
        tick();
        QCoreApplication::processEvents();
    };
    ASSERT_TRUE(dawn::setArchetypeName(document(), document().createArchetype(Type::Material), "Oak"));
    for (const QString theme : {"Light", "Dark"}) {
        controller->themeManager().setCurrentTheme(theme);
        breakWorkingCopy();
        ModalAnswers told;
        told.box(QMessageBox::Ok, QString("box-auto-save-failed-%1.png").arg(theme.toLower()));
        autoSave();
        ASSERT_EQ(told.seen.size(), 1u);
        // The folder named to the user is two levels above the working copy: it is the temporary
        // folder they can do something about, not the inner one made by the program.
        EXPECT_EQ(told.seen[0].toStdString(),
                  "The automatic backup of your changes could not be written.|The temporary folder " +
                      workingCopy.parent_path().parent_path().string() +
                      " cannot be written. Make it writable again, or start the program with TMPDIR set to "
                      "another folder.");

        ModalAnswers again;
        // An answer is queued for a box that must not come. Should it come after all, it is closed
        // and recorded and the test fails instead of hanging, so the queue is not expected to be
        // used up.
        again.box(QMessageBox::Ok);
        autoSave();
        autoSave();
        EXPECT_TRUE(again.seen.empty()) << "the same run of failures is told again";
        // With the folder out of the way the working copy can be written again. This success ends
        // the run of failures, and it is why the second theme's first failure is told once more.
        fs::remove(workingCopy);
        autoSave();
        EXPECT_TRUE(again.seen.empty()) << "an auto-save that succeeds is told as a failure";
    }
}

// Save writes the file on a thread of its own while the event loop goes on (the file work is held
// until the loop has run what the test asks for with the save under way). An edit made meanwhile
// is not in the file and keeps the project modified; the auto-save waits. A window's close and a
// Save asked for meanwhile wait for the save: then the close, a Quit now, asks about the edit
// (and is cancelled), and the Save writes it.
TEST_F(MenusTest, WhatComesWhileASaveWritesTheFileWaitsForItAndAnEditMadeMeanwhileStaysUnsaved) {
    const fs::path project = files.path() / "Atelier.slnx";
    ASSERT_NO_FATAL_FAILURE(startSavedAs(project));
    document().setAutoSaveEnabled(true);

    ModalAnswers none;
    const fs::path workingCopy = system().storageManagerImpl().workingCopyPath();
    // The save under way holds "Oak". While it is held, the material becomes "Walnut" and an
    // auto-save is asked for and ticked. The working copy must keep its time, because the save is
    // still reading from it.
    EXPECT_TRUE(saveWhile([&] {
        EXPECT_TRUE(dawn::setArchetypeName(document(), anyMaterialNamed("Oak"), "Walnut"));
        const auto written = fs::last_write_time(workingCopy);
        document().requestAutoSave();
        tick();
        EXPECT_EQ(fs::last_write_time(workingCopy), written)
            << "the auto-save wrote the working copy while the save read it";
    })) << "the save kept the event loop waiting";
    EXPECT_NE(document().modifiedFlags(), 0u) << "the edit made during the save counts as saved";

    // The close comes first: once the save has ended it asks about the edit made meanwhile, and
    // is cancelled; then the Save writes the edit.
    EXPECT_TRUE(none.seen.empty());
    ModalAnswers asked;
    asked.box(QMessageBox::Cancel);
    int closed = 0;
    EXPECT_TRUE(saveWhile([&] {
        EXPECT_TRUE(dawn::setArchetypeName(document(), anyMaterialNamed("Walnut"), "Elm"));
        // During a save the close gives a result that keeps the window open, and its question is
        // put off. The Save triggered right after it is put off too, and both are dealt with once
        // the file is written.
        closed = file().confirmClose();
        file().saveAction()->trigger();
        // Checked inside the save: the question may come only after the write has ended, which is
        // when the step queued above answers it.
        EXPECT_TRUE(asked.seen.empty()) << "the close did not wait for the save";
    })) << "the save kept the event loop waiting";
    EXPECT_EQ(closed, -1) << "the window closed while the save wrote the file";
    EXPECT_EQ(asked.seen,
              std::vector<QString>{"The document has been modified.|<nobr>Do you want to save your changes?</nobr>"});
    // The second save wrote "Walnut" and the rename to "Elm" came during it. Only the Save asked
    // for meanwhile can have cleared the flags after that.
    EXPECT_EQ(document().modifiedFlags(), 0u) << "the Save asked for during the save did not write the edit";

    file().newAction()->trigger();
    ASSERT_TRUE(settle());
    file().open(text(project));
    ASSERT_TRUE(settle());
    EXPECT_NE(anyMaterialNamed("Elm"), entt::null) << "the edit made during the first save was lost";
}

// A save whose file work lasts: its progress box shows a second after it began, with the
// window's edits going on and a menu the user opened meanwhile still open, and its Cancel ends the
// save at once. Nothing is asked, the file on disk stays as it was, the project stays modified and
// the box goes; the next save writes the edit.
TEST_F(MenusTest, ASaveThatLastsShowsItsProgressAndItsCancelLeavesTheFileAndTheEditsAsTheyWere) {
    const fs::path project = files.path() / "Atelier.slnx";
    ASSERT_NO_FATAL_FAILURE(startSavedAs(project));
    // Reads the file whole and as raw bytes, so that a cancelled save which altered even a part of
    // it would be noticed.
    const auto bytesOf = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The box is found among the top-level windows by its object name. It is not modal here, so
    // the active modal widget would not show it.
    const auto progressBox = []() -> QWidget* {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == "saveProgress" && widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    };

    const char* names[] = {"Light oak", "Dark oak"};
    for (const QString theme : {"Light", "Dark"}) {
        controller->themeManager().setCurrentTheme(theme);
        const std::string name = names[theme == "Dark" ? 1 : 0];
        // The rename of the first round survives its cancelled save, so the second round starts
        // from "Light oak" and not from "Oak".
        ASSERT_TRUE(dawn::setArchetypeName(document(), anyMaterialNamed(theme == "Dark" ? "Light oak" : "Oak"), name));
        const std::string before = bytesOf(project);
        // Whatever a failed save would ask is answered and kept.
        ModalAnswers unexpected;
        // Answers for windows that must not appear. They keep a failure from hanging, and the
        // checks below want both records empty.
        unexpected.box(QMessageBox::Cancel).files({});
        bool shown = false;
        EXPECT_TRUE(saveWhile([&] {
            QMenu menu;
            menu.addAction(QStringLiteral("Open"));
            menu.popup(QPoint(0, 0));
            QElapsedTimer waited;
            waited.start();
            QWidget* box = nullptr;
            // Runs the events itself while it waits, since the progress box is shown from the
            // event loop. The limit of 20 seconds is below the 30 seconds for which saveWhile()
            // holds the file work, so the save is still under way when the wait ends.
            while (box == nullptr && waited.elapsed() < 20000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                box = progressBox();
            }
            shown = box != nullptr;
            // Opening another window can close a popup menu. The menu was opened before the box
            // was due, so it is still the active popup only if the box came up without taking
            // over.
            EXPECT_EQ(QApplication::activePopupWidget(), &menu) << "the save's progress closed the open menu";
            menu.close();
            if (box != nullptr) {
                savePicture(box->grab(), QString("box-save-progress-%1.png").arg(theme.toLower()));
                const QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
                EXPECT_EQ(buttons.size(), 1);
                if (!buttons.isEmpty()) {
                    EXPECT_EQ(buttons.front()->text(), "Cancel");
                    QTest::mouseClick(buttons.front(), Qt::LeftButton);
                }
                // The file work is still held at this point, so the box must go on the click
                // itself and not only when the writing thread has ended.
                EXPECT_EQ(progressBox(), nullptr) << "the box stays after its Cancel";
            }
        }));
        EXPECT_TRUE(shown) << "no progress box while the save lasted";
        EXPECT_TRUE(unexpected.seen.empty() && unexpected.fileDialogs.empty()) << "the cancelled save asked something";
        EXPECT_FALSE(document().isSaving());
        EXPECT_EQ(bytesOf(project), before) << "the cancelled save changed the file";
        EXPECT_NE(document().modifiedFlags(), 0u) << "the cancelled save counts as saved";
        ASSERT_TRUE(settle());
        EXPECT_EQ(progressBox(), nullptr);
    }
    controller->themeManager().setCurrentTheme("Light");
    ModalAnswers none;
    // The edit of both cancelled rounds is still unsaved. A save that now goes through without a
    // question shows that the cancelled ones left nothing behind that blocks it.
    run(none, [&] { file().saveAction()->trigger(); });
    EXPECT_TRUE(none.seen.empty());
    EXPECT_EQ(document().modifiedFlags(), 0u);
    file().newAction()->trigger();
    ASSERT_TRUE(settle());
    file().open(text(project));
    ASSERT_TRUE(settle());
    EXPECT_NE(anyMaterialNamed("Dark oak"), entt::null) << "the save after the cancelled ones did not write";
}

// A save that fails at once, on a project file cut short from outside: its progress never shows,
// neither before its message nor while the message waits for an answer longer than the second
// after which a save that lasts shows it.
TEST_F(MenusTest, ASaveThatFailsAtOnceShowsNoProgressWhileItsMessageWaits) {
    const fs::path project = files.path() / "Atelier.slnx";
    ASSERT_NO_FATAL_FAILURE(startSavedAs(project));
    ASSERT_TRUE(dawn::setArchetypeName(document(), anyMaterialNamed("Oak"), "Elm"));
    // Half a project file: the save, which starts from the file, fails straight away instead of
    // taking its time.
    fs::resize_file(project, fs::file_size(project) / 2);
    bool progressShown = false;
    bool asked = false;
    // Looks from the event loop, which the save and then its message turn: the message is answered
    // once it has waited for more than a second.
    QElapsedTimer askedFor;
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // Once true it stays true, so a box that shows only briefly between two looks at the
            // message is still counted if any one look catches it.
            progressShown = progressShown || (widget->objectName() == "saveProgress" && widget->isVisible());
        }
        auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (message == nullptr) {
            return;
        }
        // The first look at the message only starts the clock. It is answered after more than 1500
        // milliseconds, well past the second after which a lasting save shows its progress, so a
        // timer that was left running would have fired.
        if (!asked) {
            asked = true;
            askedFor.start();
        } else if (askedFor.elapsed() > 1500) {
            message->done(QMessageBox::Ok);
        }
    });
    look.start();
    // The failed save goes on to Save As, which is cancelled. Ctrl+S comes from the event loop, as
    // in the program, whose questions turn loops of their own inside it.
    ModalAnswers answers;
    // The queue holds only the file dialog. Its front step does not match a message box, so it
    // leaves the message to the timer above and cancels the Save As that follows.
    answers.files({});
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        file().saveAction()->trigger();
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(answers.done());
    EXPECT_TRUE(asked) << "the failed save says nothing";
    EXPECT_FALSE(progressShown) << "the progress of a save that had ended showed over its message";
    EXPECT_NE(document().modifiedFlags(), 0u);
}

// A Save As that fails on an unedited project: the box names the file, shortened when its name
// is long, says why in words and keeps a readable width; the project stays unedited.
TEST_F(MenusTest, AFailedSaveAsSaysWhyInWordsInANarrowBoxAndAddsNoEditMark) {
    start();
    ASSERT_TRUE(settle());
    ASSERT_EQ(document().modifiedFlags(), 0u);
    // The Save As dialog under either theme, for a person to look at its pictures.
    fs::create_directories(desktop() / "Projects");
    for (const QString theme : {"Light", "Dark"}) {
        controller->themeManager().setCurrentTheme(theme);
        ModalAnswers cancelled;
        // Cancelled each time: the dialog is opened only for its picture, and the cancel must
        // leave the document unmodified for the cases below.
        cancelled.files({}, QString("file-dialog-save-as-%1.png").arg(theme.toLower()));
        run(cancelled, [&] { file().saveAsAction()->trigger(); });
    }
    controller->themeManager().setCurrentTheme("Light");
    // The longest name the file system takes: it saves, with no box.
    const fs::path longest =
        files.path() / (std::string(NAME_MAX - std::string(".slnx").size(), 'p') + ".slnx");
    ModalAnswers saved;
    saved.files({text(longest)});
    run(saved, [&] { file().saveAsAction()->trigger(); });
    EXPECT_TRUE(saved.seen.empty());
    EXPECT_TRUE(fs::exists(longest));
    // A table with a single case for now; the picture's number is the index in it, so further
    // cases would get pictures of their own.
    const struct {
        const char* name;
        fs::path target;
        QString reason;
    } cases[] = {
        {"a missing folder", files.path() / "no such folder" / "Plan.slnx", "The folder does not exist."},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        ModalAnswers failed;
        failed.files({text(each.target)}).box(QMessageBox::Ok, QString("box-save-failed-%1.png").arg(&each - cases));
        run(failed, [&] { file().saveAsAction()->trigger(); });
        ASSERT_EQ(failed.seen.size(), 1u);
        const QString shown = failed.seen[0];
        EXPECT_TRUE(shown.startsWith("The project ")) << shown.toStdString();
        // Only the start and the end are compared, which leaves room for a long file name to be
        // shortened in between.
        EXPECT_TRUE(shown.endsWith(".slnx could not be saved.|" + each.reason)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(".saving")) << "no internal name";
        // A box grows with a line that is not broken, so a raw message with a whole path in it
        // would go past this width.
        EXPECT_LE(failed.widths[0], 640) << "a box a user can read";
        EXPECT_EQ(document().modifiedFlags(), 0u) << "a failed save is no edit: the title shows no mark";
    }
}

// The system's reasons as a user reads them.
TEST(SaveFailureText, NamesTheCauseInWords) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {EACCES, "You have no permission to write in this folder."},
        {EROFS, "You have no permission to write in this folder."},
        {ENAMETOOLONG, "The file name is too long."},
        {ENOSPC, "The disk is full."},
        {EDQUOT, "The disk is full."},
        {ENOENT, "The folder does not exist."},
        {EIO, "The file could not be written."},
    };
    for (const auto& each : cases) {
        // Built the way the reason arrives: the operation, the target, the system's own words for
        // the error code and an internal file name. Taking those words from the system and not
        // from a literal keeps the test in step with the platform's wording.
        const QString reason = QString::fromStdString("saveAs() : Cannot save to '/x/Plan.slnx': filesystem error: " +
                                                      std::generic_category().message(each.code) +
                                                      " [/x/Plan.slnx.c09bf7cf.saving]");
        EXPECT_EQ(saveFailureText(reason).toStdString(), each.text) << reason.toStdString();
    }
    // This is SQLite's own text for a full disk, which carries no system message, so it has to be
    // recognised by itself. An empty reason falls back to the general sentence, as an unlisted
    // error like EIO does.
    EXPECT_EQ(saveFailureText("database or disk is full").toStdString(), "The disk is full.");
    EXPECT_EQ(saveFailureText(QString()).toStdString(), "The file could not be written.");
    EXPECT_EQ(saveFailureText(QString("save() : Cannot save to '/x/Plan.slnx': ") +
                              dawn::StorageManager::sourceUnreadable)
                  .toStdString(),
              "The file the project was opened from can no longer be read. Save As writes the project "
              "under another name.");
}

// --- Import ------------------------------------------------------------------------------------

class ImportTest : public MenusTest {
protected:
    QString image(const std::string& name) {
        const fs::path path = files.path() / name;
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        EXPECT_TRUE(picture.save(text(path)));
        return text(path);
    }
    QString obj(const std::string& name) {
        const fs::path path = files.path() / name;
        // The smallest useful model, three corners and one face. The unnamed stream is closed at
        // the end of the statement, so the file is complete when its path is returned.
        std::ofstream(path) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
        return text(path);
    }
    // The recorded imports: file name and options.
    std::map<std::string, std::vector<dawn::ImporterOption>> imported() {
        // The map is keyed by the bare file name: two imports of files with the same name would
        // appear as one, so the tests give each file a different name.
        std::map<std::string, std::vector<dawn::ImporterOption>> result;
        for (const foundation::Uid& importer : document().assetLibrary().importers()) {
            const auto descriptor = document().assetLibrary().importerDescriptor(importer);
            result[descriptor->path.filename().string()] = descriptor->options;
        }
        return result;
    }
};

TEST_F(ImportTest, YesToAllReusesTheOptionsForTheFilesOfItsType) {
    putSetting("interface/level", "Administrator"); // a picture's options show above Standard only
    start();
    const QStringList images = {image("a \u00e9t\u00e9.png"), image("b.png"), image("c.png")};
    std::vector<dawn::ImporterOption> chosen;
    ModalAnswers answers;
    // One options step for three pictures. If the dialog came again for the second file there
    // would be no answer for it, so getting through already shows that Yes to all was taken for
    // the rest.
    answers.files(images).options([&](ImporterOptionDialog* dialog) {
        chosen = dialog->options();
        dialog->buttonBox()->button(QDialogButtonBox::YesToAll)->click();
    });
    run(answers, [&] { file().importAction()->trigger(); });
    EXPECT_TRUE(answers.fileDialogs.at(0).startsWith(
        QString::fromUtf8("Import file|") + text(desktop()) +
        "|Import file (*.tga *.jpg *.png *.obj *.sln *.slna *.slns *.slno *.skp *.medx)|"));
    ASSERT_TRUE(settle());
    const auto done = imported();
    ASSERT_EQ(done.size(), 3u);
    // All three files, the one asked about included, must have been recorded with what the dialog
    // held at the moment of the click.
    for (const auto& [name, options] : done) {
        EXPECT_EQ(options, chosen) << name;
    }
    // The next import starts in the folder of the last imported file.
    ModalAnswers again;
    again.files({});
    run(again, [&] { file().importAction()->trigger(); });
    EXPECT_TRUE(again.fileDialogs.at(0).contains("|" + text(files.path()) + "|"));
}

TEST_F(ImportTest, CancelStopsThisFileAndTheRestButKeepsThoseHandedOver) {
    putSetting("interface/level", "Administrator");
    start();
    // The types alternate on purpose: the first is accepted, the second cancelled and the third
    // not asked about. An import handed over before the Cancel stays, and neither the cancelled
    // file nor the one after it is imported.
    const QStringList chosen = {image("first.png"), obj("second.obj"), image("third.png")};
    ModalAnswers answers;
    answers.files(chosen)
        .options(
            [](ImporterOptionDialog* dialog) { dialog->buttonBox()->button(QDialogButtonBox::Yes)->click(); })
        .options([](ImporterOptionDialog* dialog) {
            dialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
        });
    run(answers, [&] { file().importAction()->trigger(); });
    ASSERT_TRUE(settle());
    const auto done = imported();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done.begin()->first, "first.png");
}

TEST_F(ImportTest, TheDialogDecisionFollowsTheLevelAndTheHiddenFlags) {
    // The third value of an option says whether it is shown. Embedded and Finalize are both hidden
    // here, so at the Standard level there would be nothing on the dialog.
    const std::vector<dawn::ImporterOption> allHidden = {{Kind::Embedded, 1, false, std::nullopt},
                                                         {Kind::Finalize, 2, false, std::nullopt}};
    const std::vector<dawn::ImporterOption> oneShown = {{Kind::Embedded, 1, false, std::nullopt},
                                                        {Kind::Views, 2, true, std::nullopt}};
    EXPECT_FALSE(needsImporterOptionDialog(allHidden, InterfaceLevel::Standard));
    EXPECT_TRUE(needsImporterOptionDialog(oneShown, InterfaceLevel::Standard));
    EXPECT_TRUE(needsImporterOptionDialog(allHidden, InterfaceLevel::Administrator));
    EXPECT_TRUE(needsImporterOptionDialog(allHidden, InterfaceLevel::Debug));
    // At the Debug level the dialog comes even for an empty list, so the decision there does not
    // depend on the options at all.
    EXPECT_TRUE(needsImporterOptionDialog({}, InterfaceLevel::Debug));
    // Shown options without an editor leave the dialog empty: nothing to ask at the Standard level.
    const std::vector<dawn::ImporterOption> nothingToEdit = {{Kind::Finalize, 1, true, std::nullopt},
                                                             {Kind::None, 2, true, std::nullopt},
                                                             {Kind::Embedded, 3, false, std::nullopt}};
    EXPECT_FALSE(needsImporterOptionDialog(nothingToEdit, InterfaceLevel::Standard));
    EXPECT_TRUE(needsImporterOptionDialog(nothingToEdit, InterfaceLevel::Administrator));
    for (const dawn::ImporterDescriptor::Type type :
         {dawn::ImporterDescriptor::Type::WavefrontObj, dawn::ImporterDescriptor::Type::Texture}) {
        EXPECT_FALSE(needsImporterOptionDialog(dawn::importerOptionsFor(type), InterfaceLevel::Standard))
            << static_cast<int>(type);
    }
    EXPECT_TRUE(needsImporterOptionDialog(dawn::importerOptionsFor(dawn::ImporterDescriptor::Type::SketchUp),
                                          InterfaceLevel::Standard));

    // At the Debug level the OBJ's hidden options show under the debug heading.
    putSetting("interface/level", "Debug");
    start();
    bool debugShown = false;
    ModalAnswers answers;
    answers.files({obj("model.obj")}).options([&](ImporterOptionDialog* dialog) {
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            // Collects over all labels, and counts the heading only when it is visible: in the
            // standard form a label that exists but is hidden must not pass.
            debugShown = debugShown || (label->text() == "[DEBUG] Importers" && label->isVisible());
        }
        dialog->buttonBox()->button(QDialogButtonBox::Yes)->click();
    });
    run(answers, [&] { file().importAction()->trigger(); });
    EXPECT_TRUE(debugShown);
    ASSERT_TRUE(settle());
    EXPECT_EQ(imported().size(), 1u);
}

TEST_F(ImportTest, AnObjAtTheStandardLevelImportsWithoutAnEmptyDialog) {
    start();
    bool asked = false;
    ModalAnswers answers;
    answers.files({obj("model.obj")}).options([&](ImporterOptionDialog* dialog) {
        asked = true;
        dialog->buttonBox()->button(QDialogButtonBox::Yes)->click();
    });
    // Triggered directly and not through run(), because the queued options step is expected to
    // remain unused and run() would report that as a failure.
    file().importAction()->trigger();
    EXPECT_FALSE(asked) << "only Finalize is shown, and it has nothing to edit";
    ASSERT_TRUE(settle());
    const auto done = imported();
    ASSERT_EQ(done.size(), 1u);
    // Without a dialog the import gets the defaults for its type, and nothing is left out because
    // it was not shown.
    EXPECT_EQ(done.at("model.obj"), dawn::importerOptionsFor(dawn::ImporterDescriptor::Type::WavefrontObj));
}

// A file imported before is imported again in place of its earlier import when nothing of the
// scene uses that one: the user is told and asked first. An import the scene uses stays, and the
// user is told why.
TEST_F(ImportTest, AFileImportedAgainReplacesItsUnusedImportWhenTheUserSaysSo) {
    start();
    const QString model = obj("model.obj");
    const fs::path modelPath = files.path() / "model.obj";
    dawn::AssetLibrary& library = document().assetLibrary();
    ModalAnswers first;
    first.files({model});
    run(first, [&] { file().importAction()->trigger(); });
    ASSERT_TRUE(settle());
    const foundation::Uid earlier = library.importerOfFile(modelPath);
    ASSERT_FALSE(earlier.isNull());

    // Cancel keeps the earlier import, under either theme; Replace imports the file anew in its
    // place.
    for (const QString theme : {"Light", "Dark"}) {
        controller->themeManager().setCurrentTheme(theme);
        ModalAnswers kept;
        kept.files({model}).box(QMessageBox::Cancel,
                                QString("box-already-imported-%1.png").arg(theme.toLower()));
        run(kept, [&] { file().importAction()->trigger(); });
        ASSERT_TRUE(settle());
        EXPECT_EQ(kept.seen,
                  std::vector<QString>{"model.obj is already imported.|<nobr>Replace the earlier import "
                                       "with the file as it is now?</nobr>"});
        // The same identifier is still there and is the only one: Cancel neither removed the
        // earlier import nor added a second one beside it.
        EXPECT_EQ(library.importers(), std::vector<foundation::Uid>{earlier});
    }
    ModalAnswers replaced;
    replaced.files({model}).box(QMessageBox::Yes);
    run(replaced, [&] { file().importAction()->trigger(); });
    ASSERT_TRUE(settle());
    const foundation::Uid again = library.importerOfFile(modelPath);
    EXPECT_FALSE(again.isNull());
    // A new identifier shows that the file was really imported again and not just left as it was;
    // the list with a single entry shows that the earlier import is gone.
    EXPECT_NE(again, earlier);
    EXPECT_EQ(library.importers(), std::vector<foundation::Uid>{again});
    EXPECT_EQ(library.importerCount(), 1U);

    // Placed in the scene, the import stays: the user is told why the file is not imported.
    ASSERT_EQ(document().entitiesOfType(Type::ObjectInstance).size(), 0U);
    // Placing one of its definitions in the scene is what makes the import count as used. The
    // model has one, so exactly one instance is expected after the loop.
    for (const entt::entity entity : library.importEntities(again)) {
        if (document().isOfType(Type::ObjectDefinition, entity)) {
            document().instantiate(entity, glm::vec3(0.0f), entt::null);
        }
    }
    ASSERT_EQ(document().entitiesOfType(Type::ObjectInstance).size(), 1U);
    ModalAnswers used;
    // Only Ok can be answered here: with objects of the scene depending on it, the import is not
    // offered for replacement.
    used.files({model}).box(QMessageBox::Ok);
    run(used, [&] { file().importAction()->trigger(); });
    ASSERT_TRUE(settle());
    EXPECT_EQ(used.seen,
              std::vector<QString>{"model.obj is already imported.|<nobr>Objects of the scene use it: "
                                   "remove them to import the file again.</nobr>"});
    EXPECT_EQ(library.importers(), std::vector<foundation::Uid>{again});
}

// A project the user named before its first import keeps that name: only the default name gives
// way to the imported file's. The name is typed into the project settings' box as a user types
// it, and the Save As that follows suggests it.
TEST_F(ImportTest, TheFirstImportKeepsANameTheUserGaveTheProject) {
    start();
    // Still the default name, the one case in which an import may rename the project. The typed
    // name below is what takes this right away.
    ASSERT_EQ(document().name(), "My Project");
    ProjectSettingsInspectorWidget page(&document());
    page.show();
    QApplication::setActiveWindow(&page);
    QLineEdit* name = page.nameEdit();
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, "Reykjavik house");
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(document().name(), "Reykjavik house");

    ModalAnswers answers;
    // The file's name differs from the typed one only in the case of its first letter, so a rename
    // by the import would be easy to miss without an exact comparison.
    answers.files({obj("reykjavik house.obj")});
    run(answers, [&] { file().importAction()->trigger(); });
    ASSERT_TRUE(settle());
    ASSERT_EQ(imported().size(), 1u);
    // The name is checked in the document, in its project settings and in the box on the page. A
    // change in one that does not reach the others would leave the user with two names.
    EXPECT_EQ(document().name(), "Reykjavik house") << "the first import renamed the project";
    EXPECT_EQ(document().projectSettings().name(), "Reykjavik house");
    EXPECT_EQ(name->text(), "Reykjavik house");

    ModalAnswers saveAs;
    saveAs.files({});
    run(saveAs, [&] { file().saveAsAction()->trigger(); });
    ASSERT_EQ(saveAs.fileDialogs.size(), 1u);
    EXPECT_TRUE(saveAs.fileDialogs[0].endsWith("|Reykjavik house")) << saveAs.fileDialogs[0].toStdString();
}

// --- The import options dialog -----------------------------------------------------------------

TEST(ImporterOptionDialogTest, FinalizeShowsOnlyInTheDebugFormWhateverItsFlag) {
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        ImporterOptionDialog dialog({{Kind::Finalize, 1, true, std::nullopt}, {Kind::Views, 2, true, std::nullopt}},
                                    debug);
        ASSERT_EQ(dialog.optionWidgets().size(), 2u);
        // The dialog is not shown in this test, so nothing on it is visible yet. isVisibleTo()
        // asks instead whether the widget would be if the dialog were.
        EXPECT_EQ(dialog.optionWidgets().at(0)->isVisibleTo(&dialog), debug);
        EXPECT_TRUE(dialog.optionWidgets().at(1)->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.options().size(), 2u) << "Finalize is returned either way";
    }
}

TEST(ImporterOptionDialogTest, OptionsFollowTheUsersEdits) {
    const std::vector<dawn::ImporterOption> given = {
        {Kind::Up, 1, true, std::nullopt},
        {Kind::Scale, 2, true, std::nullopt},
        {Kind::Hierarchy, 3, true, 1},
        {Kind::Views, 4, true, std::nullopt},
        {Kind::Finalize, 5, false, std::nullopt},
        {Kind::Embedded, 6, true, std::nullopt},
        {Kind::None, 7, true, std::nullopt},
    };
    ImporterOptionDialog dialog(given, false);
    // Asks the dialog anew on each call, so it gives the kinds before and after the edits below.
    const auto kinds = [&dialog] {
        std::vector<Kind> result;
        for (const dawn::ImporterOption& option : dialog.options()) {
            result.push_back(option.kind);
        }
        return result;
    };
    // Up has no value: out until picked; Scale without value comes back as 1.0; the unknown kind is dropped.
    EXPECT_EQ(kinds(),
              (std::vector<Kind>{Kind::Scale, Kind::Hierarchy, Kind::Views, Kind::Finalize, Kind::Embedded}));
    EXPECT_EQ(dialog.options().at(0).value, dawn::ImporterOption::Value(1.0f));
    // Seven options go in and six have a widget: the one of kind None gets none. The casts further
    // down rely on the widgets standing in the order of the options given.
    EXPECT_EQ(dialog.optionWidgets().size(), 6u);
    EXPECT_FALSE(dialog.optionWidgets().at(4)->isVisibleTo(&dialog)); // Finalize is hidden outside debug

    auto* up = static_cast<ComboBoxOptionWidget*>(dialog.optionWidgets().at(0));
    up->comboBox()->setCurrentIndex(2); // the user's pick counts
    auto* views = static_cast<CheckBoxOptionWidget*>(dialog.optionWidgets().at(3));
    views->checkBox()->setChecked(false);
    auto* scale = static_cast<SpinBoxOptionWidget*>(dialog.optionWidgets().at(1));
    // Beyond the range of the box, which holds it at its maximum: 50000 comes back as 10000.
    scale->spinBox()->setValue(50000.0);
    const std::vector<dawn::ImporterOption> result = dialog.options();
    // Compared with the first list, Up has come in because a value was picked, and Views is out
    // because it was unticked. An unticked option is left out of the result, not returned with a
    // false value.
    ASSERT_EQ(kinds(),
              (std::vector<Kind>{Kind::Up, Kind::Scale, Kind::Hierarchy, Kind::Finalize, Kind::Embedded}));
    EXPECT_EQ(result.at(0).value, dawn::ImporterOption::Value(2));
    EXPECT_EQ(result.at(1).value, dawn::ImporterOption::Value(10000.0f));
    EXPECT_EQ(result.at(2).value, dawn::ImporterOption::Value(1));
    views->checkBox()->setChecked(true);
    EXPECT_EQ(dialog.options().size(), 6u);

    dialog.buttonBox()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.yesToAll());
}

TEST(ImporterOptionDialogTest, ValuesOfAnotherAlternativeNeverThrow) {
    struct Case {
        dawn::ImporterOption option;
        std::optional<dawn::ImporterOption::Value> expected; // empty: left out
    };
    // A value is turned into what the editor needs where that works: 1.6 is rounded to 2 for Up,
    // the text "0" becomes 0 and the whole number 3 becomes 3.0. What does not fit, such as "many"
    // or the index 9, leaves a choice without a value, so the option is left out; a scale falls
    // back to 1.0 instead.
    const std::vector<Case> cases = {
        {{Kind::Up, 1, true, 1.6f}, dawn::ImporterOption::Value(2)},
        {{Kind::Up, 1, true, std::string("0")}, dawn::ImporterOption::Value(0)},
        {{Kind::Hierarchy, 1, true, std::string("many")}, std::nullopt},
        {{Kind::Hierarchy, 1, true, 9}, std::nullopt},
        {{Kind::Scale, 1, true, 3}, dawn::ImporterOption::Value(3.0f)},
        {{Kind::Scale, 1, true, std::string("0.5")}, dawn::ImporterOption::Value(0.5f)},
        {{Kind::Scale, 1, true, std::string("big")}, dawn::ImporterOption::Value(1.0f)},
    };
    for (const Case& c : cases) {
        ImporterOptionDialog dialog({c.option}, false);
        const std::vector<dawn::ImporterOption> result = dialog.options();
        ASSERT_EQ(result.size(), c.expected ? 1u : 0u) << int(c.option.kind);
        if (c.expected) {
            EXPECT_EQ(result[0].value, c.expected) << int(c.option.kind);
        }
    }
}

TEST_F(MenusTest, OptionDialogPicturesInStandardAndDebugForms) {
    start();
    for (const QString theme : {"Light", "Dark"}) {
        controller->themeManager().setCurrentTheme(theme);
        for (const bool debug : {false, true}) {
            // The same options in both forms: the flag is the only difference, so what the heading
            // check sees comes from the form and not from the options.
            ImporterOptionDialog dialog(dawn::importerOptionsFor(dawn::ImporterType::SketchUp), debug);
            dialog.show();
            QCoreApplication::processEvents();
            savePicture(dialog.grab(),
                        QString("options-%1-%2.png").arg(debug ? "debug" : "standard", theme.toLower()));
            bool labelShown = false;
            for (const QLabel* label : dialog.findChildren<QLabel*>()) {
                labelShown = labelShown || (label->text() == "[DEBUG] Importers" && label->isVisible());
            }
            EXPECT_EQ(labelShown, debug);
            EXPECT_EQ(dialog.windowTitle(), "Options");
            EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        }
    }
}

// --- Edit ----------------------------------------------------------------------------------------

TEST_F(MenusTest, EditActionsFollowTheDocumentAndRefreshOnlyOnAvailabilityChanges) {
    start(false);
    for (noon::Action* action : edit().actions()) {
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
    static_cast<void>(controller->engineController().initialize());
    ASSERT_TRUE(settle());
    int refreshes = 0;
    QWidget probe;
    // The function always gives true and serves as a counter: it is called once for each refresh
    // of the controller's widgets.
    edit().addWidget(&probe, [&refreshes] { return ++refreshes > 0; }, {});
    EXPECT_FALSE(edit().undoAction()->isEnabled());
    EXPECT_TRUE(edit().copyAction()->isEnabled());

    const entt::entity material = document().createArchetype(Type::Material);
    EXPECT_TRUE(edit().undoAction()->isEnabled());
    EXPECT_FALSE(edit().redoAction()->isEnabled());
    const int afterFirst = refreshes;
    ASSERT_TRUE(dawn::setArchetypeName(document(), material, "Oak"));
    ASSERT_TRUE(dawn::setArchetypeName(document(), material, "Ash"));
    // Two more edits were made, but undo was available before and after them, so the widgets are
    // not asked again. A refresh for each edit would be wasted work.
    EXPECT_EQ(refreshes, afterFirst); // the availability did not change
    edit().undoAction()->trigger();
    // Undo is carried out with the next tick and not inside the trigger, so redo becomes available
    // only after it.
    tick();
    EXPECT_TRUE(edit().redoAction()->isEnabled());

    // Copy and Paste change nothing.
    const std::uint32_t flags = document().modifiedFlags();
    edit().copyAction()->trigger();
    edit().pasteAction()->trigger();
    EXPECT_EQ(document().modifiedFlags(), flags);
    EXPECT_EQ(edit().undoAction()->shortcut(), QKeySequence(QKeySequence::Undo));
    // Holding the key down repeats an undo, which is useful, whereas the first mode action does
    // not repeat: choosing it again would change nothing.
    EXPECT_TRUE(edit().undoAction()->autoRepeat());
    EXPECT_FALSE(edit().actionModeActions().at(0)->autoRepeat());
}

TEST_F(MenusTest, ModeActionsActAsOneGroupOwnedByTheSettings) {
    start();
    GeneralSettings& general = controller->settings().generalSettings();
    const QList<noon::Action*>& modes = edit().actionModeActions();
    // Gives all checked modes, so each comparison also proves that there is only one.
    const auto checked = [&modes] {
        QStringList names;
        for (const noon::Action* action : modes) {
            if (action->isChecked()) {
                names.append(action->text());
            }
        }
        return names;
    };
    ASSERT_EQ(modes.size(), 5);
    EXPECT_EQ(checked(), QStringList{"Select"});
    EXPECT_EQ(modes.at(0)->toolTip(), "Rotate the camera around a point");
    EXPECT_EQ(modes.at(3)->shortcut(), QKeySequence("H"));
    modes.at(3)->trigger();
    EXPECT_EQ(general.actionMode(), ActionMode::Pan);
    EXPECT_EQ(checked(), QStringList{"Pan"});
    // An ordinary checkable action would be unchecked by a second trigger. As one of a group it
    // has to keep its mark, or no mode would be shown.
    modes.at(3)->trigger(); // already checked: stays checked
    EXPECT_EQ(checked(), QStringList{"Pan"});
    // The temporary mode lies over the chosen one without replacing it: the mark moves to Zoom
    // and, once it is cleared, back to Pan, which was not chosen again.
    general.setTemporaryActionMode(ActionMode::Zoom);
    EXPECT_EQ(checked(), QStringList{"Zoom"});
    general.clearTemporaryActionMode();
    EXPECT_EQ(checked(), QStringList{"Pan"});
    for (const QString icon :
         {"Action/Undo", "Action/Redo", "Tool/Cursor", "Tool/Pipette", "Tool/spin-around-camera", "Tool/Hand",
          "Tool/Zoom", "Status/Pinned", "Type/Image"}) {
        // The icons are compiled into the program's resources and a wrong name would only give an
        // empty icon at run time, so each one is looked for by its path.
        EXPECT_TRUE(QFile::exists(":/dusk/resources/icons/16/" + icon + ".svg")) << icon.toStdString();
    }
}

// --- Tools ---------------------------------------------------------------------------------------

TEST_F(MenusTest, ToolsCreateInOrderCacheOneActionPerKindAndPlaceALightAtTheCamerasTarget) {
    start(false);
    for (noon::Action* action : tools().actions()) {
        EXPECT_FALSE(action->isEnabled());
    }
    static_cast<void>(controller->engineController().initialize());
    ASSERT_TRUE(settle());
    // The order of the controller's list, which has the environment before the material. The
    // Create submenu shows these two the other way round, so the two orders are checked
    // separately.
    EXPECT_EQ(
        actionTexts(QList<QAction*>(tools().actions().begin(), tools().actions().end())),
        (QStringList{"Create visibility config", "Create group", "Create environment", "Create material",
                     "Create light", "Purge unused", QString::fromUtf8("Run Lua script\u2026")}));
    noon::Action* light = tools().createAction(16);
    // Asked twice for the same kind, the controller gives the same action, so that its state and
    // its place in the palette are not doubled.
    EXPECT_EQ(tools().createAction(16), light);
    EXPECT_EQ(tools().createAction(0x80), nullptr); // no create command for meshes
    noon::Action* camera = tools().createAction(32);
    ASSERT_NE(camera, nullptr);
    // The camera's action is made on request and works, but it is not added to the list of
    // commands.
    EXPECT_FALSE(tools().actions().contains(camera));

    const auto lightInstances = [this] {
        return document().entitiesOfType(Type::LightInstance).size();
    };
    const std::size_t before = lightInstances();
    document().selectionManager().clear();
    ASSERT_FALSE(document().currentCamera().has_value());
    light->trigger();
    // Without a current camera there is no target to place the light at, so the number of light
    // instances stays the same.
    EXPECT_EQ(lightInstances(), before);

    camera->trigger();
    const entt::entity newest = document().entitiesOfType(Type::Camera).front();
    // Selecting the camera in its own context is what makes it the current one. Creating it was
    // not enough for this test to rely on.
    ASSERT_TRUE(document()
                    .selectionManager()
                    .select({newest}, static_cast<std::uint64_t>(dawn::SelectionContext::Camera), 0)
                    .has_value());
    ASSERT_TRUE(document().currentCamera().has_value());
    light->trigger();
    ASSERT_EQ(lightInstances(), before + 1);
}

// A material made by Tools > Create is selected where materials are listed, and that list's
// context becomes current, so that its inspector shows the new material.
TEST_F(MenusTest, ACreatedMaterialIsSelectedAndShown) {
    start();
    SelectionController& selection = controller->selectionController();
    // The materials before the command, so that the new one can be found as the one that was not
    // there; the order of the entities says nothing about their age.
    const std::vector<entt::entity> before = document().entitiesOfType(Type::Material);
    tools().createAction(64)->trigger();
    ASSERT_TRUE(settle());
    entt::entity created = entt::null;
    for (const entt::entity material : document().entitiesOfType(Type::Material)) {
        if (std::find(before.begin(), before.end(), material) == before.end()) {
            created = material;
        }
    }
    ASSERT_NE(created, entt::null);
    for (const SelectionController::Context context :
         {SelectionController::ResourceContext, SelectionController::ProjectAssetsContext}) {
        std::vector<dawn::Id> ids;
        ASSERT_TRUE(selection.selectedIds(context, ids)) << context;
        // Exactly the new material in both contexts: whatever was selected there before has been
        // replaced, not extended.
        EXPECT_EQ(ids, std::vector<dawn::Id>{created}) << context;
    }
    EXPECT_EQ(selection.currentContext(), SelectionController::ResourceContext);
}

// Whatever the user creates is unsaved work: every Tools create command and every copy the
// lists' "Create ..." rows make leaves the project modified, so that New asks before dropping it.
TEST_F(MenusTest, EveryCreateCommandAndCreateRowLeavesTheProjectModified) {
    start();
    struct Case {
        const char* what;
        std::function<void()> create;
    };
    // Returns a function instead of running the command, so the table below can be built before
    // the first new project is made. The kind is captured by value because the parameter is gone
    // by the time it runs.
    const auto toolsCreate = [this](std::uint64_t kind) {
        return [this, kind] { tools().createAction(kind)->trigger(); };
    };
    // A list's "Create ..." row copies the entity selected in its context.
    const auto rowCopy = [this](dawn::SelectionContext context) {
        return [this, context] {
            const std::vector<entt::entity> selected =
                document().selectionManager().selection(static_cast<std::uint64_t>(context));
            // An empty selection ends this function only. The checks after the call then find
            // nothing to undo, so the case fails under its own name.
            ASSERT_FALSE(selected.empty());
            const std::optional<Type> kind = document().typeOf(selected.front());
            ASSERT_TRUE(kind.has_value());
            ASSERT_NE(document().duplicate(*kind, selected.front()), entt::null);
        };
    };
    const std::vector<Case> cases = {
        {"visibility configuration", toolsCreate(0x10000000)},
        {"group", toolsCreate(0x2000000)},
        {"environment", toolsCreate(8)},
        {"material", toolsCreate(64)},
        {"light without a camera", [this] {
             document().selectionManager().clear();
             tools().createAction(16)->trigger();
         }},
        {"camera", toolsCreate(32)},
        {"camera row", rowCopy(dawn::SelectionContext::Camera)},
        {"environment row", rowCopy(dawn::SelectionContext::Environment)},
        {"visibility configuration row", rowCopy(dawn::SelectionContext::VisibilityConfig)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh project for each case, so the undo entry and the flag seen afterwards can only
        // come from the one command under test. No question is expected here, since the case
        // before ended with its changes discarded.
        file().newAction()->trigger();
        ASSERT_TRUE(settle());
        ASSERT_EQ(document().modifiedFlags(), 0u);
        ASSERT_FALSE(document().canUndo());
        c.create();
        tick();
        EXPECT_TRUE(document().canUndo());
        // Only this bit is looked at, because other bits of the flags may be set for reasons of
        // their own, such as running tasks.
        EXPECT_EQ(document().modifiedFlags() & 4u, 4u);

        // New now asks; Cancel keeps the creation.
        ModalAnswers answers;
        answers.box(QMessageBox::Cancel);
        run(answers, [&] { file().newAction()->trigger(); });
        ASSERT_TRUE(settle());
        EXPECT_EQ(answers.seen.size(), 1u);
        EXPECT_EQ(document().modifiedFlags() & 4u, 4u);
        // Drops the change that Cancel has just kept. Otherwise the New at the start of the next
        // case would ask, and no answer is queued for it there.
        document().discardChanges();
    }
}

TEST_F(MenusTest, RunLuaScriptShowsItsSuccessOrError) {
    start();
    const fs::path good = documents() / "d\u00e9cor ok.lua";
    std::ofstream(good) << "ran_from_menu = 42\n";
    const fs::path bad = documents() / "broken.lua";
    // Calling a nil value is an error while the script runs and not while it is read, so the
    // second case covers execution.
    std::ofstream(bad) << "local broken = nil\nbroken()\n";
    struct Case {
        QString file;
        QString box;
    };
    for (const Case& c : {Case{text(good), "Successful Lua script execution.|"},
                          Case{text(bad), "Error when executing Lua script.|"}}) {
        ModalAnswers answers;
        answers.files({c.file}).box(QMessageBox::Ok);
        run(answers, [&] { tools().runLuaScriptAction()->trigger(); });
        ASSERT_EQ(answers.seen.size(), 1u);
        EXPECT_EQ(answers.seen[0], c.box);
        EXPECT_TRUE(answers.fileDialogs.at(0).startsWith(QString::fromUtf8("Run Lua script\u2026|") +
                                                         text(documents())));
    }
    // The script set a global variable, and asking for it in the engine's own Lua state shows that
    // the file was run there and not in a state of its own.
    EXPECT_TRUE(controller->engineController().luaEngine().runString("assert(ran_from_menu == 42)"));
    ModalAnswers cancelled;
    cancelled.files({});
    run(cancelled, [&] { tools().runLuaScriptAction()->trigger(); });
    // Cancelling the dialog runs nothing and says nothing; neither the success box nor the error
    // box may come.
    EXPECT_TRUE(cancelled.seen.empty());
}

// The menu steps of the self-test chain, through the actions, as a new user would take them.
TEST_F(MenusTest, SelfTestMenuStepsRoundTripTheFiveCreatedEntities) {
    start();
    file().newAction()->trigger();
    ASSERT_TRUE(settle());
    const std::vector<std::uint64_t> kinds = {0x10000000, 0x2000000, 8, 64, 16};
    std::map<std::uint64_t, std::size_t> counts;
    for (const std::uint64_t kind : kinds) {
        counts[kind] = document().entitiesOfType(static_cast<Type>(kind)).size();
        tools().createAction(kind)->trigger();
        tick();
    }
    // Ten undos for five creations. The surplus ones find nothing left and must do no harm, so the
    // counts are those from before the first creation.
    for (int i = 0; i < 10; ++i) {
        edit().undoAction()->trigger();
        tick();
    }
    for (const std::uint64_t kind : kinds) {
        EXPECT_EQ(document().entitiesOfType(static_cast<Type>(kind)).size(), counts[kind]) << kind;
    }
    // Again more than needed: all five creations are back, and the redos beyond them add nothing.
    // The project saved below therefore holds exactly one more of each kind.
    for (int i = 0; i < 10; ++i) {
        edit().redoAction()->trigger();
        tick();
    }
    const fs::path project = desktop() / "Nox-TEST" / "TEST.slnx";
    fs::create_directories(project.parent_path());
    ModalAnswers saveAs;
    saveAs.files({text(project)});
    run(saveAs, [&] { file().saveAsAction()->trigger(); });
    ASSERT_TRUE(fs::exists(project));
    file().newAction()->trigger();
    ASSERT_TRUE(settle());
    ModalAnswers open;
    open.files({text(project)});
    run(open, [&] { file().openAction()->trigger(); });
    ASSERT_TRUE(settle());
    EXPECT_EQ(open.fileDialogs.at(0), QString("Open|%1|Project (*.slnx)|").arg(text(desktop())));
    for (const std::uint64_t kind : kinds) {
        // Counted in the project read back from the file, so each kind has been through creation,
        // undo, redo, save and load.
        EXPECT_EQ(document().entitiesOfType(static_cast<Type>(kind)).size(), counts[kind] + 1) << kind;
    }
    // The new material is used by nothing: Purge unused removes it.
    tools().purgeUnusedAction()->trigger();
    ASSERT_TRUE(settle());
    EXPECT_EQ(document().entitiesOfType(Type::Material).size(), counts[64]);
}

// --- The recent-file model and tiles -----------------------------------------------------------

TEST_F(MenusTest, RecentFileModelMirrorsTheFileMenuWithPinsOfItsOwn) {
    const QStringList paths = {text(files.path() / "one.slnx"), text(files.path() / "two.slnx")};
    putSetting("file/recentFiles", paths);
    start();
    RecentFileModel model(controller.get());
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex first = model.index(0);
    EXPECT_EQ(model.data(first, RecentFileModel::FilePath), paths[0]);
    EXPECT_EQ(model.data(first, Qt::DisplayRole), paths[0]);
    EXPECT_EQ(model.data(first, Qt::ToolTipRole), paths[0]);
    // The stored list holds paths only, so a model that has just been built knows no pins.
    EXPECT_EQ(model.data(first, RecentFileModel::Pinned), false);
    EXPECT_FALSE(model.data(model.index(5), RecentFileModel::FilePath).isValid());
    EXPECT_FALSE(model.data(first, Qt::UserRole + 40).isValid());
    // The numbers of the roles are part of what is checked: 257 is the first after Qt::UserRole,
    // which is 256, and 261 is the last of the five that follow it.
    EXPECT_EQ(int(RecentFileModel::FilePath), 257);
    EXPECT_EQ(int(RecentFileModel::Pinned), 261);
    EXPECT_TRUE(model.flags(first).testFlag(Qt::ItemIsEditable));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    struct Case {
        int role;
        QVariant value;
        bool accepted;
    };
    // Three roles can be edited when the value is of the right kind. The path and the picture are
    // refused whatever is given, and a pin without a value or a date that is a picture is refused
    // for its type.
    for (const Case& c :
         {Case{RecentFileModel::Pinned, true, true}, Case{RecentFileModel::Title, "Named", true},
          Case{RecentFileModel::LastEditDate, QDateTime::fromSecsSinceEpoch(100), true},
          Case{RecentFileModel::FilePath, "elsewhere", false},
          Case{RecentFileModel::Picture, QPixmap(), false}, Case{RecentFileModel::Pinned, QVariant(), false},
          Case{RecentFileModel::LastEditDate, QVariant::fromValue(QPixmap()), false}}) {
        EXPECT_EQ(model.setData(first, c.value, c.role), c.accepted) << c.role;
    }
    // Three accepted values give three signals. A refused one must send none, since a view would
    // repaint and believe the change.
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{RecentFileModel::Pinned});
    EXPECT_EQ(model.data(first, RecentFileModel::Title), "Named");
    // The model works on copies: the pin set through it does not reach the item that the File
    // menu's action carries.
    EXPECT_EQ(file().recentFileActions().at(0)->data().value<RecentFileModel::RecentFileItem>().pinned,
              false);

    // A rebuild loses the pins; a removal drops the row and the File menu's entry.
    model.reload();
    EXPECT_EQ(model.data(model.index(0), RecentFileModel::Pinned), false);
    // Unlike the edits above, a removal goes through to the File menu and the stored list, since
    // it is the same recent file that disappears.
    model.removeRecentFile(paths[0]);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(pathsOf(file().recentFileActions()), QStringList{paths[1]});
    EXPECT_EQ(storedRecentFiles(), QStringList{paths[1]});
    QSignalSpy counted(&model, &RecentFileModel::rowCountChanged);
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(counted.count(), 1);
}

// The ring shows on hover or focus, not while the button is held.
TEST(RecentFileTiles, RingOnHoverOrFocusButNotWhilePressed) {
    QWidget widget;
    // Each call paints one tile on a fresh white image that differs only in the state, so
    // comparing two images compares nothing but the effect of that state.
    const auto paint = [&widget](QStyle::State state) {
        QImage image(340, 260, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        RecentFileTileOptions options;
        options.style = widget.style();
        options.state = state | QStyle::State_Enabled;
        options.rect = QRect(10, 10, 320, 240);
        options.itemSize = QSize(298, 168);
        options.title = "/p/plan.slnx";
        options.palette = widget.palette();
        options.font = widget.font();
        options.fontMetrics = widget.fontMetrics();
        paintRecentFileTile(&painter, options);
        return image;
    };
    const QImage normal = paint(QStyle::State_None);
    const QImage hovered = paint(QStyle::State_MouseOver);
    const QImage pressed = paint(QStyle::State_MouseOver | QStyle::State_Sunken);
    const QImage focused = paint(QStyle::State_HasFocus);
    EXPECT_NE(hovered, normal);
    // Focus and hover have to give the very same picture, so users of the keyboard see the ring
    // that the pointer shows. A pressed tile looks like a normal one even though the pointer is
    // still over it.
    EXPECT_EQ(focused, hovered);
    EXPECT_EQ(pressed, normal);
}

TEST(RecentFileTiles, NameIsTheStemOfTheLastDot) {
    // Only the last dot counts, so "plan.final.slnx" keeps its inner one. A dot at the very start
    // begins no extension, and the two folder names "." and ".." come back unchanged.
    const std::vector<std::pair<QString, QString>> cases = {{"/p/plan.final.slnx", "plan.final"},
                                                            {"/p/.hidden", ".hidden"},
                                                            {"/p/plan", "plan"},
                                                            {"/p/Villa Ros\u00e9e.slnx", "Villa Ros\u00e9e"},
                                                            {"..", ".."},
                                                            {".", "."}};
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(recentFileTileName(path), name) << path.toStdString();
    }
}

TEST_F(MenusTest, TilesPaintedAndTheEditorPinsAndOpens) {
    start();
    QImage wide(400, 120, QImage::Format_ARGB32);
    wide.fill(QColor(30, 120, 200));
    // A yellow strip at the left edge of an otherwise blue picture makes it visible on the tiles
    // how the picture is cut or scaled. The check further down looks at the centre, which is blue
    // either way.
    QPainter(&wide).fillRect(0, 0, 40, 120, Qt::yellow);
    struct Tile {
        const char* name;
        QString title;
        QPixmap picture;
        bool pinned;
        QStyle::State state;
    };
    const QDateTime date(QDate(2026, 3, 14), QTime(9, 30, 5));
    for (const QString theme : {"Light", "Dark"}) {
        controller->themeManager().setCurrentTheme(theme);
        QListView view;
        RecentFileDelegate delegate;
        delegate.setItemSize(QSize(298, 168));
        delegate.setMargin(16);
        const QSize cell = delegate.gridSize(&view);
        const int spacing = view.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
        // The width is 298 plus the margin of 16, which gives 314. The height is 168 plus 16, so
        // 184, and on top of it twice the layout spacing together with the height of a line of
        // text.
        EXPECT_EQ(cell, QSize(314, 184 + 2 * (spacing + view.fontMetrics().height())));
        // Without a view there is no font and no style to measure with, so the size is invalid
        // instead of a guess.
        EXPECT_FALSE(delegate.gridSize(nullptr).isValid());
        const std::vector<Tile> tiles = {
            {"pinned", "/p/Maison bleue.slnx", QPixmap::fromImage(wide), true, QStyle::State_Enabled},
            {"hovered", "/p/plan.final.slnx", QPixmap::fromImage(wide), false,
             QStyle::State_Enabled | QStyle::State_MouseOver},
            {"no-preview", "/p/Sans apercu.slnx", QPixmap(), false, QStyle::State_Enabled},
            {"long-name",
             "/p/A very long project name that cannot fit on the tile of the recent projects grid.slnx",
             QPixmap(), true, QStyle::State_Enabled}};
        QPixmap canvas(cell.width() * 4, cell.height());
        canvas.fill(view.palette().window().color());
        QPainter painter(&canvas);
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            RecentFileTileOptions options;
            options.style = view.style();
            options.pinned = tiles[i].pinned;
            options.state = tiles[i].state;
            options.rect = QRect(QPoint(int(i) * cell.width(), 0), cell);
            options.itemSize = QSize(298, 168);
            options.title = tiles[i].title;
            options.lastEditDate = date;
            options.picture = tiles[i].picture;
            options.palette = view.palette();
            options.font = view.font();
            options.fontMetrics = view.fontMetrics();
            paintRecentFileTile(&painter, options);
        }
        painter.end();
        savePicture(canvas, QString("tiles-%1.png").arg(theme.toLower()));
        // The picture's centre shows the preview, the placeholder tile its own colour.
        const QImage image = canvas.toImage();
        // The middle of the first tile: half a cell across, and 84 down from the top of the
        // picture, which is half of its 168.
        EXPECT_EQ(image.pixelColor(cell.width() / 2, 20 + spacing + 84), QColor(30, 120, 200));
        // A point near the left edge of the third tile, which was painted without a picture. It
        // must not have the blue of the tiles beside it.
        EXPECT_NE(image.pixelColor(2 * cell.width() + 40, spacing + 20), QColor(30, 120, 200));
    }

    // The editor: the pin button toggles and commits; double-clicks open with the left button only.
    const QStringList paths = {text(files.path() / "one.slnx")};
    putSetting("file/recentFiles", paths);
    // The earlier controller is taken down before the second start, so that the new one reads the
    // list just stored and is the only one at work.
    controller.reset();
    start();
    RecentFileModel model(controller.get());
    RecentFileDelegate delegate;
    delegate.setItemSize(QSize(298, 168));
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    QStyleOptionViewItem option;
    // The editor has a parent and an owner at the same time. It is declared after the parent and
    // so destroyed before it, which takes it off the parent's list of children and keeps it from
    // being deleted twice.
    std::unique_ptr<QWidget> created(delegate.createEditor(&parent, option, model.index(0)));
    auto* editor = qobject_cast<RecentFileEditor*>(created.get());
    ASSERT_NE(editor, nullptr);
    // There is no view in this test, so the step a view would take is done by hand: when the
    // editor announces a commit, its data is written to the model.
    QObject::connect(&delegate, &QAbstractItemDelegate::commitData,
                     [&](QWidget* widget) { delegate.setModelData(widget, &model, model.index(0)); });
    delegate.setEditorData(editor, model.index(0));
    editor->show();
    editor->resize(314, 230);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->pinButton()->toolTip(), "Pin");
    // right() of a rectangle is the last column inside it, so one is added to get the edge. The
    // button ends at 298, which is the editor's width of 314 less the margin of 16.
    EXPECT_EQ(editor->pinButton()->geometry().right() + 1, 314 - 16);
    editor->pinButton()->click();
    EXPECT_TRUE(editor->isPinned());
    EXPECT_EQ(editor->pinButton()->toolTip(), "Unpin");
    // The click has gone the whole way: the button changed the editor, the editor had its data
    // committed, and the delegate wrote the pin to the model.
    EXPECT_EQ(model.data(model.index(0), RecentFileModel::Pinned), true);

    QSignalSpy opened(&delegate, &RecentFileDelegate::clicked);
    QEvent enter(QEvent::Enter);
    // The pointer is not really moved in the test, so the editor is told of its arrival before the
    // clicks.
    QCoreApplication::sendEvent(editor, &enter);
    QTest::mouseDClick(editor, Qt::RightButton, {}, QPoint(100, 50));
    // The same double-click with the right button comes first and must leave the count at zero, so
    // the single signal after it belongs to the left button.
    EXPECT_EQ(opened.count(), 0);
    QTest::mouseDClick(editor, Qt::LeftButton, {}, QPoint(100, 50));
    ASSERT_EQ(opened.count(), 1);
    // The signal carries the index of the row the editor was made for, which is how the receiver
    // knows which project to open.
    EXPECT_EQ(opened.at(0).at(0).value<QModelIndex>().row(), 0);
    savePicture(editor->grab(),
                QString("tile-editor-%1.png").arg(controller->themeManager().currentTheme().toLower()));
}

} // namespace
} // namespace quorin::dusk
