#include "online/QuorinIdManagerImpl.h"

#include "online/HttpRequestPool.h"
#include "online/JsonText.h"
#include "online/SignInFile.h"
#include "system/System.h"

#include "foundation/task/TaskList.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>
#include <utility>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;
using foundation::HttpError;
using foundation::HttpRequest;
using foundation::HttpResponse;
using nlohmann::json;
using Method = HttpRequest::Method;

// The largest replies taken from the identity server; a longer one ends as no reply (-2). A
// discovery document or a user's information runs to a few kilobytes, a token grant to a few
// signed tokens; the log-out's reply is never read.
constexpr std::uint64_t kMaxDiscoveryReplyBytes = 256 * 1024;
constexpr std::uint64_t kMaxGrantReplyBytes = 64 * 1024;
constexpr std::uint64_t kMaxUserInfoReplyBytes = 256 * 1024;
constexpr std::uint64_t kMaxLogOutReplyBytes = 16 * 1024;

// The longest token life taken as it is; anything longer is not a usable answer.
constexpr std::int64_t kLongestTokenLife = 10LL * 365 * 24 * 3600;

std::int64_t systemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A 200 reply that cannot be used: not JSON, or a member of the wrong type or value.
struct Unusable {};

// The reply's JSON value; a text that is not JSON, or nests too deeply to be read safely, is
// unusable.
json parseReply(const std::string& text, LoggerFront& logger) {
    try {
        return parseJsonText(text);
    } catch (const std::exception& error) {
        logger.warning("Unusable reply of the identity server : {}", error.what());
        throw Unusable{};
    }
}

// A string member of an object; nothing when the value is not an object or lacks the member.
std::optional<std::string> stringMember(const json& object, const char* name) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto found = object.find(name);
    if (found == object.end()) {
        return std::nullopt;
    }
    if (!found->is_string()) {
        throw Unusable{};
    }
    return found->get<std::string>();
}

std::string stringOrEmpty(const json& object, const char* name) {
    return stringMember(object, name).value_or(std::string());
}

// A token goes into one line of the sign-in file and into a header: one holding a line feed or
// any other control character would shift the file's lines on the next start, and is refused.
std::string tokenMember(const json& object, const char* name) {
    std::string token = stringOrEmpty(object, name);
    const bool control = std::any_of(token.begin(), token.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
    if (control) {
        throw Unusable{};
    }
    return token;
}

// "expires_in": a whole number, or a floating-point one truncated toward zero. Nothing when it
// is absent or -1; a negative life or one too long to be meant is unusable.
std::optional<std::int64_t> expiresIn(const json& object) {
    if (!object.is_object() || !object.contains("expires_in")) {
        return std::nullopt;
    }
    const json& value = object.at("expires_in");
    double seconds = 0;
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > static_cast<std::uint64_t>(kLongestTokenLife)) {
            throw Unusable{};
        }
        seconds = static_cast<double>(value.get<std::int64_t>());
    } else if (value.is_number_float()) {
        seconds = std::trunc(value.get<double>());
    } else {
        throw Unusable{};
    }
    if (seconds == -1) {
        return std::nullopt;
    }
    if (!std::isfinite(seconds) || seconds < 0 || seconds > static_cast<double>(kLongestTokenLife)) {
        throw Unusable{};
    }
    return static_cast<std::int64_t>(seconds);
}

float colorPart(const json& color, const char* name) {
    return static_cast<float>(color.at(name).get<double>() / 255.0);
}

UserInfo readUserInfo(const json& reply) {
    UserInfo info;
    info.login = stringOrEmpty(reply, "user_login");
    info.firstName = stringOrEmpty(reply, "first_name");
    info.lastName = stringOrEmpty(reply, "last_name");
    info.email = stringOrEmpty(reply, "user_email");
    info.uid = stringOrEmpty(reply, "UID");
    if (!reply.is_object() || !reply.contains("avatar") || !reply.at("avatar").is_object()) {
        return info;
    }
    const json& avatar = reply.at("avatar");
    info.avatar.acronym = stringOrEmpty(avatar, "acronym");
    info.avatar.picture = stringOrEmpty(avatar, "picture");
    const auto color = avatar.find("color");
    if (color != avatar.end() && color->is_object()) {
        const auto isNumber = [&](const char* name) {
            return color->contains(name) && color->at(name).is_number();
        };
        if (isNumber("r") && isNumber("g") && isNumber("b")) {
            info.avatar.color = {colorPart(*color, "r"), colorPart(*color, "g"), colorPart(*color, "b")};
        }
    }
    return info;
}

