#pragma once

#include "document/Document.h"

#include "foundation/observer/SubjectObserver.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quorin::dawn {

// Told of what happens to the document as a whole: its content replaced, loaded or saved, its
// name, undo history and modified state changed.
class DocumentObserver : public foundation::SubjectObserver<Document, DocumentObserver> {
public:
    using SubjectObserver::SubjectObserver;

    // The content is about to be emptied.
    virtual void clearing() {}
    // A new document's default entities exist.
    virtual void defaultsCreated() {}
    // A project (its path) or a backup (an empty path) has been loaded.
    virtual void loaded(const std::filesystem::path& /*path*/) {}
    // Follows `loaded` when the project opened but parts of it could not be read and are left out:
    // one sentence a user can read for each.
    virtual void partsLeftOut(const std::filesystem::path& /*path*/, const std::vector<std::string>& /*parts*/) {}
    // The project at the path could not be opened, for the reason given (a text a user can
    // read: the file and what is wrong with it); a new document follows.
    virtual void loadFailed(const std::filesystem::path& /*path*/, const std::string& /*reason*/) {}
    virtual void aboutToSave() {}
    virtual void saved() {}
    // An auto-save could not write the backup, for the reason given. Told once for a run of
    // failing auto-saves: the next failure after one that succeeded is told again.
    virtual void autoSaveFailed(const std::string& /*reason*/) {}
    virtual void nameChanged(const std::string& /*name*/) {}
    virtual void historyChanged() {}
    virtual void modifiedChanged() {}
    // Every part of the document reported itself cleared.
    virtual void cleared() {}
    // An open or a backup reload is about to replace the content.
    virtual void aboutToReplace() {}
    // An undo, a redo or a batch of new commands is about to change the content, and has changed
    // it in full: the entity notifications in between belong to one step of the history, which a
    // view may take in at once instead of change by change.
    virtual void historyStepStarting() {}
    virtual void historyStepApplied() {}

protected:
    ~DocumentObserver() = default;
};

} // namespace quorin::dawn
