#pragma once

#include "io/Thumbnail.h"
#include "log/LoggerFront.h"
#include "online/MediaManager.h"
#include "online/OnlineConfiguration.h"
#include "online/QuorinIdManager.h"

#include "foundation/buffer/DataBuffer.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorin::foundation {
class HttpRequestTask;
struct HttpResponse;
} // namespace quorin::foundation

namespace quorin::dawn {

class MediaStoreClient;
class SqlStorage;
class System;

// The media manager of the System. It sends the media store's requests through its own
// MediaStoreClient, turns every reply into a notification of its observers, keeps the covers it
// received, and keeps each signed-in user's downloaded packages in that user's local package
// store: the chunk store named by the user's uid in the folder "mediaStore" of the data
// directory, with the tables of a media package, into which each downloaded package is copied.
//
// It observes the account client: a valid sign-in gives the store's requests the bearer header
// and asks for the credits, a sign-out takes the header away, and the user's information opens
// that user's store. Everything runs on the GUI thread; the reply handlers run inside `update`.
//
// Every request carries the sign-in (the account client's generation) and the store it was sent
// under, and its answer is applied only while what it belongs to lasts: the credits, the
// purchases, a media's details and a purchase belong to the sign-in, a download and what follows
// it to the store too. An answer whose sign-in or store has ended is logged and dropped; it never
// reaches whoever is signed in now. So a download belongs to the user whose store was open when
// it started: its package goes into that store or nowhere; and a purchase answered after its
// buyer signed out starts no download. The end of a sign-in (`logOutDone`, whatever ended it)
// closes the user's store, forgets its local matches and abandons that user's downloads; another
// user's store opening abandons them too. A store belongs to the sign-in under which it opened:
// nothing is written into it for any other, and until the signed-in user's own store is open
// nothing is written into any. A search reply answers only the latest search, a suggestions reply
// only the latest suggestions: a reply to a superseded one is dropped.
//
// A user's store whose file goes away while it is open (removed by hand, its folder emptied), or
// that another file replaces, is opened again for the same user at the next tick, and the
// observers hear that the list changed; when it cannot be made again, the next download tries
// once more and its failure says that the media could not be kept on this computer
// (`ReplyFault::LocalStore`). A file in the place of the user's store that is no store (random
// bytes, a damaged file) or that is another user's store is set aside, renamed beside it, and
// the user's store is made again: the list always shows the signed-in user's own records.
//
// Replies and packages are outside input. A reply that is not what the store should send is
// reported as a failure with 500 and never escapes the tick; a downloaded package is written to a
// temporary file, checked (a chunk store, intact, of a package version this program reads, about
// the media asked for, every listed asset whole, no asset taking the place of another media or
// of another media's asset) before anything of it is copied, and then removed. Each asset's
// stored information names the media it belongs to in its member "media"; a package whose asset
// is named like an asset of another media is refused whole, and the other media stays as it
// was. A uid that is no plain file name, or that ends like a download or a journal file, opens
// no store; identifiers go into file names and request paths only encoded.
class MediaManagerImpl final : public MediaManager, public QuorinIdManagerObserver {
public:
    enum class CoverState : std::int32_t { None = 0, Requested = 1, Loaded = 2 };

    struct CoverEntry {
        std::string coverName;
        CoverState state = CoverState::None;
        ThumbnailImpl thumbnail;
    };

    // Result of `compareUpdateDates`.
    enum class DateOrder : std::int32_t { Later = 0, Earlier = 1, Same = 2 };

    struct ImportResult {
        std::int32_t version = 0;
        bool ok = false;
    };