// Overwrites the bytes of a secret before their memory goes back to the heap; the volatile
// writes keep the compiler from dropping stores to memory that is about to be freed.
template <typename Bytes>
void wipe(Bytes& bytes) {
    using Byte = typename Bytes::value_type;
    volatile Byte* const data = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        data[i] = Byte{};
    }
    bytes.clear();
}

std::vector<std::uint8_t> bytesOf(const json& body) {
    std::string text = body.dump();
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    wipe(text);
    return bytes;
}

void makeOwnerOnlyFolder(const fs::path& folder) {
    std::error_code error;
    if (!fs::exists(folder, error)) {
        fs::create_directories(folder, error);
        if (error) {
            throw fs::filesystem_error("create_directories", folder, error);
        }
    }
    // The folder holds the sign-in; nobody else needs to look into it.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
}

} // namespace

struct QuorinIdManagerImpl::Impl {
    // The fault of the answer last read: a 200 whose content is not what the server should
    // send (reported as 500), or a fault of the transport.
    ReplyFault lastFault = ReplyFault::None;

    int unreadable() {
        lastFault = ReplyFault::Unreadable;
        return 500;
    }

    // Whether the answer to a request sent under the sign-in `sentFor` still belongs to the
    // sign-in held. One whose sign-in has ended meanwhile (a log-out, another sign-in) is logged
    // and dropped: it must neither bring that sign-in back nor reach whoever is signed in now.
    [[nodiscard]] bool answersHeldSignIn(std::uint64_t sentFor, const char* what, int status) const {
        if (sentFor == generation && signIn) {
            return true;
        }
        logger.info("{} result [{}] for an ended sign-in, ignored", what, status);
        return false;
    }

    struct OpenIdConfiguration {
        std::string tokenEndpoint;
        std::string userinfoEndpoint;
        std::string endSessionEndpoint;
    };

    Impl(QuorinIdManagerImpl& owner, const fs::path& rootPath, OnlineConfiguration online, Clock clock)
        : owner(owner), logger(owner.m_logger), online(std::move(online)),
          file(SignInFile::pathIn(rootPath), this->online.signInKeyBlock()),
          now(clock ? std::move(clock) : Clock(&systemSeconds)) {}

    // Every observer hears `operation` with the client first.
    template <typename Operation, typename... Arguments>
    void tell(Operation operation, const Arguments&... arguments) {
        auto& observers = owner.observers();
        for (std::size_t i = 0; i < observers.size(); ++i) {
            (observers.at(i)->*operation)(owner, arguments...);
        }
    }

    // The one way the observers hear that a sign-in ended, however it ended.
    void tellEnded() { tell(&QuorinIdManagerObserver::logOutDone); }

    [[nodiscard]] bool tokenValid() const { return signIn && now() < signIn->expiry; }

    [[nodiscard]] std::int64_t expiryFor(std::int64_t lifeSeconds) const {
        return now() + lifeSeconds * 9 / 10;
    }

    // An end point of the discovery document is a target on the identity server; one written as
    // an absolute address of that same server is taken by its path.
    [[nodiscard]] std::string targetOf(const std::string& endPoint) const {
        std::string base = online.identityServer;
        while (!base.empty() && base.back() == '/') {
            base.pop_back();
        }
        if (!base.empty() && endPoint.size() > base.size() && endPoint.compare(0, base.size(), base) == 0 &&
            endPoint[base.size()] == '/') {
            return endPoint.substr(base.size());
        }
        return endPoint;
    }

    // The request's body is wiped once the pool holds its copy: a grant's body holds the
    // password or the refresh token.
    void send(Method method, const std::string& endPoint, const std::optional<std::string>& bearer,
              const std::optional<json>& body, std::uint64_t maxReplyBytes,
              HttpRequest::ResponseCallback onResponse) {
        HttpRequest request;
        request.method = method;
        request.baseUrl = online.identityServer;
        request.endPoint = targetOf(endPoint);
        if (bearer) {
            request.headers.emplace("Authorization", "Bearer " + *bearer);
        }
        request.contentType = "application/json";
        if (body) {
            request.body = bytesOf(*body);
        }
        request.contentLength = request.body.size();
        request.connectTimeout = online.connectTimeout;
        request.readTimeout = online.readTimeout;
        request.maxResponseBytes = maxReplyBytes;
        request.onResponse = std::move(onResponse);
        createRequestTask(pool, request);
        logger.debug(" HTTP request : {}", describeRequest(request));
        wipe(request.body);
    }

