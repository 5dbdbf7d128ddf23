#pragma once

#include "dusk/core/ItemRoles.h"
#include "dusk/core/MessageStatus.h"

#include "asset/AssetLibrary.h"
#include "asset/ImporterObserver.h"
#include "system/System.h"

#include "foundation/id/Uid.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quorin::dawn {
class Document;
}

namespace quorin::dusk {

// Brings the asset library's import events to the interface as signals, every one carrying the
// import's id first, and asks the user (through the folder chooser) where to look for a file an
// import misses. Every started import ends in exactly one of importFinished or importCancelled,
// so that a task row never stays running; an import that finished without some of the files its
// source names ends as a warning that lists them.
class ImporterController : public QObject, public dawn::ImporterObserver, public dawn::SystemObserver {
    Q_OBJECT

public:
    ImporterController(dawn::System* system, QObject* parent = nullptr);
    ~ImporterController() override;

    // dawn::ImporterObserver
    void importerAdded(dawn::AssetLibrary& library, const foundation::Uid& importer) override;
    void importCancelled(dawn::AssetLibrary& library, const foundation::Uid& importer) override;
    void importStarted(dawn::AssetLibrary& library, const foundation::Uid& importer) override;
    void importCancelling(dawn::AssetLibrary& library, const foundation::Uid& importer) override;
    void importFailed(const dawn::ImporterDescriptor& descriptor) override;
    void fileNotFound(const std::string& name, std::vector<std::filesystem::path>& paths) override;
    void stepProgressed(dawn::AssetLibrary& library, const foundation::Uid& importer, const double& progress,
                        std::int32_t number, std::int32_t stepId) override;
    void importProgressed(dawn::AssetLibrary& library, const foundation::Uid& importer,
                          const double& progress) override;
    // dawn::SystemObserver
    void errorRecorded(std::uint32_t code, const dawn::ImporterDescriptor& source) override;
    // Keeps what a running import left out, so that its end says so.
    void warningReported(const dawn::JournalEntry& entry, const dawn::ImporterDescriptor& source) override;

    // Asks the user which folder to search for the missing file `fileName`: the chosen folder,
    // empty when the question is closed unanswered. It may run a modal event loop.
    using FolderChooser = std::function<QString(const QString& fileName)>;
    // Sets who asks; without one (a program without windows) every question is left unanswered,
    // as if closed, and the file stays missing.
    void setFolderChooser(FolderChooser chooser);

signals:
    void importStarted(quorin::foundation::Uid uid, QString label, std::function<void()> cancelFunc);
    void importFinished(quorin::foundation::Uid uid, quorin::dusk::MessageStatus status);
    void importCancelling(quorin::foundation::Uid uid);
    void importCancelled(quorin::foundation::Uid uid);
    void taskProgressed(quorin::foundation::Uid uid, double progress, uint step, QString description);
    void importProgressed(quorin::foundation::Uid uid, double progress);

private:
    // Asks the user for a folder, outside the engine's tick, and keeps the answer for the
    // import's next question.
    void askForFolder(const std::string& name);
    // The running import an error entry belongs to: by id, else by file (entries about a file
    // carry no import id); the entry's own id when no running import matches.
    [[nodiscard]] foundation::Uid importOf(const dawn::ImporterDescriptor& source) const;
    // Forgets the import; once none runs, the folder answers kept for them go too, so that a
    // later import asks the user again.
    void importEnded(const foundation::Uid& import);

    dawn::AssetLibrary* m_library;
    dawn::System* m_system;
    dawn::Document* m_document;
    // The started imports that have not ended yet, by id text, with their file.
    std::map<std::string, std::filesystem::path> m_running;
    // What each running import left out, by id text: the texts for the user, in order.
    std::map<std::string, QStringList> m_leftOut;
    // The missing files whose question waits for the user, and the answers given (an empty
    // path for a closed dialog).
    std::set<std::string> m_asking;
    std::map<std::string, std::filesystem::path> m_answers;
    FolderChooser m_folderChooser;
};

// The translated description of an import step kind; empty for a kind without one.
[[nodiscard]] QString stepLabel(unsigned stepKind);

} // namespace quorin::dusk

Q_DECLARE_METATYPE(std::function<void()>)
