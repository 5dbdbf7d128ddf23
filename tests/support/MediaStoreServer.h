#pragma once

#include "ScriptedServer.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace quorin::test {

// A scripted media store: it serves a catalogue of media with their packages and covers, the
// store's search, tags, credits, purchases and buying the way the real web service does, and
// checks the bearer token of the requests that need a signed-in user. Each answer can be
// replaced with `route` to script a failure.
//
// Routes: GET "/api/medias" (search: "start", "len", "term"), GET "/api/media/<id>",
// GET "/api/media/<id>/download/medx" (the media must be owned or free), POST
// "/api/media/<id>/buy", GET "/images/thumb/<cover>", GET "/api/tags", GET "/api/me" (credits),
// GET "/api/me/buy" (purchases). Suggestions are scripted by the tests.
class MediaStoreServer : public ScriptedServer {
public:
    // Over plain HTTP.
    MediaStoreServer();
    // Over TLS with this certificate and key.
    MediaStoreServer(const std::filesystem::path& certificate, const std::filesystem::path& key);

    // A media of the catalogue: its record (a JSON object with at least "id" and "price"), the
    // bytes of its package and, when the record names a "cover", the bytes of that cover.
    void addMedia(const std::string& record, const std::string& package, const std::string& cover = {});
    // Replaces the package a media's download serves.
    void setPackage(const std::string& id, const std::string& package);
    // A user's bearer token and credits.
    void addUser(const std::string& token, int credits);
    // The user of the token owns the media, as after a purchase.
    void own(const std::string& token, const std::string& id);
    // A value the search lists as it is after the media that match (in the order added),
    // whatever the term: a record without an id, of wrong types, or no object at all.
    void addRawRecord(const std::string& value);
    // Searches whose term contains `term` are answered only when the test calls `release`.
    void holdSearchesOf(const std::string& term);
    // The tags of "/api/tags" and of search replies, a JSON array.
    void setTags(const std::string& tags);
    // Above 0: downloads go out in parts of this size with their length announced, each part
    // once the test has called `release` one more time.
    void setDownloadPartSize(std::size_t size);

    [[nodiscard]] int credits(const std::string& token) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    void installRoutes();
};

} // namespace quorin::test
