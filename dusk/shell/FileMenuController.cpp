#include "dusk/shell/FileMenuController.h"

#include "dusk/core/FilePaths.h"
#include "dusk/shell/MenuBarManager.h"
#include "dusk/shell/WindowMenuController.h"

#include "dusk/core/AssetHelper.h"
#include "dusk/core/MenuText.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Settings.h"
#include "dusk/core/SystemController.h"
#include "dusk/core/Translate.h"
#include "dusk/shell/AppController.h"
#include "dusk/windows/ImporterOptionDialog.h"
#include "dusk/windows/PreferencesOpener.h"
#include "dusk/widgets/WidgetHelpers.h"

#include "asset/AssetLibrary.h"
#include "document/Document.h"
#include "document/ImporterDescriptor.h"
#include "document/MetadataImpl.h"
#include "document/observers/DocumentObserver.h"
#include "io/StorageManager.h"
#include "log/JournalEntry.h"
#include "system/System.h"

#include "noon/widgets/Action.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace quorin::dusk {

Q_LOGGING_CATEGORY(fileMenuCategory, "ui.fileMenuController")

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t importRunningFlag = 1;
const QString projectExtension = QStringLiteral("slnx");

QString desktopFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

// The folder a file dialog starts in: the folder itself when it exists, else its nearest
// existing parent. A dialog given a missing folder would start elsewhere with the folder's name
// typed as the file name.
QString existingFolder(const QString& folder) {
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        if (parent == path) {
            return QDir::homePath();
        }
        path = parent;
    }
    return path;
}

QString projectFilter() {
    return translate("Common", "TXT_ProjectFilter", "Project") +
           QStringLiteral(" (*.%1)").arg(projectExtension);
}

// Qt's dialog syntax for the ten patterns of the import filter.
QString importFilter() {
    return menuText(11) +
           QStringLiteral(" (*.tga *.jpg *.png *.obj *.sln *.slna *.slns *.slno *.skp *.medx)");
}

QString mainWindowText(const char* key, const char* english) {
    return translate("MainWindow", key, english);
}

