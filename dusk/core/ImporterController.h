#pragma once

#include "dusk/core/ItemRoles.h"
#include "dusk/core/MessageStatus.h"

#include "asset/AssetLibrary.h"
#include "asset/ImporterObserver.h"
#include "system/System.h"

#include "foundation/id/Uid.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quorin::dawn {
class Document;
}

namespace quorin::dusk {

// Brings the asset library's import events to the interface as signals, every one carrying the
// import's id first, and asks the user once per import about the files it misses: a folder to
// search, or leave them all out. Every started import ends in exactly one of importFinished or
// importCancelled, so that a task row never stays running; an import that finished without some
// of the files its source names ends as a warning that lists them, and a refused import ends as
// a failure that gives the importer's reason.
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
    void fileNotFound(const foundation::Uid& importer, const std::string& name,
                      std::vector<std::filesystem::path>& paths) override;
    void stepProgressed(dawn::AssetLibrary& library, const foundation::Uid& importer, const double& progress,
                        std::int32_t number, std::int32_t stepId) override;
    void importProgressed(dawn::AssetLibrary& library, const foundation::Uid& importer,
                          const double& progress) override;
    // dawn::SystemObserver
    // An error entry ends the import it belongs to, with the reason the entry gives.
    void errorReported(const dawn::JournalEntry& entry, const dawn::ImporterDescriptor& source) override;
    // Keeps what a running import left out, so that its end says so.
    void warningReported(const dawn::JournalEntry& entry, const dawn::ImporterDescriptor& source) override;

    // Asks the user about the files an import misses, `fileName` the first of them, and returns
    // at once: the window of the question, which must not block the program (Quit and the
    // import's Cancel stay reachable while it is up). The user's answer goes to `answer`: the
    // folder to search, or an empty text to leave out every file the import misses. The window
    // is closed when the import ends first.
    using MissingFilesQuestion =
        std::function<QObject*(const QString& fileName, std::function<void(const QString& folder)> answer)>;
    // Sets who asks; without one (a program without windows) nobody is asked and the files an
    // import misses are left out.
    void setMissingFilesQuestion(MissingFilesQuestion question);

signals:
    void importStarted(quorin::foundation::Uid uid, QString label, std::function<void()> cancelFunc);
    void importFinished(quorin::foundation::Uid uid, quorin::dusk::MessageStatus status);
    void importCancelling(quorin::foundation::Uid uid);
    void importCancelled(quorin::foundation::Uid uid);
    void taskProgressed(quorin::foundation::Uid uid, double progress, uint step, QString description);
    void importProgressed(quorin::foundation::Uid uid, double progress);

private:
    // Closes a question's window and lets it go.
    static void closeQuestion(QObject* question);
    // Keeps the answer to the import's question, for the library's next poll.
    void keepAnswer(const foundation::Uid& import, const QString& folder);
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
    // What a running import left out: the texts for the user, in order, each once.
    struct LeftOut {
        QStringList texts;
        QSet<QString> seen;
    };
    std::map<std::string, LeftOut> m_leftOut;
    // By import id text: the questions up, and the answers given that the library has not taken
    // yet (an empty path to leave the files out).
    std::map<std::string, QPointer<QObject>> m_questions;
    std::map<std::string, std::filesystem::path> m_answers;
    MissingFilesQuestion m_question;
};

// The translated description of an import step kind; empty for a kind without one.
[[nodiscard]] QString stepLabel(unsigned stepKind);

} // namespace quorin::dusk

Q_DECLARE_METATYPE(std::function<void()>)
