// The account client, its request pool and its saved sign-in, against the scripted identity
// server on 127.0.0.1.
#include "engine/HeadlessEngine.h"
#include "log/JournalEntry.h"
#include "log/LogFile.h"
#include "online/HttpRequestPool.h"
#include "online/OnlineConfiguration.h"
#include "online/QuorinIdManagerImpl.h"
#include "online/SignInFile.h"
#include "support/IdentityServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "system/SystemImpl.h"

#include "foundation/buffer/BufferCipher.h"
#include "foundation/net/HttpRequestTask.h"
#include "foundation/task/TaskList.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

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
using foundation::HttpError;
using foundation::HttpRequest;
using nlohmann::json;
using test::IdentityServer;
using test::Reply;

// The test clock starts at this fixed number of seconds. Expiry times are checked as offsets from
// it, so a test moves time by assigning m_now and never waits for a token to age.
constexpr std::int64_t kStart = 1'700'000'000;

// A file that cannot be opened gives an empty string, not an error.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content of an existing file. The directory must already exist, and a failed
// write is not reported here.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A bare System that keeps the journal entries it receives.
class RecordingSystem final : public System {
public:
    explicit RecordingSystem(const fs::path& root) : System(root) {}
    void write(const JournalEntry& entry) override { entries.push_back(entry.message); }

    // Looks for the text as part of a message, among all entries since the system was made.
    // Nothing clears the entries between the rounds of a test or when the client is replaced.
    [[nodiscard]] bool logged(const std::string& text) const {
        for (const std::string& entry : entries) {
            if (entry.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> entries;
};

// Writes down every notification of the account client, in order.
class Recorder final : public QuorinIdManagerObserver {
public:
    // The base class is given the client, so a recorder belongs to one client and has to be
    // dropped before it.
    explicit Recorder(QuorinIdManager& client) : QuorinIdManagerObserver(client) {}

    void configDone(QuorinIdManager&) override { events.emplace_back("configDone"); }
    void connectionDone(QuorinIdManager&) override { events.emplace_back("connectionDone"); }
    void refreshDone(QuorinIdManager&) override { events.emplace_back("refreshDone"); }
    void logOutDone(QuorinIdManager&) override { events.emplace_back("logOutDone"); }
    void userInfoAvailable(QuorinIdManager&, const UserInfo& info) override {
        events.emplace_back("userInfoAvailable");
        userInfo = info;
    }
    void loggingOut(QuorinIdManager&) override { events.emplace_back("loggingOut"); }
    void configError(QuorinIdManager&, HttpError error) override { failed("configError", error); }
    void connectionFailed(QuorinIdManager&, HttpError error) override { failed("connectionFailed", error); }
    void refreshFailed(QuorinIdManager&, HttpError error) override { failed("refreshFailed", error); }
    void logOutFailed(QuorinIdManager&, HttpError error) override { failed("logOutFailed", error); }
    void userInfoFailed(QuorinIdManager&, HttpError error) override { failed("userInfoFailed", error); }

    std::vector<std::string> events;
    UserInfo userInfo;

private:
    // A failure becomes one string with the number of the error, such as "refreshFailed 503". An
    // HTTP status appears as itself, -2 stands for a request that ended without a usable reply,
    // and 500 also covers a 200 whose content cannot be used.
    void failed(const char* what, HttpError error) {
        events.push_back(std::string(what) + " " + std::to_string(static_cast<int>(error)));
    }
};

using Events = std::vector<std::string>;

class AccountClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on against a
        // server that didn't start.
        ASSERT_TRUE(m_server.isRunning());
        m_server.addUser("ada", "secret");
    }

    [[nodiscard]] OnlineConfiguration configuration() const {
        OnlineConfiguration online = OnlineConfiguration::defaults();
        online.identityServer = m_server.baseUrl();
        online.clientId = IdentityServer::kClientId;
        online.clientSecret = IdentityServer::kClientSecret;
        // The two time-outs run in real time, while the retry delay below is measured on the test
        // clock and passes only when m_now is moved.
        online.connectTimeout = 2s;
        online.readTimeout = 5s;
        online.refreshRetrySeconds = 60;
        return online;
    }

    // A new client for the data directory with the test's clock, observed by a new recorder.
    void start(std::optional<OnlineConfiguration> online = std::nullopt) {
        // The recorder goes before the client it observes, and the old client before the new one
        // is made, so two never work on the same directory. Directory, server, journal and clock
        // stay as they are, which makes a second start() act as a restart of the program.
        m_recorder.reset();
        m_client.reset();
        m_client = std::make_unique<QuorinIdManagerImpl>(
            m_system, m_root.path(), online ? *online : configuration(), [this] { return m_now; });
        m_recorder = std::make_unique<Recorder>(*m_client);
    }

    // Ticks until `done` holds; false when it does not within a generous while.
    bool tickUntil(const std::function<bool()>& done) {
        // Measured on the real clock, since the test clock stands still while ticking. The
        // condition is tested before each tick, so one that already holds causes no tick at all.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            m_client->update();
            std::this_thread::yield();
        }
        return true;
    }

    // Ticks until the recorder has heard `count` notifications and the pool is empty.
    bool tickUntilHeard(std::size_t count) {
        // The count is the total since the events were last cleared, not the number of new ones.
        // Waiting for the empty pool as well lets notifications that follow from the same answer
        // arrive before a test compares the whole list.
        return tickUntil(
            [&] { return m_recorder->events.size() >= count && m_client->pendingRequests() == 0; });
    }

    // Configured and signed in as "ada"; the recorder starts empty afterwards.
    void signIn() {
        // Discovery gives two events: configDone, then logOutDone, or connectionDone when a valid
        // sign-in was saved by an earlier round. In that second case the grant also adds a
        // logOutDone, so only the last event is checked. The assertions here leave only this
        // helper; callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
        start();
        m_client->requestConfig();
        ASSERT_TRUE(tickUntilHeard(2));
        m_client->connect("ada", "secret");
        ASSERT_TRUE(tickUntilHeard(3));
        ASSERT_EQ(m_recorder->events.back(), "connectionDone");
        m_recorder->events.clear();
    }

    [[nodiscard]] fs::path signInPath() const { return SignInFile::pathIn(m_root.path()); }
    // Opens the client's own file with the same key, so tests see what is really on disk and not
    // what the client holds in memory.
    [[nodiscard]] SignInFile signInFile() const {
        return SignInFile(signInPath(), configuration().signInKeyBlock());
    }

    // The order of these members matters. The system and the client are built from the directory,
    // and destruction runs backwards: recorder, client, system, server and last the directory, so
    // nothing outlives what it uses.
    test::TempDir m_root;
    IdentityServer m_server;
    RecordingSystem m_system{m_root.path()};
    std::int64_t m_now = kStart;
    std::unique_ptr<QuorinIdManagerImpl> m_client;
    std::unique_ptr<Recorder> m_recorder;
};

// --- sign-in, refresh, restart, log-out ---------------------------------------------------------

