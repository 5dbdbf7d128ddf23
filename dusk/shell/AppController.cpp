#include "dusk/shell/AppController.h"

#include "dusk/core/CommandLineParser.h"
#include "dusk/core/CommandManager.h"
#include "dusk/core/EngineController.h"
#include "dusk/shell/BaseApplication.h"
#include "dusk/shell/FileMenuController.h"
#include "dusk/shell/MenuBarManager.h"
#include "dusk/shell/ScriptRunWatch.h"
#include "dusk/shell/SelfTest.h"
#include "dusk/shell/WindowMenuController.h"

#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/ImporterController.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Settings.h"
#include "dusk/core/Translate.h"
#include "dusk/core/TranslationManager.h"
#include "dusk/widgets/BrowserPainting.h"
#include "dusk/widgets/SliderGestures.h"
#include "dusk/windows/ImporterOptionDialog.h"
#include "noon/widgets/Action.h"

#include "document/Document.h"
#include "engine/Engine.h"
#include "online/OnlineConfiguration.h"
#include "script/LuaEngine.h"
#include "io/StorageManager.h"
#include "system/System.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/ThemeManager.h"
#include "updater/QtUpdateController.h"
#include "updater/QtUpdater.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QTextDocument>
#include <QTimer>

#include <exception>
#include <stdexcept>

namespace quorin::dusk {

Q_LOGGING_CATEGORY(applicationCategory, "ui.application")

namespace {

constexpr int updateCheckDelayMs = 2000;

// The update feed's address: the "updateFeed" member of the data folder's online
// configuration; empty (no update server) when there is none or the file cannot be used.
QString updateFeedAddress(const dawn::System& system) {
    try {
        return QString::fromStdString(dawn::OnlineConfiguration::load(system.rootPath()).updateFeed);
    } catch (const std::exception& error) {
        qCWarning(applicationCategory, "No update feed: %s", error.what());
        return {};
    }
}

vintra::QtUpdater::SettingsParameters updaterSettings() {
    vintra::QtUpdater::SettingsParameters parameters;
    parameters.organization = QCoreApplication::organizationName();
    parameters.application = QGuiApplication::applicationDisplayName();
    return parameters;
}

// A text a message box can show whole: a run of characters without a space longer than a box is
// wide (a deep path) is shortened in its middle, where a path's folders are, so that its start and
// its end (the file's name, a cause after it) stay; and so is a line that would wrap into more
// lines than a box should have. Rich text is left as it is.
QString fittingText(const QString& text) {
    constexpr int longestRun = 100;
    constexpr int longestLine = 400;
    if (Qt::mightBeRichText(text)) {
        return text;
    }
    const auto shortened = [](const QString& part, int limit) {
        return part.size() <= limit ? part : part.left(limit / 2 - 1) + QChar(0x2026) + part.right(limit / 2);
    };
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        QStringList runs = line.split(QLatin1Char(' '));
        for (QString& run : runs) {
            run = shortened(run, longestRun);
        }
        line = shortened(runs.join(QLatin1Char(' ')), longestLine);
    }
    return lines.join(QLatin1Char('\n'));
}

// Keeps every message box of the program within the screen, whatever its texts name: each is
// made to fit as the box is polished, before it takes its size.
class MessageBoxesFitTheScreen final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Polish) {
            return false;
        }
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            if (const QString text = fittingText(box->text()); text != box->text()) {
                box->setText(text);
            }
            if (const QString details = fittingText(box->informativeText()); details != box->informativeText()) {
                box->setInformativeText(details);
            }
        }
        return false;
    }
};

} // namespace

