#pragma once

#include "dusk/core/MenuCommands.h"

#include <memory>

namespace quorin::dusk {

class AppController;
class EditMenuController;
class FileMenuController;
class HelpMenuController;
class RenderMenuController;
class ToolsMenuController;
class ViewMenuController;
class WindowMenuController;

// Owns the menu controllers for the whole run and fills the menu bar of a window on request;
// every bar built shows the same action objects. Hands the controllers' commands to the windows
// and panels as their menu commands.
class MenuBarManager : public MenuCommands {
public:
    explicit MenuBarManager(AppController* controller, QObject* parent = nullptr);
    ~MenuBarManager() override;

    [[nodiscard]] FileMenuController* fileMenuController() const { return m_file.get(); }
    [[nodiscard]] EditMenuController* editMenuController() const { return m_edit.get(); }
    [[nodiscard]] ToolsMenuController* toolsMenuController() const { return m_tools.get(); }
    [[nodiscard]] HelpMenuController* helpMenuController() const { return m_help.get(); }
    [[nodiscard]] WindowMenuController* windowMenuController() const { return m_window.get(); }
    [[nodiscard]] ViewMenuController* viewMenuController() const { return m_view.get(); }
    // Its commands are reached by their keys and the tool bar, not through a menu of the bar.
    [[nodiscard]] RenderMenuController* renderMenuController() const { return m_render.get(); }

    // Adds the File, Edit, View, Tools and Help menus to the bar; the menus belong to the bar.
    void buildMenuBar(QMenuBar* bar) const override;

    [[nodiscard]] noon::Action* action(Command command) const override;
    [[nodiscard]] QList<noon::Action*> actionModeActions() const override;
    [[nodiscard]] noon::Action* createAction(dawn::Archetype::Type kind) override;
    [[nodiscard]] int confirmClose() override;
    [[nodiscard]] QWidget* auxiliaryWindow() const override;
    [[nodiscard]] QList<RecentFileModel::RecentFileItem> recentFiles() const override;
    void removeRecentFile(const QString& path) override;
    void openRecentFile(const QString& path) override;

private:
    std::unique_ptr<FileMenuController> m_file;
    std::unique_ptr<EditMenuController> m_edit;
    std::unique_ptr<ToolsMenuController> m_tools;
    std::unique_ptr<HelpMenuController> m_help;
    std::unique_ptr<WindowMenuController> m_window;
    std::unique_ptr<ViewMenuController> m_view;
    std::unique_ptr<RenderMenuController> m_render;
};

} // namespace quorin::dusk
