/*
 * Plays a media shop over HTTP: clients search a catalogue, read a record, buy with credits and
 * download the package. Tests fill the catalogue and the accounts, and the handlers answer from
 * that same State under its mutex, so a change made between two requests shows in the next answer.
 * The bearer token doubles as the user's name and is the key of both the credits and the owned
 * media. General routes are installed at construction, while those of a single media appear when
 * it is added.
 */
#include "MediaStoreServer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace quorin::test {
namespace {

using nlohmann::json;

Reply jsonReply(int status, const json& body) {
    return Reply{status, body.dump(), "application/json"};
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// plain char can hold for bytes above 127.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string param(const ReceivedRequest& request, const std::string& name) {
    const auto found = request.params.find(name);
    return found == request.params.end() ? std::string() : found->second;
}

} // namespace

// Public methods that answer a request lock the mutex themselves; userOf and recordFor rely on the
// caller holding it, since locking it twice in one thread is not allowed.
struct MediaStoreServer::State {
    struct Media {
        json record;
        std::string package;
        std::string cover;
    };

    mutable std::mutex mutex;
    // In the order they were added.
    std::vector<std::string> order;
    std::map<std::string, Media> medias;
    // Its keys are the known tokens: userOf accepts a token only if it is here, so later
    // credits.at(user) calls cannot throw.
    std::map<std::string, int> credits;
    std::map<std::string, std::set<std::string>> owned;
    json tags = json::array();
    std::size_t partSize = 0;
    std::vector<json> rawRecords;
    std::string heldTerm;

    // The user of the request's bearer token; empty when it has none the store knows.
    std::string userOf(const ReceivedRequest& request) const {
        // Only the scheme is compared without regard to case; the token keeps its own. "BEARER
        // abc" gives "abc" if that user was added, and a header shorter than the scheme simply
        // fails to match.
        const std::string authorization = request.header("authorization");
        const std::string bearer = "bearer ";
        if (lowerCase(authorization.substr(0, bearer.size())) != bearer) {
            return {};
        }
        const std::string token = authorization.substr(bearer.size());
        return credits.contains(token) ? token : std::string();
    }

    // Works on a copy, so the stored record never carries one user's "owned" flag into another's
    // answer. It overwrites any "owned" the record came with, and is false for a user with no
    // entry. The id must exist, or at throws.
    json recordFor(const std::string& id, const std::string& user) const {
        json record = medias.at(id).record;
        const auto found = owned.find(user);
        record["owned"] = found != owned.end() && found->second.contains(id);
        return record;
    }

    Reply search(const ReceivedRequest& request) const {
        std::lock_guard lock(mutex);
        const std::string user = userOf(request);
        const std::string term = lowerCase(param(request, "term"));
        json found = json::array();
        for (const std::string& id : order) {
            // Looks in the whole serialized record, so a term can match a field name as well as a
            // value. An empty term is found in every record, which makes a search without one list
            // the full catalogue.
            if (lowerCase(medias.at(id).record.dump()).find(term) != std::string::npos) {
                found.push_back(recordFor(id, user));
            }
        }
        // Appended whatever the term is, and without an "owned" flag, so that clients meet them
        // exactly as the test wrote them.
        for (const json& raw : rawRecords) {
            found.push_back(raw);
        }
        // The leading "0" lets a missing parameter read as 0 instead of making stoi throw: ""
        // becomes "0", "25" becomes "025" and so 25, and "-5" becomes "0-5", where stoi stops at
        // the minus and gives 0. A request without "len" therefore gets an empty page.
        const std::size_t start = static_cast<std::size_t>(std::max(0, std::stoi("0" + param(request, "start"))));
        const std::size_t length = static_cast<std::size_t>(std::max(0, std::stoi("0" + param(request, "len"))));
        json page = json::array();
        // The total below counts the matches before paging: with 5 found, start 3 and length 10,
        // the page holds the items at 3 and 4 while the total says 5.
        for (std::size_t i = start; i < found.size() && i < start + length; ++i) {
            page.push_back(found[i]);
        }
        Reply reply = jsonReply(200, json{{"medias", page}, {"tags", tags}, {"total", found.size()}});
        // The empty check matters, since an empty heldTerm would be found in any term and hold
        // every search.
        if (!heldTerm.empty() && term.find(heldTerm) != std::string::npos) {
            reply.timing = Reply::Timing::Held;
        }
        return reply;
    }

    Reply details(const std::string& id, const ReceivedRequest& request) const {
        std::lock_guard lock(mutex);
        return jsonReply(200, json{{"media", recordFor(id, userOf(request))}});
    }

    Reply download(const std::string& id, const ReceivedRequest& request) const {
        std::lock_guard lock(mutex);
        const std::string user = userOf(request);
        const Media& media = medias.at(id);
        // A record without a price counts as free, and free media download without a token.
        const bool free = media.record.value("price", 0) == 0;
        if (user.empty() && !free) {
            return jsonReply(401, json{{"error", "unauthorized"}});
        }
        // A user is certain here, as the test above turned away anonymous requests for priced
        // media. The at relies on addUser having created the user's set, even if empty.
        if (!free && !owned.at(user).contains(id)) {
            return jsonReply(403, json{{"error", "not owned"}});
        }
        Reply reply{200, media.package, "application/octet-stream"};
        reply.partSize = partSize;
        return reply;
    }

