/*
 * Sends the media store's requests and turns each reply into calls on the observers, while the
 * signed-in user's downloads go into a local package store. The requests here pass their handler
 * through answerTo, which notes at sending time whose request it is and, when the reply comes,
 * drops it if that sign-in or store has gone. A download runs in steps: the package is fetched,
 * written to a file, imported, then the media's record is fetched and stored, and only then is
 * mediaDownloaded told. The account callbacks steer the rest: they set or clear the authorization
 * header and open or close the user's store. Handlers may run while the client is being destroyed,
 * so m_closing guards the follow-up requests.
 */
#include "online/MediaManagerImpl.h"

#include "io/SqlStorage.h"
#include "io/ThumbnailDecoder.h"
#include "online/MediaStoreClient.h"
#include "system/System.h"

#include "foundation/net/HttpRequestTask.h"
#include "foundation/system/OwnFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;
using foundation::HttpError;
using foundation::HttpResponse;
using nlohmann::json;

// The status of a 200 reply that cannot be used.
constexpr std::int32_t kUnusable = 500;
// The status of a downloaded package that the local store refuses.
constexpr std::int32_t kRefusedPackage = 403;

std::span<const std::uint8_t> byteSpan(const std::string& text) {
    // The span only views the string's bytes, so the text must outlive it; the callers pass a
    // reply's data and use the span within the same expression.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Whether a request that got no usable answer may still have reached the store and been acted on:
// its answer timed out, broke off or was too large, as opposed to a connection never made, a
// server not trusted, or a request cancelled before it went.
bool mayHaveReachedTheStore(const HttpResponse& response) {
    // Any other status is either an answer from the server, such as 402, or a request that could
    // not be made, so nothing is left in doubt.
    if (response.status != static_cast<std::int32_t>(HttpError::NoReply)) {
        return false;
    }
    // The array's size must match its list: with fewer names than 7 the rest would be empty views,
    // and a reply with an empty text would then count as never sent.
    constexpr std::array<std::string_view, 7> kNeverSent{
        "Connection",      "ConnectionTimeout",     "BindIPAddress", "SSLConnection",
        "SSLLoadingCerts", "SSLServerVerification", "Canceled"};
    // A text that is not listed counts as possibly sent. Erring this way costs one more request
    // for the purchases, while the opposite would report a failed purchase that may have been
    // charged.
    return std::find(kNeverSent.begin(), kNeverSent.end(), response.text) == kNeverSent.end();
}

} // namespace

void MediaManagerImpl::tellFailure(void (MediaManagerObserver::*operation)(MediaManager&, HttpError,
                                                                           const std::string&),
                                   std::int32_t status, const std::string& id) {
    // The raw status becomes an HttpError without any check, so observers get reply statuses such
    // as 404 through the same parameter as -1 and -2.
    tell(operation, static_cast<HttpError>(status), id);
}

// The client is built from m_configuration, not from the parameter, which has been moved from by
// then. Members are initialised in the order of their declaration, so m_configuration has to stay
// declared before m_client.
MediaManagerImpl::MediaManagerImpl(System& system, QuorinIdManager& idManager, const fs::path& rootPath,
                                   OnlineConfiguration configuration)
    : QuorinIdManagerObserver(idManager), m_system(system), m_logger(system, "dawn", "media", LogLevel::Info),
      m_configuration(std::move(configuration)), m_client(std::make_unique<MediaStoreClient>(m_configuration)),
      m_idManager(idManager), m_storeFolder(rootPath / "mediaStore") {
    std::error_code error;
    // With an error code, exists answers false when the folder cannot be examined, so creation is
    // tried then too and its own error decides whether the constructor throws.
    if (!fs::exists(m_storeFolder, error)) {
        fs::create_directories(m_storeFolder, error);
        if (error) {
            throw fs::filesystem_error("create_directories", m_storeFolder, error);
        }
    }
    // The user may have signed in before this manager existed, in which case no connectionDone
    // will come to set the header.
    applyBearerHeader();
}

MediaManagerImpl::~MediaManagerImpl() {
    // The pool ends the requests in flight while everything else is whole; their handlers see
    // m_closing and send nothing further.
    m_closing = true;
    // The unique_ptr sets itself to null before it destroys the client, so a handler run by this
    // reset finds m_client null. That is why handlers test m_closing before they send a follow-up
    // request.
    m_client.reset();
}

std::size_t MediaManagerImpl::pendingRequests() const {
    return m_client->pendingRequests();
}