// Members in order of construction; destroyed in the reverse order.
struct AppController::Impl {
    Impl(AppController& owner, const QStringList& arguments,
         const SystemController::SystemFactory& makeSystem)
        : controller(owner), options(commandLineParser.process(arguments)), settings(&owner),
          systemController(&settings, makeSystem ? makeSystem
                                                 : SystemController::SystemFactory(
                                                       &SystemController::makeApplicationSystem)),
          selectionController(&systemController.document()), style(new noon::NoonStyle(&owner)),
          translationManager(settings.interfaceSettings()), themeManager(style.data()),
          updater(updateFeedAddress(systemController.system()), updaterSettings()), updateController(updater),
          assetManagerModel(&systemController.document()) {
        // The core's models and controllers draw and ask through the widgets and windows.
        assetManagerModel.setKindIconPainter(&themedKindIcon);
        systemController.importerController().setMissingFilesQuestion(&askAboutMissingFiles);
        bindAssetModelToSettings();
        systemController.start();
    }

    void bindAssetModelToSettings() {
        InterfaceSettings& interface = settings.interfaceSettings();
        assetManagerModel.setInterfaceLevel(static_cast<int>(interface.level()));
        connect(
            &interface, &InterfaceSettings::levelChanged, &assetManagerModel,
            [this](InterfaceLevel level) { assetManagerModel.setInterfaceLevel(static_cast<int>(level)); });
        // The icons are drawn again once the style holds the new theme, whichever side changed it.
        connect(&themeManager, &noon::ThemeManager::currentThemeChanged, &assetManagerModel,
                &AssetManagerModel::refreshTheme);
    }

    void setupThemes();
    void setupTranslations();
    void runStartupActions();
    void startSelfTest();
    void openPendingFile(const std::optional<QString>& file);
    void openProject(const QString& path);
    void showWindow(Window window);
    bool askToLoadBackup();

    AppController& controller;
    // The command line is read before anything else is built: a help that Qt prints ends the
    // process on the spot.
    CommandLineParser commandLineParser;
    CommandLineParser::Result options;
    Settings settings;
    SystemController systemController;
    SelectionController selectionController;
    // The application style: QApplication takes it over once set (and deletes it when another
    // style replaces it), so it is only watched here.
    QPointer<noon::NoonStyle> style;
    TranslationManager translationManager;
    noon::ThemeManager themeManager;
    vintra::QtUpdater updater;
    vintra::QtUpdateController updateController;
    CommandManager commandManager;
    AssetManagerModel assetManagerModel;
    // A slider held anywhere in the program is one step of the document's history.
    SliderGestures sliderGestures{systemController.document().commandStack()};
    MessageBoxesFitTheScreen messageBoxes;
    std::unique_ptr<MenuBarManager> menuBarManager;
    // Keeps the program answering while a script of the user's runs; it needs the Quit command.
    std::unique_ptr<ScriptRunWatch> scriptRunWatch;
    std::optional<QString> scriptPath;
    std::optional<bool> ciLaunch;
    std::optional<QString> pendingFile;
    bool startupCompleted = false;
    std::optional<int> exitCode;
};

AppController::AppController(BaseApplication* application, const QStringList& arguments, QObject* parent,
                             const SystemController::SystemFactory& makeSystem)
    : QObject(parent), m_impl(std::make_unique<Impl>(*this, arguments, makeSystem)) {
    qRegisterMetaType<Window>();
    const CommandLineParser::Result& options = m_impl->options;
    if (options.exitCode) {
        m_impl->exitCode = options.exitCode;
        return;
    }
    m_impl->scriptPath = options.script;
    m_impl->ciLaunch = options.ciLaunch;
    if (qApp != nullptr) {
        qApp->installEventFilter(&m_impl->sliderGestures);
        qApp->installEventFilter(&m_impl->messageBoxes);
    }
    m_impl->setupThemes();
    m_impl->setupTranslations();
    // After the translation, so that the commands' labels are translated when they are made.
    m_impl->menuBarManager = std::make_unique<MenuBarManager>(this);
    // An engine without a script state (the headless engine of tools) runs no user's scripts.
    try {
        m_impl->scriptRunWatch = std::make_unique<ScriptRunWatch>(
            m_impl->systemController.engineController().luaEngine(),
            m_impl->menuBarManager->fileMenuController()->quitAction());
    } catch (const std::logic_error& error) {
        qCDebug(applicationCategory, "No script runs are watched: %s", error.what());
    }
    QTimer::singleShot(updateCheckDelayMs, this, [this] { m_impl->updateController.checkForUpdate(); });
    if (application != nullptr) {
        connect(application, &BaseApplication::openFileFromFinder, this, &AppController::openFileRequest);
    }
    QTimer::singleShot(0, this, [this] { m_impl->runStartupActions(); });
}

