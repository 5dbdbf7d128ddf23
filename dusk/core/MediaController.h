#pragma once

#include "dusk/core/ItemRoles.h"
#include "dusk/core/QuorinIdController.h"

#include "online/MediaManager.h"

#include <QLocale>
#include <QPixmap>
#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QStandardItemModel;

namespace quorin::dawn {
class Document;
class System;
} // namespace quorin::dawn

namespace quorin::dusk {

class MediaStoreModel;
class ModelController;
class SearchProxyModel;

// The interface's side of the online media store: it keeps the current search (text, tags, type
// filter, sort order, store language), the store's item model with its proxy, the search
// suggestions and the number of downloads in progress, sends the widgets' requests to the media
// manager and turns its answers into model updates and signals. GUI thread only.
class MediaController : public QObject {
    Q_OBJECT

public:
    // A language of the store: the key the media manager takes, and its locale.
    struct StoreLanguage {
        std::int32_t key = 1;
        QLocale locale;
    };

    static constexpr std::uint32_t kPageSize = 30;

    // How the store failed a search: its status, and the fault beyond it.
    struct StoreFailure {
        foundation::HttpError error = foundation::HttpError::NoReply;
        dawn::ReplyFault fault = dawn::ReplyFault::None;

        friend bool operator==(const StoreFailure&, const StoreFailure&) = default;
    };

    // `interfaceLanguage` is the interface language setting as a locale name ("en_US").
    MediaController(QuorinIdController* account, dawn::System* system, const QString& interfaceLanguage,
                    QObject* parent = nullptr);
    ~MediaController() override;

    [[nodiscard]] MediaStoreModel* mediaStoreModel() const;
    [[nodiscard]] SearchProxyModel* proxyModel() const;
    [[nodiscard]] ModelController* modelController() const;
    [[nodiscard]] QStandardItemModel* suggestionModel() const;
    [[nodiscard]] const StoreLanguage& storeLanguage() const;
    [[nodiscard]] std::int32_t sortOrder() const;
    [[nodiscard]] std::int32_t typeFilter() const;
    [[nodiscard]] const QString& searchText() const;
    [[nodiscard]] std::uint32_t downloadsInProgress() const;
    // The account whose sign-ins the store follows.
    [[nodiscard]] QuorinIdController* accountController() const;
    // Whether a purchase of the media was sent and not answered yet.
    [[nodiscard]] bool isPurchasing(const dawn::MediaId& id) const;
    // How the store failed the current search or one of its pages, when it did: the list then
    // holds the local matches alone. A new search clears it.
    [[nodiscard]] std::optional<StoreFailure> storeFailure() const;

    void setSortOrder(std::int32_t order);
    void setTypeFilter(std::int32_t filter);
    void setSearchText(const QString& text);
    void search();
    void nextPage();
    void suggest();
    void requestMediaInfo(const dawn::MediaId& id);
    void requestCredits();
    // One purchase per media is in flight at a time: a purchase asked for while the same
    // media's is unanswered is dropped.
    void buyMedia(const dawn::MediaId& id);
    void buyAndDownloadMedia(const dawn::MediaId& id);
    void downloadMedia(const std::string& uuid);
    [[nodiscard]] bool isMediaDownloaded(const dawn::MediaId& id) const;
    [[nodiscard]] std::filesystem::path mediaFilePath(const dawn::MediaId& id) const;
    // Imports the downloaded package into the document's asset library.
    void importMedia(const dawn::MediaId& id);
    // The same, reporting a package already in the library instead of importing it twice.
    void addMediaToLibrary(const dawn::MediaId& id);

public slots:
    void onSuggestSelected(const QString& name);
    void onLogOutDone();
    void onLogOutFailed(quorin::foundation::HttpError err);
    void addTag(const quorin::dawn::TagInfo& tag);
    void removeTag(const quorin::dawn::MediaId& uuid);

signals:
    void tagAdded(quorin::dawn::TagInfo tagInfo);
    void tagRemoved(quorin::dawn::MediaId uuid);
    void suggestionsReceivedFromServer();
    void searchTextChanged(QString name);
    void coverDownloadFailed(quorin::foundation::HttpError err, std::string uuid);
    void mediaBought(std::string uuid);
    void searchFailed(quorin::foundation::HttpError err);
    void nextPageFailed(quorin::foundation::HttpError err);
    void mediaInfoFailed(quorin::foundation::HttpError err, std::string uuid);
    void mediaBoughtFailed(quorin::foundation::HttpError err, std::string uuid);
    void suggestFailed(quorin::foundation::HttpError err);
    void mediaDownloadFailed(quorin::foundation::HttpError err, std::string uuid);
    void mediaDownloaded(std::string uuid);
    void downloadingMedias(uint count);
    void creditsChanged(int credits);
    void mediaDownloading(std::string uuid);
    void mediaProgressed(std::string uuid, uint64_t len, uint64_t total);
    void mediaInfoAvailable(std::string uuid);
    void searchDone();
    // A purchase of the media was sent; `mediaBought` or `mediaBoughtFailed` ends it.
    void purchaseStarted(std::string uuid);
    // `storeFailure` changed.
    void storeFailureChanged();

private:
    struct Private;
    class ManagerObserver;