    // Makes the folder "mediaStore" of `rootPath` when it is missing (throws
    // std::filesystem::filesystem_error "create_directories" when that fails); sends nothing
    // unless the account client already holds a valid sign-in.
    MediaManagerImpl(System& system, QuorinIdManager& idManager, const std::filesystem::path& rootPath,
                     OnlineConfiguration configuration = OnlineConfiguration::defaults());
    // The requests in flight end first (their handlers find the manager whole but send nothing
    // further), then the rest.
    ~MediaManagerImpl() override;
    MediaManagerImpl(const MediaManagerImpl&) = delete;
    MediaManagerImpl& operator=(const MediaManagerImpl&) = delete;

    // --- MediaManager ---
    void requestMediaInfo(const MediaId& id) override;
    void search(Language language, const std::string& term, const std::string& tags, MediaType type,
                std::uint32_t pageSize, MediaSort sort) override;
    void nextPage(Language language, const std::string& term, const std::string& tags, MediaType type,
                  std::uint32_t pageSize, MediaSort sort) override;
    void suggest(Language language, const std::string& text) override;
    void requestCover(const MediaId& id) override;
    void download(const MediaId& id) override;
    void buyAndDownload(const MediaId& id) override;
    void buy(const MediaId& id) override;
    void requestPurchases() override;
    void requestTags() override;
    [[nodiscard]] bool isDownloaded(const MediaId& id) const override;
    [[nodiscard]] std::filesystem::path packagePath(const MediaId& id) const override;
    bool update() override;
    void requestCredits() override;
    [[nodiscard]] QuorinIdManager& idManager() override { return m_idManager; }
    void cancelDownload(const MediaId& id) override;
    [[nodiscard]] std::optional<std::filesystem::path> localStorePath() const override { return storePath(); }
    [[nodiscard]] ReplyFault lastFault() const override { return m_lastFault; }

    // --- local package store ---
    // Opens or creates the store of `uid` and makes it the manager's; false when the uid is no
    // plain file name, the file cannot be opened, or it belongs to another uid (the store then
    // stays open; the caller closes it). The user's information opens it with `openOwnStore`.
    [[nodiscard]] bool openUserStore(const std::string& uid);
    [[nodiscard]] bool hasPackageInfo(const MediaId& id) const;
    [[nodiscard]] bool hasPackageAssets(const MediaId& id) const;
    [[nodiscard]] std::optional<foundation::DataBuffer> readStoreChunk(const MediaId& id, const std::string& table) const;
    [[nodiscard]] ThumbnailImpl readStoredCover(const MediaId& id) const;
    // Copies a downloaded package file into the store, or copies nothing.
    [[nodiscard]] ImportResult importDownloadedPackage(const std::filesystem::path& file, const MediaId& id);
    [[nodiscard]] std::optional<std::filesystem::path> storePath() const;
    [[nodiscard]] const std::filesystem::path& storeFolder() const { return m_storeFolder; }
    // Whether a user's store records as its owner the user it is named after: a store copied in
    // place over another user's keeps that user's name but not its owner. Storage errors reach
    // the caller.
    [[nodiscard]] static bool isStoreOfItsUser(const SqlStorage& store);
    // The media named by a package path: the element before a second-to-last element
    // "mediastore.medx", in a path of at least three elements.
    [[nodiscard]] static std::optional<MediaId> mediaIdOfPackagePath(const std::filesystem::path& path);

    // --- package information ---
    [[nodiscard]] std::optional<MediaInfo> readPackageInfo(const MediaId& id, const std::string& key) const;
    [[nodiscard]] std::optional<std::string> readPackageInfoText(const MediaId& id, const std::string& key) const;

    // --- search ---
    [[nodiscard]] static DateOrder compareUpdateDates(const MediaInfo& a, const MediaInfo& b);
    void applyLocalState(MediaInfo& info) const;
    [[nodiscard]] std::size_t pendingRequests() const;
    [[nodiscard]] const std::unordered_map<std::string, CoverEntry>& covers() const { return m_covers; }
    [[nodiscard]] std::uint64_t storeOffset() const { return m_storeOffset; }
    [[nodiscard]] std::uint64_t localCursor() const { return m_localCursor; }
    [[nodiscard]] std::uint64_t downloadedCursor() const { return m_downloadedCursor; }
    [[nodiscard]] const std::vector<TagInfo>& tagFacets() const { return m_tagFacets; }

private:
    using HttpResponse = foundation::HttpResponse;
    // Writing into the user's store failed, as opposed to a package refused for what it holds.
    struct LocalStoreError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    using Handler = foundation::HttpRequest::ResponseCallback;
    struct PreparedAsset;