bool MediaManagerImpl::update() {
    // Before any reply is handled: a download's package goes into a store that exists.
    if (m_store) {
        static_cast<void>(restoreLostStore(false));
    }
    return m_client->update();
}

// --- account client ----------------------------------------------------------------------------

void MediaManagerImpl::applyBearerHeader() {
    // Without a valid token the headers stay as they are; removing them is left to clearHeaders,
    // on sign-out or a failed connection.
    const std::optional<std::string> token = m_idManager.accessToken();
    if (!token || !m_idManager.isTokenValid()) {
        return;
    }
    MediaStoreClient::Headers headers;
    headers.emplace("authorization", "bearer " + *token);
    // The header must be in place before the credits are asked for, since that request is about
    // the signed-in user. As this runs after a token refresh too, the credits are also brought up
    // to date each time.
    m_client->setHeaders(headers);
    requestCredits();
}

void MediaManagerImpl::clearHeaders() {
    m_client->setHeaders({});
}

void MediaManagerImpl::connectionDone(QuorinIdManager& /*client*/) {
    applyBearerHeader();
}

void MediaManagerImpl::refreshDone(QuorinIdManager& /*client*/) {
    applyBearerHeader();
}

void MediaManagerImpl::logOutDone(QuorinIdManager& /*client*/) {
    clearHeaders();
    closeUserStore();
}

void MediaManagerImpl::connectionFailed(QuorinIdManager& /*client*/, HttpError /*error*/) {
    // Only the header goes here: unlike a sign-out, a failed connection leaves the user's store
    // open, so downloaded media stay available.
    clearHeaders();
}

void MediaManagerImpl::logOutFailed(QuorinIdManager& /*client*/, HttpError /*error*/) {
    // A sign-out that failed at the server still ends the session on this side, exactly as
    // logOutDone does.
    clearHeaders();
    closeUserStore();
}

void MediaManagerImpl::userInfoAvailable(QuorinIdManager& /*client*/, const UserInfo& info) {
    // The user's information can arrive again for the same user, for instance when failLocally
    // asks for it. If that user's store is already open, reopening it would needlessly cancel the
    // downloads under way.
    if (m_openedUid && *m_openedUid == info.uid && isSignedInUsersStore()) {
        return;
    }
    // Another user's downloads must not land in this user's store.
    abandonDownloads();
    if (openOwnStore(info.uid)) {
        // The uid is remembered only once the store is open. On failure it is reset, so the next
        // arrival of the same user's information gets past the test at the top and tries to open
        // the store again.
        m_openedUid = info.uid;
        m_storeOpenFailed = false;
        tellPlain(&MediaManagerObserver::mediaListChanged);
    } else {
        closeStore();
        m_openedUid.reset();
        // Tells failLocally that a store was tried for this user, so that it reports a local store
        // fault instead of asking for the user's information again.
        m_storeOpenFailed = true;
    }
}

// --- answers -----------------------------------------------------------------------------------

MediaManagerImpl::Origin MediaManagerImpl::originNow(Owner owner) const {
    // A snapshot of both counters, compared with their current values when the reply comes. The
    // counters are taken for every owner, but isCurrent decides which of them matter.
    return Origin{owner, m_idManager.signInGeneration(), m_storeGeneration};
}

bool MediaManagerImpl::isCurrent(const Origin& origin) const {
    switch (origin.owner) {
    case Owner::Anyone:
        return true;
    case Owner::SignIn:
        return origin.signIn == m_idManager.signInGeneration();
    case Owner::Store:
        // Both counters must match. A request sent at sign-in 3 and store 5 is stale once the
        // store's generation is 6, even if the same user is still signed in, because what it would
        // write was meant for the earlier store.
        return origin.signIn == m_idManager.signInGeneration() && origin.store == m_storeGeneration;
    }
    return false;
}

MediaManagerImpl::Handler MediaManagerImpl::answerTo(const char* what, Owner owner, Handler handler,
                                                     Handler ended) {
    // originNow runs here, while the request is being made, and not when the reply comes;
    // otherwise the comparison would always succeed. The pointer in what is kept without copying
    // its text, so callers must pass a string that outlives the request, such as a literal.
    return [this, what, origin = originNow(owner), handler = std::move(handler),
            ended = std::move(ended)](const HttpResponse& response) {
        // Set before the handler runs, so that an observer calling lastFault during a failure gets
        // the fault of this very reply. Handlers that know a better reason overwrite it before
        // they tell the failure.
        m_lastFault = transportFaultOf(response);
        if (isCurrent(origin)) {
            handler(response);
            return;
        }
        // Its user signed out, or another user's sign-in or store took the place of theirs.
        m_logger.info("The answer [{}] to the {} of a sign-in that has ended is dropped", response.status,
                      what);
        // Without an ended handler a dropped reply reaches no observer at all. Downloads pass one,
        // because downloadStarted was told and observers wait for an end.
        if (ended) {
            ended(response);
        }
    };
}