TEST_F(AccountClientTest, SignsInWithAPasswordAndKeepsTheSignInOnlyForItsOwner) {
    start();
    EXPECT_TRUE(fs::is_directory(m_root.path() / "id"));
    EXPECT_EQ(m_server.requestCount(), 0u) << "the client sends nothing until asked";
    // Without the discovered end points there is nowhere to send a password, so the request is
    // dropped and not queued. The event list after the discovery confirms it: no connectionDone
    // turns up.
    m_client->connect("ada", "secret");
    m_client->update();
    EXPECT_EQ(m_client->pendingRequests(), 0u) << "no sign-in before the configuration is known";

    m_client->requestConfig();
    ASSERT_TRUE(tickUntilHeard(2));
    // With no saved sign-in to take up, the discovery announces the signed-out state right after
    // the configuration.
    EXPECT_EQ(m_recorder->events, (Events{"configDone", "logOutDone"}));
    EXPECT_TRUE(m_client->isConfigured());
    EXPECT_FALSE(m_client->userName());

    m_client->connect("ada", "secret");
    ASSERT_TRUE(tickUntilHeard(3));
    EXPECT_EQ(m_recorder->events.back(), "connectionDone");
    EXPECT_TRUE(m_client->isTokenValid());
    EXPECT_EQ(m_client->userName(), "ada");
    EXPECT_EQ(m_client->accessToken(), "access-1");
    // A token granted for 3600 seconds counts for nine tenths of that.
    EXPECT_EQ(m_client->expiry(), kStart + 3240);

    const auto grant = m_server.last("POST", IdentityServer::kToken);
    ASSERT_TRUE(grant);
    EXPECT_EQ(grant->header("Content-Type"), "application/json");
    // There is no token yet, so the credentials travel in the body alone.
    EXPECT_EQ(grant->header("Authorization"), "");
    // Both sides are compared as parsed JSON, so the order of the members in the body does not
    // matter.
    EXPECT_EQ(json::parse(grant->body), (json{{"grant_type", "password"},
                                              {"client_id", IdentityServer::kClientId},
                                              {"client_secret", IdentityServer::kClientSecret},
                                              {"username", "ada"},
                                              {"password", "secret"}}));
    const auto saved = signInFile().load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (SignIn{"ada", "access-1", "refresh-1", kStart + 3240}));
    // The file can be read and written by its owner only, and its directory opened by its owner
    // only. The check below makes sure no second copy of the tokens stays behind under the
    // temporary name.
    EXPECT_EQ(fs::status(signInPath()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(m_root.path() / "id").permissions(), fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(signInPath().string() + ".tmp"));
    EXPECT_TRUE(m_system.logged("Connection result : 200"));
    EXPECT_TRUE(m_system.logged("User asks connection with username : ada"));
    // Neither the password nor the access token may appear in any journal entry, whatever the
    // message around it.
    for (const std::string& entry : m_system.entries) {
        EXPECT_EQ(entry.find("secret"), std::string::npos) << entry;
        EXPECT_EQ(entry.find("access-1"), std::string::npos) << entry;
    }
}

TEST_F(AccountClientTest, CredentialsWithQuotesBackslashesAndNonAsciiCharactersAreSentAsTheyAre) {
    const std::string user = "Zoë \"the\" Ö\\user";
    // The quotes, the backslash, the line feed and the JSON-like tail would break or extend a body
    // put together from raw strings. The check for exactly five members shows that nothing in the
    // password became a member of its own.
    const std::string password = "p\"a\\ss w\u00f6rd \u2713 \n{\"x\":1}";
    m_server.addUser(user, password);
    start();
    m_client->requestConfig();
    ASSERT_TRUE(tickUntilHeard(2));
    m_client->connect(user, password);
    ASSERT_TRUE(tickUntilHeard(3));

    EXPECT_EQ(m_recorder->events.back(), "connectionDone");
    EXPECT_EQ(m_client->userName(), user);
    const auto grant = m_server.last("POST", IdentityServer::kToken);
    ASSERT_TRUE(grant);
    const json body = json::parse(grant->body);
    EXPECT_EQ(body.at("username"), user);
    EXPECT_EQ(body.at("password"), password);
    EXPECT_EQ(body.size(), 5u);
}

TEST_F(AccountClientTest, RefreshesTheTokenBeforeTheServerLetsItExpireAndOnlyOnceAtATime) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    // One second before the token counts as expired. The single token request counted here is the
    // one that signed in.
    m_now = kStart + 3239;
    m_client->update();
    EXPECT_EQ(m_server.count("POST", IdentityServer::kToken), 1u);

    // The refresh is held by the server: the ticks go on and start no second one.
    m_server.route("POST", IdentityServer::kToken, [this](const test::ReceivedRequest&) {
        // The reply carries no refresh token, so the client has to go on with "refresh-1".
        return Reply{200, json{{"access_token", "access-2"}, {"expires_in", 600}}.dump(), "application/json",
                     Reply::Timing::Held};
    });
    // At the expiry itself the token no longer counts as valid, so this second is the first one at
    // which a tick starts the refresh.
    m_now = kStart + 3240;
    ASSERT_TRUE(tickUntil([&] { return m_server.count("POST", IdentityServer::kToken) == 2; }));
    for (int tick = 0; tick < 20; ++tick) {
        m_client->update();
    }
    EXPECT_EQ(m_server.count("POST", IdentityServer::kToken), 2u);
    EXPECT_TRUE(m_recorder->events.empty());
    m_server.release();
    ASSERT_TRUE(tickUntilHeard(1));

    EXPECT_EQ(m_recorder->events, Events{"refreshDone"});
    EXPECT_TRUE(m_client->isTokenValid());
    EXPECT_EQ(m_client->accessToken(), "access-2");
    // The new life counts from the time of the answer: nine tenths of 600 are 540, which added to
    // 3240 gives the 3780 expected in the file.
    EXPECT_EQ(m_client->expiry(), kStart + 3240 + 540);
    const auto refresh = m_server.last("POST", IdentityServer::kToken);
    // The refresh still presents the old access token, although the client already counts it as
    // expired.
    EXPECT_EQ(refresh->header("Authorization"), "Bearer access-1");
    EXPECT_EQ(json::parse(refresh->body), (json{{"grant_type", "refresh_token"},
                                                {"client_id", IdentityServer::kClientId},
                                                {"client_secret", IdentityServer::kClientSecret},
                                                {"refresh_token", "refresh-1"}}));
    // The sign-in keeps its refresh token, and the file follows.
    EXPECT_EQ(signInFile().load(), (SignIn{"ada", "access-2", "refresh-1", kStart + 3780}));
    EXPECT_TRUE(m_system.logged("Refresh token"));
    EXPECT_TRUE(m_system.logged("Refresh result [200]"));
}

TEST_F(AccountClientTest, ARestartKeepsTheSignInAndRefreshesOneThatExpiredMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(signIn());

    // The next run, while the token is still valid.
    start();
    m_client->requestConfig();
    ASSERT_TRUE(tickUntilHeard(2));
    // The sign-in comes from the file: discovery alone leads to connectionDone, with no password
    // sent again.
    EXPECT_EQ(m_recorder->events, (Events{"configDone", "connectionDone"}));
    EXPECT_EQ(m_client->userName(), "ada");
    EXPECT_EQ(m_client->accessToken(), "access-1");

    // And one after it expired: signed out at first, then refreshed on the next tick.
    m_now = kStart + 4000;
    start();
    m_client->requestConfig();
    ASSERT_TRUE(tickUntilHeard(3));
    // The loaded token ended at 3240 and the clock stands at 4000, so the client first reports the
    // signed-out state. The refresh token from the file is still there, and a tick uses it without
    // being asked.
    EXPECT_EQ(m_recorder->events, (Events{"configDone", "logOutDone", "refreshDone"}));
    EXPECT_TRUE(m_client->isTokenValid());
    EXPECT_EQ(m_client->accessToken(), "access-2");
    EXPECT_EQ(m_client->expiry(), kStart + 4000 + 3240);
}

TEST_F(AccountClientTest, LogOutEndsTheSessionAndRemovesTheSignInValidOrExpired) {
    // At 0 seconds the token is still valid and at 5000 it is past its 3240, so the log-out is
    // tried in both states.
    for (const std::int64_t later : {std::int64_t{0}, std::int64_t{5000}}) {
        SCOPED_TRACE(later);
        m_now = kStart;
        ASSERT_NO_FATAL_FAILURE(signIn());
        // The server numbers its tokens in pairs, and dropping the seven characters of "access-"
        // leaves the number: "access-2" belongs with "refresh-2".
        const std::string refreshToken = "refresh-" + m_server.lastAccessToken().substr(7);
        ASSERT_TRUE(m_server.isLive(refreshToken));
        m_now = kStart + later;

        // No tick comes between moving the clock and this call, so no refresh gets in first. The
        // client forgets the sign-in, removes the file and notifies before the server has
        // answered; the events are compared without any waiting.
        m_client->logOut();
        EXPECT_EQ(m_recorder->events, (Events{"loggingOut", "logOutDone"}));
        EXPECT_FALSE(m_client->userName());
        EXPECT_FALSE(m_client->isTokenValid());
        EXPECT_FALSE(fs::exists(signInPath()));
        ASSERT_TRUE(tickUntil([&] { return m_client->pendingRequests() == 0; }));
        const auto endSession = m_server.last("POST", IdentityServer::kEndSession);
        ASSERT_TRUE(endSession);
        // Both tokens go to the server, so it can end the refresh token too and not just the
        // access token.
        EXPECT_EQ(json::parse(endSession->body),
                  (json{{"token", m_server.lastAccessToken()}, {"refresh_token", refreshToken}}));
        EXPECT_FALSE(m_server.isLive(refreshToken));
        // Nothing is left to refresh.
        m_client->update();
        EXPECT_EQ(m_recorder->events.size(), 2u);
    }
    // Without a sign-in a log-out only notifies.
    const std::size_t sent = m_server.requestCount();
    m_recorder->events.clear();
    m_client->logOut();
    EXPECT_EQ(m_recorder->events, (Events{"loggingOut", "logOutDone"}));
    // With no tokens there is no session to end at the server, so this tick has nothing to send.
    m_client->update();
    EXPECT_EQ(m_server.requestCount(), sent);
}

