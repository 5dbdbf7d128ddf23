#pragma once

#include "document/MediaEnums.h"
#include "online/MediaPackageRecords.h"
#include "online/ReplyFault.h"

#include "foundation/net/HttpRequest.h"
#include "foundation/observer/Subject.h"
#include "foundation/observer/SubjectObserver.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorin::dawn {

class MediaManagerObserver;
class QuorinIdManager;
class ThumbnailImpl;

// The document-and-engine layer's front to the online media store: it sends the store's
// requests, tells its observers of every reply, keeps the covers it received, and keeps the
// signed-in user's downloaded packages in a local package store. Replies reach the observers
// from a later `update`, on the GUI thread.
class MediaManager : public foundation::Subject<MediaManagerObserver> {
public:
    virtual ~MediaManager() = default;

    virtual void requestMediaInfo(const MediaId& id) = 0;
    // A search of the store merged with the matching media of the local store, page by page.
    virtual void search(Language language, const std::string& term, const std::string& tags, MediaType type,
                        std::uint32_t pageSize, MediaSort sort) = 0;
    virtual void nextPage(Language language, const std::string& term, const std::string& tags, MediaType type,
                          std::uint32_t pageSize, MediaSort sort) = 0;
    virtual void suggest(Language language, const std::string& text) = 0;
    virtual void requestCover(const MediaId& id) = 0;
    // Downloads the media into the signed-in user's store; nothing while a download of the same
    // media is under way (`downloadStarted` was told and neither its end nor its failure yet).
    virtual void download(const MediaId& id) = 0;
    virtual void buyAndDownload(const MediaId& id) = 0;
    virtual void buy(const MediaId& id) = 0;
    virtual void requestPurchases() = 0;
    virtual void requestTags() = 0;
    [[nodiscard]] virtual bool isDownloaded(const MediaId& id) const = 0;
    // The path under which the media-package importer finds a downloaded media; empty when the
    // media is not downloaded.
    [[nodiscard]] virtual std::filesystem::path packagePath(const MediaId& id) const = 0;
    // The per-tick operation: runs the callbacks of ended requests; true when requests were
    // pending at the start.
    virtual bool update() = 0;
    virtual void requestCredits() = 0;
    [[nodiscard]] virtual QuorinIdManager& idManager() = 0;
    // Abandons the downloads of the media in flight; each ends as failed with no reply (-2).
    virtual void cancelDownload(const MediaId& id) = 0;

    // The file of the local store that keeps the downloaded media packages; none while the
    // manager has no store open.
    [[nodiscard]] virtual std::optional<std::filesystem::path> localStorePath() const = 0;

    // The fault of the failure reported last, beyond its status (an answer too large); observers
    // ask it while they hear of the failure.
    [[nodiscard]] virtual ReplyFault lastFault() const { return ReplyFault::None; }

protected:
    MediaManager() = default;
};

// Told of the media manager's results. An observer attaches to one manager when constructed and
// detaches when destroyed; every operation does nothing unless overridden. `HttpError` is the
// reply's status, -1 when the request could not be made (or a cover has no reference), -2 when no
// reply came, 403 for a downloaded package that the local store refused, and 500 for a reply
// that is not what the store should send.
class MediaManagerObserver : public foundation::SubjectObserver<MediaManager, MediaManagerObserver> {
public:
    using HttpError = foundation::HttpError;

    explicit MediaManagerObserver(MediaManager& manager) : SubjectObserver(manager) {}

    virtual void searchDone(MediaManager& /*sender*/, const std::vector<MediaInfo>& /*page*/,
                            const std::vector<TagInfo>& /*tags*/) {}
    virtual void nextPageDone(MediaManager& /*sender*/, const std::vector<MediaInfo>& /*page*/) {}
    virtual void coverReceived(MediaManager& /*sender*/, const std::string& /*id*/, const ThumbnailImpl& /*cover*/) {}
    virtual void mediaDownloaded(MediaManager& /*sender*/, const std::string& /*id*/) {}
    virtual void mediaBought(MediaManager& /*sender*/, const std::string& /*id*/) {}
    virtual void purchasesReceived(MediaManager& /*sender*/, const std::vector<MediaInfo>& /*medias*/) {}
    virtual void suggestionsReceived(MediaManager& /*sender*/, const std::vector<MediaInfo>& /*medias*/,
                                     const std::vector<TagInfo>& /*tags*/) {}
    virtual void mediaInfoAvailable(MediaManager& /*sender*/, const MediaInfo& /*info*/) {}
    virtual void tagsReceived(MediaManager& /*sender*/, const std::vector<TagInfo>& /*tags*/) {}
    virtual void creditsChanged(std::int32_t /*credits*/) {}
    virtual void downloadStarted(MediaManager& /*sender*/, const std::string& /*id*/) {}
    virtual void downloadProgressed(const std::string& /*id*/, std::uint64_t /*received*/, std::uint64_t /*total*/) {}
    virtual void mediaListChanged() {}
    virtual void searchFailed(MediaManager& /*sender*/, HttpError /*error*/) {}
    virtual void nextPageFailed(MediaManager& /*sender*/, HttpError /*error*/) {}
    virtual void coverFailed(MediaManager& /*sender*/, HttpError /*error*/, const std::string& /*id*/) {}
    virtual void downloadFailed(MediaManager& /*sender*/, HttpError /*error*/, const std::string& /*id*/) {}
    virtual void buyFailed(MediaManager& /*sender*/, HttpError /*error*/, const std::string& /*id*/) {}
    virtual void purchasesFailed(MediaManager& /*sender*/, HttpError /*error*/) {}
    virtual void suggestFailed(MediaManager& /*sender*/, HttpError /*error*/) {}
    virtual void mediaInfoFailed(MediaManager& /*sender*/, HttpError /*error*/, const std::string& /*id*/) {}
    virtual void tagsFailed(MediaManager& /*sender*/, HttpError /*error*/) {}

protected:
    ~MediaManagerObserver() = default;
};

} // namespace quorin::dawn
