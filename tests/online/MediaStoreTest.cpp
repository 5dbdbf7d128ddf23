// The media manager against the scripted media store and identity server on 127.0.0.1: sign-in,
// credits, search and paging, buying, downloading into the local package store, covers, and
// every kind of failure a store or a package can bring.
#include "asset/AssetImporter.h"
#include "asset/AssetForms.h"
#include "asset/MedxAssetImporter.h"
#include "asset/asset/MaterialAsset.h"
#include "asset/asset/MaterialModelAsset.h"
#include "document/MediaPackageExport.h"
#include "io/SqlStorage.h"
#include "online/MediaManagerImpl.h"
#include "online/MediaStoreClient.h"
#include "online/QuorinIdManagerImpl.h"
#include "online/SignInFile.h"
#include "support/IdentityServer.h"
#include "support/MediaStoreServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "asset/AssetLibraryImpl.h"
#include "document/DocumentImpl.h"
#include "engine/Engine.h"
#include "system/SystemImpl.h"

#include "foundation/id/Uid.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using foundation::DataBuffer;
using foundation::HttpError;
using nlohmann::json;
using test::IdentityServer;
using test::MediaStoreServer;
using test::Reply;

using Events = std::vector<std::string>;

// A System whose journal goes nowhere. The managers need a System to be built, but the tests judge
// them by notifications, requests and files, so entries are dropped.
class QuietSystem final : public System {
public:
    explicit QuietSystem(const fs::path& root) : System(root) {}
    void write(const JournalEntry& /*entry*/) override {}
};

// The events carry the error's number rather than a name, as in "searchFailed 503". Positive
// numbers read like HTTP statuses; -1 appears where no request was sent and -2 where a request
// ended without a usable reply.
std::string text(HttpError error) {
    return std::to_string(static_cast<int>(error));
}

// Writes down the media manager's notifications, in order; progress is kept apart.
class StoreRecorder final : public MediaManagerObserver {
public:
    explicit StoreRecorder(MediaManager& manager) : MediaManagerObserver(manager) {}

    void searchDone(MediaManager&, const std::vector<MediaInfo>& page, const std::vector<TagInfo>& tags) override {
        events.push_back("searchDone " + std::to_string(page.size()));
        // One member holds the last page of either kind, so after a nextPageDone the page of the
        // first search is gone. Tests that need both have to look between the two calls.
        lastPage = page;
        lastTags = tags;
    }
    void nextPageDone(MediaManager&, const std::vector<MediaInfo>& page) override {
        events.push_back("nextPageDone " + std::to_string(page.size()));
        lastPage = page;
    }
    void coverReceived(MediaManager&, const std::string& id, const ThumbnailImpl& cover) override {
        events.push_back("coverReceived " + id);
        lastCover = cover;
    }
    void mediaDownloaded(MediaManager&, const std::string& id) override { events.push_back("mediaDownloaded " + id); }
    void mediaBought(MediaManager&, const std::string& id) override { events.push_back("mediaBought " + id); }
    void purchasesReceived(MediaManager&, const std::vector<MediaInfo>& medias) override {
        events.push_back("purchasesReceived " + std::to_string(medias.size()));
    }
    void suggestionsReceived(MediaManager&, const std::vector<MediaInfo>& medias,
                             const std::vector<TagInfo>& tags) override {
        events.push_back("suggestionsReceived " + std::to_string(medias.size()) + " " + std::to_string(tags.size()));
    }
    void mediaInfoAvailable(MediaManager&, const MediaInfo& info) override {
        events.push_back("mediaInfoAvailable " + info.id.uuid);
        lastInfo = info;
    }
    void tagsReceived(MediaManager&, const std::vector<TagInfo>& tags) override {
        events.push_back("tagsReceived " + std::to_string(tags.size()));
    }
    void creditsChanged(std::int32_t credits) override { events.push_back("creditsChanged " + std::to_string(credits)); }
    void downloadStarted(MediaManager&, const std::string& id) override { events.push_back("downloadStarted " + id); }
    void downloadProgressed(const std::string& id, std::uint64_t received, std::uint64_t total) override {
        // How many progress calls come depends on how the bytes arrive. Among the events they
        // would make the exact comparisons of whole event lists impossible.
        progress.push_back({id, received, total});
    }
    void mediaListChanged() override { events.emplace_back("mediaListChanged"); }
    void searchFailed(MediaManager&, HttpError error) override { events.push_back("searchFailed " + text(error)); }
    void nextPageFailed(MediaManager&, HttpError error) override { events.push_back("nextPageFailed " + text(error)); }
    void coverFailed(MediaManager&, HttpError error, const std::string& id) override {
        events.push_back("coverFailed " + text(error) + " " + id);
    }
    void downloadFailed(MediaManager&, HttpError error, const std::string& id) override {
        events.push_back("downloadFailed " + text(error) + " " + id);
    }
    void buyFailed(MediaManager&, HttpError error, const std::string& id) override {
        events.push_back("buyFailed " + text(error) + " " + id);
    }
    void purchasesFailed(MediaManager&, HttpError error) override { events.push_back("purchasesFailed " + text(error)); }
    void suggestFailed(MediaManager&, HttpError error) override { events.push_back("suggestFailed " + text(error)); }
    void mediaInfoFailed(MediaManager&, HttpError error, const std::string& id) override {
        events.push_back("mediaInfoFailed " + text(error) + " " + id);
    }
    void tagsFailed(MediaManager&, HttpError error) override { events.push_back("tagsFailed " + text(error)); }

    struct Progress {
        std::string id;
        std::uint64_t received;
        std::uint64_t total;
    };

    Events events;
    std::vector<Progress> progress;
    std::vector<MediaInfo> lastPage;
    std::vector<TagInfo> lastTags;
    MediaInfo lastInfo;
    ThumbnailImpl lastCover;
};

DataBuffer bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string readFile(const fs::path& file) {
    // Binary mode keeps each byte as it lies on the disk, which the byte-for-byte comparisons of
    // packages and set-aside files need. A file that cannot be opened gives an empty text, not an
    // error.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

DataBuffer materialContent() {
    MaterialAsset material(AssetDescriptor(AssetType::Material, Uri("importer", "source", "wood"), "wood",
                                           foundation::Uid(), false, AssetDescriptor::State::None, "n/a"));
    // Relies on a new material having a RealisticMaterialAsset as its model. The bytes are made by
    // the program's own saveAssetContent, so the importer tests can load them like any saved
    // material.
    dynamic_cast<RealisticMaterialAsset*>(material.modelAsset())->channels.diffuse = {{0.1f, 0.2f, 0.3f}, {}};
    DataBuffer buffer;
    saveAssetContent(material, buffer);
    return buffer;
}

// A 2 by 1 picture as a PPM file.
std::string coverImage() {
    // The pixel data is 2 times 1 times 3, thus 6 bytes, and its length is passed explicitly: the
    // literal contains zero bytes, at the first of which a plain C string would end. Tests
    // recognise the picture by its width of 2.
    return std::string("P6\n2 1\n255\n") + std::string("\xff\x00\x00\x00\xff\x00", 6);
}

// One asset of a package under construction.
struct PackageAsset {
    // Left implicit with defaults on purpose of the package lists: {{"main"}, {"part", {}, false}}
    // describes two assets, the second one with information but no content.
    PackageAsset(const char* name, std::vector<std::string> dependencies = {}, bool withContent = true)
        : name(name), dependencies(std::move(dependencies)), withContent(withContent) {}

    std::string name;
    std::vector<std::string> dependencies;
    bool withContent = true;
    // The content's bytes; a material when empty.
    DataBuffer content;
    // The name the asset is imported under.
    std::string shownName = "wood";
};

// The bytes of a media package made with our own chunk store: the record text under the first
// asset's name (the main asset) and one material asset per entry.
std::string packageBytes(const fs::path& folder, const std::string& record, const std::vector<PackageAsset>& assets) {
    // The generated name keeps packages built in the same folder apart. The file exists only while
    // its bytes are being made.
    const fs::path file = folder / (foundation::Uid::generate().toString() + ".medx");
    {
        // The inner block closes the storage before the file is read. Reading it while it is still
        // open could miss what has not reached the file yet.
        SqlStorage storage(file, SqlStorage::Mode::Create, false);
        ensurePackageTables(storage);
        // The record goes under the first asset's name, which is what marks that asset as the main
        // one. The list therefore must not be empty, as front() is taken without a check.
        storage.write(assets.front().name, bytesOf(record), {}, "medx_info");
        for (const PackageAsset& asset : assets) {
            const json info{{"uri", "storage://" + asset.name},
                            {"name", asset.shownName},
                            {"type", "Material"},
                            {"dependencies", asset.dependencies},
                            {"metadata", json::object()}};
            storage.write(asset.name, bytesOf(info.dump()), {}, "asset_info");
            if (asset.withContent) {
                // Without content the asset is left with its information only. An empty content
                // buffer does not mean an empty chunk but the standard material; a test that wants
                // particular bytes sets them itself.
                storage.write(asset.name,
                              asset.content.empty() ? materialContent() : DataBuffer(asset.content), {},
                              "asset_content");
            }
        }
    }
    std::string bytes = readFile(file);
    fs::remove(file);
    return bytes;
}

// The importer of a media package path, as the asset library makes it.
ImporterDescriptor medxImporterOf(const fs::path& path) {
    // The path need not exist on disk. A package path of the media manager, such as
    // chair-1/mediastore.medx/Oakchair.medx, is passed in the same way as a real file; the
    // importer then needs the manager to find the package.
    ImporterDescriptor descriptor;
    descriptor.type = ImporterType::Medx;
    descriptor.id = foundation::Uid::generate();
    descriptor.state = 1;
    descriptor.path = path;
    descriptor.name = path.filename().string();
    return descriptor;
}

// The smallest record the tests search, buy and download with. The update time is left out
// entirely when empty, and callers add members such as "mediaStatus", "cover" or "tags" to the
// value they get back.
json recordOf(const std::string& id, int price, const std::string& label, const std::string& updatedAt = {}) {
    json record{{"id", id},
                {"price", price},
                {"translations", {{"en", {{"label", label}, {"description", "about " + label}}}}},
                {"type", "slns"}};
    if (!updatedAt.empty()) {
        record["updatedAt"] = updatedAt;
    }
    return record;
}

// Runs the real account client and the real media manager against two scripted servers in the same
// process. Nothing moves by itself: requests are answered only while a test ticks both clients,
// usually through settle() or tickUntil(). The order is start(), configuration, sign-in, user
// information; only the last of these opens the user's store.
class MediaStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_identity.isRunning());
        ASSERT_TRUE(m_store.isRunning());
        m_identity.addUser("ada", "secret");
        // The identity server's first grant is "access-1".
        m_store.addUser("access-1", 100);
    }

    [[nodiscard]] OnlineConfiguration configuration() const {
        OnlineConfiguration online = OnlineConfiguration::defaults();
        online.identityServer = m_identity.baseUrl();
        online.clientId = IdentityServer::kClientId;
        online.clientSecret = IdentityServer::kClientSecret;
        online.mediaStore = m_store.baseUrl();
        // Both time-outs are well below the 20 seconds tickUntil() waits, so a request that times
        // out is still seen to fail before the test gives up.
        online.connectTimeout = 2s;
        online.readTimeout = 5s;
        return online;
    }

    void start(std::optional<OnlineConfiguration> online = std::nullopt) {
        // The recorder observes the media manager and the media manager uses the account client,
        // so they go in this order: each is destroyed before the object it refers to. A second
        // start() in one test begins with fresh clients on the same folder and the same servers.
        m_recorder.reset();
        m_media.reset();
        m_ids.reset();
        const OnlineConfiguration used = online ? *online : configuration();
        // The clock is read from m_now at each call. A test lets a token run out by adding seconds
        // to that member; no real time has to pass.
        m_ids = std::make_unique<QuorinIdManagerImpl>(m_system, m_root.path(), used, [this] { return m_now; });
        m_media = std::make_unique<MediaManagerImpl>(m_system, *m_ids, m_root.path(), used);
        m_recorder = std::make_unique<StoreRecorder>(*m_media);
    }

    // Ticks both clients until `done` holds; false when it does not within a generous while.
    bool tickUntil(const std::function<bool()>& done, const std::function<void()>& eachTick = {}) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // The condition is tested before the first tick. If it already holds, nothing is updated
        // at all, so a test that waits for something new has to clear the old events first or
        // compare with an earlier count.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            if (eachTick) {
                // Runs before the clients are updated, so that what it releases on a server can
                // arrive in the same tick.
                eachTick();
            }
            // The account client goes first: a token or a log-out it learns of is known to the
            // media manager by the time that one is updated.
            m_ids->update();
            m_media->update();
            std::this_thread::yield();
        }
        return true;
    }

    // Ticks until no request of either client is left.
    bool settle() {
        // Requests that a reply sets off, such as the download after a purchase, count as pending
        // too, so whole chains are waited for. An answer a server holds back keeps its request
        // pending; its gate has to be opened before settling, or this gives false after 20
        // seconds.
        return tickUntil([&] { return m_ids->pendingRequests() == 0 && m_media->pendingRequests() == 0; });
    }

    bool heard(const std::string& event) const {
        // Compares the whole text, identifier and error number included. It also finds events from
        // long ago unless the recorder was cleared.
        return std::find(m_recorder->events.begin(), m_recorder->events.end(), event) != m_recorder->events.end();
    }

    // Fresh clients, signed in as "ada", the user information asked for and answered, whatever
    // it brought.
    void startSignedIn(std::optional<OnlineConfiguration> online = std::nullopt) {
        start(std::move(online));
        // The steps depend on each other: the configuration comes before the sign-in, and the user
        // information needs the token. Settling after each one makes a failure show at the step
        // that caused it.
        m_ids->requestConfig();
        ASSERT_TRUE(settle());
        m_ids->connect("ada", "secret");
        ASSERT_TRUE(settle());
        ASSERT_TRUE(m_ids->isTokenValid());
        m_ids->requestUserInfo();
        ASSERT_TRUE(settle());
    }

    // Signed in as "ada" with the user's store open; the recorder starts empty afterwards.
    void signIn(std::optional<OnlineConfiguration> online = std::nullopt) {
        // An ASSERT inside a helper only leaves the helper. Without this wrapper the test would
        // run on with a half-built state and could dereference a missing store path.
        ASSERT_NO_FATAL_FAILURE(startSignedIn(std::move(online)));
        ASSERT_TRUE(m_media->storePath());
        m_recorder->events.clear();
    }

    // Signs in on the running clients, as after a log-out; the recorder starts empty.
    void signInAgain(const std::string& user, const std::string& password) {
        // Cleared before the sign-in rather than after it, unlike in signIn(), so the list change
        // announced by the newly opened store can still be checked. The configuration is not asked
        // for again, as the running client has it.
        m_recorder->events.clear();
        m_ids->connect(user, password);
        ASSERT_TRUE(settle());
        m_ids->requestUserInfo();
        ASSERT_TRUE(settle());
    }

    // The identifiers of the last page heard, in order.
    [[nodiscard]] std::vector<std::string> lastPageIds() const {
        std::vector<std::string> ids;
        for (const MediaInfo& info : m_recorder->lastPage) {
            ids.push_back(info.id.uuid);
        }
        return ids;
    }

    // The files of the store's folder.
    [[nodiscard]] std::vector<std::string> storeFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_root.path() / "mediaStore")) {
            names.push_back(entry.path().filename().string());
        }
        // A folder is listed in no particular order, so the names are sorted to be comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Writes a record straight into the open user store, as an earlier run left it.
    void storeLocally(const json& record, const std::string& id) {
        // Opens the file a second time beside the media manager, which has it open already. All
        // three chunks are written because a record without its content does not count as
        // downloaded.
        SqlStorage store(*m_media->storePath(), SqlStorage::Mode::OpenExisting, false);
        store.write(id, bytesOf(record.dump()), {}, "medx_info");
        store.write(id, bytesOf(R"({"type":"Material","uri":"storage://x"})"), {}, "asset_info");
        store.write(id, materialContent(), {}, "asset_content");
    }

    test::TempDir m_root;
    // Packages are built here and not under m_root, so that lists of the store's folder show only
    // what the media manager itself put there.
    test::TempDir m_scratch;
    IdentityServer m_identity;
    MediaStoreServer m_store;
    QuietSystem m_system{m_root.path()};
    // The order of declaration matters, as members are destroyed from the last to the first: the
    // recorder, the media manager, then the account client, and after them the system, the servers
    // and the folders they use.
    std::unique_ptr<QuorinIdManagerImpl> m_ids;
    std::unique_ptr<MediaManagerImpl> m_media;
    std::unique_ptr<StoreRecorder> m_recorder;
    // The account client's clock, in seconds since 1970: a token granted now for an hour counts
    // for 3240 seconds.
    std::int64_t m_now = 1'700'000'000;
};

// --- the web client -------------------------------------------------------------------------------

TEST_F(MediaStoreTest, TheClientBuildsEachEndPointWithTheHeadersOfItsTime) {
    // Uses the web client alone, without a media manager, so the requests can be compared letter
    // by letter. Nobody is signed in; the bearer is set by hand.
    MediaStoreClient client(configuration());
    int replies = 0;
    const auto count = [&](const foundation::HttpResponse&) { ++replies; };
    // Asked for before the header is set but sent only during the updates below. The check further
    // down proves that a request takes its headers when it is built, not when it leaves.
    client.requestTags(count);
    client.setHeaders({{"Authorization", "bearer t"}});
    client.requestPurchases(count);
    client.buy("id x", count);
    client.search(count, 0, 30, "", "", Language::En, MediaType::Object, MediaSort::DateDescending);
    // Values outside the enumerations must not be turned into some neighbouring name. Language,
    // type and sort order are then sent as empty parameters, and the text with "&" and "=" has to
    // arrive encoded as x%26y%3Dz.
    client.search(count, 5, 10, "a,b", "x&y=z", static_cast<Language>(42), static_cast<MediaType>(9),
                  static_cast<MediaSort>(7));
    client.suggest(count, static_cast<Language>(42), "term");
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (replies < 6 && std::chrono::steady_clock::now() < deadline) {
        client.update();
        std::this_thread::yield();
    }
    ASSERT_EQ(replies, 6);
    EXPECT_EQ(m_store.last("GET", "/api/tags")->header("authorization"), "") << "built before the header was set";
    EXPECT_EQ(m_store.last("GET", "/api/me/buy")->header("authorization"), "bearer t");
    const auto buy = m_store.last("POST", "/api/media/id x/buy");
    ASSERT_TRUE(buy);
    // The server keeps both forms: the path has been decoded, the target is as it was sent. Only
    // the target can show that the space went out as %20.
    EXPECT_EQ(buy->target, "/api/media/id%20x/buy");
    EXPECT_EQ(buy->body, "");
    EXPECT_EQ(buy->header("content-type"), "application/json");
    std::vector<std::string> searches;
    for (const auto& request : m_store.requests()) {
        if (request.path == "/api/medias") {
            searches.push_back(request.target);
        }
    }
    // Several requests are on their way at once and may arrive in any order, so the targets are
    // sorted before they are compared.
    std::sort(searches.begin(), searches.end());
    EXPECT_EQ(searches, (std::vector<std::string>{
                            "/api/medias?compatibilities%5B%5D=6&lang=&len=10&sort=&start=5&tags=a%2Cb&term=x%26y%3Dz&type=",
                            "/api/medias?compatibilities%5B%5D=6&lang=en&len=30&sort=date-desc&start=0&tags=&term=&type=slno",
                        }));
    // The unknown language leaves its path segment empty, which gives the double slash; the term
    // stays in its place behind it.
    EXPECT_EQ(m_store.count("GET", "/api/suggest//term"), 1U);
}

// --- sign-in and the user's store --------------------------------------------------------------

TEST_F(MediaStoreTest, SignInGivesTheBearerAsksTheCreditsAndOpensTheUsersStoreOnce) {
    start();
    // The folder is made when the media manager is built, before anybody signs in. The store
    // inside it has to wait for the user's uid.
    EXPECT_TRUE(fs::is_directory(m_root.path() / "mediaStore"));
    EXPECT_FALSE(m_media->storePath());
    m_ids->requestConfig();
    ASSERT_TRUE(settle());
    m_ids->connect("ada", "secret");
    ASSERT_TRUE(settle());
    // Nobody called requestCredits(): the token's arrival alone makes the media manager ask. The
    // store is not open yet, so no list change is announced.
    EXPECT_EQ(m_recorder->events, Events{"creditsChanged 100"});
    EXPECT_EQ(m_store.last("GET", "/api/me")->header("authorization"), "bearer access-1");

    m_ids->requestUserInfo();
    ASSERT_TRUE(settle());
    m_ids->requestUserInfo();
    ASSERT_TRUE(settle());
    // The user information was answered twice, but the second answer names the user whose store is
    // open already. A second announcement would make the list be drawn again for nothing.
    EXPECT_EQ(m_recorder->events, (Events{"creditsChanged 100", "mediaListChanged"}));
    ASSERT_TRUE(m_media->storePath());
    EXPECT_EQ(*m_media->storePath(), m_root.path() / "mediaStore" / "uid-ada");
    {
        SqlStorage store(*m_media->storePath(), SqlStorage::Mode::ReadOnly, false);
        // The file says whose store it is: the uid stands in the table "id" under the key "id".
        // This is what later tells a foreign store from the user's own, whatever the file is
        // called.
        EXPECT_EQ(store.loadChunk("id", "id"), bytesOf("uid-ada"));
        for (const char* table : {"id", "asset_content", "medx_cover", "medx_info", "asset_info"}) {
            EXPECT_TRUE(store.tableExists(table)) << table;
        }
    }

    // After a sign-out the store's requests go without the bearer, and the user's store closes.
    m_ids->logOut();
    ASSERT_TRUE(settle());
    m_media->requestTags();
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_store.last("GET", "/api/tags")->header("authorization"), "");
    EXPECT_FALSE(m_media->storePath());

    // Signing in as the same user again opens the store again and announces the list, whose
    // ownership marks are the signed-in user's; another user's store takes its place.
    ASSERT_NO_FATAL_FAILURE(signInAgain("ada", "secret"));
    EXPECT_TRUE(heard("mediaListChanged"));
    EXPECT_EQ(*m_media->storePath(), m_root.path() / "mediaStore" / "uid-ada");
    // There is no settling between the log-out and the next sign-in, so the change of user has to
    // work even when both happen within the same tick.
    m_ids->logOut();
    m_identity.addUser("bob", "pw");
    m_ids->connect("bob", "pw");
    ASSERT_TRUE(settle());
    m_ids->requestUserInfo();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(heard("mediaListChanged"));
    EXPECT_EQ(*m_media->storePath(), m_root.path() / "mediaStore" / "uid-bob");
}

