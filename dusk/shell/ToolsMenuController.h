#pragma once

#include "dusk/shell/IMenuController.h"

#include <QObject>

#include <cstdint>
#include <memory>

namespace quorin::dusk {

class AppController;

// The commands that add to the project: one cached create action per entity kind (shared by the
// menu bar, the self-test and the browsers' create buttons), Purge unused and Run Lua script.
class ToolsMenuController : public QObject, public IMenuController {
    Q_OBJECT

public:
    explicit ToolsMenuController(AppController* controller, QObject* parent = nullptr);
    ~ToolsMenuController() override;

    // The create action of a kind (an Archetype::Type value), made on first request; null, with
    // a warning in the log, for a kind that cannot be created from here.
    [[nodiscard]] noon::Action* createAction(std::uint64_t kind);
    [[nodiscard]] noon::Action* purgeUnusedAction() const;
    [[nodiscard]] noon::Action* runLuaScriptAction() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
