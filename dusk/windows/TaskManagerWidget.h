#pragma once

#include "dusk/windows/ActivityMonitorWidget.h"

#include "foundation/id/Uid.h"

#include <QPointer>

#include <unordered_map>

namespace quorin::dusk {

struct MessageStatus;
class SystemController;

// The activity monitor of imports: a progress row for every import the importer controller
// starts, following its progress and cancellation, turned into a result row when it finishes
// and removed when it is cancelled. Clearing the document deletes the finished rows and asks
// the running imports to cancel.
class TaskManagerWidget : public ActivityMonitorWidget {
    Q_OBJECT

public:
    explicit TaskManagerWidget(SystemController* system, QWidget* parent = nullptr);
    ~TaskManagerWidget() override;

private:
    // The row of one running import and its content.
    struct Running {
        QPointer<ProgressItemWidget> item;
        QPointer<ListItemWidget> row;
    };

    void onStarted(const foundation::Uid& uid, const QString& label, const std::function<void()>& cancel);
    void onFinished(const foundation::Uid& uid, const MessageStatus& status);
    void onCancelling(const foundation::Uid& uid);
    void onCancelled(const foundation::Uid& uid);
    // The running row of an import; null for another import's id.
    [[nodiscard]] Running* find(const foundation::Uid& uid);

    // Every import's signals arrive once and are handed to its row by id, so that a report costs
    // the same with one import running as with hundreds.
    std::unordered_map<foundation::Uid, Running> m_running;
};

} // namespace quorin::dusk
