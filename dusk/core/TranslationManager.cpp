/*
 * Offers the translation files of one folder as a list model and keeps the chosen language
 * installed in the application. Two translators work side by side, one for the program's texts and
 * one for Qt's own. Taking a folder scans it, picks the best language found and loads it; choosing
 * a language loads both files, then saves the code in the settings and signals the change. The
 * constructor loads nothing: initFromSettings() or setSourceDirectory() starts the first scan.
 */
#include "dusk/core/TranslationManager.h"

#include "dusk/core/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTranslator>

#include <functional>

namespace quorin::dusk {

struct TranslationManager::Impl {
    explicit Impl(InterfaceSettings& interfaceSettings, QObject* owner)
        : settings(interfaceSettings), appTranslator(new QTranslator(owner)),
          qtTranslator(new QTranslator(owner)) {}

    // Held by reference and written on each change of language, so the settings must outlive the
    // manager.
    InterfaceSettings& settings;
    QString currentTranslation;
    // File names without ".qm", in name order; the entry at position n is row n of the model.
    QStringList availableTranslations;
    QDir sourceDirectory{QString()};
    // Children of the model: they stay installed until the model goes.
    QTranslator* appTranslator;
    QTranslator* qtTranslator;
};

namespace {

// Loads into a new translator and, only when that succeeds, installs it in place of `current`
// (searched first). A failed QTranslator::load empties the translator it is called on, so the
// installed one is never reloaded: a language whose file cannot be read keeps the texts shown.
bool replaceWithLoaded(QTranslator*& current, QObject* owner, const std::function<bool(QTranslator&)>& load) {
    auto* loaded = new QTranslator(owner);
    // The translator is installed only after a successful load; if either step fails, the new one
    // is deleted and `current` is left as it was.
    if (!load(*loaded) || !QCoreApplication::installTranslator(loaded)) {
        delete loaded;
        return false;
    }
    // The old translator goes only after the new one is in place, so there is no moment without
    // texts.
    QCoreApplication::removeTranslator(current);
    delete current;
    // `current` refers to the pointer in Impl, which must not keep the deleted address.
    current = loaded;
    return true;
}

QString programTranslationsFolder() {
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/translations")).absolutePath();
}

} // namespace

TranslationManager::TranslationManager(InterfaceSettings& settings, QObject* parent)
    : QAbstractListModel(parent), m_impl(std::make_unique<Impl>(settings, this)) {
    connect(this, &QAbstractItemModel::rowsInserted, this, &TranslationManager::rowCountChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &TranslationManager::rowCountChanged);
}

TranslationManager::~TranslationManager() {
    // Only uninstalls them; as children of the manager they are deleted later, by the QObject
    // base, when m_impl is already gone.
    QCoreApplication::removeTranslator(m_impl->appTranslator);
    QCoreApplication::removeTranslator(m_impl->qtTranslator);
}

void TranslationManager::initFromSettings() {
    // Set before the folder is taken, because takeSourceDirectory() reads it as the language to
    // prefer.
    m_impl->currentTranslation = m_impl->settings.language();
    const QString folder = programTranslationsFolder();
    if (QDir(folder) != m_impl->sourceDirectory) {
        takeSourceDirectory(folder);
    }
}

QStringList TranslationManager::availableTranslations() const {
    return m_impl->availableTranslations;
}

QString TranslationManager::currentTranslation() const {
    return m_impl->currentTranslation;
}

QString TranslationManager::sourceDirectory() const {
    return m_impl->sourceDirectory.absolutePath();
}

int TranslationManager::count() const {
    return static_cast<int>(m_impl->availableTranslations.size());
}

void TranslationManager::setSourceDirectory(const QString& directory) {
    // The same folder is not scanned again, so files added to it meanwhile do not appear in the
    // list.
    if (QDir(directory) == m_impl->sourceDirectory) {
        return;
    }
    takeSourceDirectory(directory);
}

void TranslationManager::takeSourceDirectory(const QString& directory) {
    m_impl->sourceDirectory = QDir(directory);
    emit sourceDirectoryChanged();
    // The reset spans the scan and the choice of language, since both the rows and the current one
    // may change.
    beginResetModel();
    rescan();
    const QString best = bestTranslation(m_impl->currentTranslation);
    // The same code in a new folder means other files. Without this clearing,
    // setCurrentTranslation() would take it for no change and keep the old folder's texts.
    m_impl->currentTranslation.clear();
    setCurrentTranslation(best);
    endResetModel();
}

void TranslationManager::rescan() {
    m_impl->availableTranslations.clear();
    const QStringList files = m_impl->sourceDirectory.entryList(
        {QStringLiteral("*.qm")}, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& file : files) {
        const QString code = QFileInfo(file).completeBaseName();
        // Files such as "qtbase_fr.qm" hold Qt's own texts and are no choice for the user; they
        // are loaded along with the chosen language. "fr_FR.qm" is listed as "fr_FR".
        if (!code.startsWith(QLatin1String("qt"))) {
            m_impl->availableTranslations.append(code);
        }
    }
    emit availableTranslationsChanged();
}

QString TranslationManager::bestTranslation(const QString& requested) const {
    const QStringList& available = m_impl->availableTranslations;
    if (available.isEmpty()) {
        return {};
    }
    // Tried in order, by exact name: with "en_US" and "fr_FR" in the folder, a request for "de_DE"
    // on a French system gives "fr_FR". A bare "fr" would not match "fr_FR".
    for (const QString& candidate : {requested, QLocale::system().name(), QLocale(QLocale::English).name()}) {
        if (available.contains(candidate)) {
            return candidate;
        }
    }
    return available.front();
}

void TranslationManager::setCurrentTranslation(const QString& code) {
    // An empty, unchanged or unlisted code is ignored without a signal.
    if (code.isEmpty() || code == m_impl->currentTranslation ||
        !m_impl->availableTranslations.contains(code)) {
        return;
    }
    const QString folder = m_impl->sourceDirectory.absolutePath();
    bool installed = false;
    // The call stands to the left of ||, here and below, so that it always runs; on the right, a
    // first success would skip the second file.
    installed = replaceWithLoaded(m_impl->appTranslator, this,
                                  [&](QTranslator& translator) { return translator.load(code, folder); }) ||
                installed;
    installed = replaceWithLoaded(m_impl->qtTranslator, this,
                                  [&](QTranslator& translator) {
                                      // Loading by locale also tries shorter names, so "fr_FR" can
                                      // find "qtbase_fr.qm".
                                      return translator.load(QLocale(code), QStringLiteral("qtbase"),
                                                             QStringLiteral("_"), folder);
                                  }) ||
                installed;
    // One file of the two is enough. When neither loads, the old language stays and nothing is
    // saved or signalled.
    if (!installed) {
        return;
    }
    // Stored before the signal, so that receivers asking for the current translation get the new
    // code.
    m_impl->currentTranslation = code;
    m_impl->settings.setLanguage(code);
    emit currentTranslationChanged();
}

QString TranslationManager::nativeLanguageName(const QString& code) {
    return QLocale(code).nativeLanguageName();
}

int TranslationManager::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant TranslationManager::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) {
        return {};
    }
    const QString& code = m_impl->availableTranslations.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Each language is shown by its own name for itself, while TranslationRole gives the code
        // that setCurrentTranslation() accepts.
        return nativeLanguageName(code);
    case TranslationRole:
        return code;
    default:
        return {};
    }
}

Qt::ItemFlags TranslationManager::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> TranslationManager::roleNames() const {
    // These are the names by which QML delegates reach the two roles that data() answers.
    static const QHash<int, QByteArray> names{{Qt::DisplayRole, "display"}, {TranslationRole, "translation"}};
    return names;
}

} // namespace quorin::dusk