// --- requests and replies ----------------------------------------------------------------------

MediaManagerImpl::CoverEntry& MediaManagerImpl::coverEntry(const MediaId& id) {
    // Creates an empty entry on first use, so a media not seen before simply has no cover name,
    // and callers need no test for a missing entry.
    return m_covers[id.uuid];
}

bool MediaManagerImpl::refuseEmptyId(const MediaId& id, const char* what, FailureOperation failure) {
    // Returns true when the caller must stop. The failure is then told at once, from within the
    // caller's own call, and not from a later update.
    if (!id.uuid.empty()) {
        return false;
    }
    m_logger.warning("No {} is asked for a media without an identifier", what);
    tellFailure(failure, static_cast<std::int32_t>(HttpError::RequestFailed), id.uuid);
    return true;
}

void MediaManagerImpl::requestMediaInfo(const MediaId& id) {
    if (refuseEmptyId(id, "details", &MediaManagerObserver::mediaInfoFailed)) {
        return;
    }
    // A media's details say whether the user owns it.
    m_client->requestMedia(
        answerTo("details", Owner::SignIn,
                 [this, id](const HttpResponse& response) { mediaInfoReceived(id, response); }),
        id.uuid);
}

void MediaManagerImpl::mediaInfoReceived(const MediaId& id, const HttpResponse& response) {
    std::int32_t status = response.status;
    if (status == 200) {
        try {
            MediaInfo info;
            readMediaInfo(parseJsonText(response.data), info);
            // Remembered so that a later requestCover knows which cover to ask the store for;
            // without a name it can only use a stored cover or fail.
            coverEntry(id).coverName = info.cover;
            applyLocalState(info);
            tell(&MediaManagerObserver::mediaInfoAvailable, info);
            return;
        } catch (const std::exception& error) {
            m_logger.warning("Media [{}]: unusable details : {}", id.uuid, error.what());
            // Unusable details do not fail yet: as with any status other than 200, the local store
            // is tried first. A 200 reply with broken JSON ends as 500 only when no stored details
            // can stand in for it.
            status = kUnusable;
        }
    }
    try {
        // Both the information and the assets are required, so a package of which only one part is
        // stored is not offered as a media.
        if (hasPackageInfo(id) && hasPackageAssets(id)) {
            if (const std::optional<MediaInfo> stored = readPackageInfo(id, "")) {
                coverEntry(id).coverName = stored->cover;
                tell(&MediaManagerObserver::mediaInfoAvailable, *stored);
                return;
            }
        }
    } catch (const std::exception& error) {
        m_logger.warning("Media [{}]: unusable stored details : {}", id.uuid, error.what());
    }
    tellFailure(&MediaManagerObserver::mediaInfoFailed, status, id.uuid);
}

void MediaManagerImpl::suggest(Language language, const std::string& text) {
    // Each call takes the next number and its reply compares it with the latest. If "pi" took 1
    // and "pia" took 2, the reply to 1 finds 2 and is dropped, even when it arrives last or is a
    // failure.
    const std::uint64_t serial = ++m_suggestSerial;
    m_client->suggest(
        answerTo("suggestions", Owner::Anyone,
                 [this, serial](const HttpResponse& response) {
                     // Only the suggestions for the text typed last are offered.
                     if (serial != m_suggestSerial) {
                         m_logger.info("The reply to superseded suggestions is dropped");
                         return;
                     }
                     std::int32_t status = response.status;
                     if (status == 200) {
                         try {
                             const SearchReply reply = parseSearchReply(parseJsonText(response.data));
                             tell(&MediaManagerObserver::suggestionsReceived, reply.medias, reply.tags);
                             return;
                         } catch (const std::exception& error) {
                             m_logger.warning("Unusable suggestions : {}", error.what());
                             status = kUnusable;
                         }
                     }
                     tell(&MediaManagerObserver::suggestFailed, static_cast<HttpError>(status));
                 }),
        language, text);
}