    // What the answer to a request belongs to: anyone, the sign-in it was sent under, or that
    // sign-in and the store that was open.
    enum class Owner : std::int32_t { Anyone = 0, SignIn = 1, Store = 2 };
    // The sign-in and the store a request was sent under.
    struct Origin {
        Owner owner = Owner::Anyone;
        std::uint64_t signIn = 0;
        std::uint64_t store = 0;
    };

    // --- answers ---
    [[nodiscard]] Origin originNow(Owner owner) const;
    // Whether what the answer of a request of `origin` belongs to still lasts.
    [[nodiscard]] bool isCurrent(const Origin& origin) const;
    // The handler of a request sent now: it keeps the answer's fault, and runs `handler` only
    // while what the answer belongs to (`owner`) lasts. A late answer is logged and dropped, and
    // `ended` (when given) runs in its place.
    [[nodiscard]] Handler answerTo(const char* what, Owner owner, Handler handler, Handler ended = {});

    // --- account client ---
    void connectionDone(QuorinIdManager& client) override;
    void refreshDone(QuorinIdManager& client) override;
    void logOutDone(QuorinIdManager& client) override;
    void connectionFailed(QuorinIdManager& client, HttpError error) override;
    void logOutFailed(QuorinIdManager& client, HttpError error) override;
    void userInfoAvailable(QuorinIdManager& client, const UserInfo& info) override;
    void applyBearerHeader();
    void clearHeaders();

    // Every observer hears `operation` with the manager first.
    template <typename Operation, typename... Arguments> void tell(Operation operation, const Arguments&... arguments);
    // Every observer hears `operation` without the sender.
    template <typename Operation, typename... Arguments>
    void tellPlain(Operation operation, const Arguments&... arguments);
    void tellFailure(void (MediaManagerObserver::*operation)(MediaManager&, HttpError, const std::string&),
                     std::int32_t status, const std::string& id);

    // --- reply handlers ---
    void mediaInfoReceived(const MediaId& id, const HttpResponse& response);
    void coverReceivedFor(const MediaId& id, const HttpResponse& response);
    void downloadReceived(const MediaId& id, std::uint64_t serial, const HttpResponse& response);
    // A download whose package could not be kept: no store of the signed-in user is open, or it
    // could not be written. The failure's fault says which: the store could not be opened or
    // written (`LocalStore`), or the user's information that names it never arrived
    // (`NoUserStore`), which is then asked for again.
    void failLocally(const MediaId& id);
    // A download of a user who signed out, or whose store another's took the place of.
    void downloadAbandoned(const MediaId& id, std::uint64_t serial);
    void downloadedRecordReceived(const MediaId& id, std::int32_t version, const HttpResponse& response);
    // A purchase answered with no usable reply that may have reached the store asks for the
    // user's purchases: listed there, it went through; otherwise it fails with the fault
    // `PurchaseUnconfirmed` (or the answer's own, `TooLarge`), for the store may still be
    // charging it.
    void buyReceived(const MediaId& id, bool thenDownload, const HttpResponse& response);
    void purchaseConfirmed(const MediaId& id, bool thenDownload);
    void unansweredPurchaseChecked(const MediaId& id, bool thenDownload, ReplyFault fault,
                                   const HttpResponse& response);
    void searchReceived(std::uint32_t pageSize, MediaSort sort, std::uint64_t search,
                        const HttpResponse& response);
    void nextPageReceived(std::uint32_t pageSize, MediaSort sort, std::uint64_t search,
                          const HttpResponse& response);
    // Whether a reply of the search `search` still answers the latest one.
    [[nodiscard]] bool isCurrentSearch(std::uint64_t search, const char* what) const;
    // A request about a media without an identifier is never sent: the failure is told at once.
    using FailureOperation = void (MediaManagerObserver::*)(MediaManager&, HttpError, const std::string&);
    [[nodiscard]] bool refuseEmptyId(const MediaId& id, const char* what, FailureOperation failure);
    CoverEntry& coverEntry(const MediaId& id);
    void sendBuy(const MediaId& id, bool thenDownload);
    [[nodiscard]] bool isDownloading(const MediaId& id) const;
    [[nodiscard]] std::optional<std::filesystem::path> writeDownloadFile(const MediaId& id, const std::string& bytes);