// A download goes into the store of the user who started it, or nowhere: never into the store of
// whoever is signed in when its package arrives.
TEST_F(MediaStoreTest, ADownloadBelongsToTheUserWhoStartedIt) {
    m_identity.addUser("bob", "pw");
    m_store.addUser("access-2", 10);
    const struct {
        const char* name;
        bool otherUserSignsIn;
    } cases[] = {{"another user signs in before the package ends", true},
                 {"the package ends while nobody is signed in", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the earlier case left. signIn() then builds new clients, whose media
        // manager makes the folder again.
        fs::remove_all(m_root.path() / "mediaStore");
        ASSERT_NO_FATAL_FAILURE(signIn());
        const fs::path adaStore = *m_media->storePath();
        const std::string package = packageBytes(m_scratch.path(), json{{"id", "slow"}}.dump(), {{"main"}});
        m_store.addMedia(recordOf("slow", 0, "Slow download").dump(), package);
        // The package leaves the server in parts of 256 bytes, each waiting for the test. That
        // keeps the download in the middle for as long as the users change.
        m_store.setDownloadPartSize(256);
        // The parts wait for the test again after an earlier case let everything go.
        m_store.closeAll();
        m_media->download(MediaId("slow"));
        // Waiting for the first bytes makes sure the download is really under way; a request that
        // had not started would prove nothing about a package arriving late.
        ASSERT_TRUE(tickUntil(
            [&] { return !m_recorder->progress.empty() && m_recorder->progress.back().received > 0; }));

        m_ids->logOut();
        if (c.otherUserSignsIn) {
            m_ids->connect("bob", "pw");
            ASSERT_TRUE(tickUntil([&] { return m_ids->isTokenValid(); }));
            m_ids->requestUserInfo();
            ASSERT_TRUE(tickUntil([&] { return m_media->storePath().has_value(); }));
            EXPECT_EQ(*m_media->storePath(), m_root.path() / "mediaStore" / "uid-bob");
        }
        m_store.openAll();
        ASSERT_TRUE(settle());
        m_store.setDownloadPartSize(0);

        // The download ends as one without a reply, even though the server goes on to send the
        // whole package.
        EXPECT_TRUE(heard("downloadFailed -2 slow"));
        EXPECT_FALSE(heard("mediaDownloaded slow"));
        EXPECT_FALSE(m_media->isDownloaded(MediaId("slow")));
        for (const fs::path& file : {adaStore, m_root.path() / "mediaStore" / "uid-bob"}) {
            // In the case where nobody else signs in, bob's store was never made. A missing file
            // is skipped, because opening it read-only would fail the test for the wrong reason.
            if (!fs::exists(file)) {
                continue;
            }
            SqlStorage store(file, SqlStorage::Mode::ReadOnly, false);
            for (const char* table : {"asset_info", "asset_content", "medx_info"}) {
                EXPECT_FALSE(store.contains("slow", table)) << file.filename() << " " << table;
            }
        }
        // The package is written to the folder under temporary names while it arrives. Neither a
        // finished nor a partial file may stay behind.
        EXPECT_EQ(std::count_if(
                      fs::directory_iterator(m_root.path() / "mediaStore"), fs::directory_iterator(),
                      [](const fs::directory_entry& entry) {
                          return entry.path().extension() == ".medx" || entry.path().extension() == ".part";
                      }),
                  0);
        m_ids->logOut();
        ASSERT_TRUE(settle());
    }
}

// However a sign-in ends, the media manager follows it as it follows a log-out: the user's store
// closes and shows nothing as downloaded, the ended token is no longer sent, the user's download
// in flight ends at once, and the next user's downloads go into no store until that user's own
// is open.
TEST_F(MediaStoreTest, EveryEndOfASignInClosesTheUsersStoreAsALogOutDoes) {
    m_identity.addUser("bob", "pw");
    const struct {
        const char* name;
        Reply refresh;
    } cases[] = {
        {"the refresh token refused", Reply{401, R"({"error":"invalid_grant"})"}},
        {"a refresh answer that cannot be used", Reply{200, "not json", "text/plain"}},
    };
    const fs::path adaStore = m_root.path() / "mediaStore" / "uid-ada";
    m_store.addMedia(recordOf("kept", 0, "Kept").dump(),
                     packageBytes(m_scratch.path(), json{{"id", "kept"}}.dump(), {{"kept-main"}}));
    m_store.addMedia(recordOf("slow", 0, "Slow").dump(),
                     packageBytes(m_scratch.path(), json{{"id", "slow"}}.dump(), {{"slow-main"}}));
    m_store.addMedia(recordOf("bobs", 0, "Bob's").dump(),
                     packageBytes(m_scratch.path(), json{{"id", "bobs"}}.dump(), {{"bobs-main"}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case replaced the token and user information routes. They are restored
        // together with the sign-in file and the clock, so that both cases start from the same
        // state.
        m_identity.installStandardRoutes();
        fs::remove(SignInFile::pathIn(m_root.path()));
        m_now = 1'700'000'000;
        ASSERT_NO_FATAL_FAILURE(signIn());
        m_media->download(MediaId("kept"));
        ASSERT_TRUE(settle());
        ASSERT_TRUE(m_media->isDownloaded(MediaId("kept")));
        // The package is held until the sign-in has ended.
        m_store.holdRoute("GET", "/api/media/slow/download/medx", c.name);
        // The server counts over the whole test, so the second case has to wait for one request
        // more than before and not for a fixed number.
        const std::size_t downloads = m_store.count("GET", "/api/media/slow/download/medx");
        m_media->download(MediaId("slow"));
        ASSERT_TRUE(tickUntil([&] { return m_store.count("GET", "/api/media/slow/download/medx") > downloads; }));

        // The token runs out and its refresh ends the sign-in.
        m_identity.route("POST", IdentityServer::kToken, c.refresh);
        const std::size_t grants = m_identity.count("POST", IdentityServer::kToken);
        // With the clock at 1,700,000,000 the token counts until 1,700,003,240. This step reaches
        // exactly that moment, and the next update asks for a refresh, which the route above
        // answers badly.
        m_now += 3240;
        // Waits for the account client alone. The store still holds a package back, and the test
        // wants to see the sign-in end while that is so.
        ASSERT_TRUE(tickUntil([&] {
            return m_identity.count("POST", IdentityServer::kToken) > grants && m_ids->pendingRequests() == 0;
        }));
        ASSERT_FALSE(m_ids->userName());
        EXPECT_FALSE(m_media->storePath()) << "the user's store is closed";
        // The package is still in ada's file. It is not offered because no store is open, not
        // because anything was deleted.
        EXPECT_FALSE(m_media->isDownloaded(MediaId("kept")));
        EXPECT_TRUE(m_media->packagePath(MediaId("kept")).empty());
        // The gate is still closed at this point, so the download cannot have ended through an
        // answer. It is the end of the sign-in that stops it.
        EXPECT_TRUE(tickUntil([&] { return heard("downloadFailed -2 slow"); }))
            << "the download in flight ends without its package";
        m_store.openGate(c.name);
        m_media->requestTags();
        m_media->search(Language::En, "", "", MediaType::Unset, 30, MediaSort::PriceAscending);
        ASSERT_TRUE(settle());
        EXPECT_EQ(m_store.last("GET", "/api/tags")->header("authorization"), "") << "the ended token is not sent";
        EXPECT_EQ(m_store.last("GET", "/api/medias")->header("authorization"), "");

        // bob signs in, but his information fails: his download goes into no store.
        m_identity.installStandardRoutes();
        // A valid token but no user information: the purchase side of the store would accept bob,
        // yet there is no uid to name a local store with.
        m_identity.route("GET", IdentityServer::kUserInfo, Reply{500, "{}"});
        ASSERT_NO_FATAL_FAILURE(signInAgain("bob", "pw"));
        ASSERT_TRUE(m_ids->isTokenValid());
        m_recorder->events.clear();
        m_media->download(MediaId("bobs"));
        ASSERT_TRUE(settle());
        EXPECT_EQ(m_recorder->events, (Events{"downloadStarted bobs", "downloadFailed 403 bobs"}));
        // The 403 alone would also fit a damaged package or a full disk. The fault kept beside it
        // lets the user be told the real reason.
        EXPECT_EQ(m_media->lastFault(), ReplyFault::NoUserStore)
            << "the failure says that the user's details, which name the store, have not arrived";
        {
            SqlStorage store(adaStore, SqlStorage::Mode::ReadOnly, false);
            for (const char* table : {"asset_info", "asset_content", "medx_info"}) {
                EXPECT_FALSE(store.contains("bobs", table)) << table;
                EXPECT_FALSE(store.contains("slow", table)) << table;
            }
        }
        // No store named after bob and no temporary file may have appeared; ada's file is the only
        // thing in the folder.
        EXPECT_EQ(storeFiles(), std::vector<std::string>{"uid-ada"});

        // ada signing in again finds her store, announced anew.
        m_ids->logOut();
        m_identity.installStandardRoutes();
        ASSERT_NO_FATAL_FAILURE(signInAgain("ada", "secret"));
        EXPECT_TRUE(heard("mediaListChanged"));
        ASSERT_TRUE(m_media->storePath());
        EXPECT_EQ(*m_media->storePath(), adaStore);
        // The package downloaded before the sign-in ended is found again without another download.
        EXPECT_TRUE(m_media->isDownloaded(MediaId("kept")));
        m_ids->logOut();
        ASSERT_TRUE(settle());
    }
}

// --- answers that come after their user signed out ---------------------------------------------

// The user information, the credits and a purchase of a user who signed out, held by the store
// past that log-out and the next user's sign-in, reach nobody: the next user keeps their own
// store, their own credits, and no download starts for either.
class LateAnswers : public MediaStoreTest {
protected:
    // Signs `user` in on the running clients; the user's information is asked for and, unless
    // `information` is false, awaited.
    void signInAs(const std::string& user, const std::string& password, bool information = true) {
        // Waits for the token instead of settling: in these tests a server holds answers back, and
        // settle() would run into its deadline. For the same reason the user information can be
        // left unanswered on request.
        m_ids->connect(user, password);
        ASSERT_TRUE(tickUntil([&] { return m_ids->isTokenValid(); }));
        m_ids->requestUserInfo();
        if (information) {
            ASSERT_TRUE(tickUntil([&] { return m_media->storePath().has_value(); }));
            ASSERT_EQ(*m_media->storePath(), m_root.path() / "mediaStore" / ("uid-" + user));
        }
    }

    // The answers of the route to the token are held behind a gate named after the token.
    static void holdFor(test::ScriptedServer& server, const char* method, const std::string& path,
                        const std::string& token) {
        // The condition keeps its own copy of the token, because the server asks it long after
        // this function has returned. Both spellings of the scheme are accepted, so one helper
        // serves the identity server and the media store.
        server.holdRoute(method, path, token, [token](const test::ReceivedRequest& request) {
            const std::string bearer = request.header("Authorization");
            return bearer == "Bearer " + token || bearer == "bearer " + token;
        });
    }

    void SetUp() override {
        // The base class starts the checks and adds ada first. The configuration is fetched here
        // too but nobody signs in, so the first sign-in of a test gets "access-1" and the second
        // one "access-2".
        MediaStoreTest::SetUp();
        m_identity.addUser("bob", "pw");
        m_identity.addUser("poor", "pw");
        start();
        m_ids->requestConfig();
        ASSERT_TRUE(settle());
    }
};

TEST_F(LateAnswers, UserInformationOfAUserWhoSignedOutOpensNoStore) {
    // bob's grant is "access-1", ada's "access-2".
    m_store.addUser("access-2", 5);
    holdFor(m_identity, "GET", IdentityServer::kUserInfo, "access-1");
    // The user information is not awaited, since its answer is held and no store could open.
    ASSERT_NO_FATAL_FAILURE(signInAs("bob", "pw", false));
    // The request has to have reached the server before the log-out. Otherwise the client could
    // drop it unsent and no late answer would exist.
    ASSERT_TRUE(tickUntil([&] { return m_identity.count("GET", IdentityServer::kUserInfo) == 1; }));
    m_ids->logOut();
    ASSERT_NO_FATAL_FAILURE(signInAs("ada", "secret"));
    // ada's own credits are awaited so that their event falls before the clearing. Whatever is
    // heard after the gate opens can then only come from bob's answer or its consequences.
    ASSERT_TRUE(tickUntil([&] { return heard("creditsChanged 5"); }));
    m_recorder->events.clear();

    m_identity.openGate("access-1");
    ASSERT_TRUE(settle());
    EXPECT_EQ(*m_media->storePath(), m_root.path() / "mediaStore" / "uid-ada");
    // Even an empty file would show that the late answer had been taken for the current user's.
    EXPECT_FALSE(fs::exists(m_root.path() / "mediaStore" / "uid-bob"));
    EXPECT_EQ(m_recorder->events, Events{}) << "no store opens, no list is announced";

    // ada's download goes into ada's store.
    m_store.addMedia(recordOf("slow", 0, "Slow download").dump(),
                     packageBytes(m_scratch.path(), json{{"id", "slow"}}.dump(), {{"main"}}));
    m_media->download(MediaId("slow"));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(heard("mediaDownloaded slow"));
    SqlStorage store(m_root.path() / "mediaStore" / "uid-ada", SqlStorage::Mode::ReadOnly, false);
    EXPECT_TRUE(store.contains("slow", "medx_info"));
}

TEST_F(LateAnswers, CreditsOfAUserWhoSignedOutAreNotTheNextUsers) {
    // bob's grant is "access-1" (100 credits), poor's "access-2".
    m_store.addUser("access-2", 2);
    holdFor(m_store, "GET", "/api/me", "access-1");
    ASSERT_NO_FATAL_FAILURE(signInAs("bob", "pw"));
    // Here the user information may be answered, and only the credits are held. The log-out waits
    // until the server has seen the request, so its answer is certain to come late.
    ASSERT_TRUE(tickUntil([&] { return m_store.count("GET", "/api/me") == 1; }));
    m_ids->logOut();
    ASSERT_NO_FATAL_FAILURE(signInAs("poor", "pw"));
    ASSERT_TRUE(tickUntil([&] { return heard("creditsChanged 2"); }));

    m_store.openGate("access-1");
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_store.count("GET", "/api/me"), 2U);
    // Other events, such as the list change of the second store, may stand between the credits.
    // Only the texts that begin with "creditsChanged" are compared; the number 100 must not be
    // among them.
    Events credits;
    std::copy_if(m_recorder->events.begin(), m_recorder->events.end(), std::back_inserter(credits),
                 [](const std::string& event) { return event.rfind("creditsChanged", 0) == 0; });
    EXPECT_EQ(credits, Events{"creditsChanged 2"}) << "bob's credits never become poor's";
}

TEST_F(LateAnswers, APurchaseAnsweredAfterItsBuyerSignedOutDownloadsNothing) {
    const struct {
        const char* name;
        bool otherUserSignsIn;
    } cases[] = {{"another user signs in", true}, {"nobody signs in", false}};
    m_store.addMedia(recordOf("slow-buy", 0, "Gift").dump(),
                     packageBytes(m_scratch.path(), json{{"id", "slow-buy"}}.dump(), {{"main"}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(signInAs("poor", "pw"));
        // The token is read from the server instead of written out, as the second case signs in
        // with a later grant than the first.
        const std::string poor = m_identity.lastAccessToken();
        holdFor(m_store, "POST", "/api/media/slow-buy/buy", poor);
        m_recorder->events.clear();
        // A purchase that succeeds normally starts the download at once. That second step is what
        // must not happen when the buyer has gone.
        m_media->buyAndDownload(MediaId("slow-buy"));
        ASSERT_TRUE(tickUntil([&] { return m_store.count("POST", "/api/media/slow-buy/buy") == 1; }));
        m_ids->logOut();
        if (c.otherUserSignsIn) {
            ASSERT_NO_FATAL_FAILURE(signInAs("bob", "pw"));
        }

        m_store.openGate(poor);
        ASSERT_TRUE(settle());
        EXPECT_EQ(m_store.count("GET", "/api/media/slow-buy/download/medx"), 0U);
        EXPECT_FALSE(heard("mediaBought slow-buy"));
        EXPECT_FALSE(heard("downloadStarted slow-buy"));
        EXPECT_FALSE(fs::exists(m_root.path() / "mediaStore" / "slow-buy.medx"));
        // Only the case with another user has an open store to look into.
        if (m_media->storePath()) {
            EXPECT_FALSE(m_media->isDownloaded(MediaId("slow-buy")));
        }
        m_ids->logOut();
        ASSERT_TRUE(settle());
    }
}

// Suggestions answer the text typed last: the answer to an earlier text, however late, is not
// offered.
TEST_F(MediaStoreTest, SuggestionsForASupersededTextAreDropped) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    // The two answers differ in length, two medias against one, so the event's text alone tells
    // which of them was passed on.
    const json bo{{"medias", json::array({recordOf("bowl", 0, "Bowl"), recordOf("boat", 0, "Boat")})}};
    const json box{{"medias", json::array({recordOf("box", 0, "Box")})}};
    m_store.route("GET", "/api/suggest/en/bo", Reply{200, bo.dump()});
    m_store.holdRoute("GET", "/api/suggest/en/bo", "bo");
    m_store.route("GET", "/api/suggest/en/box", Reply{200, box.dump()});
    m_media->suggest(Language::En, "bo");
    ASSERT_TRUE(tickUntil([&] { return m_store.count("GET", "/api/suggest/en/bo") == 1; }));
    m_media->suggest(Language::En, "box");
    // The answer to the later text arrives while the earlier one is still held. Opening the gate
    // afterwards puts the two in the wrong order on purpose.
    ASSERT_TRUE(tickUntil([&] { return heard("suggestionsReceived 1 0"); }));
    m_store.openGate("bo");
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_recorder->events, Events{"suggestionsReceived 1 0"});
}

// A user's store whose file is removed while the program runs is made again, empty, at the next
// tick: nothing of the removed file shows as downloaded and the next download goes into it. When
// it cannot be made again the download says that its media could not be kept, and the next one
// makes it once the name is free.
TEST_F(MediaStoreTest, AUserStoreRemovedWhileOpenIsMadeAgain) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    for (const char* id : {"first", "second", "third"}) {
        // The pointer from c_str() belongs to a temporary text, which lives until the end of this
        // whole statement; PackageAsset copies it into a string of its own before that.
        m_store.addMedia(recordOf(id, 0, id).dump(),
                         packageBytes(m_scratch.path(), json{{"id", id}}.dump(), {{(std::string(id) + "-main").c_str()}}));
    }
    const fs::path file = *m_media->storePath();
    m_media->download(MediaId("first"));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(m_media->isDownloaded(MediaId("first")));

    fs::remove(file);
    m_recorder->events.clear();
    // A single update without any request is enough: the removal is noticed by looking at the
    // file, and the new store is there when the call returns.
    m_media->update();
    EXPECT_EQ(m_recorder->events, Events{"mediaListChanged"});
    EXPECT_FALSE(m_media->isDownloaded(MediaId("first"))) << "the removed file's media are not downloaded";
    ASSERT_TRUE(fs::is_regular_file(file));
    {
        SqlStorage store(file, SqlStorage::Mode::ReadOnly, false);
        // The new file carries the owner's uid from the start, so a later sign-in recognises it as
        // ada's.
        EXPECT_EQ(store.loadChunk("id", "id"), bytesOf("uid-ada"));
    }
    m_media->download(MediaId("second"));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(heard("mediaDownloaded second"));
    EXPECT_TRUE(m_media->isDownloaded(MediaId("second")));
    {
        SqlStorage store(file, SqlStorage::Mode::ReadOnly, false);
        EXPECT_TRUE(store.contains("second", "medx_info"));
    }

    // A folder takes the store's name: the store cannot be made again.
    fs::remove(file);
    // A folder is something the store can neither open nor write over, which makes the attempt to
    // make it again fail without touching permissions.
    fs::create_directory(file);
    m_recorder->events.clear();
    m_media->download(MediaId("third"));
    ASSERT_TRUE(settle());
    // The loss of the second file is noticed during the download. The list change is announced
    // because the store's media are gone, and only then does the download fail, as its package has
    // no place to go.
    EXPECT_EQ(m_recorder->events, (Events{"downloadStarted third", "mediaListChanged", "downloadFailed 403 third"}));
    EXPECT_EQ(m_media->lastFault(), ReplyFault::LocalStore);
    EXPECT_FALSE(m_media->isDownloaded(MediaId("second")));

    // Once the name is free the next download makes the store again.
    fs::remove(file);
    m_media->download(MediaId("third"));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(heard("mediaDownloaded third"));
    EXPECT_TRUE(m_media->isDownloaded(MediaId("third")));
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(*m_media->storePath(), file);
}

// What takes the place of a user's store file in `AStoreFileThatIsNoStoreOfItsUserIsSetAsideAndMadeAgain`.
enum class StoreReplacement { RandomBytes, OtherUsersStore, DamagedWhereItLies };

// Puts the replacement in the store's place and gives back the bytes the store's name holds then.
std::string replaceStoreFile(const fs::path& store, const fs::path& scratch, StoreReplacement replacement) {
    const fs::path made = scratch / "replacement";
    // Takes away what a failed earlier run of the helper may have left, since creating a store
    // expects a free name.
    fs::remove(made);
    switch (replacement) {
    case StoreReplacement::RandomBytes: {
        std::string bytes(8192, '\0');
        // A fixed seed gives the same bytes in each run, so a failure can be repeated. Only the
        // top eight bits of each step are used, as the low bits of such a generator follow short
        // patterns.
        std::uint32_t seed = 12345;
        for (char& c : bytes) {
            seed = seed * 1664525U + 1013904223U;
            c = static_cast<char>(seed >> 24U);
        }
        std::ofstream(made, std::ios::binary) << bytes;
        // Renaming puts another file under the store's name, while a program that has the old one
        // open keeps the old one. The third replacement is different: it changes the very file
        // that is open.
        fs::rename(made, store);
        break;
    }
    case StoreReplacement::OtherUsersStore: {
        {
            SqlStorage other(made, SqlStorage::Mode::Create, false);
            ensurePackageTables(other);
            other.write("id", bytesOf("uid-bob"), {}, "id");
            // bob's media is stored completely, with record, information and content. Only the uid
            // in the file tells it from ada's, so a check that merely asks whether the tables are
            // there would offer "bobs" to her.
            other.write("bobs", bytesOf(recordOf("bobs", 0, "Bob's").dump()), {}, "medx_info");
            other.write("bobs", bytesOf(R"({"type":"Material","uri":"storage://x"})"), {}, "asset_info");
            other.write("bobs", materialContent(), {}, "asset_content");
        }
        fs::rename(made, store);
        break;
    }
    case StoreReplacement::DamagedWhereItLies: {
        // The first page's header overwritten in the file itself: the same file, no store any more.
        std::fstream file(store, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(0);
        // Overwrites the first 100 bytes and nothing else. Opening for reading and writing keeps
        // the rest of the file, which opening for writing alone would have cut off.
        file << std::string(100, '\x5A');
        break;
    }
    }
    return readFile(store);
}

// A file in the place of the user's store that is no store of that user (random bytes, another
// user's store moved over it, the store damaged where it lies) is set aside, kept whole beside it,
// and the user's store is made again, whether the file was put there before the sign-in or while
// the store was open: nothing of it shows as downloaded, the observers hear that the list
// changed, and the next download goes into the user's new store.
TEST_F(MediaStoreTest, AStoreFileThatIsNoStoreOfItsUserIsSetAsideAndMadeAgain) {
    struct Case {
        StoreReplacement replacement;
        bool whileOpen;
        const char* name;
    };
    const Case cases[] = {
        {StoreReplacement::RandomBytes, true, "random bytes while open"},
        {StoreReplacement::OtherUsersStore, true, "another user's store moved over it while open"},
        {StoreReplacement::DamagedWhereItLies, true, "damaged where it lies while open"},
        {StoreReplacement::RandomBytes, false, "random bytes before the sign-in"},
        {StoreReplacement::OtherUsersStore, false, "another user's store before the sign-in"},
        {StoreReplacement::DamagedWhereItLies, false, "damaged before the sign-in"},
    };
    for (const char* id : {"first", "second"}) {
        m_store.addMedia(recordOf(id, 0, id).dump(), packageBytes(m_scratch.path(), json{{"id", id}}.dump(),
                                                                  {{(std::string(id) + "-main").c_str()}}));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty folder for each case, so that the set-aside file always gets the number 1.
        fs::remove_all(m_root.path() / "mediaStore");
        ASSERT_NO_FATAL_FAILURE(signIn());
        const fs::path file = *m_media->storePath();
        m_media->download(MediaId("first"));
        ASSERT_TRUE(settle());
        ASSERT_TRUE(m_media->isDownloaded(MediaId("first")));

        std::string replaced;
        if (c.whileOpen) {
            // Done behind the manager's back while it has the store open. The events are cleared
            // afterwards, so the list change waited for below can only come from noticing the
            // replacement.
            replaced = replaceStoreFile(file, m_scratch.path(), c.replacement);
            m_recorder->events.clear();
            // The list asks what is downloaded as it is drawn.
            static_cast<void>(m_media->isDownloaded(MediaId("first")));
            ASSERT_TRUE(tickUntil([&] { return heard("mediaListChanged"); }));
        } else {
            // The log-out closes the store first. The replacement then lies there like something
            // found at the start of the program, and it is the sign-in that has to deal with it.
            m_ids->logOut();
            ASSERT_TRUE(settle());
            replaced = replaceStoreFile(file, m_scratch.path(), c.replacement);
            ASSERT_NO_FATAL_FAILURE(signInAgain("ada", "secret"));
            EXPECT_TRUE(heard("mediaListChanged"));
        }
        ASSERT_EQ(m_media->storePath(), file);
        EXPECT_FALSE(m_media->isDownloaded(MediaId("first")));
        // "bobs" is complete in one of the replacements. It must not be offered, even though it
        // once lay under the right file name.
        EXPECT_FALSE(m_media->isDownloaded(MediaId("bobs")));
        {
            SqlStorage store(file, SqlStorage::Mode::ReadOnly, false);
            EXPECT_EQ(store.loadChunk("id", "id"), bytesOf("uid-ada"));
        }
        const fs::path setAside = m_root.path() / "mediaStore" / "uid-ada~set-aside-1";
        ASSERT_TRUE(fs::is_regular_file(setAside)) << testing::PrintToString(storeFiles());
        // The bytes taken right after the replacement are compared with the set-aside file, so
        // nothing may be written to it or repaired in it on the way.
        EXPECT_EQ(readFile(setAside), replaced) << "the file is kept as it was";

        m_recorder->events.clear();
        m_media->download(MediaId("second"));
        ASSERT_TRUE(settle());
        EXPECT_TRUE(heard("mediaDownloaded second")) << testing::PrintToString(m_recorder->events);
        EXPECT_TRUE(m_media->isDownloaded(MediaId("second")));
    }
}

// A sign-in whose user information fails opens no store: a download then says that the
// account's details have not arrived, rather than blaming the disk, and asks for them again, so
// that the next download finds the user's store.
TEST_F(MediaStoreTest, ADownloadWithoutTheUsersInformationSaysSoAndAsksForItAgain) {
    m_store.addMedia(recordOf("gift", 0, "Gift").dump(),
                     packageBytes(m_scratch.path(), json{{"id", "gift"}}.dump(), {{"main"}}));
    m_identity.route("GET", IdentityServer::kUserInfo, Reply{503, "busy", "text/plain"});
    // startSignedIn() and not signIn(), because the latter requires an open store and this sign-in
    // ends without one.
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    ASSERT_FALSE(m_media->storePath());
    const std::size_t asked = m_identity.count("GET", IdentityServer::kUserInfo);

    // The server answers properly again, but nobody asks it yet. It is the failed download that
    // triggers the new question.
    m_identity.installStandardRoutes();
    m_recorder->events.clear();
    m_media->download(MediaId("gift"));
    ASSERT_TRUE(tickUntil([&] { return heard("downloadFailed 403 gift"); }));
    EXPECT_EQ(m_media->lastFault(), ReplyFault::NoUserStore);
    ASSERT_TRUE(settle());
    // Exactly one more question: the failed download asks once and does not start a series of
    // retries.
    EXPECT_EQ(m_identity.count("GET", IdentityServer::kUserInfo), asked + 1);
    ASSERT_TRUE(m_media->storePath());
    // The first download is not taken up again by itself when the store opens; it has to be asked
    // for a second time.
    m_media->download(MediaId("gift"));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(heard("mediaDownloaded gift"));
}

// Signed out, nothing of the user's store is listed or offered; the same user signing in again
// finds it all.
TEST_F(MediaStoreTest, SignedOutTheUsersStoreShowsNothingUntilTheUserSignsInAgain) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    json bought = recordOf("cheap-box", 2, "Cheap box");
    // The two records differ in their status: 2 for the bought media, 0 for the user's own. Both
    // have content and count as downloaded.
    bought["mediaStatus"] = 2;
    storeLocally(bought, "cheap-box");
    json local = recordOf("my-box", 0, "My box");
    local["mediaStatus"] = 0;
    storeLocally(local, "my-box");
    const auto listed = [&] {
        // The page is emptied first, so that a search whose answer never came would show as empty
        // and not as the result before it.
        m_recorder->lastPage.clear();
        m_media->search(Language::En, "box", "", MediaType::Unset, 30, MediaSort::PriceAscending);
        EXPECT_TRUE(settle());
        return lastPageIds();
    };
    // The store answers here without any match. Only the record with status 0 is then merged in;
    // the one with status 2 is left to the store's own list, although it is downloaded.
    EXPECT_EQ(listed(), std::vector<std::string>{"my-box"});
    EXPECT_TRUE(m_media->isDownloaded(MediaId("cheap-box")));

    m_ids->logOut();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(m_media->isDownloaded(MediaId("cheap-box")));
    EXPECT_TRUE(m_media->packagePath(MediaId("cheap-box")).empty());
    EXPECT_TRUE(listed().empty()) << "the signed-out search merges no user's store";

    ASSERT_NO_FATAL_FAILURE(signInAgain("ada", "secret"));
    EXPECT_TRUE(heard("mediaListChanged"));
    EXPECT_TRUE(m_media->isDownloaded(MediaId("cheap-box")));
    EXPECT_EQ(listed(), std::vector<std::string>{"my-box"});
}

TEST_F(MediaStoreTest, TheUserStoreBelongsToOneUidAndAUidThatIsNoPlainNameOpensNothing) {
    start();
    EXPECT_TRUE(m_media->openUserStore("u1"));
    // Opening the same uid again succeeds and changes nothing, so callers need not remember
    // whether they did it before.
    EXPECT_TRUE(m_media->openUserStore("u1"));
    {
        SqlStorage other(m_root.path() / "mediaStore" / "u2", SqlStorage::Mode::Create, false);
        other.createTable("id");
        // The file bears the right name but names another owner inside, and the name alone does
        // not open it.
        other.write("id", bytesOf("someone else"), {}, "id");
    }
    EXPECT_FALSE(m_media->openUserStore("u2"));
    // After the refusal the first user's store has to be available again.
    ASSERT_TRUE(m_media->openUserStore("u1"));
    {
        // Information without content is no downloaded media.
        SqlStorage store(*m_media->storePath(), SqlStorage::Mode::OpenExisting, false);
        store.write("half", bytesOf(recordOf("half", 1, "Half").dump()), {}, "medx_info");
    }
    EXPECT_FALSE(m_media->isDownloaded(MediaId("half")));
    EXPECT_TRUE(m_media->packagePath(MediaId("half")).empty());
    // Nor a uid named like a download or a journal of the store's folder, in any letter case.
    for (const char* uid : {"../evil", "a/b", "..", "", "x\\y", "m.medx", "M.MedX", "m.medx.part",
                            "u1-journal", "u1-WAL", "u1-shm"}) {
        SCOPED_TRACE(uid);
        EXPECT_FALSE(m_media->openUserStore(uid));
    }
    EXPECT_FALSE(fs::exists(m_root.path() / "evil"));

    // The identity server's uid reaches no file outside the store's folder.
    m_identity.route("GET", IdentityServer::kUserInfo, Reply{200, R"({"UID":"../../escaped"})", "application/json"});
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    EXPECT_FALSE(m_media->storePath());
    EXPECT_FALSE(heard("mediaListChanged"));
    EXPECT_FALSE(fs::exists(m_root.path().parent_path() / "escaped"));
    EXPECT_FALSE(fs::exists(m_root.path() / "escaped"));

    // A store named like the download of a media would be written over by that download: such a
    // uid opens no store, and the download of that media goes nowhere.
    m_identity.route("GET", IdentityServer::kUserInfo, Reply{200, R"({"UID":"m.medx"})", "application/json"});
    ASSERT_NO_FATAL_FAILURE(startSignedIn());
    EXPECT_FALSE(m_media->storePath());
    EXPECT_FALSE(fs::exists(m_root.path() / "mediaStore" / "m.medx"));
    m_store.addMedia(recordOf("m", 0, "M").dump(),
                     packageBytes(m_scratch.path(), json{{"id", "m"}}.dump(), {{"main"}}));
    m_media->download(MediaId("m"));
    ASSERT_TRUE(settle());
    // The same 403 as for any user without a store. Had the uid been accepted, the file "m.medx"
    // would have been store and arriving package at once.
    EXPECT_TRUE(heard("downloadFailed 403 m"));
    EXPECT_FALSE(fs::exists(m_root.path() / "mediaStore" / "m.medx"));
}

// --- search and paging -------------------------------------------------------------------------

TEST_F(MediaStoreTest, AReplyToASupersededSearchIsDropped) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    m_store.addMedia(recordOf("dear-lamp", 4, "Dear lamp").dump(), "");
    m_store.addMedia(recordOf("box-1", 2, "Red box").dump(), "");
    m_store.addMedia(recordOf("box-2", 3, "Blue box").dump(), "");
    // Searches for "lamp" stay unanswered until the test releases them, while those for "box" go
    // through.
    m_store.holdSearchesOf("lamp");
    m_media->search(Language::En, "lamp", "", MediaType::Unset, 30, MediaSort::PriceAscending);
    ASSERT_TRUE(tickUntil([&] { return m_store.count("GET", "/api/medias") == 1; }));
    m_media->search(Language::En, "box", "", MediaType::Unset, 30, MediaSort::PriceAscending);
    ASSERT_TRUE(tickUntil([&] { return heard("searchDone 2"); }));
    // A next page of the new search is on its way when the old reply comes.
    m_media->nextPage(Language::En, "box", "", MediaType::Unset, 30, MediaSort::PriceAscending);
    m_store.release();
    ASSERT_TRUE(settle());
    // The lamp's reply came last and left no trace. The next page is empty but still reported,
    // since both boxes were on the first one.
    EXPECT_EQ(m_recorder->events, (Events{"searchDone 2", "nextPageDone 0"}));
    ASSERT_EQ(m_recorder->lastPage.size(), 0U);

    // A page asked for by a search that another has replaced is dropped too.
    m_recorder->events.clear();
    m_media->search(Language::En, "lamp", "", MediaType::Unset, 1, MediaSort::PriceAscending);
    m_media->nextPage(Language::En, "lamp", "", MediaType::Unset, 1, MediaSort::PriceAscending);
    // Three searches were sent above: the lamp, the box and its next page. The two for the lamp
    // here make five, so both have reached the server before the new search replaces them.
    ASSERT_TRUE(tickUntil([&] { return m_store.count("GET", "/api/medias") == 5; }));
    m_media->search(Language::En, "box", "", MediaType::Unset, 30, MediaSort::PriceAscending);
    ASSERT_TRUE(tickUntil([&] { return heard("searchDone 2"); }));
    m_store.openAll();
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_recorder->events, Events{"searchDone 2"});
    EXPECT_EQ(lastPageIds(), (std::vector<std::string>{"box-1", "box-2"}));
}

// A record that cannot be read, or that names no media, is skipped alone; nothing is ever asked of
// the store about a media without an identifier.
TEST_F(MediaStoreTest, ABadRecordIsSkippedAloneAndNoRequestHasAnEmptyId) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    m_store.addMedia(recordOf("good-1", 3, "Good box").dump(), "");
    m_store.addRawRecord(R"({"price":3})");
    m_store.addRawRecord(R"({"id":"","price":3})");
    // A price given as text makes reading the record throw. The exception must cost this record
    // only, not the page it came with.
    m_store.addRawRecord(R"({"id":"typed-wrong","price":"abc"})");
    m_store.addRawRecord(R"("no record at all")");
    m_store.addRawRecord(recordOf("good-2", 5, "Another box").dump());
    m_media->search(Language::En, "box", "", MediaType::Unset, 30, MediaSort::PriceAscending);
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_recorder->events, Events{"searchDone 2"});
    EXPECT_EQ(lastPageIds(), (std::vector<std::string>{"good-1", "good-2"}));

    m_recorder->events.clear();
    // Remembered so that the calls below can be shown to send nothing: with an empty identifier
    // each of them fails before a request is built.
    const std::size_t requests = m_store.requestCount();
    const MediaId none("");
    m_media->buy(none);
    m_media->buyAndDownload(none);
    m_media->download(none);
    m_media->requestMediaInfo(none);
    m_media->requestCover(none);
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_store.requestCount(), requests);
    for (const auto& request : m_store.requests()) {
        // An empty identifier in the middle of a path would leave two slashes next to each other,
        // as in "/api/media//buy".
        EXPECT_EQ(request.target.find("//"), std::string::npos) << request.target;
    }
    // The events end in a space because the identifier behind the number is empty. Each call still
    // reports its failure, so nobody waits for an answer that will not come.
    EXPECT_EQ(m_recorder->events, (Events{"buyFailed -1 ", "buyFailed -1 ", "downloadFailed -1 ",
                                          "mediaInfoFailed -1 ", "coverFailed -1 "}));
}