void MediaManagerImpl::requestCover(const MediaId& id) {
    if (refuseEmptyId(id, "cover", &MediaManagerObserver::coverFailed)) {
        return;
    }
    CoverEntry& entry = coverEntry(id);
    // The stored package can supply the name when no reply has given it yet, for instance for a
    // media downloaded in an earlier session.
    if (entry.coverName.empty() && hasPackageInfo(id)) {
        try {
            if (std::optional<std::string> cover = readPackageInfoText(id, "cover")) {
                entry.coverName = std::move(*cover);
            }
        } catch (const std::exception& error) {
            m_logger.warning("Media [{}]: unusable stored cover reference : {}", id.uuid, error.what());
        }
    }
    // The reply already on its way will tell every observer, so a second request would only fetch
    // the same cover twice.
    if (entry.state == CoverState::Requested) {
        return;
    }
    // The sources are tried from the cheapest on: the cover in memory, then the one in the local
    // store, then the network. The first two answer within this call, without waiting for update.
    if (!isThumbnailEmpty(entry.thumbnail)) {
        tell(&MediaManagerObserver::coverReceived, id.uuid, entry.thumbnail);
        return;
    }
    if (storeHolds(id.uuid, "medx_cover") && hasPackageAssets(id)) {
        try {
            entry.thumbnail = readStoredCover(id);
            entry.state = CoverState::Loaded;
            tell(&MediaManagerObserver::coverReceived, id.uuid, entry.thumbnail);
            return;
        } catch (const std::exception& error) {
            m_logger.warning("Media [{}]: damaged stored cover : {}", id.uuid, error.what());
        }
    }
    if (entry.coverName.empty()) {
        // A damaged stored cover also ends here when no name is known, as there is nothing to ask
        // the store for.
        tellFailure(&MediaManagerObserver::coverFailed, -1, id.uuid);
        return;
    }
    // Marked before sending, so that further calls for this media wait for the same reply.
    entry.state = CoverState::Requested;
    m_client->requestCover(
        answerTo("cover", Owner::Anyone,
                 [this, id](const HttpResponse& response) { coverReceivedFor(id, response); }),
        entry.coverName);
}

void MediaManagerImpl::coverReceivedFor(const MediaId& id, const HttpResponse& response) {
    CoverEntry& entry = coverEntry(id);
    if (response.status != 200) {
        // Back to None, or the entry would count as requested for good and no later call could try
        // again.
        entry.state = CoverState::None;
        tellFailure(&MediaManagerObserver::coverFailed, response.status, id.uuid);
        return;
    }
    if (!decodeThumbnail(entry.thumbnail, byteSpan(response.data))) {
        m_logger.warning("Media [{}]: the cover could not be decoded", id.uuid);
    }
    entry.state = CoverState::Loaded;
    tell(&MediaManagerObserver::coverReceived, id.uuid, entry.thumbnail);
}

void MediaManagerImpl::download(const MediaId& id) {
    if (refuseEmptyId(id, "download", &MediaManagerObserver::downloadFailed)) {
        return;
    }
    // One download per media at a time: a second would write the same package twice and count
    // twice among the downloads in progress.
    if (isDownloading(id)) {
        m_logger.info("Media [{}]: a download of it is already under way", id.uuid);
        return;
    }
    // The serial, not the media, identifies a download. If serial 4 is abandoned and the same
    // media is downloaded again as 5, the late reply to 4 erases only its own entry and leaves 5
    // under way.
    const std::uint64_t serial = ++m_nextSerial;
    const auto task = m_client->download(
        answerTo(
            "download", Owner::Store,
            [this, id, serial](const HttpResponse& response) { downloadReceived(id, serial, response); },
            [this, id, serial](const HttpResponse& /*response*/) { downloadAbandoned(id, serial); }),
        id.uuid, "medx", [this, id](std::uint64_t received, std::uint64_t total) {
            tellPlain(&MediaManagerObserver::downloadProgressed, id.uuid, received, total);
        });
    // Entered after sending, which is soon enough because the reply is handled in a later update.
    // The task is held weakly, so this map does not keep an ended one alive.
    m_downloads.emplace(serial, Download{id.uuid, task});
    tell(&MediaManagerObserver::downloadStarted, id.uuid);
}