    // --- local store ---
    // What opening a user's store found.
    enum class StoreOpening : std::int32_t {
        Opened = 0,
        // The uid names no file of the store's folder.
        Refused = 1,
        // The file could not be opened or made (a folder of its name, no room, no right).
        Failed = 2,
        // The file can be read but is no store: random bytes, a damaged file, another database.
        Unreadable = 3,
        // A store of another uid.
        Foreign = 4,
    };
    [[nodiscard]] StoreOpening tryOpenUserStore(const std::string& uid);
    // Opens the store of `uid`; a file in its place that is no store of that user is set aside
    // and the store made again, so that the user always gets a store of their own.
    [[nodiscard]] bool openOwnStore(const std::string& uid);
    // Renames a user's store that is no store of its user, with its journal, beside it: nothing
    // of it is deleted. False when it cannot be renamed.
    [[nodiscard]] bool setAside(const std::filesystem::path& file);
    void closeStore();
    // Whether the open store holds the chunk; false, and the store marked unreadable, when it
    // cannot be read.
    [[nodiscard]] bool storeHolds(const std::string& name, const std::string& table) const;
    // Marks the open store unreadable: the next tick opens it again, and sets it aside when it is
    // no store any more.
    void storeUnreadable(const std::exception& error) const;
    // Whether the store open is the one of the sign-in held: the only store anything is written
    // into.
    [[nodiscard]] bool isSignedInUsersStore() const;
    // Whether the open store still records its user as its owner, read at every use of the
    // store; false, and the store marked unreadable so that the next tick sets it aside and makes
    // the user's own again, when it does not (another user's store copied over it in place).
    [[nodiscard]] bool storeStillItsUsers() const;
    // Makes the user's store again when its file went away while it was open, or when making it
    // again failed earlier and `retry` is set; false when no store of the user is open afterwards.
    // The store keeps its generation: the downloads in flight of the same user still go into it.
    bool restoreLostStore(bool retry);
    // The signed-in user's store closes at a log-out: the downloads in flight are abandoned, the
    // store and its local matches are forgotten.
    void closeUserStore();
    // Every download in flight is cancelled; its reply, whatever it is, writes nothing.
    void abandonDownloads();
    // Removes from the store a media whose package brought an asset named like another media,
    // with every asset it brought.
    void dropClashingMedia(const std::string& media);
    [[nodiscard]] std::vector<PreparedAsset> preparePackageAssets(const SqlStorage& package, const std::string& mainName,
                                                                  const MediaId& id) const;
    void copyPackageAsset(const PreparedAsset& asset);
    // The media named as the owner in the stored information of the asset `name`.
    [[nodiscard]] std::optional<std::string> storedAssetOwner(const std::string& name) const;
    [[nodiscard]] bool mayStoreAsset(PreparedAsset& asset, const MediaId& id) const;

