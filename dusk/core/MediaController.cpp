#include "dusk/core/MediaController.h"

#include "dusk/core/AssetHelper.h"
#include "dusk/core/IconResources.h"
#include "dusk/core/MediaStoreModel.h"
#include "dusk/core/ModelController.h"
#include "dusk/core/SearchProxyModel.h"
#include "dusk/core/StoreTexts.h"
#include "dusk/core/Translate.h"

#include "asset/AssetLibrary.h"
#include "document/Document.h"
#include "document/MediaEnums.h"
#include "io/Thumbnail.h"
#include "system/System.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QPainter>
#include <QStandardItemModel>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace quorin::dusk {

// Hears the media manager for the controller. The controller's signals carry the names of the
// manager's callbacks (creditsChanged among them), so the observer is a part of its own.
class MediaController::ManagerObserver final : public dawn::MediaManagerObserver {
public:
    ManagerObserver(dawn::MediaManager& manager, MediaController& owner)
        : MediaManagerObserver(manager), m_owner(owner) {}
    ~ManagerObserver() = default;

    void searchDone(dawn::MediaManager& sender, const std::vector<dawn::MediaInfo>& page,
                    const std::vector<dawn::TagInfo>& tags) override {
        m_owner.searchDone(sender, page, tags);
    }
    void nextPageDone(dawn::MediaManager& sender, const std::vector<dawn::MediaInfo>& page) override {
        m_owner.nextPageDone(sender, page);
    }
    void coverReceived(dawn::MediaManager& sender, const std::string& id,
                       const dawn::ThumbnailImpl& cover) override {
        m_owner.coverReceived(sender, id, cover);
    }
    void mediaDownloaded(dawn::MediaManager& sender, const std::string& id) override {
        m_owner.mediaDownloaded(sender, id);
    }
    void mediaBought(dawn::MediaManager& sender, const std::string& id) override {
        m_owner.mediaBought(sender, id);
    }
    void suggestionsReceived(dawn::MediaManager& sender, const std::vector<dawn::MediaInfo>& medias,
                             const std::vector<dawn::TagInfo>& tags) override {
        m_owner.suggestionsReceived(sender, medias, tags);
    }
    void mediaInfoAvailable(dawn::MediaManager& sender, const dawn::MediaInfo& info) override {
        m_owner.mediaInfoAvailable(sender, info);
    }
    void creditsChanged(std::int32_t credits) override { m_owner.creditsReported(credits); }
    void downloadStarted(dawn::MediaManager& sender, const std::string& id) override {
        m_owner.downloadStarted(sender, id);
    }
    void downloadProgressed(const std::string& id, std::uint64_t received, std::uint64_t total) override {
        m_owner.downloadProgressed(id, received, total);
    }
    void mediaListChanged() override { m_owner.mediaListChanged(); }
    void searchFailed(dawn::MediaManager& sender, HttpError error) override {
        m_owner.searchFailed(sender, error);
    }
    void nextPageFailed(dawn::MediaManager& sender, HttpError error) override {
        m_owner.nextPageFailed(sender, error);
    }
    void coverFailed(dawn::MediaManager& sender, HttpError error, const std::string& id) override {
        m_owner.coverFailed(sender, error, id);
    }
    void downloadFailed(dawn::MediaManager& sender, HttpError error, const std::string& id) override {
        m_owner.downloadFailed(sender, error, id);
    }
    void buyFailed(dawn::MediaManager& sender, HttpError error, const std::string& id) override {
        m_owner.buyFailed(sender, error, id);
    }
    void suggestFailed(dawn::MediaManager& sender, HttpError error) override {
        m_owner.suggestFailed(sender, error);
    }
    void mediaInfoFailed(dawn::MediaManager& sender, HttpError error, const std::string& id) override {
        m_owner.mediaInfoFailed(sender, error, id);
    }

private:
    MediaController& m_owner;
};