void MediaManagerImpl::cancelDownload(const MediaId& id) {
    // Entries are not removed here. The cancelled download ends through its handler, which erases
    // the entry and tells the failure; until then a new download of the media is ignored.
    for (const auto& [serial, download] : m_downloads) {
        if (download.media == id.uuid) {
            if (const auto task = download.task.lock()) {
                task->cancel();
            }
        }
    }
}

void MediaManagerImpl::abandonDownloads() {
    for (const auto& [serial, download] : m_downloads) {
        if (const auto task = download.task.lock()) {
            task->cancel();
        }
    }
    // They are no longer under way for whoever uses the store next, whenever their replies come.
    m_downloads.clear();
    // The records on their way belong to the store that is closing: their replies find another
    // store open, or none, and write nothing.
    m_awaitingRecord.clear();
}

bool MediaManagerImpl::isDownloading(const MediaId& id) const {
    // A download has two phases: its package is on the way, listed in m_downloads, or its package
    // is imported and its record awaited, listed in m_awaitingRecord. Testing only the first would
    // let a second download start between them.
    return m_awaitingRecord.contains(id.uuid) ||
           std::any_of(m_downloads.begin(), m_downloads.end(),
                       [&](const auto& download) { return download.second.media == id.uuid; });
}

// The reply written as the store's own file (a temporary file beside it, renamed into place): the
// name is the identifier encoded so that it stays one plain file name in the store's folder.
std::optional<fs::path> MediaManagerImpl::writeDownloadFile(const MediaId& id, const std::string& bytes) {
    // Needs an open store: downloadReceived checks that before it calls this.
    const fs::path folder = m_store->filePath().parent_path();
    // An identifier such as "a/b" gives "a%2Fb.medx"; unencoded, its slash would name a file in
    // another folder.
    const fs::path file = folder / (percentEncodeSegment(id.uuid) + ".medx");
    // Octal 644: the owner may write, everyone may read.
    constexpr fs::perms kReadableByAll = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                         fs::perms::others_read;
    if (!foundation::writeOwnFile(file, bytes, kReadableByAll)) {
        return std::nullopt;
    }
    return file;
}

void MediaManagerImpl::failLocally(const MediaId& id) {
    // Replaces the fault answerTo took from the reply, which arrived whole; what failed is on this
    // side. The status stays 403, so lastFault is what tells this apart from a refused package.
    m_lastFault = ReplyFault::LocalStore;
    // All three must be false: a store that is open, lost or failed to open shows that the user is
    // known, and asking who it is would change nothing.
    if (!m_store && !m_lostStore && !m_storeOpenFailed) {
        // No store was ever tried for this sign-in: the user's information, which names it, has
        // not arrived. It is asked for again, so that a later download finds the store.
        m_lastFault = ReplyFault::NoUserStore;
        m_idManager.requestUserInfo();
    }
    tellFailure(&MediaManagerObserver::downloadFailed, kRefusedPackage, id.uuid);
}

void MediaManagerImpl::downloadAbandoned(const MediaId& id, std::uint64_t serial) {
    // Usually the entry is gone already, cleared by abandonDownloads; erasing a missing key does
    // nothing. The observers still hear of an end, as NoReply, to match the downloadStarted they
    // were told.
    m_downloads.erase(serial);
    m_logger.info("Media [{}]: the download of a user who signed out is abandoned", id.uuid);
    tellFailure(&MediaManagerObserver::downloadFailed, static_cast<std::int32_t>(HttpError::NoReply),
                id.uuid);
}