TEST_F(AccountClientTest, ARefreshAnsweredAfterTheLogOutDoesNotBringTheSignInBack) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    // The answer is a perfectly usable one. What makes it unwanted is only that it arrives after
    // the log-out.
    m_server.route("POST", IdentityServer::kToken,
                   Reply{200, json{{"access_token", "late"}, {"expires_in", 3600}}.dump(), "application/json",
                         Reply::Timing::Held});
    m_now = kStart + 3240;
    // The count of two is the sign-in plus the refresh: the refresh must have reached the server
    // before the log-out, or there would be no late answer to test.
    ASSERT_TRUE(tickUntil([&] { return m_server.count("POST", IdentityServer::kToken) == 2; }));
    m_client->logOut();
    m_server.release();
    ASSERT_TRUE(tickUntil([&] { return m_client->pendingRequests() == 0; }));

    EXPECT_FALSE(m_client->userName());
    // Saving the late token would bring the sign-in back at the next start, even if this run
    // ignored it.
    EXPECT_FALSE(fs::exists(signInPath()));
    EXPECT_EQ(m_recorder->events, (Events{"loggingOut", "logOutDone"}));
}

// A user's information held past that user's log-out and the next user's sign-in reaches nobody:
// it would put the first user's name on the second user's session.
TEST_F(AccountClientTest, UserInformationAnsweredAfterItsSignInEndedReachesNobody) {
    m_server.addUser("bob", "pw");
    ASSERT_NO_FATAL_FAILURE(signIn());
    // Ada's request is told from Bob's by the bearer token. Both use the same path, so holding the
    // whole route would also hold the answer that Bob's session needs.
    const std::string adaToken = m_server.lastAccessToken();
    m_server.holdRoute("GET", IdentityServer::kUserInfo, "ada",
                       [adaToken](const test::ReceivedRequest& request) {
                           return request.header("Authorization") == "Bearer " + adaToken;
                       });
    m_client->requestUserInfo();
    ASSERT_TRUE(tickUntil([&] { return m_server.count("GET", IdentityServer::kUserInfo) == 1; }));
    m_client->logOut();
    m_client->connect("bob", "pw");
    ASSERT_TRUE(tickUntil([&] { return m_client->isTokenValid(); }));
    m_client->requestUserInfo();
    ASSERT_TRUE(tickUntil([&] { return m_server.count("GET", IdentityServer::kUserInfo) == 2; }));
    // Bob's answer overtakes Ada's, which is still held. Only then is the gate opened, so a client
    // that took the late answer would overwrite Bob's information.
    ASSERT_TRUE(tickUntil([&] { return m_recorder->events.back() == "userInfoAvailable"; }));
    EXPECT_EQ(m_recorder->userInfo.uid, "uid-bob");

    m_recorder->events.clear();
    m_server.openGate("ada");
    ASSERT_TRUE(tickUntil([&] { return m_client->pendingRequests() == 0; }));
    EXPECT_EQ(m_recorder->events, Events{}) << "ada's late information is heard by nobody";
    EXPECT_EQ(m_recorder->userInfo.uid, "uid-bob");
    EXPECT_EQ(m_client->userName(), "bob");
    // The answer is dropped for the observers but not silently: the journal says why nothing
    // followed from it.
    EXPECT_TRUE(m_system.logged("User information result [200] for an ended sign-in, ignored"));
}

// --- refresh failures ---------------------------------------------------------------------------

TEST_F(AccountClientTest, AnAbandonedSignInsLateAnswerSignsNobodyIn) {
    start();
    m_client->requestConfig();
    ASSERT_TRUE(tickUntilHeard(2));
    m_server.route("POST", IdentityServer::kToken,
                   Reply{200, json{{"access_token", "late"}, {"refresh_token", "late-r"}, {"expires_in", 3600}}.dump(),
                         "application/json", Reply::Timing::Held});
    m_client->connect("ada", "secret");
    ASSERT_TRUE(tickUntil([&] { return m_server.count("POST", IdentityServer::kToken) == 1; }));
    // The server has already received the sign-in and keeps its answer until release(), so the
    // answer reaches a client that no longer wants it.
    m_client->cancelConnect();
    m_server.release();
    ASSERT_TRUE(tickUntil([&] { return m_client->pendingRequests() == 0; }));
    EXPECT_EQ(m_recorder->events, (Events{"configDone", "logOutDone"})) << "nobody hears of the answer";
    EXPECT_FALSE(m_client->userName());
    EXPECT_FALSE(m_client->isTokenValid());
    EXPECT_FALSE(fs::exists(signInPath()));

    // The next sign-in is answered as usual.
    m_server.installStandardRoutes();
    m_client->connect("ada", "secret");
    // The events were not cleared: the two of the discovery plus this connectionDone make three.
    ASSERT_TRUE(tickUntilHeard(3));
    EXPECT_EQ(m_recorder->events.back(), "connectionDone");
    EXPECT_EQ(m_client->userName(), "ada");
}

TEST_F(AccountClientTest, ARefusedRefreshTokenEndsTheSignInForGood) {
    // These two statuses say that the refresh token itself is refused, so trying again is
    // pointless. Other failures, such as 403 or 503, keep the sign-in, as the next test shows.
    for (const int status : {400, 401}) {
        SCOPED_TRACE(status);
        m_server.installStandardRoutes();
        m_now = kStart;
        ASSERT_NO_FATAL_FAILURE(signIn());
        m_server.route("POST", IdentityServer::kToken, Reply{status, R"({"error":"invalid_grant"})"});
        m_now = kStart + 3240;
        ASSERT_TRUE(tickUntilHeard(1));

        // The observers follow the end of the sign-in as they follow a log-out.
        EXPECT_EQ(m_recorder->events, (Events{"refreshFailed " + std::to_string(status), "logOutDone"}));
        EXPECT_FALSE(m_client->userName());
        EXPECT_FALSE(fs::exists(signInPath()));
        // Without its refresh token the client has nothing left to send, so the ticks must stay
        // quiet. The file is gone too, so a restart would not try the refused token either.
        const std::size_t sent = m_server.requestCount();
        for (int tick = 0; tick < 5; ++tick) {
            m_client->update();
        }
        EXPECT_EQ(m_server.requestCount(), sent) << "no further refresh";
    }
}