struct MediaController::Private {
    Private(MediaController* owner, dawn::System* system, const QString& interfaceLanguage)
        : owner(owner), storeLanguage(storeLanguageFor(interfaceLanguage)), proxy(&model),
          modelController(&system->document(), &proxy), mediaManager(&system->mediaManager()),
          document(&system->document()), suggestionModel(new QStandardItemModel(owner)) {
        model.setLanguageCode(dawn::languageCode(static_cast<dawn::Language>(storeLanguage.key)));
    }

    // The destruction order of the members below: model controller, proxy, model, the rest.
    MediaController* owner;
    QMap<QString, dawn::TagInfo> tagSuggestions;
    QMap<QString, dawn::MediaInfo> mediaSuggestions;
    std::vector<dawn::TagInfo> tags;
    std::int32_t sortOrder = 3;
    std::int32_t typeFilter = 0;
    QString searchText;
    StoreLanguage storeLanguage;
    MediaStoreModel model;
    SearchProxyModel proxy;
    ModelController modelController;
    dawn::MediaManager* mediaManager;
    dawn::Document* document;
    QStandardItemModel* suggestionModel;
    // The uuids of the started downloads not yet ended, one entry per start: a download is
    // counted down only once, and only when it was counted up, so the count never wraps.
    std::multiset<std::string> downloading;
    // The cover of every record whose cover failed.
    QPixmap closedCover;
    // The account whose sign-ins the store follows; null in tests that build the store alone.
    QuorinIdController* account = nullptr;
    // The uuids of the purchases sent and not answered yet: a second purchase of the same item
    // would be refused by the store at best and charged twice at worst.
    std::set<std::string> purchasing;
    // The account client's sign-in under which the list was last searched.
    std::uint64_t searchedSignIn = 0;
    std::optional<StoreFailure> storeFailure;
    // The text whose suggestions were asked for last: suggestions for another text than the
    // one in the line are not offered. None once a search was made since: the search ends the
    // suggestions of its text, whose answer must not open over its results.
    std::optional<QString> suggestedText;

    [[nodiscard]] std::string languageCode() const { return model.languageCode(); }

    [[nodiscard]] std::string tagFilter() const {
        std::string text;
        for (const dawn::TagInfo& tag : tags) {
            if (!text.empty()) {
                text += ',';
            }
            text += tag.id.uuid;
        }
        return text;
    }
};

MediaController::StoreLanguage storeLanguageFor(const QString& interfaceLanguage) {
    static const std::map<std::int32_t, QLocale> table = {
        {1, QLocale(QLocale::English, QLocale::UnitedStates)},
        {3, QLocale(QLocale::French)},
    };
    const QLocale wanted(interfaceLanguage);
    for (const auto& [key, locale] : table) {
        if (locale.language() == wanted.language()) {
            return {key, locale};
        }
    }
    // Labels of other languages fall back to English in the records themselves.
    return {1, table.at(1)};
}

MediaController::MediaController(QuorinIdController* account, dawn::System* system,
                                 const QString& interfaceLanguage, QObject* parent)
    : QObject(parent), m_mediaManager(&system->mediaManager()) {
    registerItemMetaTypes();
    registerAccountMetaTypes();
    initIconResources();
    qRegisterMetaType<dawn::TagInfo>("quorin::dawn::TagInfo");
    qRegisterMetaType<std::string>("std::string");
    d = std::make_unique<Private>(this, system, interfaceLanguage);
    m_observer = std::make_unique<ManagerObserver>(*m_mediaManager, *this);
    d->account = account;
    if (account != nullptr) {
        // The credits of whoever signed in are asked for at once, as the user widgets show them.
        connect(account, &QuorinIdController::signedIn, this, &MediaController::requestCredits);
        connect(account, qOverload<>(&QuorinIdController::logOutDone), this, &MediaController::onLogOutDone);
        connect(account, qOverload<foundation::HttpError>(&QuorinIdController::logOutFailed), this,
                &MediaController::onLogOutFailed);
        // The list follows the sign-in. The media manager, which hears the account client first,
        // announces its list once it opened the user's store; when the user's information failed,
        // or named no store that could be opened, nothing is announced, and the list is searched
        // with the new sign-in all the same, so that it shows what that user owns.
        connect(account, qOverload<foundation::HttpError>(&QuorinIdController::userInfoFailed), this,
                &MediaController::listForThisSignIn);
        connect(account, qOverload<dawn::UserInfo>(&QuorinIdController::userInfoAvailable), this, [this] {
            if (!m_mediaManager->localStorePath()) {
                listForThisSignIn();
            }
        });
    }
}