    // --- search ---
    void searchLocal(Language language, const std::string& term, const std::string& tags, MediaType type,
                     MediaSort sort);
    [[nodiscard]] std::vector<MediaInfo> mergePage(std::vector<MediaInfo> first, const std::vector<MediaInfo>& second,
                                                   std::uint32_t pageSize, std::uint64_t& firstCounter,
                                                   std::uint64_t& secondCounter, MediaSort sort) const;
    struct SearchReply {
        std::vector<MediaInfo> medias;
        std::vector<TagInfo> tags;
    };
    [[nodiscard]] std::vector<MediaInfo> parseMediaList(const nlohmann::json& reply);
    [[nodiscard]] SearchReply parseSearchReply(const nlohmann::json& reply);
    // The page of a store reply of 200: the next local slice merged with the store's medias,
    // the cursors moved on.
    [[nodiscard]] std::vector<MediaInfo> mergeStorePage(const std::vector<MediaInfo>& local,
                                                        const std::vector<MediaInfo>& medias, std::uint32_t pageSize,
                                                        MediaSort sort);
    [[nodiscard]] std::vector<MediaInfo> readMediaList(const nlohmann::json& list);

    System& m_system;
    // Mutable: the const readers log what they cannot read.
    mutable LoggerFront m_logger;
    const OnlineConfiguration m_configuration;
    std::unique_ptr<MediaStoreClient> m_client;
    QuorinIdManager& m_idManager;
    std::unordered_map<std::string, CoverEntry> m_covers;
    std::unique_ptr<SqlStorage> m_store;
    std::uint64_t m_storeOffset = 0;
    std::uint64_t m_localCursor = 0;
    std::uint64_t m_downloadedCursor = 0;
    std::vector<MediaInfo> m_localMedias;
    std::vector<MediaInfo> m_downloadedMedias;
    std::vector<TagInfo> m_tagFacets;
    std::filesystem::path m_storeFolder;
    // The uid of the user whose store was opened last.
    std::optional<std::string> m_openedUid;
    // Grows each time a store opens or closes: a download's reply goes only into the store that
    // was open when it started.
    std::uint64_t m_storeGeneration = 0;
    // The account client's sign-in generation when the store opened.
    std::uint64_t m_storeSignIn = 0;
    // A read of the open store failed: its file was damaged in place.
    mutable bool m_storeUnreadable = false;
    // Opening the store of the user signed in failed.
    bool m_storeOpenFailed = false;
    // The file of the user's store whose file went away and could not be made again.
    std::optional<std::filesystem::path> m_lostStore;
    // The device and file number of the open store's file when it was opened: another file put
    // in its place has others.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> m_storeIdentity;
    // One download in flight: the media and the request.
    struct Download {
        std::string media;
        std::weak_ptr<foundation::HttpRequestTask> task;
    };
    // The downloads in flight, by serial number.
    std::map<std::uint64_t, Download> m_downloads;
    std::uint64_t m_nextSerial = 0;
    // The media whose package was copied into the store and whose record is on its way.
    std::set<std::string> m_awaitingRecord;
    // The serial number of the latest search; replies of earlier ones are dropped.
    std::uint64_t m_searchSerial = 0;
    // The same for the suggestions.
    std::uint64_t m_suggestSerial = 0;
    // The fault of the answer handled last.
    ReplyFault m_lastFault = ReplyFault::None;
    // Set while the manager goes: handlers send no further request.
    bool m_closing = false;
};

template <typename Operation, typename... Arguments>
inline void MediaManagerImpl::tell(Operation operation, const Arguments&... arguments) {
    auto& list = MediaManager::observers();
    for (std::size_t i = 0; i < list.size(); ++i) {
        (list.at(i)->*operation)(*this, arguments...);
    }
}

template <typename Operation, typename... Arguments>
inline void MediaManagerImpl::tellPlain(Operation operation, const Arguments&... arguments) {
    auto& list = MediaManager::observers();
    for (std::size_t i = 0; i < list.size(); ++i) {
        (list.at(i)->*operation)(arguments...);
    }
}

} // namespace quorin::dawn