    void saveSignIn() {
        if (signIn && !file.save(*signIn)) {
            logger.warning("The sign-in could not be saved to {}", file.path().string());
        }
    }

    void dropSignIn() {
        signIn.reset();
        ++generation;
    }

    void dropSignInAndFile() {
        dropSignIn();
        if (!file.remove()) {
            logger.warning("The saved sign-in {} could not be removed", file.path().string());
        }
    }

    // --- discovery ---

    void requestConfig() {
        send(Method::GET, "/.well-known/openid-configuration", std::nullopt, std::nullopt,
             kMaxDiscoveryReplyBytes, [this](const HttpResponse& response) { configReceived(response); });
    }

    void configReceived(const HttpResponse& response) {
        const int outcome = readConfig(response);
        logger.info("Config result [{}]", outcome);
        if (outcome != 200) {
            tell(&QuorinIdManagerObserver::configError, static_cast<HttpError>(outcome));
            return;
        }
        tell(&QuorinIdManagerObserver::configDone);
        // The saved sign-in read again is the one held when nothing but its expiry differs: it
        // goes on. Any other takes the place of the one held, which ends.
        bool replaced = false;
        if (std::optional<SignIn> saved = file.load()) {
            const bool same = signIn && signIn->userName == saved->userName &&
                              signIn->accessToken == saved->accessToken && signIn->refreshToken == saved->refreshToken;
            if (!same) {
                replaced = signIn.has_value();
                ++generation;
            }
            signIn = std::move(saved);
        }
        if (tokenValid()) {
            if (replaced) {
                tellEnded();
            }
            tell(&QuorinIdManagerObserver::connectionDone);
        } else {
            tell(&QuorinIdManagerObserver::logOutDone);
        }
    }

    int readConfig(const HttpResponse& response) {
        lastFault = transportFaultOf(response);
        if (response.status != 200) {
            return response.status;
        }
        configuration = OpenIdConfiguration{};
        try {
            const json reply = parseReply(response.data, logger);
            configuration->tokenEndpoint = stringOrEmpty(reply, "token_endpoint");
            configuration->userinfoEndpoint = stringOrEmpty(reply, "userinfo_endpoint");
            configuration->endSessionEndpoint = stringOrEmpty(reply, "end_session_endpoint");
        } catch (const Unusable&) {
            configuration.reset();
            return unreadable();
        }
        if (configuration->tokenEndpoint.empty() || configuration->userinfoEndpoint.empty() ||
            configuration->endSessionEndpoint.empty()) {
            configuration.reset();
            return unreadable();
        }
        return 200;
    }

    // --- password grant ---

    void connect(const std::string& userName, const std::string& password) {
        json body{{"grant_type", "password"},
                  {"client_id", online.clientId},
                  {"client_secret", online.clientSecret},
                  {"username", userName},
                  {"password", password}};
        send(Method::POST, configuration->tokenEndpoint, std::nullopt, body, kMaxGrantReplyBytes,
             [this, userName, sent = connectAttempt](const HttpResponse& response) {
                 connectionReceived(response, userName, sent);
             });
        wipe(body["password"].get_ref<std::string&>());
    }

    void connectionReceived(const HttpResponse& response, const std::string& userName, std::uint64_t sentFor) {
        // The user gave up waiting for this answer: it must not sign in behind their back.
        if (sentFor != connectAttempt) {
            logger.info("Connection result : {} for an abandoned sign-in, ignored", response.status);
            return;
        }
        const bool wasHeld = signIn.has_value();
        const std::uint64_t before = generation;
        const int outcome = readConnection(response, userName);
        logger.info("Connection result : {}", outcome);
        // The grant replaced or dropped the sign-in held until now: that one has ended.
        const bool ended = wasHeld && generation != before;
        if (outcome == 200) {
            if (ended) {
                tellEnded();
            }
            tell(&QuorinIdManagerObserver::connectionDone);
        } else {
            tell(&QuorinIdManagerObserver::connectionFailed, static_cast<HttpError>(outcome));
            if (ended) {
                tellEnded();
            }
        }
    }