MediaController::~MediaController() {
    d.reset();
    m_observer.reset();
}

MediaStoreModel* MediaController::mediaStoreModel() const {
    return &d->model;
}
SearchProxyModel* MediaController::proxyModel() const {
    return &d->proxy;
}
ModelController* MediaController::modelController() const {
    return &d->modelController;
}
QStandardItemModel* MediaController::suggestionModel() const {
    return d->suggestionModel;
}
const MediaController::StoreLanguage& MediaController::storeLanguage() const {
    return d->storeLanguage;
}
std::int32_t MediaController::sortOrder() const {
    return d->sortOrder;
}
std::int32_t MediaController::typeFilter() const {
    return d->typeFilter;
}
const QString& MediaController::searchText() const {
    return d->searchText;
}
std::uint32_t MediaController::downloadsInProgress() const {
    return static_cast<std::uint32_t>(d->downloading.size());
}

void MediaController::setSortOrder(std::int32_t order) {
    if (order != d->sortOrder) {
        d->sortOrder = order;
        search();
    }
}

void MediaController::setTypeFilter(std::int32_t filter) {
    if (filter != d->typeFilter) {
        d->typeFilter = filter;
        search();
    }
}

void MediaController::setSearchText(const QString& text) {
    if (text != d->searchText) {
        d->searchText = text;
        emit searchTextChanged(text);
    }
}

std::optional<MediaController::StoreFailure> MediaController::storeFailure() const {
    return d->storeFailure;
}

void MediaController::setStoreFailure(std::optional<StoreFailure> failure) {
    if (failure != d->storeFailure) {
        d->storeFailure = failure;
        emit storeFailureChanged();
    }
}

void MediaController::search() {
    d->suggestedText.reset();
    d->searchedSignIn = m_mediaManager->idManager().signInGeneration();
    const std::string tags = d->tagFilter();
    d->model.clear();
    setStoreFailure(std::nullopt);
    m_mediaManager->search(static_cast<dawn::Language>(d->storeLanguage.key), d->searchText.toStdString(),
                           tags, static_cast<dawn::MediaType>(d->typeFilter), kPageSize,
                           static_cast<dawn::MediaSort>(d->sortOrder));
}

void MediaController::listForThisSignIn() {
    // Once per sign-in: a later search would forget what the items say of the user's actions.
    if (d->searchedSignIn != m_mediaManager->idManager().signInGeneration()) {
        search();
    }
}

void MediaController::nextPage() {
    const std::string tags = d->tagFilter();
    m_mediaManager->nextPage(static_cast<dawn::Language>(d->storeLanguage.key), d->searchText.toStdString(),
                             tags, static_cast<dawn::MediaType>(d->typeFilter), kPageSize,
                             static_cast<dawn::MediaSort>(d->sortOrder));
}

void MediaController::suggest() {
    d->suggestedText = d->searchText;
    m_mediaManager->suggest(static_cast<dawn::Language>(d->storeLanguage.key), d->searchText.toStdString());
}