// A catalogue the store cannot give is a failure the observers hear of, after the page of local
// matches; a redirection is not followed, so the bearer never goes to another address.
TEST_F(MediaStoreTest, ABrokenCatalogueIsReportedAfterTheLocalMatches) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    json local = recordOf("my-chair", 0, "My chair");
    local["mediaStatus"] = 0;
    storeLocally(local, "my-chair");
    // The target of the redirection would answer with a proper, empty list. If it were followed,
    // the search would succeed and the missing failure would show it.
    m_store.route("GET", "/elsewhere/api/medias", Reply{200, R"({"medias":[],"tags":[]})"});
    Reply redirect{302, "", "text/html"};
    redirect.headers = {{"Location", m_store.baseUrl() + "/elsewhere/api/medias"}};
    const struct {
        const char* name;
        Reply reply;
        const char* failure;
    } cases[] = {
        {"an HTML page", test::htmlPage(), "searchFailed 500"},
        {"a redirection", redirect, "searchFailed 302"},
        {"medias as an object", Reply{200, R"({"medias":{"id":"x"},"tags":[]})"}, "searchFailed 500"},
        {"a server error", Reply{503, "busy", "text/plain"}, "searchFailed 503"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_store.route("GET", "/api/medias", c.reply);
        m_recorder->events.clear();
        m_media->search(Language::En, "chair", "", MediaType::Unset, 30, MediaSort::PriceAscending);
        ASSERT_TRUE(settle());
        // A status other than success is passed on as it is. A reply with status 200 whose body is
        // no catalogue becomes 500, so the observers hear of a failure in either case.
        EXPECT_EQ(m_recorder->events, (Events{"searchDone 1", c.failure}));
        ASSERT_EQ(m_recorder->lastPage.size(), 1U);
        EXPECT_EQ(m_recorder->lastPage.front().id.uuid, "my-chair");

        m_recorder->events.clear();
        m_media->nextPage(Language::En, "chair", "", MediaType::Unset, 30, MediaSort::PriceAscending);
        ASSERT_TRUE(settle());
        // "searchFailed " has 13 characters; cutting them off "searchFailed 503" leaves "503",
        // which the next page has to report as well. The one local match was on the first page, so
        // this page is empty.
        EXPECT_EQ(m_recorder->events, (Events{"nextPageDone 0", std::string("nextPageFailed ") +
                                                                    (std::string(c.failure).substr(13))}));
    }
    EXPECT_EQ(m_store.count("GET", "/elsewhere/api/medias"), 0U) << "the redirection was followed";
}