// A modal box without parent that stays on top; the informative text is kept on one line.
QMessageBox::StandardButton askUser(QMessageBox::Icon icon, const QString& text, const QString& informative,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
    QMessageBox box;
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.setIcon(icon);
    box.setText(text);
    if (!informative.isEmpty()) {
        box.setInformativeText(QStringLiteral("<nobr>%1</nobr>").arg(informative));
    }
    box.setStandardButtons(buttons);
    if (defaultButton != QMessageBox::NoButton) {
        box.setDefaultButton(defaultButton);
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// Whether the widget takes typed text that it hands on when its edit ends (Return or the focus
// leaving): a line or text box, a number, date or time box, an editable combo box.
// Gives a box the program's name as its title and keeps it on top, with the icon.
void frameMessageBox(QMessageBox& box, QMessageBox::Icon icon) {
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.setIcon(icon);
}

// A warning box framed as above, with its text (shown as it is) and its details.
void frameWarning(QMessageBox& box, const QString& text, const QString& details) {
    frameMessageBox(box, QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setInformativeText(details);
}

// Tells that a recent project no longer exists where it was and offers to remove its entry; true
// when the user chose to remove it.
bool askToRemoveMissingProject(const QString& path) {
    QMessageBox box;
    frameMessageBox(box, QMessageBox::Warning);
    box.setText(translate("Welcome", "TXT_ProjectNoLongerExists-%1", "The project %1 no longer exists.")
                    .arg(QFileInfo(path).completeBaseName()));
    box.setInformativeText(translate("Welcome", "TXT_ProjectNoLongerExistsDetails-%1",
                                     "No file is found at %1: it may have been moved, renamed or deleted.")
                               .arg(QDir::toNativeSeparators(path)));
    QPushButton* remove =
        box.addButton(translate("Welcome", "TXT_RemoveFromRecentFiles", "Remove from recent files"),
                      QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(remove);
    box.exec();
    return box.clickedButton() == remove;
}

// Tells that another running instance of the program has the project open; true when the user
// opens it all the same. Cancel, the default, leaves everything as it is.
bool askToOpenProjectOpenElsewhere(const QString& path) {
    QMessageBox box;
    frameWarning(box,
                 mainWindowText("TXT_ProjectOpenElsewhere-%1-%2",
                                "The project %1 is already open in another running %2.")
                     .arg(QFileInfo(path).completeBaseName(), QGuiApplication::applicationDisplayName()),
                 mainWindowText("TXT_ProjectOpenElsewhereDetails",
                                "If both save it, the later save writes over the changes of the other. Open "
                                "it here all the same?"));
    QPushButton* openAnyway =
        box.addButton(mainWindowText("TXT_OpenAnyway", "&Open Anyway"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == openAnyway;
}

enum class ChangedFileAnswer { Overwrite, SaveAs, Cancel };

// Asks what a save does with a project file that someone else wrote since this program read or
// wrote it. Cancel, the default, writes nothing.
ChangedFileAnswer askAboutChangedProjectFile(const QString& path) {
    QMessageBox box;
    frameWarning(
        box,
        mainWindowText("TXT_ProjectChangedOnDisk-%1",
                       "The project %1 was changed on disk since you opened or saved it.")
            .arg(QFileInfo(path).completeBaseName()),
        mainWindowText("TXT_ProjectChangedOnDiskDetails",
                       "Another program or window wrote it. Overwrite replaces what it wrote with your "
                       "project; Save As keeps both."));
    QPushButton* overwrite =
        box.addButton(mainWindowText("TXT_Overwrite", "&Overwrite"), QMessageBox::DestructiveRole);
    QPushButton* saveAs =
        box.addButton(mainWindowText("TXT_SaveAsButton", "Save &As..."), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == overwrite) {
        return ChangedFileAnswer::Overwrite;
    }
    return box.clickedButton() == saveAs ? ChangedFileAnswer::SaveAs : ChangedFileAnswer::Cancel;
}

RecentFileModel::RecentFileItem recentFileItem(const QString& path) {
    RecentFileModel::RecentFileItem item;
    item.path = path;
    item.title = path;
    const std::unique_ptr<dawn::Metadata> metadata = dawn::MetadataImpl::fromFile(toFilePath(path));
    if (metadata != nullptr && metadata->hasThumbnail()) {
        item.picture = AssetHelper::thumbnailPixmap(metadata->thumbnail());
    }
    // A FIFO, a device or a folder in the list is shown as missing, like a file that is gone.
    const QFileInfo file(path);
    if (file.isFile()) {
        item.lastEditDate = file.lastModified();
    }
    return item;
}

// The first occurrence of each path, at most `limit` of them.
QStringList uniqueHead(const QStringList& paths, int limit) {
    QStringList result;
    for (const QString& path : paths) {
        if (result.size() == limit) {
            break;
        }
        if (!result.contains(path)) {
            result.append(path);
        }
    }
    return result;
}

// Runs `box` as the program's warning, with its text and the reason in words, both as plain text.
void showSaveWarning(QMessageBox& box, const QString& text, const QString& details) {
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setInformativeText(details);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

// A file imported before is imported again only in place of its earlier import, which must not
// be in use: the user is told why, and asked before the earlier import is replaced. Whether to
// import the file.
bool askToImportAgain(dawn::AssetLibrary& library, const fs::path& file) {
    using Earlier = dawn::AssetLibrary::EarlierImport;
    const Earlier earlier = library.earlierImport(file);
    if (earlier == Earlier::None) {
        return true;
    }
    const QString name = QString::fromStdString(file.filename().string());
    if (earlier == Earlier::Running) {
        static_cast<void>(
            askUser(QMessageBox::Information,
                    translate("Notification", "TXT_ImportRunning-%1", "%1 is being imported.").arg(name), {},
                    QMessageBox::Ok, QMessageBox::Ok));
        return false;
    }
    const QString already =
        translate("Notification", "TXT_ImportedAlready-%1", "%1 is already imported.").arg(name);
    if (earlier == Earlier::Used) {
        static_cast<void>(
            askUser(QMessageBox::Information, already,
                    translate("Notification", "TXT_ImportInUse",
                              "Objects of the scene use it: remove them to import the file again."),
                    QMessageBox::Ok, QMessageBox::Ok));
        return false;
    }
    QMessageBox box;
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.setIcon(QMessageBox::Question);
    box.setText(already);
    box.setInformativeText(QStringLiteral("<nobr>%1</nobr>")
                               .arg(translate("Notification", "TXT_ReplaceImport",
                                              "Replace the earlier import with the file as it is now?")));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
    box.button(QMessageBox::Yes)->setText(translate("Notification", "TXT_Replace", "Replace"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

namespace {

// How much a save's file work yields the processor to the window and its pictures.
constexpr int kFileWorkNiceness = 10;

// Runs a save's file work on a thread of its own. Meanwhile the event loop goes on (input,
// painting, the engine's tick: the window answers and the edits go on), and the pointer shows
// that the program is busy. Returns once the work has ended, throwing again what it threw. The
// loop turns here rather than in an event loop of its own, which the program's end would end:
// the program cannot end before the file is whole.
void runBesideTheWindow(const std::function<void()>& work) {
    std::atomic<bool> ended{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        // The work yields the processor to the window and its pictures: a save that ends a little
        // later costs less than a window that answers late.
        static_cast<void>(::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kFileWorkNiceness));
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        ended.store(true);
        // Wakes the loop below, which may be waiting for an event.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    while (!ended.load()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    worker.join();
    QGuiApplication::restoreOverrideCursor();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// The progress of a save: a box shown a second after the save's file work began, whose bar
// follows the document's share done and whose Cancel (or Escape) ends the save. One box serves
// the whole save, whose file work comes in several parts; it goes as soon as the file work has
// ended, before the window's title says that the project is saved. A save that ends within the
// second makes no box at all. The box stands beside the window without holding it: the edits go
// on while the file is written, and a menu the user opened meanwhile stays open when it shows.
class SaveProgress {
public:
    explicit SaveProgress(dawn::Document& document) : m_document(document) {}
    ~SaveProgress() {
        // A box whose removal was still to come; none once the application has gone.
        if (QCoreApplication::instance() != nullptr) {
            delete m_link.data();
            delete m_box.data();
        }
    }
    SaveProgress(const SaveProgress&) = delete;
    SaveProgress& operator=(const SaveProgress&) = delete;

    // Runs one part of a save's file work beside the window, with the box.
    void run(const std::function<void()>& work) {
        // A part that begins with nothing done begins a new save: the progress of the one before,
        // should it be left, goes.
        if (m_link != nullptr && m_document.saveProgress() == 0.0) {
            close();
        }
        if (m_link == nullptr) {
            open();
        }
        try {
            runBesideTheWindow(work);
        } catch (...) {
            // The save ends here, failed or cancelled: what it says next shows without the box.
            close();
            throw;
        }
        // The last part has done all: what is left (putting the file in place, the title that says
        // the project is saved) follows at once, without a turn of the event loop, and the user
        // sees the box gone first.
        if (m_document.saveProgress() >= 1.0) {
            close();
            return;
        }
        // A save that ends otherwise after this part loses its progress at the next turn after its
        // end; a Cancel that came once the part had done its work has closed it already.
        if (m_link == nullptr) {
            return;
        }
        QTimer::singleShot(0, m_link.data(), [this] {
            if (!m_document.isSaving()) {
                close();
            }
        });
    }
    // Whether the user cancelled the save that ended last; true once.
    bool takeCancelled() { return std::exchange(m_cancelled, false); }

private:
    static constexpr int kSteps = 1000;
    static constexpr int kShownAfterMs = 1000;
    static constexpr int kFollowedEveryMs = 100;

    // The progress of a save that begins: the box comes once the save has lasted a second.
    void open() {
        m_cancelled = false;
        m_link = new QObject;
        auto* due = new QTimer(m_link);
        due->setSingleShot(true);
        QObject::connect(due, &QTimer::timeout, m_link, [this] { show(); });
        due->start(kShownAfterMs);
    }

    void show() {
        auto* box = new QProgressDialog(mainWindowText("TXT_SavingProject", "Saving the project\u2026"),
                                        translate("Progress", "TXT_Cancel", "Cancel"), 0, kSteps);
        m_box = box;
        box->setObjectName(QStringLiteral("saveProgress"));
        box->setWindowTitle(mainWindowText("TXT_SaveProgressTitle", "Saving"));
        box->setWindowModality(Qt::NonModal);
        // A tool window: a dialog's showing closes the menu the user has open, whose next key
        // (Escape to close it) would then act on the window below.
        box->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
        box->setAutoReset(false);
        box->setAutoClose(false);
        const auto follow = [this, box] {
            box->setValue(std::clamp(int(m_document.saveProgress() * kSteps), 0, kSteps - 1));
        };
        follow();
        box->show();
        auto* following = new QTimer(m_link);
        QObject::connect(following, &QTimer::timeout, m_link, follow);
        following->start(kFollowedEveryMs);
        QObject::connect(box, &QProgressDialog::canceled, m_link, [this] {
            m_cancelled = true;
            m_document.cancelSave();
            // The save ends at once; the next one has a box of its own.
            close();
        });
    }

    // The box goes from the screen at once, and from memory at the next turn of the event loop
    // (its own signal may be running), which a question asked meanwhile puts off. What calls back
    // into this object ends at once, and so does the box's own timer, which would show it again
    // over that question.
    void close() {
        delete m_link.data();
        if (QProgressDialog* box = std::exchange(m_box, nullptr)) {
            box->reset();
            box->hide();
            box->deleteLater();
        }
    }

    dawn::Document& m_document;
    QPointer<QProgressDialog> m_box;
    // What the progress's timers and the box's Cancel call back through, from the save's beginning
    // to its end.
    QPointer<QObject> m_link;
    bool m_cancelled = false;
};

// The folder a cause names in quotes after `marker` ("<marker> '<folder>' (<words>)"), shortened
// in its middle so that a box showing it keeps a readable width; empty when the reason holds no
// such cause.
QString folderNamedAfter(const QString& reason, const char* marker) {
    const int at = reason.indexOf(QLatin1String(marker));
    if (at < 0) {
        return {};
    }
    const int open = reason.indexOf(QLatin1Char('\''), at);
    const int close = reason.lastIndexOf(QLatin1String("' ("));
    if (open < 0 || close <= open) {
        return {};
    }
    return QFontMetrics(QApplication::font()).elidedText(reason.mid(open + 1, close - open - 1), Qt::ElideMiddle, 600);
}

} // namespace

QString saveFailureText(const QString& reason, const QString& folder) {
    // The reason names the failing call's error with the system's message for its code.
    const auto names = [&reason](std::initializer_list<int> codes) {
        return std::any_of(codes.begin(), codes.end(), [&reason](int code) {
            return reason.contains(QString::fromStdString(std::generic_category().message(code)),
                                   Qt::CaseInsensitive);
        });
    };
    if (reason.contains(QLatin1String(dawn::StorageManager::changedOnDisk))) {
        return mainWindowText("TXT_SaveFailedChangedOnDisk",
                              "The file was changed on disk since the project was opened. Save As "
                              "writes the project under another name.");
    }
    if (reason.contains(QLatin1String(dawn::StorageManager::sourceUnreadable))) {
        return mainWindowText("TXT_SaveFailedSourceUnreadable",
                              "The file the project was opened from can no longer be read. Save As "
                              "writes the project under another name.");
    }
    if (const QString folder = folderNamedAfter(reason, dawn::StorageManager::temporaryFolderFull); !folder.isEmpty()) {
        return mainWindowText("TXT_SaveFailedTemporaryFull-%1",
                              "The disk of the temporary folder %1 is full. Free space on that disk, or "
                              "start the program with TMPDIR set to a folder on another disk.")
            .arg(folder);
    }
    if (const QString folder = folderNamedAfter(reason, dawn::StorageManager::temporaryFolderUnwritable);
        !folder.isEmpty()) {
        return mainWindowText("TXT_SaveFailedTemporaryUnwritable-%1",
                              "The temporary folder %1 cannot be written. Make it writable again, or start "
                              "the program with TMPDIR set to another folder.")
            .arg(folder);
    }
    if (names({ENAMETOOLONG})) {
        return mainWindowText("TXT_SaveFailedNameTooLong", "The file name is too long.");
    }
    if (reason.contains(QLatin1String(dawn::StorageManager::fileNotWritable))) {
        return mainWindowText("TXT_SaveFailedFileReadOnly",
                              "The file can only be read. Save As writes the project under another name.");
    }
    if (names({ENOSPC, EDQUOT}) || reason.contains(QLatin1String("disk is full"), Qt::CaseInsensitive)) {
        if (!folder.isEmpty()) {
            return mainWindowText("TXT_SaveFailedDiskFullAt-%1",
                                  "The disk of the folder %1 is full. Free space on it, or save into a folder "
                                  "on another disk.")
                .arg(QFontMetrics(QApplication::font()).elidedText(folder, Qt::ElideMiddle, 600));
        }
        return mainWindowText("TXT_SaveFailedDiskFull", "The disk is full.");
    }
    if (names({EACCES, EPERM, EROFS})) {
        return mainWindowText("TXT_SaveFailedPermission", "You have no permission to write in this folder.");
    }
    if (names({ENOENT, ENOTDIR})) {
        return mainWindowText("TXT_SaveFailedNoFolder", "The folder does not exist.");
    }
    return mainWindowText("TXT_SaveFailedOther", "The file could not be written.");
}

bool needsImporterOptionDialog(const std::vector<dawn::ImporterOption>& options, InterfaceLevel level) {
    if (level != InterfaceLevel::Standard) {
        return true;
    }
    for (const dawn::ImporterOption& option : options) {
        if (option.visible && ImporterOptionDialog::hasEditor(option)) {
            return true;
        }
    }
    return false;
}

struct FileMenuController::Impl final : public dawn::DocumentObserver, public dawn::SystemObserver {
    Impl(FileMenuController& owner, AppController& application)
        : DocumentObserver(application.document()), SystemObserver(application.systemController().system()),
          document(application.document()), controller(owner), app(application),
          lastImportDirectory(desktopFolder() + QStringLiteral("/")) {}

    // Document notifications.
    void clearing() override { controller.updateActions(); }
    void defaultsCreated() override { controller.updateActions(); }
    void loaded(const fs::path& path) override {
        updateRecentFiles(fromFilePath(path));
        loadRecentFiles();
        controller.updateActions();
    }
    void saved() override { updateRecentFiles(fromFilePath(document.path())); }
    // The auto-save runs inside the engine's tick, where a modal box would tick the engine again
    // from its own event loop: the box comes once the tick has returned.
    void autoSaveFailed(const std::string& reason) override {
        QMetaObject::invokeMethod(
            &controller, [this, reason = QString::fromStdString(reason)] { showAutoSaveFailed(reason); },
            Qt::QueuedConnection);
    }
    // A project that cannot be loaded leaves the recent files, also while no welcome window
    // mirrors them.
    void loadFailed(const fs::path& path, const std::string& /*reason*/) override {
        removeRecentFile(fromFilePath(path));
    }

    // The reason of the last failure the document journaled, shown when a save fails.
    void errorReported(const dawn::JournalEntry& entry, const dawn::ImporterDescriptor& /*source*/) override {
        lastError = QString::fromStdString(entry.message);
    }

    noon::Action* makeAction(int textId, const QKeySequence& shortcut, Qt::ShortcutContext context,
                             std::function<void()> onTriggered) {
        auto* action = new noon::Action(shortcut, context, &controller);
        action->setText(menuText(textId));
        action->setAutoRepeat(false);
        action->setOnTriggered(std::move(onTriggered));
        return action;
    }

    void createActions();
    // Runs a command of this menu, or, while another runs, once that one has ended (see `running`).
    void runInTurn(const std::function<void()>& command);
    // Runs the commands that waited for a save, from the event loop, when no command of this
    // menu runs to run them once it ends.
    void runWaitingLater();
    // A command of this menu runs and the user has just answered one of its questions: what comes
    // now waits for that answer to be acted on.
    [[nodiscard]] bool answerPending() const;
    int confirmDiscard();
    int confirmClose();
    // Asks every running import to stop.
    void cancelImports();
    // Asks whether to save the modified document, then saves it or drops its changes; the answer
    // comes back, Cancel when the user keeps the document as it is.
    QMessageBox::StandardButton settlePendingChanges();
    void showTasksRunning();
    void newDocument();
    void showMainWindow();
    void openByDialog();
    void openRecent(const QString& path);
    void open(const QString& path);
    void importFiles();
    void importFiles(const QStringList& paths);
    bool save();
    bool saveAs();
    void showSaveFailed(const QString& path);
    void showAutoSaveFailed(const QString& reason);
    void changeStoredRecentFiles(const std::function<void(QStringList&)>& change);
    // Puts the path first in the stored list.
    void updateRecentFiles(const QString& path);
    void loadRecentFiles();
    void dropRecentFileActions();
    void clearRecentFiles();
    void removeRecentFile(const QString& path);
    void quit();

    dawn::Document& document;
    FileMenuController& controller;
    AppController& app;
    noon::Action* newAction = nullptr;
    noon::Action* openAction = nullptr;
    noon::Action* importAction = nullptr;
    noon::Action* saveAction = nullptr;
    noon::Action* saveAsAction = nullptr;
    noon::Action* preferencesAction = nullptr;
    noon::Action* quitAction = nullptr;
    noon::Action* clearRecentFilesAction = nullptr;
    QList<noon::Action*> recentFileActions;
    QFileInfo lastImportDirectory;
    QString lastError;
    // Set while a command of this menu runs. A key typed right after the answer to one of its
    // questions reaches the program inside that question's own event loop, before the answer is
    // acted on: its command waits in `waiting` and then finds the document as the answer left it
    // (discarded changes are neither asked about again nor saved).
    bool running = false;
    std::deque<std::function<void()>> waiting;
    PreferencesOpener preferencesWindow{&app};
    // Held by the document's file work runner too, which may outlive this controller.
    std::shared_ptr<SaveProgress> saveProgress = std::make_shared<SaveProgress>(document);
};

void FileMenuController::Impl::createActions() {
    const auto ready = [this] {
        return document.isReady();
    };
    newAction =
        makeAction(1, QKeySequence::New, Qt::ApplicationShortcut, [this] { runInTurn([this] { newDocument(); }); });
    openAction = makeAction(2, QKeySequence::Open, Qt::ApplicationShortcut,
                            [this] { runInTurn([this] { openByDialog(); }); });
    importAction = makeAction(5, QKeySequence(QStringLiteral("Ctrl+I")), Qt::ApplicationShortcut,
                              [this] { importFiles(); });
    importAction->setEnabledCondition(ready);
    saveAction = makeAction(3, QKeySequence::Save, Qt::ApplicationShortcut,
                            [this] { runInTurn([this] { static_cast<void>(save()); }); });
    saveAction->setEnabledCondition(ready);
    // Ctrl+Shift+S where the platform names no save-as key (Qt's generic theme names none).
    const QKeySequence saveAsKeys = QKeySequence(QKeySequence::SaveAs).isEmpty()
                                        ? QKeySequence(QStringLiteral("Ctrl+Shift+S"))
                                        : QKeySequence(QKeySequence::SaveAs);
    saveAsAction = makeAction(4, saveAsKeys, Qt::ApplicationShortcut,
                              [this] { runInTurn([this] { static_cast<void>(saveAs()); }); });
    saveAsAction->setEnabledCondition(ready);
    // Ctrl+, where the platform names no preferences key.
    const QKeySequence preferences = QKeySequence(QKeySequence::Preferences).isEmpty()
                                         ? QKeySequence(QStringLiteral("Ctrl+,"))
                                         : QKeySequence(QKeySequence::Preferences);
    preferencesAction =
        makeAction(6, preferences, Qt::ApplicationShortcut, [this] { preferencesWindow.open(); });
    preferencesAction->setMenuRole(QAction::PreferencesRole);
    quitAction = makeAction(8, QKeySequence::Close, Qt::WindowShortcut, [this] { runInTurn([this] { quit(); }); });
    quitAction->setShortcuts({QKeySequence(QKeySequence::Close), QKeySequence(QStringLiteral("Ctrl+Q"))});
    quitAction->setMenuRole(QAction::QuitRole);
    clearRecentFilesAction =
        makeAction(10, QKeySequence(), Qt::WindowShortcut, [this] { clearRecentFiles(); });
    const auto hasRecentFiles = [this] {
        return !recentFileActions.isEmpty();
    };
    clearRecentFilesAction->setEnabledCondition(hasRecentFiles);
    clearRecentFilesAction->setVisibleCondition(hasRecentFiles);
    connect(&controller, &FileMenuController::recentFilesActionsChanged, clearRecentFilesAction,
            [action = clearRecentFilesAction] { action->updateState(); });

    for (noon::Action* action : {newAction, openAction, importAction, saveAction, saveAsAction,
                                 preferencesAction, quitAction, clearRecentFilesAction}) {
        controller.addAction(action);
    }
}

bool FileMenuController::Impl::answerPending() const {
    // While a question or message of the running command is still on screen, a command can only
    // come from the program itself (the self-test's steps): it runs at once, as it always did.
    // While a save writes the file, every command waits for it.
    return (running && QApplication::activeModalWidget() == nullptr) || document.isSaving();
}

void FileMenuController::Impl::runWaitingLater() {
    if (!running && !waiting.empty()) {
        QMetaObject::invokeMethod(&controller, [this] { runInTurn([] {}); }, Qt::QueuedConnection);
    }
}

void FileMenuController::Impl::runInTurn(const std::function<void()>& command) {
    if (answerPending()) {
        waiting.push_back(command);
        return;
    }
    if (running) {
        command();
        return;
    }
    running = true;
    command();
    while (!waiting.empty()) {
        const std::function<void()> next = std::move(waiting.front());
        waiting.pop_front();
        next();
    }
    running = false;
}

int FileMenuController::Impl::confirmDiscard() {
    commitPendingEdit();
    if ((document.modifiedFlags() & importRunningFlag) != 0) {
        showTasksRunning();
        if (document.assetLibrary().isIdle()) {
            static_cast<void>(
                askUser(QMessageBox::Warning,
                        mainWindowText("TXT_TaskCancellingMessage", "Tasks are currently cancelling."),
                        mainWindowText("TXT_TaskCancellingWarning", "Please wait a few seconds to continue."),
                        QMessageBox::Ok));
        } else {
            static_cast<void>(askUser(QMessageBox::Warning,
                                      mainWindowText("TXT_TaskRunningMessage", "Tasks are still processing."),
                                      mainWindowText("TXT_TaskRunningWarning",
                                                     "Please stop all the running tasks before continuing."),
                                      QMessageBox::Ok));
        }
    } else if (document.modifiedFlags() != 0) {
        const QMessageBox::StandardButton answer = settlePendingChanges();
        if (answer == QMessageBox::Cancel) {
            return -1;
        }
        if (answer != QMessageBox::Save) {
            document.newDocument();
        }
    }
    return static_cast<int>(document.modifiedFlags());
}

int FileMenuController::Impl::confirmClose() {
    commitPendingEdit();
    if ((document.modifiedFlags() & importRunningFlag) != 0) {
        showTasksRunning();
        const QMessageBox::StandardButton answer = askUser(
            QMessageBox::Warning, mainWindowText("TXT_TaskRunningMessage", "Tasks are still processing."),
            mainWindowText("TXT_TaskRunningQuestion", "Do you want to quit anyway?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            return -1;
        }
        // Quitting anyway gives up the imports, not the work: the changes are asked about next.
        cancelImports();
    }
    // The imports being cancelled end with the program.
    const auto unsettled = [this] { return document.modifiedFlags() & ~importRunningFlag; };
    if (unsettled() != 0 && settlePendingChanges() == QMessageBox::Cancel) {
        return -1;
    }
    return static_cast<int>(unsettled());
}

void FileMenuController::Impl::cancelImports() {
    dawn::AssetLibrary& library = document.assetLibrary();
    for (const foundation::Uid& importer : library.importers()) {
        library.cancelImport(importer);
    }
}

QMessageBox::StandardButton FileMenuController::Impl::settlePendingChanges() {
    const QMessageBox::StandardButton answer = askUser(
        QMessageBox::NoIcon, mainWindowText("TXT_PendingChangesMessage", "The document has been modified."),
        mainWindowText("TXT_PendingChangesQuestion", "Do you want to save your changes?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Cancel) {
        return answer;
    }
    if (answer == QMessageBox::Save) {
        static_cast<void>(save());
    } else {
        document.discardChanges();
    }
    return answer;
}

// Brings the running tasks into view: the left sidebar's task page follows this context.
void FileMenuController::Impl::showTasksRunning() {
    app.selectionController().setCurrentContext(SelectionController::ActivityContext);
}

void FileMenuController::Impl::newDocument() {
    if (confirmDiscard() != 0) {
        return;
    }
    // The main window first: its first showing starts the engine, which gives the document its
    // default content; the new project then replaces that content like any other.
    showMainWindow();
    document.newDocument();
}

void FileMenuController::Impl::showMainWindow() {
    // A new or opened project is edited in the main window; the welcome window steps aside.
    if (const MenuBarManager* menus = app.menuBarManager()) {
        menus->windowMenuController()->hideWelcomeWindowAction()->trigger();
        menus->windowMenuController()->showMainWindowAction()->trigger();
    }
}

void FileMenuController::Impl::openByDialog() {
    if (confirmDiscard() != 0) {
        return;
    }
    const QString path = QFileDialog::getOpenFileName(nullptr, translate("Common", "TXT_Open", "Open"),
                                                      existingFolder(desktopFolder()), projectFilter());
    // The document may have changed while the dialog was up (an edit its focus ended, an import
    // that finished): it is asked about again before the chosen project replaces it.
    if (path.isEmpty() || (document.modifiedFlags() != 0 && confirmDiscard() != 0)) {
        return;
    }
    open(path);
}

void FileMenuController::Impl::openRecent(const QString& path) {
    // A project moved or deleted since could only fail to open, with a message of the file
    // store's that names nothing: the user is told, and chooses whether its entry goes.
    if (!QFileInfo::exists(path)) {
        if (askToRemoveMissingProject(path)) {
            removeRecentFile(path);
        }
        return;
    }
    if (confirmDiscard() != 0) {
        return;
    }
    open(path);
}

void FileMenuController::Impl::open(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    const std::unique_ptr<dawn::Metadata> metadata = dawn::MetadataImpl::fromFile(toFilePath(path));
    if (metadata != nullptr && metadata->version() > dawn::Metadata::currentFormatVersion()) {
        static_cast<void>(askUser(QMessageBox::Warning, menuText(12), {}, QMessageBox::Ok, QMessageBox::Ok));
        return;
    }
    // Two instances that save one project write over each other's changes.
    if (document.isOpenElsewhere(toFilePath(path)) && !askToOpenProjectOpenElsewhere(path)) {
        return;
    }
    showMainWindow();
    // The load runs as the document's tasks and ends with its notifications.
    static_cast<void>(document.open(toFilePath(path)));
}

void FileMenuController::Impl::importFiles() {
    importFiles(QFileDialog::getOpenFileNames(nullptr, menuText(11), existingFolder(lastImportDirectory.absolutePath()),
                                              importFilter()));
}

void FileMenuController::Impl::importFiles(const QStringList& paths) {
    const InterfaceLevel level = app.settings().interfaceSettings().level();
    std::map<dawn::ImporterDescriptor::Type, std::vector<dawn::ImporterOption>> keptForType;
    dawn::AssetLibrary& library = document.assetLibrary();
    for (const QString& path : paths) {
        if (path.isEmpty()) {
            continue;
        }
        const fs::path file = toFilePath(path);
        const bool replacing = library.earlierImport(file) != dawn::AssetLibrary::EarlierImport::None;
        if (!askToImportAgain(library, file)) {
            continue;
        }
        const dawn::ImporterDescriptor::Type type = dawn::fileTypeOfPath(file);
        std::vector<dawn::ImporterOption> options = dawn::importerOptionsFor(type);
        if (const auto kept = keptForType.find(type); kept != keptForType.end()) {
            options = kept->second;
        } else if (needsImporterOptionDialog(options, level)) {
            ImporterOptionDialog dialog(options, level != InterfaceLevel::Standard, nullptr);
            if (dialog.exec() != QDialog::Accepted) {
                return; // this file and the ones after it stay out; those handed over stay queued
            }
            options = dialog.options();
            if (dialog.yesToAll()) {
                keptForType[type] = options;
            }
        }
        if (replacing) {
            static_cast<void>(library.replaceImport(file, options));
        } else {
            library.importList(file, options);
        }
        lastImportDirectory = QFileInfo(path);
    }
}

bool FileMenuController::Impl::save() {
    commitPendingEdit();
    // While the document is replaced its content is on its way out: the user gave it up.
    if (document.isReplacing()) {
        return false;
    }
    const bool hasFile = !document.path().empty();
    lastError.clear();
    bool saved = false;
    if (hasFile && document.projectFileChanged()) {
        const ChangedFileAnswer answer = askAboutChangedProjectFile(fromFilePath(document.path()));
        if (answer == ChangedFileAnswer::Cancel) {
            return false;
        }
        if (answer == ChangedFileAnswer::SaveAs) {
            return saveAs();
        }
        saved = document.saveOverChangedFile();
    } else {
        saved = document.save();
    }
    // A save asked for outside a command of this menu (a window's close) hands on what waited.
    runWaitingLater();
    // The user ended it: nothing to say, nothing else to try; the project stays modified.
    if (saveProgress->takeCancelled() && !saved) {
        return false;
    }
    if (!saved) {
        if (hasFile) {
            showSaveFailed(fromFilePath(document.path()));
        }
        return saveAs();
    }
    updateRecentFiles(fromFilePath(document.path()));
    loadRecentFiles();
    return true;
}

bool FileMenuController::Impl::saveAs() {
    commitPendingEdit();
    if (document.isReplacing()) {
        return false;
    }
    QString suggested = fromFilePath(document.path());
    if (suggested.isEmpty()) {
        suggested = QDir(existingFolder(desktopFolder())).filePath(QString::fromStdString(document.name()));
    }
    QString path = QFileDialog::getSaveFileName(nullptr, translate("Common", "TXT_SaveAs", "Save As..."),
                                                suggested, projectFilter());
    if (path.isEmpty()) {
        return false;
    }
    // The dialog of this platform adds no extension: the project's is added here, and the
    // completed name is checked for an existing file, which the dialog could not do.
    if (QFileInfo(path).suffix().compare(projectExtension, Qt::CaseInsensitive) != 0) {
        path += QStringLiteral(".") + projectExtension;
        if (QFileInfo::exists(path)) {
            const QMessageBox::StandardButton answer =
                askUser(QMessageBox::Warning,
                        mainWindowText("TXT_FileExistsMessage-%1", "%1 already exists.")
                            .arg(QFileInfo(path).fileName()),
                        mainWindowText("TXT_FileExistsQuestion", "Do you want to replace it?"),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes) {
                return false;
            }
        }
    }
    lastError.clear();
    const bool saved = document.saveAs(toFilePath(path));
    runWaitingLater();
    if (saveProgress->takeCancelled() && !saved) {
        return false;
    }
    if (!saved) {
        showSaveFailed(path);
        return false;
    }
    updateRecentFiles(path);
    loadRecentFiles();
    return true;
}

void FileMenuController::Impl::showSaveFailed(const QString& path) {
    const QString cause = saveFailureText(lastError, QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    qCWarning(fileMenuCategory).noquote() << "The project" << path << "could not be saved:" << cause << lastError;
    // The box names the file and says why in words; a name too long for a line is shortened in
    // its middle, so that the box keeps a readable width. The full reason stays in the log.
    QMessageBox box;
    const QString name = QFontMetrics(box.font()).elidedText(QFileInfo(path).fileName(), Qt::ElideMiddle, 320);
    showSaveWarning(box, mainWindowText("TXT_SaveFailedMessage-%1", "The project %1 could not be saved.").arg(name),
                cause);
}

void FileMenuController::Impl::showAutoSaveFailed(const QString& reason) {
    const QString cause = saveFailureText(reason);
    qCWarning(fileMenuCategory).noquote() << "The automatic backup could not be written:" << cause << reason;
    QMessageBox box;
    showSaveWarning(box,
                mainWindowText("TXT_AutoSaveFailedMessage",
                               "The automatic backup of your changes could not be written."),
                cause);
}

// The list is changed as it is stored at this moment, not as this instance last read it: another
// instance of the program on the same home may have put its own projects in since.
void FileMenuController::Impl::changeStoredRecentFiles(const std::function<void(QStringList&)>& change) {
    FileSettings& settings = app.settings().fileSettings();
    QStringList paths = settings.recentFiles();
    change(paths);
    settings.setRecentFiles(uniqueHead(paths, maxRecentFiles));
}

void FileMenuController::Impl::updateRecentFiles(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    changeStoredRecentFiles([&path](QStringList& paths) {
        paths.removeAll(path);
        paths.prepend(path);
    });
}

void FileMenuController::Impl::dropRecentFileActions() {
    for (noon::Action* action : recentFileActions) {
        controller.removeAction(action);
        action->deleteLater();
    }
    recentFileActions.clear();
}

void FileMenuController::Impl::loadRecentFiles() {
    FileSettings& settings = app.settings().fileSettings();
    const QStringList stored = settings.recentFiles();
    const QStringList paths = uniqueHead(stored, maxRecentFiles);
    if (paths != stored) {
        settings.setRecentFiles(paths); // repeats and entries beyond the tenth never stay stored
    }
    dropRecentFileActions();
    for (const QString& path : paths) {
        // A path is shown as it is: an "&" in it is no mnemonic.
        auto* action = new noon::Action(menuEntryText(path), &controller);
        action->setAutoRepeat(false);
        action->setData(QVariant::fromValue(recentFileItem(path)));
        action->setOnTriggered([this, path] { runInTurn([this, path] { openRecent(path); }); });
        recentFileActions.append(action);
        controller.addAction(action);
    }
    emit controller.recentFilesActionsChanged();
}

void FileMenuController::Impl::clearRecentFiles() {
    dropRecentFileActions();
    emit controller.recentFilesActionsChanged();
    app.settings().fileSettings().setRecentFiles({});
}

void FileMenuController::Impl::removeRecentFile(const QString& path) {
    for (int i = 0; i < recentFileActions.size(); ++i) {
        noon::Action* action = recentFileActions.at(i);
        if (action->data().value<RecentFileModel::RecentFileItem>().path != path) {
            continue;
        }
        recentFileActions.removeAt(i);
        controller.removeAction(action);
        action->deleteLater();
        changeStoredRecentFiles([&path](QStringList& paths) { paths.removeAll(path); });
        emit controller.recentFilesActionsChanged();
        return;
    }
}

void FileMenuController::Impl::quit() {
    if (confirmClose() == 0) {
        QCoreApplication::quit();
    }
}

FileMenuController::FileMenuController(AppController* controller, QObject* parent)
    : QObject(parent), IMenuController(&controller->commandManager()),
      m_impl(std::make_unique<Impl>(*this, *controller)) {
    qRegisterMetaType<RecentFileModel::RecentFileItem>("quorin::dusk::RecentFileModel::RecentFileItem");
    setName(menuText(0));
    m_impl->createActions();
    m_impl->loadRecentFiles();
    // Holds nothing of this controller but the save's progress: it may outlive it.
    m_impl->document.setFileWorkRunner(
        [progress = m_impl->saveProgress](const std::function<void()>& work) { progress->run(work); });
}

FileMenuController::~FileMenuController() = default;

noon::Action* FileMenuController::newAction() const {
    return m_impl->newAction;
}

noon::Action* FileMenuController::openAction() const {
    return m_impl->openAction;
}

noon::Action* FileMenuController::importAction() const {
    return m_impl->importAction;
}

noon::Action* FileMenuController::saveAction() const {
    return m_impl->saveAction;
}

noon::Action* FileMenuController::saveAsAction() const {
    return m_impl->saveAsAction;
}

noon::Action* FileMenuController::preferencesAction() const {
    return m_impl->preferencesAction;
}

PreferencesOpener& FileMenuController::preferences() const {
    return m_impl->preferencesWindow;
}

noon::Action* FileMenuController::quitAction() const {
    return m_impl->quitAction;
}

noon::Action* FileMenuController::clearRecentFilesAction() const {
    return m_impl->clearRecentFilesAction;
}

const QList<noon::Action*>& FileMenuController::recentFileActions() const {
    return m_impl->recentFileActions;
}

void FileMenuController::open(const QString& path) {
    m_impl->open(path);
}

void FileMenuController::openRecent(const QString& path) {
    m_impl->runInTurn([this, path] { m_impl->openRecent(path); });
}

void FileMenuController::importFiles(const QStringList& paths) {
    m_impl->importFiles(paths);
}

int FileMenuController::confirmDiscard() {
    return m_impl->answerPending() ? -1 : m_impl->confirmDiscard();
}

// A close asked for while a command of the menu runs (inside one of its questions' event loops)
// keeps the application open: the command is not done with the document yet.
int FileMenuController::confirmClose() {
    // A close while a save writes the file becomes a Quit once the save has ended.
    if (m_impl->document.isSaving()) {
        m_impl->waiting.push_back([impl = m_impl.get()] { impl->quit(); });
        return -1;
    }
    return m_impl->answerPending() ? -1 : m_impl->confirmClose();
}

void FileMenuController::removeRecentFile(const RecentFileModel::RecentFileItem& item) {
    m_impl->removeRecentFile(item.path);
}

} // namespace quorin::dusk