    // Searches the list unless it was searched under the sign-in held.
    void listForThisSignIn();

    // The media manager's answers, relayed by the observer that Private holds.
    void searchDone(dawn::MediaManager& sender, const std::vector<dawn::MediaInfo>& page,
                    const std::vector<dawn::TagInfo>& tags);
    void nextPageDone(dawn::MediaManager& sender, const std::vector<dawn::MediaInfo>& page);
    void coverReceived(dawn::MediaManager& sender, const std::string& id, const dawn::ThumbnailImpl& cover);
    void mediaDownloaded(dawn::MediaManager& sender, const std::string& id);
    void mediaBought(dawn::MediaManager& sender, const std::string& id);
    void suggestionsReceived(dawn::MediaManager& sender, const std::vector<dawn::MediaInfo>& medias,
                             const std::vector<dawn::TagInfo>& tags);
    void mediaInfoAvailable(dawn::MediaManager& sender, const dawn::MediaInfo& info);
    void creditsReported(std::int32_t credits);
    void downloadStarted(dawn::MediaManager& sender, const std::string& id);
    void downloadProgressed(const std::string& id, std::uint64_t received, std::uint64_t total);
    void mediaListChanged();
    void searchFailed(dawn::MediaManager& sender, foundation::HttpError error);
    void nextPageFailed(dawn::MediaManager& sender, foundation::HttpError error);
    void coverFailed(dawn::MediaManager& sender, foundation::HttpError error, const std::string& id);
    void downloadFailed(dawn::MediaManager& sender, foundation::HttpError error, const std::string& id);
    void buyFailed(dawn::MediaManager& sender, foundation::HttpError error, const std::string& id);
    void suggestFailed(dawn::MediaManager& sender, foundation::HttpError error);
    void mediaInfoFailed(dawn::MediaManager& sender, foundation::HttpError error, const std::string& id);


    bool startPurchase(const dawn::MediaId& id);
    void addPage(dawn::MediaManager& sender, const std::vector<dawn::MediaInfo>& page);
    void setStatus(const std::string& uuid, std::int32_t kind, const QString& title);
    void downloadEnded(const std::string& uuid);
    void setStoreFailure(std::optional<StoreFailure> failure);
    // The purchases and downloads in flight were the signed-out user's: their late answers are
    // not shown to whoever signs in next.
    void forgetSignedOutUser();

    dawn::MediaManager* m_mediaManager;
    std::unique_ptr<Private> d;
    std::unique_ptr<ManagerObserver> m_observer;
};

// The store language of an interface language: the first of English (key 1) and French (key 3)
// with the same language; English for any other.
[[nodiscard]] MediaController::StoreLanguage storeLanguageFor(const QString& interfaceLanguage);

} // namespace quorin::dusk

Q_DECLARE_METATYPE(quorin::dawn::TagInfo)
Q_DECLARE_METATYPE(std::string)