TEST_F(MediaStoreTest, SearchMergesLocalMediaWithTheStoresPagesAndPagesOn) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    for (int i = 0; i < 35; ++i) {
        // Prices run from 10 to 44 and those of the local media below from 0 to 9. Sorted by
        // rising price, the local media therefore all come before the store's.
        m_store.addMedia(recordOf("store-" + std::to_string(100 + i), 10 + i, "Chair " + std::to_string(i)).dump(), "");
    }
    m_store.setTags(R"([{"id":"wood","translations":{"en":"Wood"},"count":4}])");
    for (int i = 0; i < 10; ++i) {
        json record = recordOf("local-" + std::to_string(i), i, "Local chair " + std::to_string(i));
        record["mediaStatus"] = 0;
        record["tags"] = json::array({{{"id", "wood"}, {"translations", {{"en", "Wood"}}}}});
        storeLocally(record, "local-" + std::to_string(i));
    }

    m_media->search(Language::En, "chair", "", MediaType::Unset, 30, MediaSort::PriceAscending);
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_recorder->events, Events{"searchDone 30"});
    const auto sent = m_store.last("GET", "/api/medias");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->target,
              "/api/medias?compatibilities%5B%5D=6&lang=en&len=30&sort=price-asc&start=0&tags=&term=chair&type=");
    // The 10 local media, then the first 20 of the store, in price order.
    const std::vector<MediaInfo>& page = m_recorder->lastPage;
    EXPECT_EQ(page.front().id.uuid, "local-0");
    EXPECT_EQ(page[9].id.uuid, "local-9");
    EXPECT_EQ(page[10].id.uuid, "store-100");
    EXPECT_EQ(page.back().id.uuid, "store-119");
    EXPECT_EQ(m_media->localCursor(), 10U);
    EXPECT_EQ(m_media->storeOffset(), 20U);
    // The store's tag counts add the local ones.
    ASSERT_EQ(m_recorder->lastTags.size(), 1U);
    // 4 from the store's own count and 10 from the local media that carry the tag.
    EXPECT_EQ(m_recorder->lastTags[0].count, 14);

    m_media->nextPage(Language::En, "chair", "", MediaType::Unset, 30, MediaSort::PriceAscending);
    ASSERT_TRUE(settle());
    // The next page starts at 20, where the first one stopped. Of the store's 35 media 15 are
    // left, and the offset ends at 35.
    EXPECT_EQ(m_store.last("GET", "/api/medias")->params.find("start")->second, "20");
    EXPECT_EQ(m_recorder->events.back(), "nextPageDone 15");
    EXPECT_EQ(m_recorder->lastPage.front().id.uuid, "store-120");
    EXPECT_EQ(m_media->storeOffset(), 35U);

    // A store that answers with an error gives a page of local matches alone, with their facets,
    // and then its failure; a term with characters of a pattern is taken literally.
    m_store.route("GET", "/api/medias", Reply{500, "", "text/plain"});
    // The events are not cleared between these searches, so the last two are looked at. With fewer
    // than two all of them are returned, as stepping back further would leave the list.
    const auto lastTwo = [&] {
        const Events& events = m_recorder->events;
        return events.size() < 2 ? events : Events(events.end() - 2, events.end());
    };
    m_media->search(Language::En, "chair 3", "wood", MediaType::Unset, 30, MediaSort::PriceDescending);
    ASSERT_TRUE(settle());
    EXPECT_EQ(lastTwo(), (Events{"searchDone 1", "searchFailed 500"}));
    EXPECT_EQ(m_recorder->lastPage.at(0).id.uuid, "local-3");
    ASSERT_EQ(m_recorder->lastTags.size(), 1U);
    // The counts follow the search: of the ten local media with the tag only one matches the term,
    // and without an answer from the store nothing is added to it.
    EXPECT_EQ(m_recorder->lastTags[0].count, 1);
    m_media->search(Language::En, "(.*[", "", MediaType::Unset, 30, MediaSort::PriceDescending);
    ASSERT_TRUE(settle());
    EXPECT_EQ(lastTwo(), (Events{"searchDone 0", "searchFailed 500"}));
    // A tags text ending with "," requires an empty identifier too: nothing matches.
    m_media->search(Language::En, "", "wood,", MediaType::Unset, 30, MediaSort::PriceDescending);
    ASSERT_TRUE(settle());
    EXPECT_EQ(lastTwo(), (Events{"searchDone 0", "searchFailed 500"}));
}