void MediaController::requestMediaInfo(const dawn::MediaId& id) {
    m_mediaManager->requestMediaInfo(id);
}
void MediaController::requestCredits() {
    m_mediaManager->requestCredits();
}
QuorinIdController* MediaController::accountController() const {
    return d->account;
}
bool MediaController::isPurchasing(const dawn::MediaId& id) const {
    return d->purchasing.count(id.uuid) != 0;
}
bool MediaController::startPurchase(const dawn::MediaId& id) {
    if (!d->purchasing.insert(id.uuid).second) {
        return false;
    }
    emit purchaseStarted(id.uuid);
    return true;
}
void MediaController::buyMedia(const dawn::MediaId& id) {
    if (startPurchase(id)) {
        m_mediaManager->buy(id);
    }
}
void MediaController::buyAndDownloadMedia(const dawn::MediaId& id) {
    if (startPurchase(id)) {
        m_mediaManager->buyAndDownload(id);
    }
}
void MediaController::downloadMedia(const std::string& uuid) {
    m_mediaManager->download(dawn::MediaId(uuid));
}
bool MediaController::isMediaDownloaded(const dawn::MediaId& id) const {
    return m_mediaManager->isDownloaded(id);
}
std::filesystem::path MediaController::mediaFilePath(const dawn::MediaId& id) const {
    return m_mediaManager->packagePath(id);
}

namespace {

// The package path of a media that the signed-in user's own store holds; empty, and said in the
// log, for any other, which is then not imported.
std::filesystem::path importablePath(const dawn::MediaManager& manager, const dawn::MediaId& id) {
    std::filesystem::path path = manager.packagePath(id);
    if (path.empty()) {
        qInfo("Media %s is not in the signed-in user's store: it is not imported", id.uuid.c_str());
    }
    return path;
}

} // namespace

void MediaController::importMedia(const dawn::MediaId& id) {
    if (const std::filesystem::path path = importablePath(*m_mediaManager, id); !path.empty()) {
        d->document->assetLibrary().import(path, {});
    }
}

void MediaController::addMediaToLibrary(const dawn::MediaId& id) {
    if (const std::filesystem::path path = importablePath(*m_mediaManager, id); !path.empty()) {
        d->document->assetLibrary().importList(path, {});
    }
}

void MediaController::setStatus(const std::string& uuid, std::int32_t kind, const QString& title) {
    d->model.setMessageStatus(dawn::MediaId(uuid), MessageStatus{kind, title, {}, {}});
}

void MediaController::addPage(dawn::MediaManager& sender, const std::vector<dawn::MediaInfo>& page) {
    // The page's new rows come as one insertion: the views and the proxy rework their mapping
    // once per page, not once per record.
    d->model.addItems(page);
    for (const dawn::MediaInfo& info : page) {
        // A download under way goes on through a new search: its row shows it running.
        if (d->downloading.count(info.id.uuid) != 0) {
            d->model.setItemState(info.id, MediaStoreModel::State::Downloading);
        }
        sender.requestCover(info.id);
    }
}

void MediaController::searchDone(dawn::MediaManager& sender, const std::vector<dawn::MediaInfo>& page,
                                 const std::vector<dawn::TagInfo>& /*tags*/) {
    addPage(sender, page);
    emit searchDone();
}

void MediaController::nextPageDone(dawn::MediaManager& sender, const std::vector<dawn::MediaInfo>& page) {
    addPage(sender, page);
}