    // Ownership is tested before credit, so buying twice gives 409 and charges nothing. With 10
    // credits and a price of 4, the first purchase answers 6 and a second leaves it at 6. The one
    // lock covers the checks and both changes, so two simultaneous purchases cannot spend the same
    // credits.
    Reply buy(const std::string& id, const ReceivedRequest& request) {
        std::lock_guard lock(mutex);
        const std::string user = userOf(request);
        if (user.empty()) {
            return jsonReply(401, json{{"error", "unauthorized"}});
        }
        const int price = medias.at(id).record.value("price", 0);
        if (owned[user].contains(id)) {
            return jsonReply(409, json{{"error", "already owned"}});
        }
        if (credits.at(user) < price) {
            return jsonReply(402, json{{"error", "not enough credits"}});
        }
        credits[user] -= price;
        owned[user].insert(id);
        return jsonReply(200, json{{"credit", credits[user]}});
    }

    Reply me(const ReceivedRequest& request) const {
        std::lock_guard lock(mutex);
        const std::string user = userOf(request);
        if (user.empty()) {
            return jsonReply(401, json{{"error", "unauthorized"}});
        }
        return jsonReply(200, json{{"credit", credits.at(user)}});
    }

    Reply purchases(const ReceivedRequest& request) const {
        std::lock_guard lock(mutex);
        const std::string user = userOf(request);
        if (user.empty()) {
            return jsonReply(401, json{{"error", "unauthorized"}});
        }
        json list = json::array();
        // Walking the catalogue lists purchases in the order the media were added, not bought, and
        // passes over owned ids that have no record.
        for (const std::string& id : order) {
            if (owned.at(user).contains(id)) {
                list.push_back(recordFor(id, user));
            }
        }
        return jsonReply(200, json{{"purchases", list}});
    }
};

MediaStoreServer::MediaStoreServer() : m_state(std::make_shared<State>()) {
    installRoutes();
}

MediaStoreServer::MediaStoreServer(const std::filesystem::path& certificate, const std::filesystem::path& key)
    : ScriptedServer(certificate, key), m_state(std::make_shared<State>()) {
    installRoutes();
}

void MediaStoreServer::installRoutes() {
    const auto state = m_state;
    route("GET", "/api/medias", [state](const ReceivedRequest& request) { return state->search(request); });
    route("GET", "/api/me", [state](const ReceivedRequest& request) { return state->me(request); });
    route("GET", "/api/me/buy", [state](const ReceivedRequest& request) { return state->purchases(request); });
    route("GET", "/api/tags", [state](const ReceivedRequest&) {
        std::lock_guard lock(state->mutex);
        return jsonReply(200, state->tags);
    });
}

void MediaStoreServer::addMedia(const std::string& record, const std::string& package, const std::string& cover) {
    // Parsing comes first, so a malformed record or one without a string id throws before anything
    // is stored.
    const json parsed = json::parse(record);
    const std::string id = parsed.at("id").get<std::string>();
    {
        std::lock_guard lock(m_state->mutex);
        // Must precede the assignment below, which creates the key. Adding an id again replaces
        // its content but keeps its place, so searches do not list it twice.
        if (!m_state->medias.contains(id)) {
            m_state->order.push_back(id);
        }
        m_state->medias[id] = State::Media{parsed, package, cover};
    }
    // The state's lock has been released by now, so it is not held while calling into the base
    // class.
    const auto state = m_state;
    const std::string base = "/api/media/" + id;
    route("GET", base, [state, id](const ReceivedRequest& request) { return state->details(id, request); });
    route("GET", base + "/download/medx",
          [state, id](const ReceivedRequest& request) { return state->download(id, request); });
    route("POST", base + "/buy", [state, id](const ReceivedRequest& request) { return state->buy(id, request); });
    if (parsed.contains("cover") && parsed.at("cover").is_string()) {
        // This reply is fixed when the media is added, unlike the package, which download reads
        // from the state at each request so that setPackage takes effect.
        route("GET", "/images/thumb/" + parsed.at("cover").get<std::string>(), Reply{200, cover, "image/png"});
    }
}

void MediaStoreServer::setPackage(const std::string& id, const std::string& package) {
    std::lock_guard lock(m_state->mutex);
    m_state->medias.at(id).package = package;
}

void MediaStoreServer::addUser(const std::string& token, int credits) {
    std::lock_guard lock(m_state->mutex);
    m_state->credits[token] = credits;
    // Creates an empty set if there is none, which download and purchases need for a user who owns
    // nothing. Adding a user again resets the credits but keeps what they own.
    m_state->owned[token];
}

// Grants ownership without touching credits or checking that the media exists.
void MediaStoreServer::own(const std::string& token, const std::string& id) {
    std::lock_guard lock(m_state->mutex);
    m_state->owned[token].insert(id);
}

void MediaStoreServer::addRawRecord(const std::string& value) {
    std::lock_guard lock(m_state->mutex);
    m_state->rawRecords.push_back(json::parse(value));
}

void MediaStoreServer::holdSearchesOf(const std::string& term) {
    std::lock_guard lock(m_state->mutex);
    // Lowered because search compares it with an already lowered term. An empty term stops the
    // holding.
    m_state->heldTerm = lowerCase(term);
}

void MediaStoreServer::setTags(const std::string& tags) {
    std::lock_guard lock(m_state->mutex);
    m_state->tags = json::parse(tags);
}

void MediaStoreServer::setDownloadPartSize(std::size_t size) {
    std::lock_guard lock(m_state->mutex);
    m_state->partSize = size;
}

// Throws for a token that was never added rather than creating an account with 0 credits.
int MediaStoreServer::credits(const std::string& token) const {
    std::lock_guard lock(m_state->mutex);
    return m_state->credits.at(token);
}

} // namespace quorin::test