TEST_F(MediaStoreTest, LocalFacetsCountTheMatchedMediaAndKeepTheTwentyFirst) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    {
        SqlStorage store(*m_media->storePath(), SqlStorage::Mode::OpenExisting, false);
        store.runAsOneTransaction([&] {
            for (int i = 0; i < 25; ++i) {
                json record = recordOf("m" + std::to_string(i), i, "Item");
                record["mediaStatus"] = 0;
                record["tags"] = json::array({{{"id", "all"}}, {{"id", "t" + std::to_string(100 + i)}}});
                if (i < 3) {
                    record["tags"].push_back({{"id", "three"}, {"translations", {{"en", "Three"}}}});
                }
                // Only the records are written, no information or content. Searching and counting
                // tags work on the records alone, although none of these media counts as
                // downloaded.
                store.write("m" + std::to_string(i), bytesOf(record.dump()), {}, "medx_info");
            }
        });
    }
    m_media->search(Language::En, "item", "", MediaType::Unset, 5, MediaSort::PriceDescending);
    ASSERT_TRUE(settle());
    const std::vector<TagInfo>& facets = m_media->tagFacets();
    // There are 27 different tags: "all", "three" and 25 that occur once each. After the cut to
    // twenty, the two frequent ones and 18 of the single ones remain.
    ASSERT_EQ(facets.size(), 20U);
    EXPECT_EQ(facets[0].id.uuid, "all");
    EXPECT_EQ(facets[0].count, 25);
    EXPECT_EQ(facets[1].id.uuid, "three");
    EXPECT_EQ(facets[1].count, 3);
    EXPECT_EQ(facets[1].labels.at("en"), "Three");
    EXPECT_EQ(facets[2].count, 1);
    // The page holds the five dearest, and a tag's label also finds its media.
    ASSERT_EQ(m_recorder->lastPage.size(), 5U);
    // Prices run from 0 to 24, so the dearest first gives 24. The page is limited to five media
    // while the tags above are counted over all 25.
    EXPECT_EQ(m_recorder->lastPage.front().price, 24);
    m_media->search(Language::En, "thr", "", MediaType::Unset, 30, MediaSort::PriceAscending);
    ASSERT_TRUE(settle());
    // "thr" occurs in no media's label, only in the label "Three" of a tag. The three media that
    // carry it are found, so the highest count drops from 25 to 3.
    EXPECT_EQ(m_media->tagFacets().at(0).count, 3);
}