void MediaManagerImpl::downloadReceived(const MediaId& id, std::uint64_t serial, const HttpResponse& response) {
    // Erased before any observer is told, so that one that answers a failure by calling download
    // again is not turned away as already downloading.
    m_downloads.erase(serial);
    if (response.status != 200) {
        tellFailure(&MediaManagerObserver::downloadFailed, response.status, id.uuid);
        return;
    }
    // Nothing is written but into the store of the user signed in now, made again when its file
    // went away.
    if (!restoreLostStore(true) || !isSignedInUsersStore()) {
        m_logger.warning("Media [{}] downloaded while no local store of the signed-in user is open", id.uuid);
        failLocally(id);
        return;
    }
    const std::optional<fs::path> file = writeDownloadFile(id, response.data);
    if (!file) {
        m_logger.warning("Media [{}]: the downloaded package could not be written", id.uuid);
        failLocally(id);
        return;
    }
    ImportResult result;
    // Separates two failures that share status 403: false means the local store could not take the
    // package, which goes through failLocally, while a refused package only clears result.ok.
    bool stored = true;
    try {
        result = importDownloadedPackage(*file, id);
    } catch (const LocalStoreError& error) {
        m_logger.warning("Media [{}]: the package could not be written into the local store : {}", id.uuid,
                         error.what());
        result.ok = false;
        stored = false;
    } catch (const std::exception& error) {
        m_logger.warning("Media [{}]: the downloaded package is refused : {}", id.uuid, error.what());
        result.ok = false;
    }
    std::error_code error;
    // The file was only a way into the import, so it goes whether the import worked or not.
    // Failing to remove it is logged and does not fail the download.
    fs::remove(*file, error);
    if (error) {
        m_logger.warning("The downloaded package {} could not be removed : {}", file->string(), error.message());
    }
    if (!stored) {
        failLocally(id);
        return;
    }
    if (!result.ok) {
        tellFailure(&MediaManagerObserver::downloadFailed, kRefusedPackage, id.uuid);
        return;
    }
    if (m_closing) {
        // With the client being destroyed no record can be asked for, so the media is taken off
        // the waiting list and the observers are told nothing.
        m_awaitingRecord.erase(id.uuid);
        return;
    }
    // The package alone does not make the media downloaded: its record from the store is still
    // needed. The package's version travels in the handler, since the record is written with the
    // version that was really imported.
    m_client->requestMedia(answerTo(
                               "record of a download", Owner::Store,
                               [this, id, version = result.version](const HttpResponse& record) {
                                   downloadedRecordReceived(id, version, record);
                               },
                               [this, id](const HttpResponse& /*record*/) {
                                   tellFailure(&MediaManagerObserver::downloadFailed,
                                               static_cast<std::int32_t>(HttpError::NoReply), id.uuid);
                               }),
                           id.uuid);
}

void MediaManagerImpl::downloadedRecordReceived(const MediaId& id, std::int32_t version,
                                                const HttpResponse& response) {
    // Erased first, on success and failure alike; left in place, it would make isDownloading true
    // and block every later download of this media.
    m_awaitingRecord.erase(id.uuid);
    // The package's content is in the store, but without its record the media is not
    // downloaded: the observers hear of it rather than nothing.
    if (response.status != 200) {
        tellFailure(&MediaManagerObserver::downloadFailed, response.status, id.uuid);
        return;
    }
    std::string coverName;
    try {
        // Not const, because the record is completed in place and then stored whole, including any
        // wrapper around "media".
        json record = parseJsonText(response.data);
        if (!record.is_object()) {
            throw std::runtime_error("the record is not an object");
        }
        // The members go where the record's reader looks: into "media" when the reply wraps the
        // record in it.
        json& media = record.contains("media") && record.at("media").is_object() ? record.at("media") : record;
        // For {"media": {"cover": "x"}} the two members land beside "cover", inside "media"; for
        // {"cover": "x"} they land at the top level. They replace whatever status and version the
        // reply held.
        media["mediaStatus"] = static_cast<std::int32_t>(MediaStatus::Downloaded);
        media["version"] = version;
        if (const auto cover = media.find("cover"); cover != media.end() && cover->is_string()) {
            coverName = cover->get<std::string>();
        }
        if (!isSignedInUsersStore()) {
            // Thrown as a LocalStoreError so that it ends in failLocally, with the same fault as a
            // failed write.
            throw LocalStoreError("no local store of the signed-in user is open");
        }
        try {
            // Whatever the write throws is turned into a LocalStoreError. Otherwise the last
            // handler would take it for an unusable record and report 500 for a fault of the local
            // store.
            m_store->write(id.uuid, compactJsonBytes(record), {}, "medx_info");
        } catch (const std::exception& error) {
            throw LocalStoreError(error.what());
        }
    } catch (const LocalStoreError& error) {
        m_logger.warning("Media [{}]: the record could not be written into the local store : {}", id.uuid,
                         error.what());
        failLocally(id);
        return;
    } catch (const std::exception& error) {
        m_logger.warning("Media [{}]: unusable record after the download : {}", id.uuid, error.what());
        tellFailure(&MediaManagerObserver::downloadFailed, kUnusable, id.uuid);
        return;
    }
    CoverEntry& entry = coverEntry(id);
    // A record without a cover keeps the name known from earlier details, which then serves for
    // the request below.
    if (!coverName.empty()) {
        entry.coverName = coverName;
    }
    if (!entry.coverName.empty() && !m_closing) {
        // The cover is an extra: mediaDownloaded is told without waiting for it, and a failure
        // here is only logged. It goes to the local store alone, so neither the entry's state nor
        // its thumbnail changes.
        m_client->requestCover(
            answerTo("cover of a download", Owner::Store,
                     [this, id](const HttpResponse& cover) {
                         if (cover.status != 200) {
                             m_logger.info("Media [{}]: no cover stored, the store answered {}", id.uuid,
                                           cover.status);
                             return;
                         }
                         // The store may have been lost between the request and its reply even
                         // though its generation is unchanged, so it is checked again before
                         // m_store is used.
                         if (!isSignedInUsersStore()) {
                             return;
                         }
                         ThumbnailImpl thumbnail;
                         static_cast<void>(decodeThumbnail(thumbnail, byteSpan(cover.data)));
                         foundation::DataBuffer buffer;
                         saveThumbnail(thumbnail, buffer);
                         try {
                             m_store->write(id.uuid, std::move(buffer), {}, "medx_cover");
                         } catch (const std::exception& error) {
                             m_logger.warning("Media [{}]: the cover could not be stored : {}", id.uuid,
                                              error.what());
                         }
                     }),
            entry.coverName);
    }
    m_logger.info("Media [{}] downloaded", id.uuid);
    tell(&MediaManagerObserver::mediaDownloaded, id.uuid);
}