AppController::~AppController() {
    shutdown();
}

void AppController::shutdown() {
    m_impl->systemController.stop();
    m_impl->systemController.system().engine().shutdown();
}

std::optional<int> AppController::exitCode() const {
    return m_impl->exitCode;
}

void AppController::Impl::setupThemes() {
    style->setAnimationsEnabled(true);
    style->setUseMenuForComboBoxPopup(false);
    QApplication::setStyle(style.data());
    for (const QString& path : {QStringLiteral(":/dusk/resources/themes/light.json"),
                                QStringLiteral(":/dusk/resources/themes/dark.json")}) {
        static_cast<void>(themeManager.addThemeFile(path));
    }
    InterfaceSettings& interface = settings.interfaceSettings();
    // A stored name that no loaded theme has (another case, a removed theme, nothing) would leave
    // no theme current: the light theme is applied instead and stored in its place.
    const auto applyStoredTheme = [this] {
        InterfaceSettings& stored = settings.interfaceSettings();
        const QString name = stored.theme();
        if (themeManager.themeNames().contains(name)) {
            themeManager.setCurrentTheme(name);
            return;
        }
        themeManager.setCurrentTheme(QStringLiteral("Light"));
        stored.setTheme(themeManager.currentTheme());
    };
    applyStoredTheme();
    connect(&interface, &InterfaceSettings::themeChanged, &controller, applyStoredTheme);
    connect(&themeManager, &noon::ThemeManager::currentThemeChanged, &controller,
            [this] { settings.interfaceSettings().setTheme(themeManager.currentTheme()); });
}

