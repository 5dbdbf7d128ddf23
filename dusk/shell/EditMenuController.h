#pragma once

#include "dusk/shell/IMenuController.h"

#include <QObject>

#include <memory>

namespace quorin::dusk {

class AppController;

// Undo and redo on the document's history, copy and paste (which only log for now) and the five
// navigation modes of the viewport's left button. The mode actions act as one exclusive group
// whose state the general settings own.
class EditMenuController : public QObject, public IMenuController {
    Q_OBJECT

public:
    explicit EditMenuController(AppController* controller, QObject* parent = nullptr);
    ~EditMenuController() override;

    [[nodiscard]] noon::Action* undoAction() const;
    [[nodiscard]] noon::Action* redoAction() const;
    [[nodiscard]] noon::Action* copyAction() const;
    [[nodiscard]] noon::Action* pasteAction() const;
    // In ActionMode order.
    [[nodiscard]] const QList<noon::Action*>& actionModeActions() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