    int readConnection(const HttpResponse& response, const std::string& userName) {
        lastFault = transportFaultOf(response);
        if (response.status != 200) {
            return response.status;
        }
        json reply;
        try {
            reply = parseReply(response.text, logger);
        } catch (const Unusable&) {
            return unreadable();
        }
        dropSignIn();
        SignIn granted;
        std::optional<std::int64_t> life;
        try {
            granted.accessToken = tokenMember(reply, "access_token");
            granted.refreshToken = tokenMember(reply, "refresh_token");
            life = expiresIn(reply);
        } catch (const Unusable&) {
            return unreadable();
        }
        if (granted.accessToken.empty() || granted.refreshToken.empty() || !life) {
            return unreadable();
        }
        granted.expiry = expiryFor(*life);
        granted.userName = userName;
        signIn = std::move(granted);
        nextRefreshAt = 0;
        saveSignIn();
        return 200;
    }

    // --- refresh-token grant ---

    void refresh() {
        const json body{{"grant_type", "refresh_token"},
                        {"client_id", online.clientId},
                        {"client_secret", online.clientSecret},
                        {"refresh_token", signIn->refreshToken}};
        send(Method::POST, configuration->tokenEndpoint, signIn->accessToken, body, kMaxGrantReplyBytes,
             [this, sent = generation](const HttpResponse& response) { refreshReceived(response, sent); });
    }

    void refreshReceived(const HttpResponse& response, std::uint64_t sentFor) {
        if (!answersHeldSignIn(sentFor, "Refresh", response.status)) {
            owner.m_refreshing = false;
            return;
        }
        const int outcome = readRefresh(response);
        logger.info("Refresh result [{}]", outcome);
        if (outcome == 200) {
            tell(&QuorinIdManagerObserver::refreshDone);
        } else {
            tell(&QuorinIdManagerObserver::refreshFailed, static_cast<HttpError>(outcome));
            // A refused token or an unusable answer dropped the sign-in: it has ended as at a
            // log-out, and every observer follows it the same way.
            if (!signIn) {
                tellEnded();
            }
        }
        owner.m_refreshing = false;
    }

    int readRefresh(const HttpResponse& response) {
        lastFault = transportFaultOf(response);
        if (response.status == 400 || response.status == 401) {
            // The server refused the refresh token itself: this sign-in is over for good.
            dropSignInAndFile();
            return response.status;
        }
        if (response.status != 200) {
            // No answer, or one about something else than the token: the sign-in stays, saved,
            // for a later try.
            nextRefreshAt = now() + online.refreshRetrySeconds;
            return response.status;
        }
        try {
            const json reply = parseReply(response.text, logger);
            if (stringMember(reply, "access_token")) {
                signIn->accessToken = tokenMember(reply, "access_token");
            }
            const std::optional<std::int64_t> life = expiresIn(reply);
            if (signIn->accessToken.empty() || !life) {
                dropSignIn();
                return unreadable();
            }
            signIn->expiry = expiryFor(*life);
        } catch (const Unusable&) {
            dropSignIn();
            return unreadable();
        }
        nextRefreshAt = 0;
        saveSignIn();
        return 200;
    }

    // --- user information ---

    void requestUserInfo() {
        send(Method::GET, configuration->userinfoEndpoint, signIn->accessToken, std::nullopt,
             kMaxUserInfoReplyBytes,
             [this, sent = generation](const HttpResponse& response) { userInfoReceived(response, sent); });
    }

    void userInfoReceived(const HttpResponse& response, std::uint64_t sentFor) {
        // Another user's information would take over the session of whoever is signed in now.
        if (!answersHeldSignIn(sentFor, "User information", response.status)) {
            return;
        }
        lastFault = transportFaultOf(response);
        UserInfo info;
        int outcome = response.status;
        if (outcome == 200) {
            try {
                info = readUserInfo(parseReply(response.data, logger));
            } catch (const Unusable&) {
                info = UserInfo{};
                outcome = unreadable();
            }
        }
        logger.info("HTTP result [{}] username [{}] email [{}]", outcome, info.login, info.email);
        if (outcome == 200) {
            tell(&QuorinIdManagerObserver::userInfoAvailable, info);
        } else {
            tell(&QuorinIdManagerObserver::userInfoFailed, static_cast<HttpError>(outcome));
        }
    }

    // --- log-out ---

