/*
 * Ties the import controller's signals to rows of the activity list. Starting an import adds a row
 * and files it in m_running under the import's id; the reports that follow look the row up by that
 * id and are dropped when there is none. Finishing and cancelling both take the entry out, so that
 * later reports for the id find nothing, and then swap the row for a result or remove it. The
 * entries hold guarded pointers, as a row's widgets may be destroyed while its import still runs.
 */
#include "dusk/windows/TaskManagerWidget.h"

#include "dusk/core/ImporterController.h"
#include "dusk/core/MessageStatus.h"
#include "dusk/core/SystemController.h"
#include "dusk/core/Translate.h"
#include "dusk/widgets/StatusWidgets.h"
#include "dusk/windows/ListItemWidget.h"
#include "dusk/windows/ProgressItemWidget.h"

namespace quorin::dusk {

TaskManagerWidget::TaskManagerWidget(SystemController* system, QWidget* parent)
    : ActivityMonitorWidget(parent) {
    ImporterController* importer = &system->importerController();
    connect(importer,
            qOverload<foundation::Uid, QString, std::function<void()>>(&ImporterController::importStarted),
            this, &TaskManagerWidget::onStarted);
    connect(importer, &ImporterController::taskProgressed, this,
            [this](const foundation::Uid& uid, double progress, uint step, const QString& description) {
                // The entry can outlive its widget: the QPointer turns null when the item is
                // destroyed, so both the lookup and the item are tested before use.
                if (Running* running = find(uid); running && running->item) {
                    running->item->setStep(step, progress);
                    running->item->setDescription(description);
                }
            });
    connect(importer, qOverload<foundation::Uid, double>(&ImporterController::importProgressed), this,
            [this](const foundation::Uid& uid, double progress) {
                if (Running* running = find(uid); running && running->item) {
                    running->item->setProgress(progress);
                }
            });
    connect(importer, qOverload<foundation::Uid>(&ImporterController::importCancelling), this,
            &TaskManagerWidget::onCancelling);
    connect(importer, &ImporterController::importFinished, this, &TaskManagerWidget::onFinished);
    connect(importer, qOverload<foundation::Uid>(&ImporterController::importCancelled), this,
            &TaskManagerWidget::onCancelled);
    // Clearing the document acts as the delete-all button, also while it is disabled.
    connect(system, &SystemController::documentClearing, this,
            [this] { emit deleteAllButton()->clicked(false); });
}

TaskManagerWidget::~TaskManagerWidget() = default;

// The pointer leads into the map's own node. It survives the insertion of other imports but
// dangles once this import's entry is erased, so callers use it at once and do not keep it.
TaskManagerWidget::Running* TaskManagerWidget::find(const foundation::Uid& uid) {
    const auto found = m_running.find(uid);
    return found == m_running.end() ? nullptr : &found->second;
}

void TaskManagerWidget::onStarted(const foundation::Uid& uid, const QString& label,
                                  const std::function<void()>& cancel) {
    auto* item = new ProgressItemWidget;
    item->setTitle(translate("Progress", "TXT_Importing", "Importing") + QLatin1Char(' ') + label);
    item->setProgress(0.0);
    item->setCancelFunction(cancel);
    ListItemWidget* row = addRow(item);
    // A second start with the same id overwrites the entry, and reports then reach the newer row
    // alone.
    m_running[uid] = Running{item, row};
}

// Changes the row's texts and progress but keeps the map entry, because the import still has to
// report its end through onCancelled or onFinished.
void TaskManagerWidget::onCancelling(const foundation::Uid& uid) {
    Running* running = find(uid);
    if (!running || !running->item) {
        return;
    }
    ProgressItemWidget* item = running->item;
    item->setStepText(translate("Progress", "TXT_CancellingTask", "Cancelling task..."));
    item->setDescription(
        translate("Progress", "TXT_TakeFewMinutes", "This operation may take a few minutes"));
    item->setBusy(true);
    item->setProgress(-1.0);
}

void TaskManagerWidget::onFinished(const foundation::Uid& uid, const MessageStatus& status) {
    const auto found = m_running.find(uid);
    if (found == m_running.end()) {
        return;
    }
    // Copied out before the erase, which destroys the entry that found points to.
    const QPointer<ListItemWidget> row = found->second.row;
    m_running.erase(found);
    if (!row) {
        return;
    }
    replaceRow(row, new ListItemWidget(new FeedbackStatusWidget(status), status.kind));
}

void TaskManagerWidget::onCancelled(const foundation::Uid& uid) {
    const auto found = m_running.find(uid);
    if (found == m_running.end()) {
        return;
    }
    const QPointer<ListItemWidget> row = found->second.row;
    // The entry goes even when the row's widget is already gone, so the map does not collect ended
    // imports.
    m_running.erase(found);
    if (row) {
        removeRow(row);
    }
}

} // namespace quorin::dusk