// A purchase and its download belong to the user who asked for it: answered after that user
// signed out, it reaches nobody and downloads nothing.
void MediaManagerImpl::sendBuy(const MediaId& id, bool thenDownload) {
    m_client->buy(id.uuid,
                  answerTo("purchase", Owner::SignIn, [this, id, thenDownload](const HttpResponse& response) {
                      buyReceived(id, thenDownload, response);
                  }));
}

void MediaManagerImpl::buy(const MediaId& id) {
    if (refuseEmptyId(id, "purchase", &MediaManagerObserver::buyFailed)) {
        return;
    }
    sendBuy(id, false);
}

void MediaManagerImpl::buyAndDownload(const MediaId& id) {
    if (refuseEmptyId(id, "purchase", &MediaManagerObserver::buyFailed)) {
        return;
    }
    sendBuy(id, true);
}

void MediaManagerImpl::buyReceived(const MediaId& id, bool thenDownload, const HttpResponse& response) {
    if (response.status == 200) {
        // Only a 200 confirms the purchase directly; what the reply contains is not read.
        purchaseConfirmed(id, thenDownload);
        return;
    }
    if (mayHaveReachedTheStore(response) && !m_closing) {
        // The store may be charging the purchase still: the user's purchases say whether it went
        // through, rather than the user finding out at the next search.
        m_logger.warning("Media [{}]: the purchase got no answer ({}); the purchases are asked for", id.uuid,
                         response.text);
        m_client->requestPurchases(
            answerTo("purchases after an unanswered purchase", Owner::SignIn,
                     [this, id, thenDownload, fault = m_lastFault](const HttpResponse& purchases) {
                         unansweredPurchaseChecked(id, thenDownload, fault, purchases);
                     }));
        return;
    }
    tellFailure(&MediaManagerObserver::buyFailed, response.status, id.uuid);
}

void MediaManagerImpl::purchaseConfirmed(const MediaId& id, bool thenDownload) {
    tell(&MediaManagerObserver::mediaBought, id.uuid);
    if (thenDownload && !m_closing) {
        // The purchase is told first, so observers hear mediaBought before downloadStarted.
        download(id);
    }
}

void MediaManagerImpl::unansweredPurchaseChecked(const MediaId& id, bool thenDownload, ReplyFault fault,
                                                 const HttpResponse& response) {
    // Stays false for every doubtful case: a status other than 200, a reply that cannot be read,
    // or a list without this media. None of these proves that the purchase failed, only that it is
    // not confirmed.
    bool bought = false;
    if (response.status == 200) {
        try {
            const json reply = parseJsonText(response.data);
            if (reply.is_object() && reply.contains("purchases")) {
                const std::vector<MediaInfo> medias = readMediaList(reply.at("purchases"));
                bought = std::any_of(medias.begin(), medias.end(),
                                     [&](const MediaInfo& media) { return media.id.uuid == id.uuid; });
            }
        } catch (const std::exception& error) {
            m_logger.warning("Unusable purchases : {}", error.what());
        }
    }
    if (bought) {
        m_logger.info("Media [{}]: the unanswered purchase went through", id.uuid);
        purchaseConfirmed(id, thenDownload);
        return;
    }
    // Not listed yet, or the list could not be had: the store may still be charging it. An
    // answer cut off keeps its own fault, which says more.
    m_lastFault = fault == ReplyFault::None ? ReplyFault::PurchaseUnconfirmed : fault;
    tellFailure(&MediaManagerObserver::buyFailed, static_cast<std::int32_t>(HttpError::NoReply), id.uuid);
}