    // Ends the sign-in held, expired or not: it and its file go, and the server is told to end
    // the session of its tokens (its answer is not used).
    void logOut() {
        if (!signIn) {
            return;
        }
        const json body{{"token", signIn->accessToken}, {"refresh_token", signIn->refreshToken}};
        dropSignInAndFile();
        if (configuration) {
            send(Method::POST, configuration->endSessionEndpoint, std::nullopt, body, kMaxLogOutReplyBytes,
                 {});
        }
    }

    QuorinIdManagerImpl& owner;
    LoggerFront& logger;
    const OnlineConfiguration online;
    const SignInFile file;
    Clock now;
    std::optional<OpenIdConfiguration> configuration;
    std::optional<SignIn> signIn;
    // Changes whenever the sign-in held is replaced or dropped.
    std::uint64_t generation = 0;
    // A refresh that got no usable answer waits until then.
    std::int64_t nextRefreshAt = 0;
    // Changes whenever the sign-ins in flight are abandoned.
    std::uint64_t connectAttempt = 0;
    // Declared last, so that it goes first: the callbacks of requests it ends find the rest whole.
    foundation::TaskList pool;
};

QuorinIdManagerImpl::QuorinIdManagerImpl(System& system, const std::filesystem::path& rootPath,
                                         OnlineConfiguration configuration, Clock clock)
    : m_logger(system, "dawn", "id", LogLevel::Info) {
    makeOwnerOnlyFolder(rootPath / "id");
    m_impl = std::make_unique<Impl>(*this, rootPath, std::move(configuration), std::move(clock));
}

QuorinIdManagerImpl::~QuorinIdManagerImpl() {
    m_impl->pool.cancelAll();
}

void QuorinIdManagerImpl::requestConfig() {
    m_logger.info("Config required");
    m_impl->requestConfig();
}

void QuorinIdManagerImpl::update() {
    Impl& impl = *m_impl;
    if (impl.configuration && impl.signIn && !impl.tokenValid() && !m_refreshing &&
        impl.now() >= impl.nextRefreshAt) {
        m_logger.info("Refresh token");
        m_refreshing = true;
        impl.refresh();
    }
    impl.pool.update(0.0);
}

void QuorinIdManagerImpl::setClock(Clock clock) {
    m_impl->now = clock ? std::move(clock) : Clock(&systemSeconds);
}

std::optional<std::string> QuorinIdManagerImpl::userName() const {
    if (!m_impl->signIn) {
        return std::nullopt;
    }
    return m_impl->signIn->userName;
}

bool QuorinIdManagerImpl::isTokenValid() const {
    return m_impl->tokenValid();
}

ReplyFault QuorinIdManagerImpl::lastFault() const {
    return m_impl->lastFault;
}

std::uint64_t QuorinIdManagerImpl::signInGeneration() const {
    return m_impl->generation;
}

bool QuorinIdManagerImpl::isConfigured() const {
    return m_impl->configuration.has_value();
}

void QuorinIdManagerImpl::connect(const std::string& userName, const std::string& password) {
    m_logger.info("User asks connection with username : {}", userName);
    if (m_impl->configuration) {
        m_impl->connect(userName, password);
    }
}

void QuorinIdManagerImpl::cancelConnect() {
    m_logger.info("Sign-in abandoned");
    ++m_impl->connectAttempt;
}

std::string QuorinIdManagerImpl::identityServer() const {
    return m_impl->online.identityServer;
}

void QuorinIdManagerImpl::requestUserInfo() {
    m_logger.info("User information required");
    if (m_impl->configuration && m_impl->tokenValid()) {
        m_impl->requestUserInfo();
    }
}

void QuorinIdManagerImpl::logOut() {
    m_logger.info("Log out asked");
    m_impl->tell(&QuorinIdManagerObserver::loggingOut);
    m_impl->logOut();
    m_impl->tell(&QuorinIdManagerObserver::logOutDone);
}

std::optional<std::string> QuorinIdManagerImpl::accessToken() const {
    if (!m_impl->signIn) {
        return std::nullopt;
    }
    return m_impl->signIn->accessToken;
}

std::optional<std::int64_t> QuorinIdManagerImpl::expiry() const {
    if (!m_impl->signIn) {
        return std::nullopt;
    }
    return m_impl->signIn->expiry;
}

const std::filesystem::path& QuorinIdManagerImpl::signInFilePath() const {
    return m_impl->file.path();
}

std::size_t QuorinIdManagerImpl::pendingRequests() const {
    return m_impl->pool.size();
}

} // namespace quorin::dawn