TEST_F(MediaStoreTest, StoreResultsTakeTheirStatusFromTheLocalPackages) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    // The local copy writes its time with a "T" and a zone, the store with a space and no zone.
    // Both name the same date and time of day and have to count as equal.
    json same = recordOf("same", 1, "Same", "2024-03-01T10:00:00+01:00");
    json older = recordOf("older", 2, "Older", "2024-03-01 10:00:00");
    same["mediaStatus"] = 2;
    older["mediaStatus"] = 2;
    storeLocally(same, "same");
    storeLocally(older, "older");
    m_store.addMedia(recordOf("same", 1, "Same", "2024-03-01 10:00:00").dump(), "");
    m_store.addMedia(recordOf("older", 2, "Older", "2024-03-01 10:01:00").dump(), "");
    m_store.addMedia(recordOf("new", 3, "New", "2024-03-01 10:00:00").dump(), "");

    m_media->search(Language::En, "", "", MediaType::Unset, 30, MediaSort::PriceAscending);
    ASSERT_TRUE(settle());
    ASSERT_EQ(m_recorder->lastPage.size(), 3U) << "each media once";
    EXPECT_EQ(m_recorder->lastPage[0].status, MediaStatus::Downloaded);
    // The store's copy is one minute newer, 10:01 against 10:00, which is enough to mark the local
    // package as outdated.
    EXPECT_EQ(m_recorder->lastPage[1].status, MediaStatus::Outdated);
    EXPECT_EQ(m_recorder->lastPage[2].status, MediaStatus::Store);

    // Details answered with an error for a downloaded media come from the local store.
    m_media->requestMediaInfo(MediaId("same"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_recorder->events.back(), "mediaInfoAvailable same");
    EXPECT_EQ(m_recorder->lastInfo.status, MediaStatus::Downloaded);
    // The media is downloaded, so its stored record can stand in for the store's answer. The
    // observers hear of details, not of the failed request.
    m_store.route("GET", "/api/media/same", Reply{503, "", "text/plain"});
    m_media->requestMediaInfo(MediaId("same"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_recorder->events.back(), "mediaInfoAvailable same");
    EXPECT_EQ(m_recorder->lastInfo.translations.at("en").label, "Same");
}

// --- buy, download, import ---------------------------------------------------------------------

TEST_F(MediaStoreTest, BuyAndDownloadShowsProgressStoresThePackageAndItImportsIntoADocument) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    // The space and the tab in the label disappear from the file name: the package path below ends
    // in "Oakchair.medx".
    json record = recordOf("chair-1", 30, "Oak \tchair");
    record["cover"] = "chair.ppm";
    record["updatedAt"] = "2024-05-01 12:00:00";
    const std::string package = packageBytes(m_scratch.path(), json{{"id", "chair-1"}, {"version", 1}}.dump(),
                                             {{"main", {"mediastore://wood-2"}}});
    m_store.addMedia(record.dump(), package, coverImage());
    m_store.addMedia(recordOf("wood-2", 0, "Wood").dump(),
                     packageBytes(m_scratch.path(), json{{"id", "wood-2"}}.dump(), {{"w"}}));
    m_store.setDownloadPartSize(512);

    m_media->buyAndDownload(MediaId("chair-1"));
    ASSERT_TRUE(tickUntil(
        [&] {
            return heard("mediaDownloaded chair-1") && heard("mediaDownloaded wood-2") &&
                   m_media->pendingRequests() == 0;
        },
        // Parts go one per tick once the download is on its way, so that its progress shows.
        [&] {
            if (heard("downloadStarted chair-1")) {
                // Releasing begins only after the start of the download has been announced, so the
                // first progress of 0 bytes is not lost in one quick transfer.
                m_store.release();
            }
        }));
    // 100 credits less the price of 30. The dependency costs nothing and is not bought.
    EXPECT_EQ(m_store.credits("access-1"), 70);
    const Events& events = m_recorder->events;
    ASSERT_GE(events.size(), 4U);
    EXPECT_EQ(events[0], "mediaBought chair-1");
    EXPECT_EQ(events[1], "downloadStarted chair-1");
    EXPECT_TRUE(heard("downloadStarted wood-2")) << "the dependency is fetched too";
    // Progress goes from 0 to the whole package.
    std::vector<StoreRecorder::Progress> chair;
    for (const auto& p : m_recorder->progress) {
        if (p.id == "chair-1") {
            chair.push_back(p);
        }
    }
    ASSERT_GE(chair.size(), 2U);
    EXPECT_EQ(chair.front().received, 0U);
    EXPECT_EQ(chair.back().received, package.size());
    EXPECT_EQ(chair.back().total, package.size());

    EXPECT_TRUE(m_media->isDownloaded(MediaId("chair-1")));
    EXPECT_EQ(m_media->packagePath(MediaId("chair-1")), fs::path("chair-1") / "mediastore.medx" / "Oakchair.medx");
    EXPECT_EQ(storeFiles(), std::vector<std::string>{"uid-ada"}) << "no downloaded file is left";
    {
        const std::optional<MediaInfo> stored = m_media->readPackageInfo(MediaId("chair-1"), "");
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->status, MediaStatus::Downloaded);
        EXPECT_EQ(stored->version, 1);
        // The package's own record names no cover. It comes from the store's record of the media,
        // which is merged into what is kept locally.
        EXPECT_EQ(stored->cover, "chair.ppm");
        SqlStorage store(*m_media->storePath(), SqlStorage::Mode::ReadOnly, false);
        const auto assetInfo = store.loadChunk("chair-1", "asset_info");
        ASSERT_TRUE(assetInfo);
        EXPECT_EQ(json::parse(std::string(assetInfo->begin(), assetInfo->end())).at("dependencies"),
                  json::array({"storage://wood-2"}));
        EXPECT_FALSE(store.contains("main", "asset_info")) << "the main asset is stored under the media's id";
    }
    // The cover follows the download.
    ASSERT_TRUE(tickUntil([&] {
        // The store's file is looked into directly and opened anew in each tick, as the cover has
        // a request of its own and arrives after the package has been announced.
        SqlStorage store(*m_media->storePath(), SqlStorage::Mode::ReadOnly, false);
        return store.contains("chair-1", "medx_cover");
    }));
    m_media->requestCover(MediaId("chair-1"));
    // No tick lies between the call and this check, so the cover has to come from what is already
    // held locally.
    EXPECT_EQ(m_recorder->events.back(), "coverReceived chair-1");
    EXPECT_EQ(m_recorder->lastCover.width(), 2U);

    // The package path imports from the user's store.
    const MediaManager& manager = *m_media;
    // The importer gets the media manager along with the path. The path is no file on disk, and
    // only the manager can tell in which store the package lies.
    MedxAssetImporter importer(nullptr, medxImporterOf(m_media->packagePath(MediaId("chair-1"))), &manager);
    ASSERT_TRUE(importer.runAllSteps());
    ASSERT_FALSE(importer.assets().empty());
    EXPECT_EQ(importer.assets().front()->descriptor().name, "wood");

    // Not enough credits left: no purchase, no download.
    m_store.addMedia(recordOf("dear", 500, "Dear").dump(), package);
    // 500 is more than the 70 credits left. The store refuses the purchase with 402, and neither a
    // download nor a charge may follow.
    m_recorder->events.clear();
    m_media->buyAndDownload(MediaId("dear"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_recorder->events, Events{"buyFailed 402 dear"});

    m_media->requestPurchases();
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_recorder->events.back(), "purchasesReceived 1");
}

// A media's identifier names that media's package whatever characters it holds: its package
// path keeps it in one element, and importing the path imports that media, never another whose
// identifier is a part of it.
TEST_F(MediaStoreTest, EveryIdentifierNamesItsOwnPackage) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    // Separators of both kinds, a step to the parent folder, a leading dot, a percent sign, a
    // colon and control characters: each could split the path, hide it or be decoded into
    // something else.
    const std::vector<std::string> ids = {"chair",   "kit/chair", "kit\\chair", "..",
                                          ".hidden", "50%",       "c:d",        std::string("tab\tbell\x07")};
    for (const std::string& id : ids) {
        PackageAsset only("main");
        // All packages use the same asset name inside, so the shown name is what proves that the
        // import found this media's package and not a neighbour's.
        only.shownName = "asset of " + id;
        m_store.addMedia(recordOf(id, 0, "Chair").dump(),
                         packageBytes(m_scratch.path(), json{{"id", id}}.dump(), {only}));
        m_media->download(MediaId(id));
    }
    ASSERT_TRUE(settle());
    const MediaManager& manager = *m_media;
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(heard("mediaDownloaded " + id));
        const fs::path path = m_media->packagePath(MediaId(id));
        const std::vector<fs::path> elements(path.begin(), path.end());
        // The identifier, the fixed middle element and the file name. An unencoded slash in
        // "kit/chair" would make it four elements.
        ASSERT_EQ(elements.size(), 3U) << path;
        EXPECT_EQ(elements[1], "mediastore.medx");
        EXPECT_NE(elements[0].string().front(), '.') << path;
        const std::optional<MediaId> named = MediaManagerImpl::mediaIdOfPackagePath(path);
        ASSERT_TRUE(named);
        // The encoding has to be reversible: the path gives back the exact identifier, the control
        // characters included.
        EXPECT_EQ(named->uuid, id);
        MedxAssetImporter importer(nullptr, medxImporterOf(path), &manager);
        ASSERT_TRUE(importer.runAllSteps());
        ASSERT_FALSE(importer.assets().empty());
        EXPECT_EQ(importer.assets().front()->descriptor().name, "asset of " + id);
    }
    // An ordinary identifier keeps the path it always had.
    EXPECT_EQ(m_media->packagePath(MediaId("chair")), fs::path("chair") / "mediastore.medx" / "Chair.medx");
}

// A purchase the store answers later than the read time-out may have gone through all the same:
// the user's purchases say whether it did. Listed there, it counts as bought and its download
// starts; not listed yet, it fails with the fault that says it may have gone through. A purchase
// that never reached the store fails as it always did, and asks nothing more.
TEST_F(MediaStoreTest, AnUnansweredPurchaseAsksThePurchasesWhetherItWentThrough) {
    OnlineConfiguration online = configuration();
    // Shorter than usual, because the test has to sit through the time-out for both purchases.
    online.readTimeout = 1s;
    ASSERT_NO_FATAL_FAILURE(signIn(online));
    m_store.addMedia(recordOf("charged", 10, "Charged").dump(),
                     packageBytes(m_scratch.path(), json{{"id", "charged"}}.dump(), {{"main"}}));
    m_store.addMedia(recordOf("pending", 10, "Pending").dump(), "package");
    // The store charges the first at once but answers only when the test lets it; the second it
    // has not charged yet when the purchases are asked for.
    m_store.holdRoute("POST", "/api/media/charged/buy", "slow");
    m_store.route("POST", "/api/media/pending/buy",
                  Reply{200, "{}", "application/json", Reply::Timing::Never});

    m_media->buyAndDownload(MediaId("charged"));
    ASSERT_TRUE(tickUntil([&] { return heard("mediaDownloaded charged"); }));
    EXPECT_EQ(m_recorder->events.at(0), "mediaBought charged");
    EXPECT_EQ(m_recorder->events.at(1), "downloadStarted charged");
    // One look at the purchases settled the matter. The purchase itself was not sent again, which
    // could have charged the user twice; the credits below fell only once, from 100 to 90.
    EXPECT_EQ(m_store.count("GET", "/api/me/buy"), 1U);
    EXPECT_EQ(m_store.credits("access-1"), 90);
    EXPECT_TRUE(m_media->isDownloaded(MediaId("charged")));
    m_store.openGate("slow");

    m_recorder->events.clear();
    m_media->buy(MediaId("pending"));
    ASSERT_TRUE(tickUntil([&] { return !m_recorder->events.empty(); }));
    EXPECT_EQ(m_recorder->events, Events{"buyFailed -2 pending"});
    // The number -2 is the same as for an unreachable store. Only the fault tells that this
    // purchase may still go through.
    EXPECT_EQ(m_media->lastFault(), ReplyFault::PurchaseUnconfirmed);
    EXPECT_EQ(m_store.count("GET", "/api/me/buy"), 2U);

    // A store that cannot be reached was never asked to charge anything.
    test::RefusingPort refusing;
    online.mediaStore = "http://127.0.0.1:" + std::to_string(refusing.port());
    // New clients with a store address that refuses connections. The identity server is still
    // reachable, so the sign-in and the local store work as before.
    ASSERT_NO_FATAL_FAILURE(signIn(online));
    m_media->buy(MediaId("pending"));
    ASSERT_TRUE(tickUntil([&] { return !m_recorder->events.empty(); }));
    EXPECT_EQ(m_recorder->events, Events{"buyFailed -2 pending"});
    EXPECT_NE(m_media->lastFault(), ReplyFault::PurchaseUnconfirmed);
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_recorder->events, Events{"buyFailed -2 pending"});
    // Still the two questions from before: a connection that was refused cannot have carried a
    // purchase, so there is nothing to look up.
    EXPECT_EQ(m_store.count("GET", "/api/me/buy"), 2U);
}

TEST_F(MediaStoreTest, ADownloadCanBeCancelledAndLeavesNothingBehind) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    const std::string package = packageBytes(m_scratch.path(), json{{"id", "free"}}.dump(), {{"main"}});
    m_store.addMedia(recordOf("free", 0, "Free").dump(), package);
    m_store.setDownloadPartSize(256);

    m_media->download(MediaId("free"));
    ASSERT_TRUE(tickUntil([&] { return !m_recorder->progress.empty() && m_recorder->progress.back().received > 0; }));
    // Makes sure that the download is cancelled in the middle and not after its last byte.
    EXPECT_LT(m_recorder->progress.back().received, package.size());
    m_media->cancelDownload(MediaId("free"));
    ASSERT_TRUE(tickUntil([&] { return heard("downloadFailed -2 free"); }));
    EXPECT_EQ(m_recorder->events, (Events{"downloadStarted free", "downloadFailed -2 free"}));
    EXPECT_FALSE(m_media->isDownloaded(MediaId("free")));
    EXPECT_EQ(storeFiles(), std::vector<std::string>{"uid-ada"});
    m_store.openAll();

    // A package larger than the configured bound is abandoned as it arrives.
    OnlineConfiguration bounded = configuration();
    // Half of the package's size, so the limit is crossed while bytes are still arriving.
    bounded.maxPackageBytes = static_cast<std::int64_t>(package.size() / 2);
    m_recorder.reset();
    m_media = std::make_unique<MediaManagerImpl>(m_system, *m_ids, m_root.path(), bounded);
    m_recorder = std::make_unique<StoreRecorder>(*m_media);
    // The account client asked for the user information long ago, and the new media manager has
    // not heard the answer. The store is therefore opened by hand.
    ASSERT_TRUE(m_media->openUserStore("uid-ada"));
    m_media->download(MediaId("free"));
    ASSERT_TRUE(tickUntil([&] { return heard("downloadFailed -2 free"); }));
    EXPECT_FALSE(m_media->isDownloaded(MediaId("free")));
}

// Each fault of a downloaded package refuses it with 403, and nothing of it reaches the store.
TEST_F(MediaStoreTest, DamagedTooNewOrForeignPackagesAreRefusedAndLeaveNothing) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    const fs::path scratch = m_scratch.path();
    // The second asset lets the checks below see whether a refused package left a part of itself
    // behind.
    const std::string good = packageBytes(scratch, json{{"id", "m"}}.dump(), {{"main"}, {"part"}});
    struct Case {
        const char* name;
        std::string package;
    };
    const Case cases[] = {
        {"not a chunk store", std::string(4096, 'x')},
        {"cut short", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"too new", packageBytes(scratch, json{{"id", "m"}, {"version", 2}}.dump(), {{"main"}})},
        {"of another media", packageBytes(scratch, json{{"id", "other"}}.dump(), {{"main"}})},
        {"asset without content", packageBytes(scratch, json{{"id", "m"}}.dump(), {{"main"}, {"part", {}, false}})},
        {"record that is no JSON", packageBytes(scratch, "{\"id\":", {{"main"}})},
        {"asset taking another media's place", packageBytes(scratch, json{{"id", "m"}}.dump(), {{"main"}, {"kept"}})},
    };
    json kept = recordOf("kept", 0, "Kept");
    kept["mediaStatus"] = 2;
    // Stored beforehand, so that the last case has something to collide with. Its content must be
    // the same after all the refusals.
    storeLocally(kept, "kept");
    const auto keptContent = [&] {
        SqlStorage store(*m_media->storePath(), SqlStorage::Mode::ReadOnly, false);
        return store.loadChunk("kept", "asset_content");
    };
    const auto before = keptContent();
    m_store.addMedia(recordOf("m", 0, "M").dump(), good);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_recorder->events.clear();
        m_store.setPackage("m", c.package);
        m_media->download(MediaId("m"));
        ASSERT_TRUE(settle());
        // The observers learn of the start in each case. The faults are found only once the
        // package has arrived, so the refusal always comes after it.
        EXPECT_EQ(m_recorder->events, (Events{"downloadStarted m", "downloadFailed 403 m"}));
        EXPECT_FALSE(m_media->isDownloaded(MediaId("m")));
        EXPECT_EQ(storeFiles(), std::vector<std::string>{"uid-ada"});
        SqlStorage store(*m_media->storePath(), SqlStorage::Mode::ReadOnly, false);
        EXPECT_FALSE(store.contains("m", "asset_content"));
        EXPECT_FALSE(store.contains("part", "asset_content"));
    }
    // Compared after all cases and not after each: one package that wrote over the kept media
    // would be enough to fail here.
    EXPECT_EQ(keptContent(), before);

    // The good package goes in.
    m_store.setPackage("m", good);
    m_recorder->events.clear();
    m_media->download(MediaId("m"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_recorder->events, (Events{"downloadStarted m", "mediaDownloaded m"}));
}

