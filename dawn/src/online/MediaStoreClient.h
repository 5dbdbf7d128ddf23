#pragma once

#include "document/MediaEnums.h"
#include "online/OnlineConfiguration.h"

#include "foundation/net/HttpRequest.h"
#include "foundation/task/TaskList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quorin::foundation {
class HttpRequestTask;
}

namespace quorin::dawn {

// The text as one segment of a request path: every byte other than a letter, a digit, "-", "_"
// and "~" is percent-encoded, and so are dots in a segment made only of dots, so that no text a
// caller or a server gave can add a segment or climb out of the path it is put in.
[[nodiscard]] std::string percentEncodeSegment(std::string_view text);

// The media manager's connection to the media-store web service: one operation per end point,
// each building one request on the store's base address with the current header set and adding
// it to the client's own request pool. The client interprets no reply: each goes unchanged to the
// callback given. Texts of the caller (identifiers, cover names, terms) go into the path
// percent-encoded. Without a store address every request ends at its first poll as not
// performed (-1), and nothing goes on the network.
class MediaStoreClient {
public:
    using Callback = foundation::HttpRequest::ResponseCallback;
    using Progress = foundation::HttpRequest::ProgressCallback;
    using Headers = foundation::HttpRequest::Headers;
    using Params = foundation::HttpRequest::Params;
    using Method = foundation::HttpRequest::Method;
    using Task = std::shared_ptr<foundation::HttpRequestTask>;

    // The largest replies taken from the store, fitted to each kind; a longer one ends as no
    // reply (-2). A download's bound is the configured largest package.
    // One record: the user's credits, a media's details, a purchase's answer.
    static constexpr std::uint64_t kMaxRecordReplyBytes = 1024 * 1024;
    // A list of records: a search or suggestions page, the tags, the purchases.
    static constexpr std::uint64_t kMaxListReplyBytes = 16 * 1024 * 1024;
    // A cover picture.
    static constexpr std::uint64_t kMaxCoverReplyBytes = 8 * 1024 * 1024;

    explicit MediaStoreClient(OnlineConfiguration configuration = {});
    // The requests in flight end first; their callbacks run.
    ~MediaStoreClient();
    MediaStoreClient(const MediaStoreClient&) = delete;
    MediaStoreClient& operator=(const MediaStoreClient&) = delete;

    // Replaces the header set; requests built before keep theirs.
    void setHeaders(const Headers& headers);
    [[nodiscard]] const Headers& headers() const { return m_headers; }
    // Polls the pool with a budget of 0 seconds; true when it held a request as the poll began.
    bool update();
    [[nodiscard]] std::size_t pendingRequests() const { return m_pool.size(); }

    // A reply longer than `maxReplyBytes` ends as no reply.
    Task send(Callback onResponse, const std::string& endPoint, Params params, Method method,
              std::uint64_t maxReplyBytes, Progress onProgress = {});

    Task requestMe(Callback onResponse);
    // A download's reply is bounded by the configured largest package.
    Task download(Callback onResponse, const std::string& mediaId, const std::string& format, Progress onProgress);
    Task requestCover(Callback onResponse, const std::string& coverName);
    Task requestMedia(Callback onResponse, const std::string& mediaId);
    Task search(Callback onResponse, std::int32_t start, std::int32_t len, const std::string& tags,
                const std::string& term, Language language, MediaType type, MediaSort sort);
    Task suggest(Callback onResponse, Language language, const std::string& term);
    Task requestTags(Callback onResponse);
    Task requestPurchases(Callback onResponse);
    Task buy(const std::string& mediaId, Callback onResponse);

private:
    foundation::HttpRequest makeRequest(Callback onResponse, const std::string& endPoint, Params params,
                                        Method method, std::uint64_t maxReplyBytes,
                                        Progress onProgress) const;

    const OnlineConfiguration m_configuration;
    Headers m_headers;
    // Declared last, so that it goes first.
    foundation::TaskList m_pool;
};

} // namespace quorin::dawn