TEST_F(AccountClientTest, ARefreshWithoutAUsableAnswerKeepsTheSavedSignInAndIsTriedAgainLater) {
    struct Case {
        const char* name;
        Reply reply;
        int status;
    };
    const Case cases[] = {
        {"server error", Reply{503, "busy", "text/plain"}, 503},
        {"forbidden", Reply{403, "{}"}, 403},
        {"no answer at all", Reply{200, "", "text/plain", Reply::Timing::Never}, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.installStandardRoutes();
        m_now = kStart;
        ASSERT_NO_FATAL_FAILURE(signIn());
        // Signing in uses the normal time-out; only then is the client restarted with a short one,
        // so that the case without an answer ends after 100 ms and not after 5 seconds. The
        // restarted client takes the sign-in from the file.
        OnlineConfiguration quick = configuration();
        quick.readTimeout = 100ms;
        start(quick);
        m_client->requestConfig();
        ASSERT_TRUE(tickUntilHeard(2));
        m_recorder->events.clear();
        m_server.route("POST", IdentityServer::kToken, c.reply);
        m_now = kStart + 3240;
        ASSERT_TRUE(tickUntilHeard(1));

        // No logOutDone follows here: to the observers the user stays signed in, though the token
        // has expired.
        EXPECT_EQ(m_recorder->events, Events{"refreshFailed " + std::to_string(c.status)});
        EXPECT_EQ(m_client->userName(), "ada");
        EXPECT_TRUE(signInFile().load());
        const std::size_t sent = m_server.count("POST", IdentityServer::kToken);
        // The retry delay is 60 seconds from the failure at 3240. At 59 the ticks send nothing,
        // and at 60 the next one tries again.
        m_now = kStart + 3240 + 59;
        for (int tick = 0; tick < 5; ++tick) {
            m_client->update();
        }
        EXPECT_EQ(m_server.count("POST", IdentityServer::kToken), sent) << "no retry before the delay";

        m_server.installStandardRoutes();
        m_now = kStart + 3240 + 60;
        // The failure is still in the list, so the second event is the answer to the retry.
        ASSERT_TRUE(tickUntilHeard(2));
        EXPECT_EQ(m_recorder->events.back(), "refreshDone");
        EXPECT_TRUE(m_client->isTokenValid());
    }
}

TEST_F(AccountClientTest, AnUnusableRefreshReplyDropsTheSignInButKeepsItsFile) {
    const char* const replies[] = {
        R"({"expires_in":600})",                          // keeps the old token but has no new one: fine
        R"({"access_token":"access-2"})",                 // no life
        R"({"access_token":"access-2","expires_in":-1})", // no life either
        R"({"access_token":7,"expires_in":600})",         // a token of the wrong type
        "not json",
        R"({"access_token":"x\ny","expires_in":600})", // a token that would shift the file's lines
    };
    // Belongs to the replies above by position; a reply added there needs its entry here at the
    // same place.
    const bool usable[] = {true, false, false, false, false, false};
    for (std::size_t i = 0; i < std::size(replies); ++i) {
        SCOPED_TRACE(replies[i]);
        m_server.installStandardRoutes();
        m_now = kStart;
        ASSERT_NO_FATAL_FAILURE(signIn());
        // Read anew in each round, because every sign-in gets a new token from the server.
        const std::optional<std::string> granted = m_client->accessToken();
        m_server.route("POST", IdentityServer::kToken, Reply{200, replies[i]});
        m_now = kStart + 3240;
        ASSERT_TRUE(tickUntilHeard(1));

        // A 200 whose content cannot be used counts as error 500 and ends the sign-in in memory.
        EXPECT_EQ(m_recorder->events, usable[i] ? Events{"refreshDone"} : (Events{"refreshFailed 500", "logOutDone"}));
        EXPECT_EQ(m_client->userName().has_value(), usable[i]);
        // Unlike a refused refresh token, a bad reply says nothing against the saved sign-in, so
        // the file stays and a later start can use it.
        EXPECT_TRUE(fs::exists(signInPath()));
        const std::optional<SignIn> saved = signInFile().load();
        ASSERT_TRUE(saved);
        // This holds for the usable reply as well, since it names no new access token and the old
        // one is saved again.
        EXPECT_EQ(saved->accessToken, granted) << "the file keeps the last usable token";
    }
}

// --- discovery, grant and user-information replies ---------------------------------------------

TEST_F(AccountClientTest, DiscoveryRepliesThatCannotBeUsedLeaveTheClientUnconfigured) {
    struct Case {
        const char* name;
        Reply reply;
        int status;
    };
    // Each spoiled document starts from a good one and differs in a single member, so the failure
    // can only come from that member.
    const json document = json::parse(IdentityServer::discoveryDocument());
    json emptyEndSession = document;
    emptyEndSession["end_session_endpoint"] = "";
    json numberToken = document;
    numberToken["token_endpoint"] = 17;
    json noUserInfo = document;
    noUserInfo.erase("userinfo_endpoint");
    const Case cases[] = {
        {"not found", Reply{404, "{}"}, 404},
        {"unauthorized", Reply{401, "{}"}, 401},
        {"empty end-session end point", Reply{200, emptyEndSession.dump()}, 500},
        {"token end point of the wrong type", Reply{200, numberToken.dump()}, 500},
        {"user-information end point missing", Reply{200, noUserInfo.dump()}, 500},
        {"not JSON", Reply{200, "<html>hello</html>", "text/html"}, 500},
        {"a JSON array", Reply{200, "[1,2]"}, 500},
        {"nested too deeply", Reply{200, std::string(20'000, '[') + std::string(20'000, ']')}, 500},
    };
    // A failing status is passed on as it is, while a 200 with an unusable document becomes 500.
    // Every round makes a new client, because a configuration obtained once would survive a later
    // failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.route("GET", IdentityServer::kDiscovery, c.reply);
        start();
        m_client->requestConfig();
        ASSERT_TRUE(tickUntilHeard(1));
        EXPECT_EQ(m_recorder->events, Events{"configError " + std::to_string(c.status)});
        EXPECT_FALSE(m_client->isConfigured());
        EXPECT_TRUE(m_system.logged("Config result [" + std::to_string(c.status) + "]"));
    }
}

TEST_F(AccountClientTest, ASecondDiscoveryReadsTheSavedSignInAgain) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    m_client->requestConfig();
    ASSERT_TRUE(tickUntilHeard(2));
    // The file holds the very sign-in the client already has, so connectionDone is repeated
    // without a logOutDone before it.
    EXPECT_EQ(m_recorder->events, (Events{"configDone", "connectionDone"}));

    // A failed discovery keeps the configuration it had.
    m_server.route("GET", IdentityServer::kDiscovery, Reply{502, ""});
    m_client->requestConfig();
    ASSERT_TRUE(tickUntilHeard(3));
    EXPECT_EQ(m_recorder->events.back(), "configError 502");
    EXPECT_TRUE(m_client->isConfigured());
}

// Another sign-in read from the file at a discovery takes the place of the one held: that one
// has ended, and the observers hear so before the new one is announced.
TEST_F(AccountClientTest, ADiscoveryThatFindsAnotherSavedSignInEndsTheOneHeld) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    // The generation tells one sign-in from another. It has to change when another one takes over,
    // even though the client never ran a log-out.
    const std::uint64_t before = m_client->signInGeneration();
    // Written behind the running client's back. The expiry lies 3000 seconds ahead, so the sign-in
    // is valid as it stands and needs no refresh.
    ASSERT_TRUE(signInFile().save(SignIn{"bob", "bob-access", "bob-refresh", kStart + 3000}));
    m_client->requestConfig();
    ASSERT_TRUE(tickUntilHeard(3));
    EXPECT_EQ(m_recorder->events, (Events{"configDone", "logOutDone", "connectionDone"}));
    EXPECT_EQ(m_client->userName(), "bob");
    EXPECT_NE(m_client->signInGeneration(), before);
}

TEST_F(AccountClientTest, EndPointsGivenAsAddressesOfTheSameServerAreReachedByTheirPath) {
    json document = json::parse(IdentityServer::discoveryDocument());
    for (const char* name : {"token_endpoint", "userinfo_endpoint", "end_session_endpoint"}) {
        // Turns each path into a full address on the same server. The scripted routes match by
        // path, so the requests below only succeed if the client separates the path from the
        // address again.
        document[name] = m_server.baseUrl() + document[name].get<std::string>();
    }
    m_server.route("GET", IdentityServer::kDiscovery, Reply{200, document.dump()});
    start();
    m_client->requestConfig();
    ASSERT_TRUE(tickUntilHeard(2));
    m_client->connect("ada", "secret");
    ASSERT_TRUE(tickUntilHeard(3));
    m_client->requestUserInfo();
    ASSERT_TRUE(tickUntilHeard(4));
    m_client->logOut();
    ASSERT_TRUE(tickUntil([&] { return m_client->pendingRequests() == 0; }));

    EXPECT_EQ(m_recorder->events,
              (Events{"configDone", "logOutDone", "connectionDone", "userInfoAvailable", "loggingOut", "logOutDone"}));
    EXPECT_EQ(m_server.count("POST", IdentityServer::kEndSession), 1u);
}

