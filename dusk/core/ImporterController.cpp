#include "dusk/core/ImporterController.h"

#include "dusk/core/FilePaths.h"
#include "dusk/core/Translate.h"

#include "asset/AssetLibrary.h"
#include "asset/ImportCodes.h"
#include "document/Document.h"
#include "log/JournalEntry.h"

#include <utility>

namespace quorin::dusk {

namespace {

// How an import's row ends: the title follows the end, so that a refused import never reads as
// finished above its error badge.
MessageStatus importEnd(MessageStatus::Kind kind, const QString& subject, const QString& message) {
    const QString title = kind == MessageStatus::Error
                              ? translate("Notification", "TXT_ImportFailed", "Import failed")
                              : translate("Notification", "TXT_ImportFinished", "Import finished");
    return MessageStatus{kind, title, subject, message};
}

// Why an import stopped, as its row says it. A code whose text names the cause keeps that text,
// translated. Otherwise the importer's own entry says what failed and where (a malformed number on
// line 1, a package that is no database), naming its file as the row does above it: by its name,
// and not again in front of the reason (where an entry about a file carries it); the whole path
// stays in the log. The library's entries about an import (its registration, a step that threw)
// keep their code's text: their words are not meant for the user.
QString importFailureText(const dawn::JournalEntry& entry, const std::filesystem::path& file) {
    const int code = static_cast<int>(entry.code);
    if (messageStatusTextNamesTheCause(code) || entry.category != dawn::kImporterCategory ||
        entry.message.empty()) {
        return messageStatusText(code);
    }
    QString reason = QString::fromStdString(entry.message);
    if (!file.has_filename()) {
        return reason;
    }
    const QString name = QString::fromStdString(file.filename().string());
    if (const QString named = name + QStringLiteral(" : "); reason.startsWith(named)) {
        reason.remove(0, named.size());
    }
    return reason.replace(QString::fromStdString(file.string()), name);
}

std::string uidKey(const foundation::Uid& id) {
    return id.toString();
}

// The first few of what an import left out, one a line, and how many more there are.
QString leftOutSummary(const QStringList& texts) {
    constexpr int kShown = 3;
    QStringList lines = texts.mid(0, kShown);
    if (texts.size() > kShown) {
        lines.append(
            translate("Notification", "TXT_AndMoreLeftOut-%1", "and %1 more").arg(texts.size() - kShown));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString stepLabel(unsigned stepKind) {
    switch (stepKind) {
    case 0: return translate("Progress", "TXT_ProcessFile", "Processing file");
    case 2: return translate("Progress", "TXT_ReadMaterial", "Reading materials");
    case 3: return translate("Progress", "TXT_ReadLayer", "Reading layers");
    case 4: return translate("Progress", "TXT_ReadObj", "Reading object definitions");
    case 5: return translate("Progress", "TXT_ReadMesh", "Reading meshes");
    case 6: return translate("Progress", "TXT_ReadLight", "Reading lights");
    case 8: return translate("Progress", "TXT_ReadHeliodon", "Reading heliodons");
    case 9: return translate("Progress", "TXT_ReadPersView", "Reading perspective views");
    case 10: return translate("Progress", "TXT_ReadPanoView", "Reading panorama views");
    case 11: return translate("Progress", "TXT_ProcessPersView", "Processing perspective views");
    case 12: return translate("Progress", "TXT_ProcessPanoView", "Processing panorama views");
    case 13: return translate("Progress", "TXT_ReadTexture", "Reading textures");
    case 14:
    case 15: return translate("Progress", "TXT_Clean", "Finalization");
    default: return {};
    }
}

ImporterController::ImporterController(dawn::System* system, QObject* parent)
    : QObject(parent),
      dawn::ImporterObserver(system->document().assetLibrary()),
      dawn::SystemObserver(*system),
      m_library(&system->document().assetLibrary()),
      m_system(system),
      m_document(&system->document()) {
    registerItemMetaTypes();
    registerMessageStatus();
    qRegisterMetaType<std::function<void()>>("std::function<void()>");
}

// The observer bases detach in reverse order of construction: from the System first, then from
// the library. A question still up goes with the controller that would take its answer.
ImporterController::~ImporterController() {
    const auto questions = std::exchange(m_questions, {});
    for (const auto& [key, question] : questions) {
        closeQuestion(question);
    }
}

void ImporterController::importStarted(dawn::AssetLibrary& library, const foundation::Uid& importer) {
    const auto descriptor = library.importerDescriptor(importer);
    const QString name = descriptor ? QString::fromStdString(descriptor->name) : QString();
    m_running[uidKey(importer)] = descriptor ? descriptor->path : std::filesystem::path();
    dawn::AssetLibrary* held = &library;
    emit importStarted(importer, name, [held, importer] { held->cancelImport(importer); });
}

void ImporterController::importCancelling(dawn::AssetLibrary& /*library*/, const foundation::Uid& importer) {
    emit importCancelling(importer);
}

void ImporterController::importCancelled(dawn::AssetLibrary& /*library*/, const foundation::Uid& importer) {
    importEnded(importer);
    emit importCancelled(importer);
}

void ImporterController::stepProgressed(dawn::AssetLibrary& /*library*/, const foundation::Uid& importer,
                                        const double& progress, std::int32_t number, std::int32_t stepId) {
    emit taskProgressed(importer, progress, static_cast<uint>(number), stepLabel(static_cast<unsigned>(stepId)));
}

void ImporterController::importProgressed(dawn::AssetLibrary& /*library*/, const foundation::Uid& importer,
                                          const double& progress) {
    emit importProgressed(importer, progress);
}

void ImporterController::importerAdded(dawn::AssetLibrary& library, const foundation::Uid& importer) {
    const auto descriptor = library.importerDescriptor(importer);
    const QString name = descriptor ? QString::fromStdString(descriptor->name) : QString();
    const auto leftOut = m_leftOut.find(uidKey(importer));
    const MessageStatus status =
        leftOut == m_leftOut.end()
            ? importEnd(MessageStatus::Success, name, {})
            : importEnd(MessageStatus::Warning, name, leftOutSummary(leftOut->second.texts));
    importEnded(importer);
    emit importFinished(importer, status);
    m_document->requestAutoSave();
}

void ImporterController::importFailed(const dawn::ImporterDescriptor& descriptor) {
    // An import read back from the project that could not run again: it ends here as an error,
    // so that its row does not stay running.
    importEnded(descriptor.id);
    emit importFinished(
        descriptor.id,
        importEnd(MessageStatus::Error, QString::fromStdString(descriptor.name), messageStatusText(2)));
}

foundation::Uid ImporterController::importOf(const dawn::ImporterDescriptor& source) const {
    if (m_running.count(uidKey(source.id)) != 0) {
        return source.id;
    }
    if (!source.path.empty()) {
        for (const auto& [key, path] : m_running) {
            if (path == source.path) {
                return foundation::Uid::fromString(key).value_or(source.id);
            }
        }
    }
    return source.id;
}

void ImporterController::importEnded(const foundation::Uid& import) {
    const std::string key = uidKey(import);
    // Its question, when still up, asks about nothing any more: it goes at once.
    if (const auto question = m_questions.find(key); question != m_questions.end()) {
        const QPointer<QObject> window = question->second;
        m_questions.erase(question);
        closeQuestion(window);
    }
    m_running.erase(key);
    m_leftOut.erase(key);
    m_answers.erase(key);
}

void ImporterController::closeQuestion(QObject* question) {
    if (question == nullptr) {
        return;
    }
    // A window closes through its slot, which the controller reaches without knowing widgets.
    QMetaObject::invokeMethod(question, "close", Qt::DirectConnection);
    question->deleteLater();
}

void ImporterController::errorReported(const dawn::JournalEntry& entry,
                                       const dawn::ImporterDescriptor& source) {
    const foundation::Uid import = importOf(source);
    const auto running = m_running.find(uidKey(import));
    const std::filesystem::path file = running != m_running.end() ? running->second : source.path;
    importEnded(import);
    emit importFinished(import, importEnd(MessageStatus::Error, QString::fromStdString(source.name),
                                          importFailureText(entry, file)));
}

void ImporterController::warningReported(const dawn::JournalEntry& entry,
                                         const dawn::ImporterDescriptor& source) {
    if (!dawn::isLeftOutCode(entry.code)) {
        return;
    }
    const foundation::Uid import = importOf(source);
    const std::string key = uidKey(import);
    if (m_running.count(key) == 0) {
        return;
    }
    const QString text = leftOutText(static_cast<int>(entry.code), QString::fromStdString(entry.subject));
    LeftOut& leftOut = m_leftOut[key];
    if (!leftOut.seen.contains(text)) {
        leftOut.seen.insert(text);
        leftOut.texts.append(text);
    }
}

void ImporterController::fileNotFound(const foundation::Uid& importer, const std::string& name,
                                      std::vector<std::filesystem::path>& paths) {
    const std::string key = uidKey(importer);
    if (const auto answer = m_answers.find(key); answer != m_answers.end()) {
        if (!answer->second.empty()) {
            paths.push_back(answer->second);
        }
        m_answers.erase(answer);
        return;
    }
    if (!m_question) {
        return;
    }
    // The import waits and is asked again at the library's next poll, until the user answers.
    m_library->postponeMissingFileAnswer();
    if (m_questions.count(key) != 0) {
        return;
    }
    const QPointer<ImporterController> alive(this);
    QObject* question = m_question(QString::fromStdString(name), [alive, importer](const QString& folder) {
        if (alive) {
            alive->keepAnswer(importer, folder);
        }
    });
    if (question == nullptr) {
        // Nothing was asked: the files are left out at the next poll.
        keepAnswer(importer, {});
        return;
    }
    m_questions[key] = question;
}

void ImporterController::setMissingFilesQuestion(MissingFilesQuestion question) {
    m_question = std::move(question);
}

void ImporterController::keepAnswer(const foundation::Uid& import, const QString& folder) {
    const std::string key = uidKey(import);
    m_questions.erase(key);
    // The same conversion the File > Import command applies to the files it imports: any
    // letter of the folder's name crosses as UTF-8.
    m_answers[key] = folder.isEmpty() ? std::filesystem::path() : toFilePath(folder);
}

} // namespace quorin::dusk
