#pragma once

#include "dusk/shell/IMenuController.h"

#include <QObject>

#include <memory>

namespace quorin::noon {
class Action;
}

namespace quorin::dusk {

class AppController;
class WindowMenuController;

// The View menu's theme commands: one that steps to the next theme (Ctrl+Alt+T, from every
// window) and one checkable command per loaded theme, the current one checked.
class ViewMenuController : public QObject, public IMenuController {
    Q_OBJECT

public:
    ViewMenuController(AppController* app, WindowMenuController* windowMenu, QObject* parent = nullptr);
    ~ViewMenuController() override;

    [[nodiscard]] noon::Action* toggleThemeAction() const;
    // One per theme, in the theme manager's order.
    [[nodiscard]] const QList<noon::Action*>& themeActions() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