// A list that is no array is unusable as a whole; within it, a record that cannot be read or
// that names no media is skipped alone, so that one bad record hides no other.
std::vector<MediaInfo> MediaManagerImpl::readMediaList(const json& list) {
    // Thrown rather than returned as an empty list, so that the callers can tell an unusable reply
    // from a user without any purchase.
    if (!list.is_array()) {
        throw std::runtime_error(std::string("the list of media is no array but ") + list.type_name());
    }
    std::vector<MediaInfo> medias;
    std::size_t index = 0;
    for (const json& element : list) {
        MediaInfo info;
        try {
            readMediaInfo(element, info);
        } catch (const std::exception& error) {
            m_logger.warning("The record {} of a list of media is skipped : {}", index, error.what());
            // Counted here too because continue skips the increment at the end; the index in the
            // log is the record's place in the reply, from 0. Of three records with a broken
            // second one, two are returned and the log names record 1.
            ++index;
            continue;
        }
        if (info.id.uuid.empty()) {
            m_logger.warning("The record {} of a list of media is skipped : it names no media", index);
        } else {
            medias.push_back(std::move(info));
        }
        ++index;
    }
    return medias;
}

void MediaManagerImpl::requestPurchases() {
    m_client->requestPurchases(answerTo("purchases", Owner::SignIn, [this](const HttpResponse& response) {
        std::int32_t status = response.status;
        if (status == 200) {
            try {
                const json reply = parseJsonText(response.data);
                std::vector<MediaInfo> medias;
                // A reply without "purchases" is taken as an empty list and still told as
                // purchasesReceived; only one that cannot be parsed, or whose "purchases" is no
                // array, fails with 500.
                if (reply.is_object() && reply.contains("purchases")) {
                    medias = readMediaList(reply.at("purchases"));
                }
                for (const MediaInfo& media : medias) {
                    // Replaces the whole entry, so a thumbnail held in memory is dropped along
                    // with the old name, and the next requestCover starts again from the local
                    // store or the network.
                    m_covers[media.id.uuid] = CoverEntry{media.cover, CoverState::None, {}};
                }
                tell(&MediaManagerObserver::purchasesReceived, medias);
                return;
            } catch (const std::exception& error) {
                m_logger.warning("Unusable purchases : {}", error.what());
                status = kUnusable;
            }
        }
        tell(&MediaManagerObserver::purchasesFailed, static_cast<HttpError>(status));
    }));
}

void MediaManagerImpl::requestTags() {
    m_client->requestTags(answerTo("tags", Owner::Anyone, [this](const HttpResponse& response) {
        std::int32_t status = response.status;
        if (status == 200) {
            try {
                std::vector<TagInfo> tags;
                // Parsed into a local list and told only when the whole reply could be read, so a
                // broken one gives tagsFailed with 500 and no partial list.
                readTagList(parseJsonText(response.data), tags);
                tell(&MediaManagerObserver::tagsReceived, tags);
                return;
            } catch (const std::exception& error) {
                m_logger.warning("Unusable tags : {}", error.what());
                status = kUnusable;
            }
        }
        tell(&MediaManagerObserver::tagsFailed, static_cast<HttpError>(status));
    }));
}

void MediaManagerImpl::requestCredits() {
    // The credits of a user who signed out must not become those of whoever signed in since.
    m_client->requestMe(answerTo("credits", Owner::SignIn, [this](const HttpResponse& response) {
        if (response.status != 200) {
            // Observers have no failure call for credits, so on a failed or unusable reply they
            // hear nothing and keep the amount told last.
            return;
        }
        std::int32_t credits = 0;
        try {
            const json reply = parseJsonText(response.data);
            // {"credit": 12} tells 12, while a readable reply without that member tells 0.
            if (reply.is_object() && reply.contains("credit")) {
                credits = readInt32(reply.at("credit"));
            }
        } catch (const std::exception& error) {
            m_logger.warning("Unusable credits : {}", error.what());
            return;
        }
        tellPlain(&MediaManagerObserver::creditsChanged, credits);
    }));
}

} // namespace quorin::dawn