void MediaController::coverReceived(dawn::MediaManager& /*sender*/, const std::string& id,
                                    const dawn::ThumbnailImpl& cover) {
    const QPixmap pixmap =
        AssetHelper::thumbnailPixmap(cover).scaled(200, 200, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    d->model.setCover(dawn::MediaId(id), pixmap);
}

void MediaController::downloadEnded(const std::string& uuid) {
    if (const auto found = d->downloading.find(uuid); found != d->downloading.end()) {
        d->downloading.erase(found);
    }
    emit downloadingMedias(downloadsInProgress());
}

void MediaController::mediaDownloaded(dawn::MediaManager& /*sender*/, const std::string& id) {
    const dawn::MediaId media(id);
    d->model.setItemState(media, MediaStoreModel::State::Idle);
    setStatus(id, MessageStatus::None, {});
    downloadEnded(id);
    dawn::MediaInfo info = d->model.mediaInfo(media);
    if (info.id.uuid == id) {
        info.status = dawn::MediaStatus::Downloaded;
        d->model.updateMediaInfo(info);
    }
    emit mediaDownloaded(id);
}

void MediaController::mediaBought(dawn::MediaManager& sender, const std::string& id) {
    // The item's failure is cleared before anyone hears of the purchase: the listeners read the
    // item's status (the inspector's bubble, the sidebar's error mark).
    d->purchasing.erase(id);
    setStatus(id, MessageStatus::None, {});
    emit mediaBought(id);
    sender.requestCredits();
}

void MediaController::suggestionsReceived(dawn::MediaManager& /*sender*/,
                                          const std::vector<dawn::MediaInfo>& medias,
                                          const std::vector<dawn::TagInfo>& tags) {
    if (d->suggestedText != d->searchText) {
        qInfo("The suggestions for a text searched since or no longer in the search line are dropped");
        return;
    }
    d->suggestionModel->clear();
    d->tagSuggestions.clear();
    d->mediaSuggestions.clear();
    const std::string code = d->languageCode();
    // The rows go into the model in one insertion: the completer that watches it works through
    // the whole list at every insertion it hears of.
    QList<QStandardItem*> rows;
    const QIcon tagIcon(QStringLiteral(":/dusk/resources/icons/16/Action/Search.svg"));
    for (const dawn::TagInfo& tag : tags) {
        // A tag without a label in the store language shows its English one; without either it
        // cannot be offered.
        auto label = tag.labels.find(code);
        if (label == tag.labels.end()) {
            label = tag.labels.find("en");
        }
        if (label == tag.labels.end() || label->second.empty()) {
            continue;
        }
        const QString text = QString::fromStdString(label->second);
        rows.append(new QStandardItem(tagIcon, text));
        d->tagSuggestions.insert(text, tag);
    }
    QHash<std::int32_t, QIcon> typeIcons;
    for (const dawn::MediaInfo& media : medias) {
        const QString text = QString::fromStdString(media.localizedName(code));
        if (text.isEmpty()) {
            continue;
        }
        const auto type = static_cast<std::int32_t>(media.type);
        auto icon = typeIcons.find(type);
        if (icon == typeIcons.end()) {
            icon = typeIcons.insert(type, QIcon(AssetHelper::mediaTypeStoreIconPath(type)));
        }
        rows.append(new QStandardItem(*icon, text));
        d->mediaSuggestions.insert(text, media);
    }
    d->suggestionModel->invisibleRootItem()->appendRows(rows);
    emit suggestionsReceivedFromServer();
}

void MediaController::mediaInfoAvailable(dawn::MediaManager& sender, const dawn::MediaInfo& info) {
    d->model.updateMediaInfo(info);
    sender.requestCover(info.id);
    emit mediaInfoAvailable(info.id.uuid);
}

void MediaController::creditsReported(std::int32_t credits) {
    emit creditsChanged(credits);
}

void MediaController::downloadStarted(dawn::MediaManager& /*sender*/, const std::string& id) {
    d->model.setItemState(dawn::MediaId(id), MediaStoreModel::State::Downloading);
    d->downloading.insert(id);
    emit downloadingMedias(downloadsInProgress());
    emit mediaDownloading(id);
}

void MediaController::downloadProgressed(const std::string& id, std::uint64_t received, std::uint64_t total) {
    emit mediaProgressed(id, received, total);
}

void MediaController::mediaListChanged() {
    search();
}

void MediaController::searchFailed(dawn::MediaManager& sender, foundation::HttpError error) {
    setStoreFailure(StoreFailure{error, sender.lastFault()});
    emit searchFailed(error);
}

void MediaController::nextPageFailed(dawn::MediaManager& sender, foundation::HttpError error) {
    setStoreFailure(StoreFailure{error, sender.lastFault()});
    emit nextPageFailed(error);
}

void MediaController::coverFailed(dawn::MediaManager& /*sender*/, foundation::HttpError error,
                                  const std::string& id) {
    // Drawn once: a page of records without covers fails them all at once.
    if (d->closedCover.isNull()) {
        // In a mid grey, which reads on the light and the dark tile alike (the icon's own black
        // vanishes on the dark one); the cover is made once, whatever the theme.
        d->closedCover = QIcon(QStringLiteral(":/dusk/resources/icons/16/Nav/Close.svg")).pixmap(100, 100);
        QPainter painter(&d->closedCover);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(d->closedCover.rect(), QColor(128, 128, 128));
    }
    d->model.setCover(dawn::MediaId(id), d->closedCover);
    emit coverDownloadFailed(error, id);
}

void MediaController::downloadFailed(dawn::MediaManager& sender, foundation::HttpError error,
                                     const std::string& id) {
    if (d->downloading.count(id) == 0) {
        // A download of a user who signed out: whoever is signed in now has no part in it.
        qInfo("The failure of a download that is no longer followed is dropped: %s", id.c_str());
        return;
    }
    setStatus(id, MessageStatus::Error, downloadFailureText(sender.lastFault()));
    d->model.setItemState(dawn::MediaId(id), MediaStoreModel::State::Idle);
    downloadEnded(id);
    emit mediaDownloadFailed(error, id);
}

void MediaController::buyFailed(dawn::MediaManager& sender, foundation::HttpError error,
                                const std::string& id) {
    d->purchasing.erase(id);
    setStatus(id, MessageStatus::Error, purchaseFailureText(error, sender.lastFault()));
    emit mediaBoughtFailed(error, id);
    sender.requestCredits();
}

void MediaController::suggestFailed(dawn::MediaManager& /*sender*/, foundation::HttpError error) {
    emit suggestFailed(error);
}

void MediaController::mediaInfoFailed(dawn::MediaManager& /*sender*/, foundation::HttpError error,
                                      const std::string& id) {
    emit mediaInfoFailed(error, id);
}

void MediaController::onSuggestSelected(const QString& name) {
    const bool isTag = d->tagSuggestions.contains(name);
    const bool isMedia = d->mediaSuggestions.contains(name);
    if (isMedia && !isTag) {
        setSearchText(name);
        search();
    } else if (isMedia && isTag) {
        setSearchText(name);
        suggest();
    } else if (isTag) {
        setSearchText(QString());
        addTag(d->tagSuggestions.value(name));
    }
}

void MediaController::forgetSignedOutUser() {
    d->purchasing.clear();
    if (!d->downloading.empty()) {
        d->downloading.clear();
        emit downloadingMedias(0);
    }
}

void MediaController::onLogOutDone() {
    forgetSignedOutUser();
    search();
}

void MediaController::onLogOutFailed(foundation::HttpError /*err*/) {
    forgetSignedOutUser();
    search();
}

void MediaController::addTag(const dawn::TagInfo& tag) {
    const bool present = std::any_of(d->tags.cbegin(), d->tags.cend(),
                                     [&](const dawn::TagInfo& held) { return held.id.uuid == tag.id.uuid; });
    if (present) {
        return;
    }
    d->tags.push_back(tag);
    emit tagAdded(tag);
    search();
}

void MediaController::removeTag(const dawn::MediaId& uuid) {
    const auto before = d->tags.size();
    d->tags.erase(std::remove_if(d->tags.begin(), d->tags.end(),
                                 [&](const dawn::TagInfo& held) { return held.id.uuid == uuid.uuid; }),
                  d->tags.end());
    if (d->tags.size() != before) {
        emit tagRemoved(uuid);
        search();
    }
}

} // namespace quorin::dusk
