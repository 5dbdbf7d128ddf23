#pragma once

#include "dusk/core/RecentFileModel.h"

#include "api/Archetype.h"

#include <QList>
#include <QObject>

class QMenuBar;
class QWidget;

namespace quorin::noon {
class Action;
}

namespace quorin::dusk {

// The program's menu commands as the windows and panels use them: the actions they show or
// trigger, the menu bar of a window, the close guard, the auxiliary window and the recent
// projects. The shell's menu bar manager implements it over its menu controllers, which own
// every action for the whole run; the windows and panels hold this so that they sit below the
// shell. Every action handed out is the one the menu bars show.
class MenuCommands : public QObject {
    Q_OBJECT

public:
    // The single actions handed out by role.
    enum class Command {
        NewProject,
        OpenProject,
        Import,
        ClearRecentFiles,
        Help,
        Website,
        YouTube,
        Facebook,
        Instagram,
        RenderWindow,
        Baking,
        NextCamera,
        PreviousCamera,
        NextEnvironment,
        PreviousEnvironment,
        ShowAuxiliaryWindow,
        HideAuxiliaryWindow,
    };

    explicit MenuCommands(QObject* parent = nullptr);
    ~MenuCommands() override;

    // The command's action; null once its menu is gone.
    [[nodiscard]] virtual noon::Action* action(Command command) const = 0;
    // The Edit menu's actions choosing the viewport's action mode, in the tool bar's order.
    [[nodiscard]] virtual QList<noon::Action*> actionModeActions() const = 0;
    // The Tools menu's action creating an entity of the kind; null for a kind it cannot create.
    [[nodiscard]] virtual noon::Action* createAction(dawn::Archetype::Type kind) = 0;

    // Adds the program's menus to the bar; the menus belong to the bar.
    virtual void buildMenuBar(QMenuBar* bar) const = 0;
    // 0 when the application may close now; anything else keeps it open.
    [[nodiscard]] virtual int confirmClose() = 0;
    // The auxiliary 2D window, built with the main window as its child; null before.
    [[nodiscard]] virtual QWidget* auxiliaryWindow() const = 0;

    // The recent projects, newest first.
    [[nodiscard]] virtual QList<RecentFileModel::RecentFileItem> recentFiles() const = 0;
    // Drops the path from the recent projects; nothing when it is not among them.
    virtual void removeRecentFile(const QString& path) = 0;
    // Opens a recent project as the File menu's entry does (a project no longer found is said
    // to be gone, with the offer to remove its entry).
    virtual void openRecentFile(const QString& path) = 0;

signals:
    // The recent projects changed; sent as the File menu's own list changes.
    void recentFilesChanged();
};

} // namespace quorin::dusk
