/*
 * Creates the menu controllers, lays their actions out in a menu bar and looks single actions up
 * for callers that know only a command. One helper per menu appends a menu to the bar, and
 * buildMenuBar runs the helpers in display order. The entries are the controllers' own actions, so
 * a state set on an action shows wherever it appears. The Recent files submenu is refilled later,
 * each time the File controller signals a change. The lookups go through the controller pointers,
 * which the destructor clears one by one, so several of them test for null first.
 */
#include "dusk/shell/MenuBarManager.h"

#include "dusk/core/MenuText.h"
#include "dusk/shell/EditMenuController.h"
#include "dusk/shell/FileMenuController.h"
#include "dusk/shell/HelpMenuController.h"
#include "dusk/shell/RenderMenuController.h"
#include "dusk/shell/ToolsMenuController.h"
#include "dusk/shell/ViewMenuController.h"
#include "dusk/shell/WindowMenuController.h"
#include "dusk/windows/AuxiliaryWindowView.h"

#include "api/Archetype.h"

#include "noon/widgets/Action.h"

#include <QMenu>
#include <QMenuBar>

namespace quorin::dusk {

namespace {

using Type = dawn::Archetype::Type;

// The Tools controller may have no action for a kind; the menu then simply lacks that entry and
// the others keep their order.
void addIfPresent(QMenu* menu, QAction* action) {
    if (action != nullptr) {
        menu->addAction(action);
    }
}

// Refills a Recent files submenu from the File controller's actions, newest first.
void fillRecentFiles(QMenu* menu, const FileMenuController& file) {
    // clear deletes the actions the menu itself owns, such as the separator of the previous fill,
    // and only takes out those owned elsewhere. Without it each refill would leave one more
    // separator behind.
    menu->clear();
    const QList<noon::Action*>& recent = file.recentFileActions();
    // An empty list disables the whole submenu, so the clear entry added below cannot be reached
    // from here then.
    menu->setEnabled(!recent.isEmpty());
    for (noon::Action* action : recent) {
        menu->addAction(action);
    }
    menu->addSeparator();
    menu->addAction(file.clearRecentFilesAction());
}

void buildFileMenu(QMenuBar* bar, FileMenuController& file) {
    QMenu* menu = bar->addMenu(file.name());
    menu->addAction(file.newAction());
    menu->addAction(file.openAction());
    QMenu* recent = menu->addMenu(menuText(9));
    // With no recent files the separator stands first in the submenu; collapsing hides a separator
    // at either end.
    recent->setSeparatorsCollapsible(true);
    fillRecentFiles(recent, file);
    // The submenu is the context object, so the connection ends with the submenu and a refill
    // never touches a deleted menu. Each bar built makes its own connection, so one signal refills
    // the submenus of all bars. The controller can be captured by reference because it is the
    // sender and exists whenever it emits.
    QObject::connect(&file, &FileMenuController::recentFilesActionsChanged, recent,
                     [recent, &file] { fillRecentFiles(recent, file); });
    menu->addSeparator();
    menu->addAction(file.importAction());
    menu->addSeparator();
    menu->addAction(file.saveAction());
    menu->addAction(file.saveAsAction());
    // The separator is added inside the test, so that a missing preferences action does not leave
    // two separators in a row.
    if (file.preferencesAction() != nullptr) {
        menu->addSeparator();
        menu->addAction(file.preferencesAction());
    }
    menu->addSeparator();
    menu->addAction(file.quitAction());
}

void buildEditMenu(QMenuBar* bar, const EditMenuController& edit) {
    QMenu* menu = bar->addMenu(edit.name());
    menu->addAction(edit.undoAction());
    menu->addAction(edit.redoAction());
}

void buildToolsMenu(QMenuBar* bar, ToolsMenuController& tools) {
    QMenu* menu = bar->addMenu(tools.name());
    QMenu* create = menu->addMenu(menuText(36));
    // The order of this list is the order of the entries. The Tools controller looks its actions
    // up by the numeric value of the kind, hence the cast.
    for (const Type kind : {Type::VisibilityConfig, Type::GroupInstance, Type::Material, Type::Environment,
                            Type::LightDefinition}) {
        addIfPresent(create, tools.createAction(static_cast<std::uint64_t>(kind)));
    }
    menu->addSeparator();
    menu->addAction(tools.purgeUnusedAction());
}

void buildHelpMenu(QMenuBar* bar, const HelpMenuController& help) {
    QMenu* menu = bar->addMenu(help.name());
    menu->addAction(help.helpAction());
    menu->addAction(help.commandPaletteAction());
    menu->addSeparator();
    QMenu* links = menu->addMenu(menuText(51));
    for (noon::Action* link : {help.youtubeAction(), help.facebookAction(), help.instagramAction()}) {
        links->addAction(link);
    }
    links->addSeparator();
    links->addAction(help.websiteAction());
    menu->addSeparator();
    menu->addAction(help.aboutAction());
}

void buildViewMenu(QMenuBar* bar, const ViewMenuController& view) {
    QMenu* menu = bar->addMenu(view.name());
    QMenu* theme = menu->addMenu(menuText(33));
    theme->addAction(view.toggleThemeAction());
    theme->addSeparator();
    for (noon::Action* action : view.themeActions()) {
        theme->addAction(action);
    }
}

} // namespace

// Members are initialized in the order the header declares them, not in the order written here.
// The View controller receives the Window controller's pointer and the Render controller receives
// both, so these two must stay declared after the ones they use.
MenuBarManager::MenuBarManager(AppController* controller, QObject* parent)
    : MenuCommands(parent), m_file(std::make_unique<FileMenuController>(controller)),
      m_edit(std::make_unique<EditMenuController>(controller)),
      m_tools(std::make_unique<ToolsMenuController>(controller)),
      m_help(std::make_unique<HelpMenuController>(controller)),
      m_window(std::make_unique<WindowMenuController>(controller)),
      m_view(std::make_unique<ViewMenuController>(controller, m_window.get())),
      m_render(std::make_unique<RenderMenuController>(controller, m_window.get(), m_view.get())) {
    // Signal to signal: listeners can follow the list through MenuCommands without knowing the
    // File controller.
    connect(m_file.get(), &FileMenuController::recentFilesActionsChanged, this,
            &MenuCommands::recentFilesChanged);
}

// Each reset stores null before it deletes the controller, so a call to action made while a
// controller is being torn down gets null instead of a half-destroyed object. Render goes before
// View and Window because it was given pointers to them.
MenuBarManager::~MenuBarManager() {
    m_render.reset();
    m_view.reset();
    m_window.reset();
    m_help.reset();
    m_tools.reset();
    m_edit.reset();
    m_file.reset();
}

// The order of the calls is the order of the menus on the bar. Nothing is checked for earlier
// menus: a second call on the same bar would add a second set.
void MenuBarManager::buildMenuBar(QMenuBar* bar) const {
    buildFileMenu(bar, *m_file);
    buildEditMenu(bar, *m_edit);
    // The Window and Render commands, and Check for updates…, have no menu: they are reached
    // through the command palette, the tool bar and the windows.
    buildViewMenu(bar, *m_view);
    buildToolsMenu(bar, *m_tools);
    buildHelpMenu(bar, *m_help);
}

// Pairs each command with the controller that owns it and the getter that returns its action. A
// new command needs a case here, or it falls through to the null at the end; callers have to
// expect null in any case.
noon::Action* MenuBarManager::action(Command command) const {
    // The controllers go only while the manager is destroyed, in the reverse order of their making.
    const auto of = [](const auto& controller, auto getter) -> noon::Action* {
        return controller != nullptr ? ((*controller).*getter)() : nullptr;
    };
    switch (command) {
    case Command::NewProject:
        return of(m_file, &FileMenuController::newAction);
    case Command::OpenProject:
        return of(m_file, &FileMenuController::openAction);
    case Command::Import:
        return of(m_file, &FileMenuController::importAction);
    case Command::ClearRecentFiles:
        return of(m_file, &FileMenuController::clearRecentFilesAction);
    case Command::Help:
        return of(m_help, &HelpMenuController::helpAction);
    case Command::Website:
        return of(m_help, &HelpMenuController::websiteAction);
    case Command::YouTube:
        return of(m_help, &HelpMenuController::youtubeAction);
    case Command::Facebook:
        return of(m_help, &HelpMenuController::facebookAction);
    case Command::Instagram:
        return of(m_help, &HelpMenuController::instagramAction);
    case Command::RenderWindow:
        return of(m_render, &RenderMenuController::renderWindowAction);
    case Command::Baking:
        return of(m_render, &RenderMenuController::bakingAction);
    case Command::NextCamera:
        return of(m_render, &RenderMenuController::nextCameraAction);
    case Command::PreviousCamera:
        return of(m_render, &RenderMenuController::previousCameraAction);
    case Command::NextEnvironment:
        return of(m_render, &RenderMenuController::nextEnvironmentAction);
    case Command::PreviousEnvironment:
        return of(m_render, &RenderMenuController::previousEnvironmentAction);
    case Command::ShowAuxiliaryWindow:
        return of(m_window, &WindowMenuController::showAuxiliaryWindowAction);
    case Command::HideAuxiliaryWindow:
        return of(m_window, &WindowMenuController::hideAuxiliaryWindowAction);
    }
    return nullptr;
}

QList<noon::Action*> MenuBarManager::actionModeActions() const {
    return m_edit != nullptr ? m_edit->actionModeActions() : QList<noon::Action*>();
}

noon::Action* MenuBarManager::createAction(dawn::Archetype::Type kind) {
    return m_tools != nullptr ? m_tools->createAction(static_cast<std::uint64_t>(kind)) : nullptr;
}

// Reads m_file without a test; it is the last controller to be reset.
int MenuBarManager::confirmClose() {
    return m_file->confirmClose();
}

QWidget* MenuBarManager::auxiliaryWindow() const {
    return m_window != nullptr ? m_window->auxiliaryWindow() : nullptr;
}

// Unpacks the item stored in each action's data. The result has one item per action in the same
// order, since a value of another type would still yield a default item.
QList<RecentFileModel::RecentFileItem> MenuBarManager::recentFiles() const {
    QList<RecentFileModel::RecentFileItem> items;
    for (const noon::Action* action : m_file->recentFileActions()) {
        items.append(action->data().value<RecentFileModel::RecentFileItem>());
    }
    return items;
}

void MenuBarManager::openRecentFile(const QString& path) {
    m_file->openRecent(path);
}

// Only the path is filled in; the other fields of the item keep their defaults, so the path alone
// identifies the entry.
void MenuBarManager::removeRecentFile(const QString& path) {
    RecentFileModel::RecentFileItem item;
    item.path = path;
    m_file->removeRecentFile(item);
}

} // namespace quorin::dusk
