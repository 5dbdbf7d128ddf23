#pragma once

#include "dusk/core/RecentFileModel.h"
#include "dusk/core/SettingsEnums.h"
#include "dusk/shell/IMenuController.h"

#include <QObject>

#include <memory>
#include <vector>

namespace quorin::dawn {
struct ImporterOption;
}

namespace quorin::dusk {

class AppController;
class PreferencesOpener;

// Whether File > Import asks for the options of a file type: always above the Standard level,
// else only when one of the shown options has an editor in the dialog.
[[nodiscard]] bool needsImporterOptionDialog(const std::vector<dawn::ImporterOption>& options,
                                             InterfaceLevel level);

// Why a save failed, in words a user reads, from the reason the document reported (which carries
// the system's own error): no permission to write there, a name too long, a full disk, a missing
// folder; a general sentence for anything else.
[[nodiscard]] QString saveFailureText(const QString& reason, const QString& folder = {});

// The commands on the project as a whole: new, open (by dialog, recent entry or path), import,
// save, save as, preferences and quit. Operations that would replace or close the document are
// guarded against running imports and unsaved changes. Keeps the recently used projects in the
// user settings, newest first, without repeats, at most 10.
class FileMenuController : public QObject, public IMenuController {
    Q_OBJECT

public:
    static constexpr int maxRecentFiles = 10;

    explicit FileMenuController(AppController* controller, QObject* parent = nullptr);
    ~FileMenuController() override;

    [[nodiscard]] noon::Action* newAction() const;
    [[nodiscard]] noon::Action* openAction() const;
    [[nodiscard]] noon::Action* importAction() const;
    [[nodiscard]] noon::Action* saveAction() const;
    [[nodiscard]] noon::Action* saveAsAction() const;
    [[nodiscard]] noon::Action* preferencesAction() const;
    // The one preferences window, which the preferences command opens.
    [[nodiscard]] PreferencesOpener& preferences() const;
    [[nodiscard]] noon::Action* quitAction() const;
    [[nodiscard]] noon::Action* clearRecentFilesAction() const;
    // Newest first.
    [[nodiscard]] const QList<noon::Action*>& recentFileActions() const;

    // Opens a project by path without asking about the current one.
    void open(const QString& path);
    // Opens a recent project as its entry does, wherever it was chosen: a project no longer found
    // is said to be gone, with the offer to remove its entry; otherwise the guard, then the open.
    void openRecent(const QString& path);
    // The guard before the document is replaced: 0 to go on, anything else to stop. Like every
    // save and the close guard, it first ends the edit of the focused box, so that what was
    // typed there is part of the document that is asked about.
    [[nodiscard]] int confirmDiscard();
    // 0 when the application may close now; anything else keeps it open.
    [[nodiscard]] int confirmClose();
    // Imports the files in order, asking for each file type's options as File > Import does
    // after its file dialog.
    void importFiles(const QStringList& paths);
    // Drops the entry of the item's path from the recent files.
    void removeRecentFile(const RecentFileModel::RecentFileItem& item);

signals:
    void recentFilesActionsChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