TEST_F(AccountClientTest, PasswordGrantReplies) {
    struct Case {
        const char* name;
        Reply reply;
        // A grant that replaces or drops the sign-in held ends it: the observers hear so as at a
        // log-out, before the new sign-in or after the failure.
        Events events;
        // The expiry after the grant, when a sign-in remains.
        std::optional<std::int64_t> expiry;
    };
    // Two kinds of failure: a refusal or a body that cannot be parsed leaves the earlier sign-in
    // in place, while a parsed grant with an unusable member drops it. Of the lives accepted,
    // 100.9 seconds give 90 whole ones, and one second gives none, so that sign-in has expired on
    // arrival although connectionDone is announced.
    const Case cases[] = {
        {"refused", Reply{401, R"({"error":"invalid_grant"})"}, Events{"connectionFailed 401"}, kStart + 3240},
        {"no refresh token",
         Reply{200, R"({"access_token":"a","expires_in":3600})"},
         (Events{"connectionFailed 500", "logOutDone"}),
         {}},
        {"empty access token",
         Reply{200, R"({"access_token":"","refresh_token":"r","expires_in":3600})"},
         (Events{"connectionFailed 500", "logOutDone"}),
         {}},
        {"no life", Reply{200, R"({"access_token":"a","refresh_token":"r"})"}, (Events{"connectionFailed 500", "logOutDone"}), {}},
        {"life of -1",
         Reply{200, R"({"access_token":"a","refresh_token":"r","expires_in":-1})"},
         (Events{"connectionFailed 500", "logOutDone"}),
         {}},
        {"life as text",
         Reply{200, R"({"access_token":"a","refresh_token":"r","expires_in":"3600"})"},
         (Events{"connectionFailed 500", "logOutDone"}),
         {}},
        {"life too long to be meant",
         Reply{200, R"({"access_token":"a","refresh_token":"r","expires_in":1e300})"},
         (Events{"connectionFailed 500", "logOutDone"}),
         {}},
        {"not JSON", Reply{200, "Welcome!", "text/plain"}, Events{"connectionFailed 500"}, kStart + 3240},
        {"access token with a line feed",
         Reply{200, R"({"access_token":"a\nr","refresh_token":"r","expires_in":3600})"},
         (Events{"connectionFailed 500", "logOutDone"}),
         {}},
        {"refresh token with a carriage return and a line feed",
         Reply{200, R"({"access_token":"a","refresh_token":"r\r\n9","expires_in":3600})"},
         (Events{"connectionFailed 500", "logOutDone"}),
         {}},
        {"access token with another control character",
         Reply{200, R"({"access_token":"a\u0000b","refresh_token":"r","expires_in":3600})"},
         (Events{"connectionFailed 500", "logOutDone"}),
         {}},
        {"nested too deeply",
         Reply{200, R"({"access_token":"a","refresh_token":"r","expires_in":3600,"x":)" +
                        std::string(20'000, '[') + std::string(20'000, ']') + "}"},
         Events{"connectionFailed 500"}, kStart + 3240},
        {"fractional life", Reply{200, R"({"access_token":"a","refresh_token":"r","expires_in":100.9})"},
         (Events{"logOutDone", "connectionDone"}), kStart + 90},
        {"life of one second", Reply{200, R"({"access_token":"a","refresh_token":"r","expires_in":1})"},
         (Events{"logOutDone", "connectionDone"}), kStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.installStandardRoutes();
        m_now = kStart;
        ASSERT_NO_FATAL_FAILURE(signIn());
        m_server.route("POST", IdentityServer::kToken, c.reply);
        // The client is still signed in as the same user at this point, so each reply meets an
        // existing sign-in.
        m_client->connect("ada", "secret");
        // One event is enough to wait for even where two are expected: the pool must be empty as
        // well, and by then both have been recorded.
        ASSERT_TRUE(tickUntilHeard(1));

        EXPECT_EQ(m_recorder->events, c.events);
        // No expiry at all means that no sign-in remains.
        EXPECT_EQ(m_client->expiry(), c.expiry);
        // Only a granted sign-in is saved; the file of the earlier one stays otherwise.
        EXPECT_TRUE(signInFile().load());
        // An expiry equal to the present time is no longer valid, which is what the life of one
        // second comes to.
        EXPECT_EQ(m_client->isTokenValid(), c.expiry && *c.expiry > kStart);
    }
}

TEST_F(AccountClientTest, UserInformationReplies) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    m_client->requestUserInfo();
    ASSERT_TRUE(tickUntilHeard(1));
    ASSERT_EQ(m_recorder->events, Events{"userInfoAvailable"});
    // A reference to the recorder's copy, so it shows the latest information and changes with the
    // rounds below.
    const UserInfo& info = m_recorder->userInfo;
    EXPECT_EQ(info.uid, "uid-ada");
    EXPECT_EQ(info.login, "ada");
    EXPECT_EQ(info.firstName, "Ada");
    EXPECT_EQ(info.lastName, "Lovelace");
    EXPECT_EQ(info.email, "ada@example.invalid");
    EXPECT_EQ(info.avatar.acronym, "AL");
    EXPECT_EQ(info.avatar.picture, "https://example.invalid/ada.png");
    EXPECT_FLOAT_EQ(info.avatar.color[0], 1.0f);
    EXPECT_FLOAT_EQ(info.avatar.color[1], 0.2f);
    EXPECT_FLOAT_EQ(info.avatar.color[2], 0.0f);
    // The token goes in the header of the request, unlike the password grant, which has no
    // Authorization header.
    EXPECT_EQ(m_server.last("GET", IdentityServer::kUserInfo)->header("Authorization"), "Bearer access-1");
    EXPECT_TRUE(m_system.logged("HTTP result [200] username [ada] email [ada@example.invalid]"));

    struct Case {
        const char* name;
        Reply reply;
        std::string event;
        UserInfo expected;
    };
    // A colour lacking one of its parts is ignored as a whole and the default colour stays, while
    // login and acronym are still taken. Nothing of the red value 255 may show up.
    UserInfo noBlue;
    noBlue.login = "bo";
    noBlue.avatar.acronym = "B";
    // Missing members are tolerated, so even an empty array gives information with nothing filled
    // in. A member of the wrong type or a body that cannot be parsed is a failure.
    const Case cases[] = {
        {"colour without blue",
         Reply{200, R"({"user_login":"bo","avatar":{"acronym":"B","color":{"r":255,"g":0}}})"},
         "userInfoAvailable", noBlue},
        {"JSON that is not an object", Reply{200, "[]"}, "userInfoAvailable", UserInfo{}},
        {"login of the wrong type", Reply{200, R"({"user_login":5})"}, "userInfoFailed 500", UserInfo{}},
        {"not JSON", Reply{200, "oops", "text/plain"}, "userInfoFailed 500", UserInfo{}},
        {"nested too deeply",
         Reply{200, R"({"user_login":"deep","avatar":)" + std::string(20'000, '[') +
                        std::string(20'000, ']') + "}"},
         "userInfoFailed 500", UserInfo{}},
        {"refused", Reply{401, "{}"}, "userInfoFailed 401", UserInfo{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_recorder->events.clear();
        // A failure leaves the recorder's copy untouched, so without this reset the values of the
        // previous round would be compared.
        m_recorder->userInfo = UserInfo{};
        m_server.route("GET", IdentityServer::kUserInfo, c.reply);
        m_client->requestUserInfo();
        ASSERT_TRUE(tickUntilHeard(1));
        EXPECT_EQ(m_recorder->events, Events{c.event});
        EXPECT_EQ(m_recorder->userInfo.login, c.expected.login);
        EXPECT_EQ(m_recorder->userInfo.avatar.acronym, c.expected.avatar.acronym);
        EXPECT_EQ(m_recorder->userInfo.avatar.color, c.expected.avatar.color);
    }

    // Without a valid token nothing is asked.
    m_now = kStart + 3240;
    // The token has just expired, so the next tick wants to refresh it. A refresh that is never
    // answered keeps a new token from arriving and making the question allowed after all.
    m_server.route("POST", IdentityServer::kToken, Reply{200, "", "text/plain", Reply::Timing::Never});
    const std::size_t asked = m_server.count("GET", IdentityServer::kUserInfo);
    m_client->requestUserInfo();
    m_client->update();
    EXPECT_EQ(m_server.count("GET", IdentityServer::kUserInfo), asked);
}

// A reply of the length one of its kind needs is taken; one longer than any of its kind ends as no
// reply, however the server sends it, and the client stays as a failed request leaves it.
TEST_F(AccountClientTest, RepliesLongerThanTheirKindNeedsEndAsNoReply) {
    // A JSON object of exactly `size` bytes holding `members` and a padding member.
    const auto padded = [](json members, std::size_t size) {
        // The object is a copy, so the caller's stays as it was. Its length is taken with an empty
        // padding member, and each 'x' then adds exactly one byte. The size asked for must not be
        // smaller than that bare length, or the unsigned subtraction would wrap.
        members["pad"] = "";
        const std::size_t bare = members.dump().size();
        members["pad"] = std::string(size - bare, 'x');
        return members.dump();
    };
    json discovery = json::parse(IdentityServer::discoveryDocument());
    const json grant{{"access_token", "access-9"}, {"refresh_token", "refresh-9"}, {"expires_in", 3600}};
    const json user{{"UID", "uid-ada"}, {"user_login", "ada"}};
    struct Case {
        const char* name;
        const char* method;
        const char* path;
        std::string body;
        bool chunked;
        // What the observers hear; a grant taking the place of the sign-in held ends that one.
        Events events;
    };
    // Discovery and user information may take 256 KiB, a token reply 64 KiB. For each kind the
    // largest size passes and one byte more ends as -2. A chunked reply does not announce its
    // length beforehand, so for those rows the limit has to act while the body is being read.
    const Case cases[] = {
        {"discovery", "GET", IdentityServer::kDiscovery, padded(discovery, 256 * 1024 + 1), false,
         Events{"configError -2"}},
        {"discovery in chunks", "GET", IdentityServer::kDiscovery, padded(discovery, 256 * 1024 + 1), true,
         Events{"configError -2"}},
        {"discovery of the largest size", "GET", IdentityServer::kDiscovery, padded(discovery, 256 * 1024),
         false, (Events{"configDone", "connectionDone"})},
        {"password grant", "POST", IdentityServer::kToken, padded(grant, 64 * 1024 + 1), false,
         Events{"connectionFailed -2"}},
        {"password grant in chunks", "POST", IdentityServer::kToken, padded(grant, 64 * 1024 + 1), true,
         Events{"connectionFailed -2"}},
        {"password grant of the largest size", "POST", IdentityServer::kToken, padded(grant, 64 * 1024),
         false, (Events{"logOutDone", "connectionDone"})},
        {"user information", "GET", IdentityServer::kUserInfo, padded(user, 256 * 1024 + 1), false,
         Events{"userInfoFailed -2"}},
        {"user information of the largest size", "GET", IdentityServer::kUserInfo, padded(user, 256 * 1024),
         false, Events{"userInfoAvailable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.installStandardRoutes();
        // Each round signs in first, so a failed token request can be seen to leave that sign-in
        // alone: no logOutDone is expected with "connectionFailed -2".
        ASSERT_NO_FATAL_FAILURE(signIn());
        m_server.route(
            c.method, c.path,
            Reply{200, c.body, "application/json", Reply::Timing::Now, c.chunked ? 4096U : 0U, c.chunked});
        // Both sides are plain character pointers; turning one into a std::string compares the
        // text and not the addresses.
        if (c.path == std::string(IdentityServer::kDiscovery)) {
            m_client->requestConfig();
        } else if (c.path == std::string(IdentityServer::kToken)) {
            m_client->connect("ada", "secret");
        } else {
            m_client->requestUserInfo();
        }
        ASSERT_TRUE(tickUntilHeard(1));
        EXPECT_EQ(m_recorder->events, c.events);
    }

    // A refresh whose reply is too long keeps the sign-in for a later try, as with no reply.
    m_server.installStandardRoutes();
    ASSERT_NO_FATAL_FAILURE(signIn());
    m_server.route("POST", IdentityServer::kToken, Reply{200, padded(grant, 64 * 1024 + 1)});
    m_now = kStart + 3240;
    ASSERT_TRUE(tickUntilHeard(1));
    // The oversized body held a complete grant, yet none of it is used: the failure is -2 and not
    // 500, and only a 500 would have ended the sign-in.
    EXPECT_EQ(m_recorder->events, Events{"refreshFailed -2"});
    EXPECT_TRUE(m_client->userName());
    EXPECT_TRUE(signInFile().load());
}

// --- transport ----------------------------------------------------------------------------------

TEST_F(AccountClientTest, AServerThatNeverAnswersTimesOutWhileTheTickGoesOn) {
    m_server.route("GET", IdentityServer::kDiscovery, Reply{200, "", "text/plain", Reply::Timing::Never});
    OnlineConfiguration quick = configuration();
    quick.readTimeout = 100ms;
    start(quick);
    m_client->requestConfig();
    // Counted in the condition, which runs once before every tick. More than one means that
    // update() returned while the request was still open.
    int ticks = 0;
    ASSERT_TRUE(tickUntil([&] {
        ++ticks;
        return !m_recorder->events.empty();
    }));
    EXPECT_GT(ticks, 1) << "the ticks did not wait for the server";
    EXPECT_EQ(m_recorder->events, Events{"configError -2"});
    EXPECT_FALSE(m_client->isConfigured());
}

TEST_F(AccountClientTest, DestroyingTheClientDoesNotWaitForAServerThatNeverAnswers) {
    m_server.route("GET", IdentityServer::kDiscovery, Reply{200, "", "text/plain", Reply::Timing::Never});
    // A read time-out far past the deadline below: ending the request must not wait for it. The
    // deadline only bounds the wait, however slowly a loaded machine ends the client.
    OnlineConfiguration patient = configuration();
    patient.readTimeout = 300s;
    start(patient);
    m_client->requestConfig();
    // Waits until the request has really reached the server. Destroying the client earlier would
    // not show what happens to one that is waiting for its answer.
    ASSERT_TRUE(tickUntil([&] { return m_server.count("GET", IdentityServer::kDiscovery) == 1; }));
    m_recorder.reset();
    const auto before = std::chrono::steady_clock::now();
    // Ends the client with the request still open. Waiting for the read time-out would take 300
    // seconds and break the 60-second bound below.
    m_client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 60s);
}

TEST(AccountClientTls, TalksToAServerWhoseCertificateIsTrustedAndRefusesOneWithABadCertificate) {
    const test::TestCertificates certificates;
    // Has to stay in place through all the cases, as the first one connects only if the test's own
    // authority is accepted. The other certificates must be refused in spite of it.
    const test::ScopedCaBundle bundle(certificates.caPath());
    struct Case {
        const char* name;
        fs::path certificate;
        std::string event;
        ReplyFault fault;
    };
    const Case cases[] = {
        {"trusted", certificates.localPath(), "configDone", ReplyFault::None},
        {"for another host", certificates.elsewherePath(), "configError -2", ReplyFault::UntrustedServer},
        {"signed by itself", certificates.selfSignedPath(), "configError -2", ReplyFault::UntrustedServer},
        {"expired", certificates.expiredPath(), "configError -2", ReplyFault::UntrustedServer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempDir root;
        // Every case has its own server, data directory and client, so no saved state or
        // connection carries over. The private key is the same for all; only the certificate
        // differs.
        IdentityServer server(c.certificate, certificates.keyPath());
        ASSERT_TRUE(server.isRunning());
        RecordingSystem system(root.path());
        OnlineConfiguration online = OnlineConfiguration::defaults();
        online.identityServer = server.baseUrl();
        QuorinIdManagerImpl client(system, root.path(), online);
        Recorder recorder(client);
        client.requestConfig();
        // This test runs without the fixture, so it brings its own bounded waiting loop, and its
        // client uses the clock it has by default.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (recorder.events.empty() && std::chrono::steady_clock::now() < deadline) {
            client.update();
            std::this_thread::yield();
        }
        ASSERT_FALSE(recorder.events.empty());
        EXPECT_EQ(recorder.events.front(), c.event);
        EXPECT_EQ(client.lastFault(), c.fault) << "the user is told the server is not trusted";
        // A refused certificate ends the connection before any request is sent, so the server must
        // not have seen one.
        EXPECT_EQ(server.count("GET", IdentityServer::kDiscovery), c.event == "configDone" ? 1u : 0u);
    }
}

// --- the request pool ---------------------------------------------------------------------------

TEST(HttpRequestPool, DescribesARequestWithoutItsCredentials) {
    HttpRequest request;
    request.method = HttpRequest::Method::POST;
    request.baseUrl = "https://id.example.invalid";
    request.endPoint = "/token";
    request.contentType = "application/json";
    // The body is left out of the description altogether, not just masked; only its content type
    // appears.
    request.body = {'s', 'e', 'c', 'r', 'e', 't'};
    EXPECT_EQ(
        describeRequest(request),
        "[POST] baseUrl [https://id.example.invalid] endPoint [/token] headers [] params [] contentType "
        "[application/json]");

    request.method = HttpRequest::Method::DEL;
    request.headers = {{"Authorization", "Bearer tok"}, {"accept", "text/plain"}};
    request.params = {{"password", "pw"}, {"q", "a b"}, {"refresh_token", "rt"}};
    // Values that carry credentials are replaced by "[redacted]" while their names stay readable.
    // The header "accept" comes first although it was given second, which fits an order by name
    // that ignores case; by plain byte order the capital A would win. Two spaces follow each
    // entry.
    EXPECT_EQ(describeRequest(request),
              "[DEL] baseUrl [https://id.example.invalid] endPoint [/token] headers [{accept, text/plain}  "
              "{Authorization, [redacted]}  ] params [{password, [redacted]}  {q, a b}  {refresh_token, "
              "[redacted]}  ] "
              "contentType [application/json]");
}

TEST(HttpRequestPool, ARequestCreatedInAResponseCallbackStartsInTheSameUpdate) {
    test::ScriptedServer server;
    server.route("GET", "/first", Reply{200, "one"});
    // Held back, so that the second request cannot have finished by the time its state is checked.
    server.route("GET", "/second", Reply{200, "two", "text/plain", Reply::Timing::Held});
    foundation::TaskList pool;
    std::shared_ptr<foundation::HttpRequestTask> second;
    HttpRequest first;
    first.method = HttpRequest::Method::GET;
    first.baseUrl = server.baseUrl();
    first.endPoint = "/first";
    first.onResponse = [&](const foundation::HttpResponse&) {
        HttpRequest next = first;
        next.endPoint = "/second";
        // The copy brought this very callback along. If it stayed, the answer to the second
        // request would create yet another one.
        next.onResponse = {};
        second = createRequestTask(pool, next);
        // Creating a task does not start it; the pool does so in its update. The callback runs
        // within an update, which is what this test relies on.
        EXPECT_TRUE(second->isIdle());
    };
    createRequestTask(pool, first);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The loop ends as soon as the callback has run, so no further update takes place before the
    // state is checked. Running therefore means that the same update started the new task.
    while (!second && std::chrono::steady_clock::now() < deadline) {
        pool.update(0.0);
        std::this_thread::yield();
    }
    ASSERT_TRUE(second);
    EXPECT_EQ(second->state(), foundation::Task::Code::Running);
    // Lets the held answer go, so the request can end before pool and server are destroyed.
    server.openAll();
}

// --- the sign-in file ---------------------------------------------------------------------------

class SignInFileTest : public ::testing::Test {
protected:
    // The tests here use the file without an account client, which is what otherwise creates this
    // directory.
    void SetUp() override { fs::create_directories(m_root.path() / "id"); }

    // A new object for each call, so whatever load() returns has come from the disk and not from
    // an object that remembers its last save.
    [[nodiscard]] SignInFile file() const {
        return SignInFile(SignInFile::pathIn(m_root.path()),
                          OnlineConfiguration::defaults().signInKeyBlock());
    }

    test::TempDir m_root;
};

TEST_F(SignInFileTest, KeepsThePartsLayout) {
    // Refresh token, access token, expiry and user name of 48 bytes with their line feeds.
    const SignIn signIn{"user-name", "access-token-1", "refresh-tok", 1234567890};
    ASSERT_TRUE(file().save(signIn));
    const std::string stored = readBytes(file().path());
    // The 48 bytes of text become 64 when enciphered, and four more bytes follow them: 64 + 4 =
    // 68.
    ASSERT_EQ(stored.size(), 68u);
    // The length of the plain text, lowest byte first: hexadecimal 30 is 48. The explicit count of
    // four is needed because the zero bytes would otherwise end the string after the first one.
    EXPECT_EQ(stored.substr(64), std::string("\x30\x00\x00\x00", 4));
    const auto block = OnlineConfiguration::defaults().signInKeyBlock();
    // The whole stored content is passed in, trailing length included, since decrypt uses it to
    // find where the text ends.
    const foundation::DataBuffer plain =
        foundation::decrypt(foundation::DataBuffer(stored.begin(), stored.end()), block);
    EXPECT_EQ(std::string(plain.begin(), plain.end()),
              "refresh-tok\naccess-token-1\n1234567890\nuser-name\n");
    EXPECT_EQ(file().load(), signIn);
}

TEST_F(SignInFileTest, ReadsWhatItCanAndIgnoresTheRest) {
    EXPECT_FALSE(file().load()) << "no file";
    // Too short to hold even the four bytes of the trailing length.
    writeBytes(file().path(), "abc");
    EXPECT_FALSE(file().load()) << "3 bytes";

    // A user name with spaces survives; an expiry that is not a number reads as long past.
    const auto block = OnlineConfiguration::defaults().signInKeyBlock();
    // The lines in the order of the file: refresh token, access token, expiry and user name.
    // SignIn lists them differently, with the user name first and the refresh token after the
    // access token.
    const std::string text = "r t\na t\nsoon\nAda King\n";
    const foundation::DataBuffer enciphered =
        foundation::encrypt(foundation::DataBuffer(text.begin(), text.end()), block);
    writeBytes(file().path(), std::string(enciphered.begin(), enciphered.end()));
    // An expiry of 0 lies before any real time, so such a sign-in is refreshed before use and not
    // trusted as valid.
    EXPECT_EQ(file().load(), (SignIn{"Ada King", "a t", "r t", 0}));

    EXPECT_TRUE(file().remove());
    EXPECT_FALSE(fs::exists(file().path()));
    // Removing a file that is not there is a success, so a log-out can call this without checking
    // first.
    EXPECT_TRUE(file().remove()) << "already gone";
}

// The file is line-based: a part holding a line break would shift the lines after it on the
// next start. Such a sign-in is not saved, and the file keeps the one saved before.
TEST_F(SignInFileTest, RefusesPartsThatWouldShiftItsLines) {
    const SignIn kept{"ada", "access", "refresh", 5};
    ASSERT_TRUE(file().save(kept));
    // Line feeds in each of the three text parts, and a lone carriage return, which counts as a
    // line break too.
    const SignIn refused[] = {
        {"ada", "access\n1", "refresh", 5},
        {"ada", "access", "refresh\n2\n3", 5},
        {"ada", "access\r", "refresh", 5},
        {"ada\nmore", "access", "refresh", 5},
    };
    for (const SignIn& signIn : refused) {
        SCOPED_TRACE(signIn.accessToken + " " + signIn.refreshToken + " " + signIn.userName);
        EXPECT_FALSE(file().save(signIn));
        // Checked after every refusal: the earlier content must not be emptied or cut before the
        // new parts have been examined.
        EXPECT_EQ(file().load(), kept);
    }
}

TEST_F(SignInFileTest, AnotherKeyCannotReadIt) {
    ASSERT_TRUE(file().save(SignIn{"ada", "a", "r", 5}));
    OnlineConfiguration other = OnlineConfiguration::defaults();
    // A single changed bit is enough to make it a different key.
    other.signInKey[0] ^= 1;
    const auto read = SignInFile(file().path(), other.signInKeyBlock()).load();
    // Deciphering with the wrong key may fail or may give meaningless text, so the test accepts no
    // result as well as a different one. It must only not be the sign-in that was saved.
    EXPECT_NE(read, (std::optional<SignIn>(SignIn{"ada", "a", "r", 5})));
}

// --- configuration ------------------------------------------------------------------------------

TEST(OnlineConfiguration, DefaultsWithoutAFileAndTheFilesValuesOtherwise) {
    const test::TempDir root;
    const OnlineConfiguration defaults = OnlineConfiguration::load(root.path());
    EXPECT_EQ(defaults.identityServer, "");
    EXPECT_EQ(defaults.signInKeyBlock(), OnlineConfiguration::defaults().signInKeyBlock());
    EXPECT_EQ(defaults.readTimeout, 30s);

    // Key and initial vector are written as hexadecimal digits, two to a byte: 64 digits make 32
    // bytes and 32 digits make 16. That is why "aa" is read as 0xaa and index 15 is the last byte
    // of the vector.
    writeBytes(root.path() / "online.json", json{{"identityServer", "https://127.0.0.1:8443"},
                                                 {"clientId", "id"},
                                                 {"clientSecret", "s"},
                                                 {"signInKey", std::string(64, 'a')},
                                                 {"signInIv", std::string(32, '0')},
                                                 {"connectTimeoutMs", 250},
                                                 {"readTimeoutMs", 1500},
                                                 {"refreshRetrySeconds", 5},
                                                 {"mediaStore", "https://127.0.0.1:9443"},
                                                 {"updateFeed", "https://127.0.0.1:7443/feed.json"},
                                                 {"maxPackageMegabytes", 3}}
                                                .dump());
    const OnlineConfiguration read = OnlineConfiguration::load(root.path());
    EXPECT_EQ(read.identityServer, "https://127.0.0.1:8443");
    EXPECT_EQ(read.clientId, "id");
    EXPECT_EQ(read.clientSecret, "s");
    EXPECT_EQ(read.signInKey[0], 0xaa);
    EXPECT_EQ(read.signInIv[15], 0x00);
    EXPECT_EQ(read.connectTimeout, 250ms);
    EXPECT_EQ(read.readTimeout, 1500ms);
    EXPECT_EQ(read.refreshRetrySeconds, 5);
    EXPECT_EQ(read.mediaStore, "https://127.0.0.1:9443");
    // The file gives megabytes and the configuration keeps bytes: 3 times 1024 times 1024 is
    // 3145728.
    EXPECT_EQ(read.maxPackageBytes, 3 * 1024 * 1024);
    EXPECT_EQ(defaults.mediaStore, "");
    EXPECT_EQ(read.updateFeed, "https://127.0.0.1:7443/feed.json");
    EXPECT_EQ(defaults.updateFeed, "");

    // One broken value is enough to refuse the whole file; no mixture of file values and defaults
    // comes back. The JSON library's own exceptions do not derive from std::runtime_error, so a
    // syntax error too has to arrive as the loader's kind of exception.
    for (const char* broken :
         {"[]", "not json", R"({"clientId":3})", R"({"signInKey":"abc"})",
          R"({"signInIv":"zz000000000000000000000000000000"})", R"({"readTimeoutMs":0})",
          R"({"mediaStore":1})", R"({"updateFeed":[]})", R"({"maxPackageMegabytes":0})"}) {
        SCOPED_TRACE(broken);
        writeBytes(root.path() / "online.json", broken);
        EXPECT_THROW(static_cast<void>(OnlineConfiguration::load(root.path())), std::runtime_error);
    }
}

TEST(OnlineSystem, TheSystemAsksForTheConfigurationAndTicksItsAccountClient) {
    const test::TempDir root;
    const test::TempDir temporary;
    IdentityServer server;
    OnlineConfiguration online = OnlineConfiguration::defaults();
    online.identityServer = server.baseUrl();
    SystemImpl system(root.path(), temporary.path(), &SystemImpl::makeHeadlessEngine, online);
    // The recorder comes after the system, which asks for the configuration by itself. It still
    // hears everything, because the answers are handed out during update() and none has run yet.
    Recorder recorder(system.idManager());
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (recorder.events.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        system.update(0.001);
        std::this_thread::yield();
    }
    EXPECT_EQ(recorder.events, (Events{"configDone", "logOutDone"}));
    EXPECT_TRUE(system.idManager().isConfigured());
    // Many ticks went by while waiting, and still the system asked only once.
    EXPECT_EQ(server.count("GET", IdentityServer::kDiscovery), 1u);
}

TEST(OnlineSystem, ClosingWhileTheServerHasNotAnsweredEndsTheRequestWithoutWaiting) {
    const test::TempDir root;
    const test::TempDir temporary;
    IdentityServer server;
    server.route("GET", IdentityServer::kDiscovery, Reply{200, "", "text/plain", Reply::Timing::Never});
    OnlineConfiguration online = OnlineConfiguration::defaults();
    online.identityServer = server.baseUrl();
    // Held by a pointer so that the test can close the system at a chosen moment and still read
    // its log afterwards.
    auto system =
        std::make_unique<SystemImpl>(root.path(), temporary.path(), &SystemImpl::makeHeadlessEngine, online);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The system is closed only once its request has reached the server, so that there is an open
    // one to end.
    while (server.count("GET", IdentityServer::kDiscovery) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        system->update(0.001);
        std::this_thread::yield();
    }
    ASSERT_EQ(server.count("GET", IdentityServer::kDiscovery), 1u);
    // Fetched now, since the log object goes away with the system while the file on disk stays.
    const fs::path log = system->logFile().filePath();
    system.reset();
    // The ended request still reports its result, so the log has to stay open until the account
    // client has been taken down.
    EXPECT_NE(readBytes(log).find("Config result [-2]"), std::string::npos);
}

TEST(OnlineSystem, AnUnusableConfigurationFileIsReportedAndTheDefaultsServe) {
    const test::TempDir root;
    const test::TempDir temporary;
    writeBytes(root.path() / "online.json", R"({"identityServer":42})");
    // No configuration is passed in here, so the system reads the file from its data directory
    // itself.
    SystemImpl system(root.path(), temporary.path(), &SystemImpl::makeHeadlessEngine);
    // Two ticks are enough, without a waiting loop: the request made with the defaults fails with
    // -1 and not with the -2 of a request that got no reply.
    system.update(0.001);
    system.update(0.001);
    EXPECT_FALSE(system.idManager().isConfigured());
    const std::string log = readBytes(system.logFile().filePath());
    EXPECT_NE(log.find("\"identityServer\" must be a string; the defaults serve"), std::string::npos) << log;
    EXPECT_NE(log.find("Config result [-1]"), std::string::npos) << log;
}

// A FIFO would hold the start for good and /dev/zero would never end: what stands in the place of
// the configuration and is no regular file within its bound is set aside, with the reason in the
// run's log, and the defaults serve.
TEST(OnlineSystem, AConfigurationPlaceHoldingNoRegularFileIsSetAsideInTheLogAndTheDefaultsServe) {
    struct Case {
        const char* what;
        // An ASSERT in here leaves only the function that makes the obstacle, not the test around
        // it.
        std::function<void(const fs::path& place)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& place) { ASSERT_EQ(::mkfifo(place.c_str(), 0600), 0); },
         "it is no regular file"},
        {"a link to /dev/zero", [](const fs::path& place) { fs::create_symlink("/dev/zero", place); },
         "it is a symbolic link"},
        {"a file past the bound",
         [](const fs::path& place) { writeBytes(place, std::string(OnlineConfiguration::kMaxFileBytes + 1, ' ')); },
         "it is longer than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir root;
        const test::TempDir temporary;
        const fs::path place = root.path() / OnlineConfiguration::kFileName;
        c.make(place);
        SystemImpl system(root.path(), temporary.path(), &SystemImpl::makeHeadlessEngine);
        // Read before any tick, so the reason must already be in the log when the constructor
        // returns.
        const std::string log = readBytes(system.logFile().filePath());
        EXPECT_NE(log.find("was set aside as '" + place.string() + ".set-aside': " + c.reason), std::string::npos)
            << log;
        EXPECT_NE(log.find("; the defaults serve"), std::string::npos) << log;
        // The status of the place itself is asked for, without following a link; a plain exists()
        // would answer for the target of the link.
        EXPECT_FALSE(fs::exists(fs::symlink_status(place)));
        // With the obstacle moved away, the next load finds an empty place and returns the
        // defaults without setting anything aside again.
        EXPECT_EQ(OnlineConfiguration::load(root.path()).identityServer, "");
    }
}

} // namespace
} // namespace quorin::dawn