// An asset belongs to the media whose package brought it: another media's package that carries
// an asset of the same name, or whose own identifier names it, is refused whole, and the first
// media stays as it was. The media's own package may replace it.
TEST_F(MediaStoreTest, AnAssetNamedLikeAnotherMediasAssetIsRefusedAndLeavesThatMediaAsItWas) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    const fs::path scratch = m_scratch.path();
    // The dependency of the first asset refers to this one by its local name. Its bytes are set by
    // hand so that a replacement can be recognised.
    PackageAsset ownShared("shared");
    ownShared.content = bytesOf("the first media's own bytes");
    m_store.addMedia(
        recordOf("a", 0, "A").dump(),
        packageBytes(scratch, json{{"id", "a"}}.dump(), {{"a-main", {"storage://shared"}}, ownShared}));
    m_media->download(MediaId("a"));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(m_media->isDownloaded(MediaId("a")));
    // An asset stored before owners were recorded counts as another media's too.
    {
        SqlStorage store(*m_media->storePath(), SqlStorage::Mode::OpenExisting, false);
        // The information has no "media" member, which is where the owner of an asset is written
        // now.
        store.write("older", bytesOf(R"({"type":"Material","uri":"storage://older"})"), {}, "asset_info");
        store.write("older", bytesOf("older bytes"), {}, "asset_content");
    }
    const auto chunks = [&] {
        SqlStorage store(*m_media->storePath(), SqlStorage::Mode::ReadOnly, false);
        std::vector<std::optional<DataBuffer>> all;
        for (const char* name : {"a", "shared", "older"}) {
            for (const char* table : {"asset_info", "asset_content", "medx_info"}) {
                // A missing chunk is kept as an empty optional. The nine entries therefore also
                // show a chunk that newly appears, not only one that changes.
                all.push_back(store.loadChunk(name, table));
            }
        }
        return all;
    };
    const auto before = chunks();

    PackageAsset otherShared("shared");
    otherShared.content = bytesOf("another media's bytes");
    PackageAsset otherOlder("older");
    otherOlder.content = bytesOf("another media's older bytes");
    struct Case {
        const char* name;
        std::string id;
        std::string package;
    };
    // In the second case even the bytes are the same, and the package is refused all the same
    // because the asset's owner is known to be "a". Without a known owner, as in the third case,
    // different bytes are what leads to the refusal.
    const Case cases[] = {
        {"an asset of the same name", "b",
         packageBytes(scratch, json{{"id", "b"}}.dump(), {{"b-main", {"storage://shared"}}, otherShared})},
        {"an asset of the same name and the same bytes", "c",
         packageBytes(scratch, json{{"id", "c"}}.dump(), {{"c-main"}, ownShared})},
        {"an asset stored before owners were recorded", "d",
         packageBytes(scratch, json{{"id", "d"}}.dump(), {{"d-main"}, otherOlder})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_recorder->events.clear();
        m_store.addMedia(recordOf(c.id, 0, c.id).dump(), c.package);
        m_media->download(MediaId(c.id));
        ASSERT_TRUE(settle());
        EXPECT_EQ(m_recorder->events, (Events{"downloadStarted " + c.id, "downloadFailed 403 " + c.id}));
        EXPECT_FALSE(m_media->isDownloaded(MediaId(c.id)));
        EXPECT_EQ(chunks(), before);
        EXPECT_TRUE(m_media->isDownloaded(MediaId("a")));
    }

    // An asset stored before owners were recorded may come again with the very same bytes, and
    // is then left as it was.
    PackageAsset sameOlder("older");
    sameOlder.content = bytesOf("older bytes");
    m_store.addMedia(recordOf("e", 0, "E").dump(),
                     packageBytes(scratch, json{{"id", "e"}}.dump(), {{"e-main"}, sameOlder}));
    m_media->download(MediaId("e"));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(m_media->isDownloaded(MediaId("e")));
    EXPECT_EQ(chunks(), before);

    // The first media's own new package replaces its asset.
    PackageAsset newShared("shared");
    newShared.content = bytesOf("the first media's new bytes");
    m_store.setPackage("a", packageBytes(scratch, json{{"id", "a"}}.dump(), {{"a-main"}, newShared}));
    m_recorder->events.clear();
    m_media->download(MediaId("a"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_recorder->events, (Events{"downloadStarted a", "mediaDownloaded a"}));
    SqlStorage store(*m_media->storePath(), SqlStorage::Mode::ReadOnly, false);
    EXPECT_EQ(store.loadChunk("shared", "asset_content"), bytesOf("the first media's new bytes"));
    const auto info = store.loadChunk("shared", "asset_info");
    ASSERT_TRUE(info);
    // The owner is written anew with the replaced asset, so the next foreign package is still
    // refused.
    EXPECT_EQ(json::parse(std::string(info->begin(), info->end())).at("media"), "a");
}

// A package one of whose assets takes the name of another media is refused whichever of the two
// comes first: the other media always downloads.
TEST_F(MediaStoreTest, APackageTakingAnotherMediasNameIsRefusedWhateverTheOrder) {
    PackageAsset crateInPack("free-crate");
    // Its bytes differ from the crate's own, so the final check shows whose content lies under the
    // shared name.
    crateInPack.content = bytesOf("the pack's bytes under the crate's name");
    const std::string pack = packageBytes(m_scratch.path(), json{{"id", "clash-pack"}}.dump(),
                                          {{"clash-main", {"storage://free-crate"}}, crateInPack});
    PackageAsset crate("crate-main");
    crate.content = bytesOf("the crate's own bytes");
    const std::string crateBytes = packageBytes(m_scratch.path(), json{{"id", "free-crate"}}.dump(), {crate});
    const struct {
        const char* name;
        bool listedFirst;
        std::vector<std::string> order;
    } cases[] = {
        {"the crate first", false, {"free-crate", "clash-pack"}},
        {"the pack first", false, {"clash-pack", "free-crate"}},
        {"the pack first, the crate listed by a search before", true, {"clash-pack", "free-crate"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each order needs an empty store, as a crate left from the case before would decide the
        // outcome by itself.
        fs::remove_all(m_root.path() / "mediaStore");
        ASSERT_NO_FATAL_FAILURE(signIn());
        m_store.addMedia(recordOf("clash-pack", 0, "Clash pack").dump(), pack);
        m_store.addMedia(recordOf("free-crate", 0, "Free crate").dump(), crateBytes);
        if (c.listedFirst) {
            m_media->search(Language::En, "crate", "", MediaType::Unset, 30, MediaSort::PriceAscending);
            ASSERT_TRUE(settle());
        }
        for (const std::string& id : c.order) {
            m_media->download(MediaId(id));
            ASSERT_TRUE(settle());
        }
        EXPECT_TRUE(m_media->isDownloaded(MediaId("free-crate")));
        EXPECT_FALSE(m_media->isDownloaded(MediaId("clash-pack")));
        EXPECT_TRUE(heard("mediaDownloaded free-crate"));
        EXPECT_TRUE(heard("downloadFailed 403 clash-pack"));
        SqlStorage store(*m_media->storePath(), SqlStorage::Mode::ReadOnly, false);
        EXPECT_EQ(store.loadChunk("free-crate", "asset_content"), bytesOf("the crate's own bytes"));
        // A refused package must not be stored in part: its main asset has a free name and could
        // have been written before the clash was found.
        EXPECT_FALSE(store.contains("clash-pack", "asset_content")) << "nothing of the pack stays";
        EXPECT_FALSE(store.contains("clash-pack", "medx_info"));
    }
}

TEST_F(MediaStoreTest, DependenciesAreFetchedOnceEachEvenWhenTheyReferToEachOther) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    const fs::path scratch = m_scratch.path();
    m_store.addMedia(recordOf("a", 0, "A").dump(),
                     packageBytes(scratch, json{{"id", "a"}}.dump(), {{"a-main", {"mediastore://b", "mediastore://c"}}}));
    m_store.addMedia(recordOf("b", 0, "B").dump(),
                     packageBytes(scratch, json{{"id", "b"}}.dump(), {{"b-main", {"mediastore://a", "mediastore://c"}}}));
    m_store.addMedia(recordOf("c", 0, "C").dump(),
                     packageBytes(scratch, json{{"id", "c"}}.dump(), {{"c-main", {"mediastore://b", "other://x"}}}));
    // Only the first media is asked for. The other two are reached through the dependencies, which
    // contain the circles a, b, a and b, c, b.
    m_media->download(MediaId("a"));
    ASSERT_TRUE(settle());
    for (const char* id : {"a", "b", "c"}) {
        SCOPED_TRACE(id);
        // Five references lead to the three packages, but each is fetched once. Without
        // remembering what is under way, the circles would never end.
        EXPECT_EQ(m_store.count("GET", std::string("/api/media/") + id + "/download/medx"), 1U);
        EXPECT_TRUE(m_media->isDownloaded(MediaId(id)));
    }
    SqlStorage store(*m_media->storePath(), SqlStorage::Mode::ReadOnly, false);
    const auto info = store.loadChunk("c", "asset_info");
    // Only references to the media store are rewritten to local ones. One with another scheme is
    // not understood here and stays as it is, and it does not make the download fail.
    EXPECT_EQ(json::parse(std::string(info->begin(), info->end())).at("dependencies"),
              json::array({"storage://b", "other://x"}));
}

// --- covers, tags, suggestions, credits and unusable replies ----------------------------------

TEST_F(MediaStoreTest, CoversAreAskedOnceCachedAndAskedAgainAfterAFailure) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    // Nothing is known of this media, so there is no cover name to ask for. It fails at once,
    // without a request.
    m_media->requestCover(MediaId("nothing"));
    EXPECT_EQ(m_recorder->events, Events{"coverFailed -1 nothing"});
    EXPECT_EQ(m_store.requestCount(), 1U) << "only the credits were asked for";

    json record = recordOf("lamp", 5, "Lamp");
    record["cover"] = "lamp cover/../x.ppm";
    m_store.addMedia(record.dump(), "", coverImage());
    // The details bring the name of the cover, which requestCover() needs to build its path.
    m_media->requestMediaInfo(MediaId("lamp"));
    ASSERT_TRUE(settle());
    m_store.route("GET", "/images/thumb/lamp cover/../x.ppm", Reply{200, coverImage(), "image/x-portable-pixmap",
                                                                    Reply::Timing::Held});
    m_recorder->events.clear();
    m_media->requestCover(MediaId("lamp"));
    // Asked for again while the first request is still held. It joins that request, and one answer
    // gives one notification.
    m_media->requestCover(MediaId("lamp"));
    ASSERT_TRUE(tickUntil([&] { return m_store.count("GET", "/images/thumb/lamp cover/../x.ppm") == 1; }));
    EXPECT_NE(m_store.last("GET", "/images/thumb/lamp cover/../x.ppm")->target.find("lamp%20cover%2F..%2Fx.ppm"),
              std::string::npos);
    m_store.release();
    ASSERT_TRUE(settle());
    m_media->requestCover(MediaId("lamp"));
    // One event for the two calls that shared the request, and one for the call after it, which is
    // answered from memory.
    EXPECT_EQ(m_recorder->events, (Events{"coverReceived lamp", "coverReceived lamp"}));
    EXPECT_EQ(m_store.count("GET", "/images/thumb/lamp cover/../x.ppm"), 1U);

    json other = recordOf("gone", 5, "Gone");
    other["cover"] = "gone.ppm";
    m_store.addMedia(other.dump(), "");
    m_store.route("GET", "/images/thumb/gone.ppm", Reply{404, "", "text/plain"});
    m_media->requestMediaInfo(MediaId("gone"));
    ASSERT_TRUE(settle());
    m_media->requestCover(MediaId("gone"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_recorder->events.back(), "coverFailed 404 gone");
    // A failure is not remembered. The second call goes to the store again, so a cover that was
    // missing for a while can still appear.
    m_media->requestCover(MediaId("gone"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_store.count("GET", "/images/thumb/gone.ppm"), 2U);
}

TEST_F(MediaStoreTest, RepliesThatAreNotWhatTheStoreSendsAreFailuresNeverExceptions) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    m_store.setTags(R"([{"id":"a","translations":{"en":"A"},"count":3}])");
    m_media->requestTags();
    m_store.route("GET", "/api/suggest/en/so fa", Reply{200, R"({"medias":[{"id":"s"}],"tags":[]})"});
    m_media->suggest(Language::En, "so fa");
    ASSERT_TRUE(settle());
    // The answers may come in either order, so the events are sorted before the comparison.
    std::sort(m_recorder->events.begin(), m_recorder->events.end());
    EXPECT_EQ(m_recorder->events, (Events{"suggestionsReceived 1 0", "tagsReceived 1"}));

    m_recorder->events.clear();
    // Each reply has status 200 and fails in another way: no JSON, a number or an object where a
    // list belongs, text where a number belongs, and a list that breaks off.
    m_store.route("GET", "/api/tags", Reply{200, "not json"});
    m_store.route("GET", "/api/me/buy", Reply{200, R"({"purchases":3})"});
    m_store.route("GET", "/api/media/x", Reply{200, R"({"price":"free"})"});
    m_store.route("GET", "/api/suggest/en/x", Reply{200, R"({"medias":{}})"});
    m_store.route("GET", "/api/me", Reply{200, R"({"credit":"many"})"});
    m_store.route("GET", "/api/medias", Reply{200, R"([1,2,3)"});
    m_media->requestTags();
    m_media->requestPurchases();
    m_media->requestMediaInfo(MediaId("x"));
    m_media->suggest(Language::En, "x");
    m_media->requestCredits();
    m_media->search(Language::En, "", "", MediaType::Unset, 10, MediaSort::DateDescending);
    ASSERT_TRUE(settle());
    std::sort(m_recorder->events.begin(), m_recorder->events.end());
    // Six requests and six events, but not one for each: the search reports its empty page as well
    // as its failure, and the credits that cannot be read are passed over without a notification.
    EXPECT_EQ(m_recorder->events, (Events{"mediaInfoFailed 500 x", "purchasesFailed 500", "searchDone 0",
                                          "searchFailed 500", "suggestFailed 500", "tagsFailed 500"}));

    m_recorder->events.clear();
    for (const char* credit : {R"({"credit":12.9})", "{}"}) {
        m_store.route("GET", "/api/me", Reply{200, credit});
        m_media->requestCredits();
        ASSERT_TRUE(settle());
    }
    m_store.route("GET", "/api/me", Reply{401, "{}"});
    m_media->requestCredits();
    ASSERT_TRUE(settle());
    // 12.9 is cut to 12, and a reply without the member counts as no credits. The refused request
    // changes nothing, so the last known number stays.
    EXPECT_EQ(m_recorder->events, (Events{"creditsChanged 12", "creditsChanged 0"}));
}

// 20,000 nested arrays: 40 KB of text whose value, copied or dumped, would recurse once per level.
std::string deepArrays() {
    return std::string(20'000, '[') + std::string(20'000, ']');
}

// A text nested that deeply in a downloaded package, in a package file, or in any reply of the
// store is refused like any other unusable input, and nothing of it is kept.
TEST_F(MediaStoreTest, DeeplyNestedJsonInPackagesAndRepliesIsRefusedWithoutHarm) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    const std::string deepRecord = R"({"id":"m","metadata":)" + deepArrays() + "}";
    const std::string deepPackage = packageBytes(m_scratch.path(), deepRecord, {{"main"}});
    m_store.addMedia(recordOf("m", 0, "M").dump(), deepPackage);
    m_media->download(MediaId("m"));
    ASSERT_TRUE(settle());
    // The package is refused like a damaged one, with 403, because its record is read while the
    // package is checked.
    EXPECT_EQ(m_recorder->events, (Events{"downloadStarted m", "downloadFailed 403 m"}));
    EXPECT_FALSE(m_media->isDownloaded(MediaId("m")));
    EXPECT_EQ(storeFiles(), std::vector<std::string>{"uid-ada"});

    // The same package opened as a file fails its import.
    const fs::path file = m_scratch.path() / "deep.medx";
    {
        std::ofstream out(file, std::ios::binary);
        out << deepPackage;
    }
    // No media manager is given, as this is a real file on disk and not a package path of the
    // user's store.
    MedxAssetImporter importer(nullptr, medxImporterOf(file), nullptr);
    EXPECT_FALSE(importer.runAllSteps());
    EXPECT_TRUE(importer.assets().empty());

    // The store's replies, the record after a download among them.
    m_store.addMedia(recordOf("r", 0, "R").dump(),
                     packageBytes(m_scratch.path(), json{{"id", "r"}}.dump(), {{"main"}}));
    const std::string deepList = R"({"medias":[)" + deepRecord + "]}";
    m_store.route("GET", "/api/media/x", Reply{200, deepRecord});
    // The package of "r" itself is sound; only the record asked for afterwards cannot be used. The
    // download then fails with 500, the number for an unusable reply, and not with the 403 for a
    // bad package.
    m_store.route("GET", "/api/media/r", Reply{200, R"({"id":"r","metadata":)" + deepArrays() + "}"});
    m_store.route("GET", "/api/me/buy", Reply{200, R"({"purchases":[)" + deepRecord + "]}"});
    m_store.route("GET", "/api/suggest/en/x", Reply{200, deepList});
    m_store.route("GET", "/api/medias", Reply{200, deepList});
    m_store.route("GET", "/api/tags", Reply{200, deepArrays()});
    m_store.route("GET", "/api/me", Reply{200, R"({"credit":5,"more":)" + deepArrays() + "}"});
    m_recorder->events.clear();
    m_media->requestMediaInfo(MediaId("x"));
    m_media->requestPurchases();
    m_media->suggest(Language::En, "x");
    m_media->search(Language::En, "", "", MediaType::Unset, 10, MediaSort::DateDescending);
    m_media->requestTags();
    m_media->requestCredits();
    m_media->download(MediaId("r"));
    ASSERT_TRUE(settle());
    std::sort(m_recorder->events.begin(), m_recorder->events.end());
    EXPECT_EQ(m_recorder->events, (Events{"downloadFailed 500 r", "downloadStarted r",
                                          "mediaInfoFailed 500 x", "purchasesFailed 500", "searchDone 0",
                                          "searchFailed 500", "suggestFailed 500", "tagsFailed 500"}));
    EXPECT_FALSE(m_media->isDownloaded(MediaId("r")));
}

// Each reply of the store is held to what its kind needs: one of that length is taken, one byte
// more ends as no reply (-2), with or without its length announced.
TEST_F(MediaStoreTest, EveryReplyIsBoundedToWhatItsKindNeeds) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    // A JSON object of exactly `size` bytes holding `members` and a padding member.
    const auto padded = [](json members, std::uint64_t size) {
        members["pad"] = "";
        // Measured with the padding member present but empty, so that its name and quotes are
        // counted. Each "x" then adds exactly one byte: an object of 40 bytes padded to 100 gets
        // 60 of them.
        const std::size_t bare = members.dump().size();
        members["pad"] = std::string(static_cast<std::size_t>(size) - bare, 'x');
        return members.dump();
    };
    const std::uint64_t record = MediaStoreClient::kMaxRecordReplyBytes;
    const std::uint64_t list = MediaStoreClient::kMaxListReplyBytes;
    const std::uint64_t cover = MediaStoreClient::kMaxCoverReplyBytes;
    EXPECT_EQ(record, 1024U * 1024U);
    EXPECT_EQ(list, 16U * 1024U * 1024U);
    EXPECT_EQ(cover, 8U * 1024U * 1024U);
    json covered = recordOf("c", 0, "C");
    covered["cover"] = "c.ppm";
    m_store.addMedia(covered.dump(), "", coverImage());
    // Teaches the manager the name of the cover before the cases ask for it. The cover itself is
    // not fetched here.
    m_media->requestMediaInfo(MediaId("c"));
    ASSERT_TRUE(settle());

    struct Case {
        const char* name;
        const char* method;
        std::string path;
        std::string body;
        bool chunked;
        std::function<void()> ask;
        // Left empty for the credits, whose failure is not announced. That case is judged by the
        // fault alone.
        std::string event;
        // A second event that follows the first.
        std::string then = {};
    };
    const json media = recordOf("x", 0, "X");
    const json medias{{"medias", json::array({media})}};
    // The bodies would be acceptable if they were shorter: padded objects, a list of blanks, a
    // picture followed by zero bytes. The refusal can therefore come only from the length.
    const Case cases[] = {
        {"details", "GET", "/api/media/x", padded(media, record + 1), false,
         [&] { m_media->requestMediaInfo(MediaId("x")); }, "mediaInfoFailed -2 x"},
        {"details of the largest size", "GET", "/api/media/x", padded(media, record), false,
         [&] { m_media->requestMediaInfo(MediaId("x")); }, "mediaInfoAvailable x"},
        {"credits", "GET", "/api/me", padded(json{{"credit", 5}}, record + 1), true,
         [&] { m_media->requestCredits(); }, ""},
        {"buying", "POST", "/api/media/x/buy", std::string(record + 1, ' '), false,
         [&] { m_media->buy(MediaId("x")); }, "buyFailed -2 x"},
        {"a search page", "GET", "/api/medias", padded(medias, list + 1), false,
         [&] { m_media->search(Language::En, "", "", MediaType::Unset, 10, MediaSort::DateDescending); },
         "searchDone 0", "searchFailed -2"},
        {"a search page in chunks", "GET", "/api/medias", padded(medias, list + 1), true,
         [&] { m_media->search(Language::En, "", "", MediaType::Unset, 10, MediaSort::DateDescending); },
         "searchDone 0", "searchFailed -2"},
        {"a search page of the largest size", "GET", "/api/medias", padded(medias, list), false,
         [&] { m_media->search(Language::En, "", "", MediaType::Unset, 10, MediaSort::DateDescending); },
         "searchDone 1"},
        {"suggestions", "GET", "/api/suggest/en/x", padded(medias, list + 1), false,
         [&] { m_media->suggest(Language::En, "x"); }, "suggestFailed -2"},
        {"purchases", "GET", "/api/me/buy", padded(json{{"purchases", json::array({media})}}, list + 1),
         false, [&] { m_media->requestPurchases(); }, "purchasesFailed -2"},
        {"tags", "GET", "/api/tags", "[" + std::string(list, ' ') + "]", false,
         [&] { m_media->requestTags(); }, "tagsFailed -2"},
        {"a cover", "GET", "/images/thumb/c.ppm",
         coverImage() + std::string(cover + 1 - coverImage().size(), '\0'), false,
         [&] { m_media->requestCover(MediaId("c")); }, "coverFailed -2 c"},
        {"a cover in chunks", "GET", "/images/thumb/c.ppm",
         coverImage() + std::string(cover + 1 - coverImage().size(), '\0'), true,
         [&] { m_media->requestCover(MediaId("c")); }, "coverFailed -2 c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The chunked cases send 65,536 bytes at a time without announcing a length. The limit
        // then has to be noticed while the bytes arrive, not from a header.
        m_store.route(
            c.method, c.path,
            Reply{200, c.body, "application/json", Reply::Timing::Now, c.chunked ? 65536U : 0U, c.chunked});
        m_recorder->events.clear();
        c.ask();
        ASSERT_TRUE(settle());
        Events expected = c.event.empty() ? Events{} : Events{c.event};
        if (!c.then.empty()) {
            expected.push_back(c.then);
        }
        EXPECT_EQ(m_recorder->events, expected);
        // Derived from the case's name: the two whose names contain "largest size" are at the
        // limit and accepted. A new accepted case has to carry these words too.
        const bool cutOff = std::string(c.name).find("largest size") == std::string::npos;
        EXPECT_EQ(m_media->lastFault(), cutOff ? ReplyFault::TooLarge : ReplyFault::None)
            << "an answer cut off is told apart from no answer";
    }
}

// --- offline ------------------------------------------------------------------------------------

TEST_F(MediaStoreTest, WithTheStoreUnreachableTheLocalStoreStaysUsableAndEveryRequestFails) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    json local = recordOf("mine", 3, "My chair");
    local["mediaStatus"] = 2;
    storeLocally(local, "mine");
    const test::RefusingPort refusing;
    OnlineConfiguration offline = configuration();
    offline.mediaStore = "http://127.0.0.1:" + std::to_string(refusing.port());
    // The recorder goes first, because it observes the manager that the next line replaces.
    m_recorder.reset();
    m_media = std::make_unique<MediaManagerImpl>(m_system, *m_ids, m_root.path(), offline);
    m_recorder = std::make_unique<StoreRecorder>(*m_media);
    ASSERT_TRUE(m_media->openUserStore("uid-ada"));

    m_media->search(Language::En, "chair", "", MediaType::Unset, 30, MediaSort::PriceAscending);
    m_media->download(MediaId("mine-2"));
    m_media->buy(MediaId("mine-2"));
    m_media->requestMediaInfo(MediaId("mine"));
    m_media->requestTags();
    ASSERT_TRUE(settle());
    std::sort(m_recorder->events.begin(), m_recorder->events.end());
    // The download is announced as started although nothing can be reached. The details of "mine"
    // come from the local store, while "mine-2" is known nowhere and each request for it fails.
    EXPECT_EQ(m_recorder->events,
              (Events{"buyFailed -2 mine-2", "downloadFailed -2 mine-2", "downloadStarted mine-2",
                      "mediaInfoAvailable mine", "searchDone 1", "searchFailed -2", "tagsFailed -2"}));
    // This record has status 2 and is listed nevertheless: when the store gives no page, the local
    // matches have to stand in for it.
    EXPECT_EQ(m_recorder->lastPage.at(0).id.uuid, "mine");
    EXPECT_TRUE(m_media->isDownloaded(MediaId("mine")));
    EXPECT_FALSE(m_media->packagePath(MediaId("mine")).empty());

    // Without any store address nothing goes on the network and search fails at once.
    OnlineConfiguration none = configuration();
    none.mediaStore.clear();
    m_recorder.reset();
    m_media = std::make_unique<MediaManagerImpl>(m_system, *m_ids, m_root.path(), none);
    m_recorder = std::make_unique<StoreRecorder>(*m_media);
    m_media->search(Language::En, "", "", MediaType::Unset, 30, MediaSort::PriceAscending);
    ASSERT_TRUE(settle());
    // With no address there is nothing to ask, so the number is -1 and not -2. Unlike after a
    // failed request, no page is reported before the failure.
    EXPECT_EQ(m_recorder->events, Events{"searchFailed -1"});
}

// --- the System ----------------------------------------------------------------------------------

TEST_F(MediaStoreTest, TheSystemsMediaManagerDownloadsAPackageThatItsDocumentImports) {
    m_store.addMedia(recordOf("desk", 0, "Desk").dump(),
                     packageBytes(m_scratch.path(), json{{"id", "desk"}}.dump(), {{"main"}}));
    const test::TempDir temporary;
    // Builds the whole program's System without a window instead of the fixture's separate
    // clients. start() is never called here, so m_ids and m_media stay empty and the fixture's
    // helpers must not be used.
    SystemImpl system(m_root.path(), temporary.path(), &SystemImpl::makeHeadlessEngine, configuration());
    ASSERT_TRUE(system.engine().initialize());
    MediaManager& media = system.mediaManager();
    StoreRecorder recorder(media);
    // Hides the fixture's function of the same name, which updates the separate clients. Here one
    // update of the System has to drive the account client, the media manager and the document's
    // tasks.
    const auto tickUntil = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            system.update(0.001);
            std::this_thread::yield();
        }
        // The condition is asked once more after the loop, so reaching it in the very last tick
        // still counts.
        return done();
    };
    ASSERT_TRUE(tickUntil([&] { return system.idManager().isConfigured(); }));
    system.idManager().connect("ada", "secret");
    ASSERT_TRUE(tickUntil([&] { return system.idManager().isTokenValid(); }));
    system.idManager().requestUserInfo();
    ASSERT_TRUE(tickUntil([&] { return media.localStorePath().has_value(); }));

    media.download(MediaId("desk"));
    ASSERT_TRUE(tickUntil([&] {
        return std::find(recorder.events.begin(), recorder.events.end(), "mediaDownloaded desk") !=
               recorder.events.end();
    }));
    const fs::path path = media.packagePath(MediaId("desk"));
    AssetLibraryImpl& library = system.documentImpl().assetLibraryImpl();
    library.import(path, {});
    // The import runs as tasks of the library and of the document, and both lists have to be empty
    // before the result can be looked at.
    ASSERT_TRUE(tickUntil([&] { return library.tasks().empty() && system.documentImpl().tasks().empty(); }));
    const foundation::Uid importer = library.importerOfFile(path);
    ASSERT_FALSE(importer.isNull());
    EXPECT_EQ(library.importerAssets(importer).size(), 1U);
}

// --- over TLS -----------------------------------------------------------------------------------

TEST_F(MediaStoreTest, TheStoreIsReachedOverTlsOnlyWithATrustedCertificate) {
    const test::TestCertificates certificates;
    MediaStoreServer secure(certificates.localPath(), certificates.keyPath());
    ASSERT_TRUE(secure.isRunning());
    secure.setTags(R"([{"id":"a"}])");
    OnlineConfiguration online = configuration();
    online.mediaStore = secure.baseUrl();
    // No sign-in is needed, as the tags are asked for without a user.
    start(online);
    {
        // The test's own authority is trusted only inside this block. Settling within it makes
        // sure that the request is finished before the trust ends.
        const test::ScopedCaBundle trusted(certificates.caPath());
        m_media->requestTags();
        ASSERT_TRUE(settle());
    }
    m_media->requestTags();
    ASSERT_TRUE(settle());
    // The same server and the same request, but without the trusted authority the connection fails
    // before any reply, which gives -2. An earlier success must not let a later connection
    // through.
    EXPECT_EQ(m_recorder->events, (Events{"tagsReceived 1", "tagsFailed -2"}));
}

} // namespace
} // namespace quorin::dawn