void AppController::Impl::setupTranslations() {
    translationManager.initFromSettings();
    translationManager.setSourceDirectory(
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/translations")).absolutePath());
    InterfaceSettings& interface = settings.interfaceSettings();
    translationManager.setCurrentTranslation(interface.language());
    connect(&interface, &InterfaceSettings::languageChanged, &controller,
            [this] { translationManager.setCurrentTranslation(settings.interfaceSettings().language()); });
    connect(&translationManager, &TranslationManager::currentTranslationChanged, &controller,
            [this] { settings.interfaceSettings().setLanguage(translationManager.currentTranslation()); });
}

void AppController::Impl::runStartupActions() {
    startupCompleted = true;
    if (ciLaunch.value_or(false)) {
        startSelfTest();
    } else if (scriptPath) {
        if (QFileInfo::exists(*scriptPath)) {
            showWindow(Window::Main);
            static_cast<void>(
                systemController.engineController().luaEngine().runFile(scriptPath->toStdString()));
        } else {
            openPendingFile(std::nullopt);
            qCDebug(applicationCategory, "Can't find Lua file given as parameter. Skipping it.");
        }
    } else {
        openPendingFile(pendingFile);
    }
    emit controller.startupActionsDone();
}

void AppController::Impl::startSelfTest() {
    QString folder;
    try {
        folder = selftest::testFolder();
    } catch (const std::exception& error) {
        // Without a Desktop the run has nowhere to save: it fails at once instead of writing
        // elsewhere.
        qCCritical(applicationCategory, "The self-test cannot run: %s", error.what());
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
        return;
    }
    systemController.document().newProject();
    openPendingFile(std::nullopt);
    selftest::start(controller, folder);
}

void AppController::Impl::openPendingFile(const std::optional<QString>& file) {
    dawn::Document& document = systemController.document();
    GeneralSettings& general = settings.generalSettings();
    document.setAutoSaveEnabled(general.autoSave());
    connect(&general, &GeneralSettings::autoSaveChanged, &controller, [this](bool enabled) {
        dawn::Document& current = systemController.document();
        current.setAutoSaveEnabled(enabled);
        if (enabled) {
            current.resetAutoSaveTimer();
        }
    });
    document.setAutoSaveInterval(general.autoSaveEvery());
    connect(&general, &GeneralSettings::autoSaveEveryChanged, &controller,
            [this](int minutes) { systemController.document().setAutoSaveInterval(minutes); });

    // Every backup left by an instance that ended without closing is offered, one question each,
    // until one is loaded. A declined one is removed; those not asked about stay for a later start.
    dawn::StorageManager& storage = systemController.system().storageManager();
    while (document.isAutoSaveEnabled() && storage.takeLeftoverWorkingCopy() && document.hasBackup()) {
        if (askToLoadBackup()) {
            showWindow(Window::Main);
            document.loadBackup();
            return;
        }
        document.newProject();
    }
    if (!file || file->isEmpty()) {
        showWindow(Window::Welcome);
        return;
    }
    openProject(*file);
}

bool AppController::Impl::askToLoadBackup() {
    QMessageBox box;
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setText(translate("MainWindow", "TXT_HasBackupMessage", "A backup file has been found."));
    box.setInformativeText(translate("MainWindow", "TXT_HasBackupQuestion", "Do you want to load it?"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void AppController::Impl::openProject(const QString& path) {
    // The File menu's guard runs first: a project with unsaved changes is not dropped unasked.
    FileMenuController& file = *menuBarManager->fileMenuController();
    if (file.confirmDiscard() != 0) {
        qCInfo(applicationCategory).noquote() << "The project" << path << "is not opened: the current one stays.";
        return;
    }
    showWindow(Window::Main);
    file.open(path);
}

void AppController::Impl::showWindow(Window window) {
    WindowMenuController& windows = *menuBarManager->windowMenuController();
    if (window == Window::Main) {
        windows.hideWelcomeWindowAction()->trigger();
        windows.showMainWindowAction()->trigger();
    } else {
        windows.showWelcomeWindowAction()->trigger();
        qCInfo(applicationCategory) << "The welcome window is shown.";
    }
    emit controller.windowRequested(window);
}

void AppController::openFileRequest(const QString& path) {
    if (m_impl->startupCompleted) {
        m_impl->openProject(path);
        return;
    }
    m_impl->pendingFile = path;
}

bool AppController::startupCompleted() const {
    return m_impl->startupCompleted;
}

QuorinIdController& AppController::accountController() const {
    return m_impl->systemController.accountController();
}

AssetManagerModel& AppController::assetManagerModel() const {
    return m_impl->assetManagerModel;
}

MenuBarManager* AppController::menuBarManager() const {
    return m_impl->menuBarManager.get();
}

MenuCommands* AppController::menuCommands() const {
    return m_impl->menuBarManager.get();
}

MediaController& AppController::mediaController() const {
    return m_impl->systemController.mediaController();
}

SelectionController& AppController::selectionController() const {
    return m_impl->selectionController;
}

CommandManager& AppController::commandManager() const {
    return m_impl->commandManager;
}

dawn::Document& AppController::document() const {
    return m_impl->systemController.document();
}

dawn::Engine& AppController::engine() const {
    return m_impl->systemController.engineController().engine();
}

EngineController& AppController::engineController() const {
    return m_impl->systemController.engineController();
}

dawn::RenderEngine& AppController::renderEngine() const {
    return m_impl->systemController.engineController().renderEngine();
}

Settings& AppController::settings() const {
    return m_impl->settings;
}

SystemController& AppController::systemController() const {
    return m_impl->systemController;
}

noon::ThemeManager& AppController::themeManager() const {
    return m_impl->themeManager;
}

TranslationManager& AppController::translationManager() const {
    return m_impl->translationManager;
}

vintra::QtUpdateController& AppController::updateController() const {
    return m_impl->updateController;
}

} // namespace quorin::dusk
