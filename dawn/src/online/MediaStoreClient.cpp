/*
 * Turns calls on the media store into HTTP requests and hands them to one request pool. Each call
 * chooses a path, a method, its parameters and the largest reply it accepts; send passes these to
 * makeRequest, which adds the configured address, the timeouts and the headers of that moment, and
 * then makes the task in the pool. setHeaders therefore has to come before the requests that need
 * the new headers. Texts of the caller that become part of a path go through percentEncodeSegment
 * first.
 */
#include "online/MediaStoreClient.h"

#include "online/HttpRequestPool.h"

#include "foundation/net/HttpRequestTask.h"

#include <array>
#include <utility>

namespace quorin::dawn {

std::string percentEncodeSegment(std::string_view text) {
    static constexpr std::array<char, 16> kHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                               '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    // A segment of dots alone, such as "..", would be read as a step in the path, so its dots
    // become %2E; "cover.png" keeps its dot. The slash is never plain, which keeps "a/b" one
    // segment: "a%2Fb".
    const bool onlyDots = !text.empty() && text.find_first_not_of('.') == std::string_view::npos;
    std::string encoded;
    // Three characters per byte is the most a text can need, so the loop never reallocates.
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        // As unsigned the byte stays within 0 to 255 and its two halves within the 16 digits: a
        // UTF-8 é, bytes C3 A9, becomes %C3%A9.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '~' ||
                           (byte == '.' && !onlyDots);
        if (plain) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4U];
            encoded += kHex[byte & 0x0FU];
        }
    }
    return encoded;
}

MediaStoreClient::MediaStoreClient(OnlineConfiguration configuration)
    : m_configuration(std::move(configuration)) {}

MediaStoreClient::~MediaStoreClient() {
    // A destructor's body runs before the members are destroyed, so the requests are cancelled
    // while the pool and the rest of the client still exist.
    m_pool.cancelAll();
}

void MediaStoreClient::setHeaders(const Headers& headers) {
    // The new headers replace the old ones as a whole; passing the client's own headers changes
    // nothing.
    if (&headers != &m_headers) {
        m_headers = headers;
    }
}

bool MediaStoreClient::update() {
    return m_pool.update(0.0);
}

foundation::HttpRequest MediaStoreClient::makeRequest(Callback onResponse, const std::string& endPoint,
                                                      Params params, Method method,
                                                      std::uint64_t maxReplyBytes,
                                                      Progress onProgress) const {
    foundation::HttpRequest request;
    request.method = method;
    request.baseUrl = m_configuration.mediaStore;
    request.endPoint = endPoint;
    request.headers = m_headers;
    request.params = std::move(params);
    // No request here carries a body, not even the POST of buy: what is asked for stands in the
    // path and the parameters.
    request.contentLength = 0;
    request.contentType = "application/json";
    request.onResponse = std::move(onResponse);
    request.onProgress = std::move(onProgress);
    request.connectTimeout = m_configuration.connectTimeout;
    request.readTimeout = m_configuration.readTimeout;
    request.maxResponseBytes = maxReplyBytes;
    return request;
}

MediaStoreClient::Task MediaStoreClient::send(Callback onResponse, const std::string& endPoint, Params params,
                                              Method method, std::uint64_t maxReplyBytes,
                                              Progress onProgress) {
    return createRequestTask(m_pool, makeRequest(std::move(onResponse), endPoint, std::move(params), method,
                                                 maxReplyBytes, std::move(onProgress)));
}

MediaStoreClient::Task MediaStoreClient::requestMe(Callback onResponse) {
    return send(std::move(onResponse), "/api/me", {}, Method::GET, kMaxRecordReplyBytes);
}

MediaStoreClient::Task MediaStoreClient::download(Callback onResponse, const std::string& mediaId,
                                                  const std::string& format, Progress onProgress) {
    // The limit comes from the configuration, unlike the fixed ones of the other calls, and this
    // is the one call that passes a progress callback on.
    return send(std::move(onResponse),
                "/api/media/" + percentEncodeSegment(mediaId) + "/download/" + percentEncodeSegment(format),
                {}, Method::GET, static_cast<std::uint64_t>(m_configuration.maxPackageBytes),
                std::move(onProgress));
}

MediaStoreClient::Task MediaStoreClient::requestCover(Callback onResponse, const std::string& coverName) {
    return send(std::move(onResponse), "/images/thumb/" + percentEncodeSegment(coverName), {}, Method::GET,
                kMaxCoverReplyBytes);
}

MediaStoreClient::Task MediaStoreClient::requestMedia(Callback onResponse, const std::string& mediaId) {
    return send(std::move(onResponse), "/api/media/" + percentEncodeSegment(mediaId), {}, Method::GET,
                kMaxRecordReplyBytes);
}

MediaStoreClient::Task MediaStoreClient::search(Callback onResponse, std::int32_t start, std::int32_t len,
                                                const std::string& tags, const std::string& term, Language language,
                                                MediaType type, MediaSort sort) {
    // `tags` is the same comma-separated text that the manager's local search splits, so both
    // sides get the same tags. The last key is written with its brackets already encoded, %5B%5D
    // for [].
    Params params{{"start", std::to_string(start)},
                  {"len", std::to_string(len)},
                  {"tags", tags},
                  {"term", term},
                  {"lang", languageCode(language)},
                  {"type", mediaTypeStoreCode(type)},
                  {"sort", mediaSortKey(sort)},
                  {"compatibilities%5B%5D", "6"}};
    return send(std::move(onResponse), "/api/medias", std::move(params), Method::GET, kMaxListReplyBytes);
}

MediaStoreClient::Task MediaStoreClient::suggest(Callback onResponse, Language language, const std::string& term) {
    // The term is part of the path here, not a parameter as in search, so it needs the encoding.
    return send(std::move(onResponse),
                "/api/suggest/" + percentEncodeSegment(languageCode(language)) + "/" +
                    percentEncodeSegment(term),
                {}, Method::GET, kMaxListReplyBytes);
}

MediaStoreClient::Task MediaStoreClient::requestTags(Callback onResponse) {
    return send(std::move(onResponse), "/api/tags", {}, Method::GET, kMaxListReplyBytes);
}

MediaStoreClient::Task MediaStoreClient::requestPurchases(Callback onResponse) {
    return send(std::move(onResponse), "/api/me/buy", {}, Method::GET, kMaxListReplyBytes);
}

MediaStoreClient::Task MediaStoreClient::buy(const std::string& mediaId, Callback onResponse) {
    return send(std::move(onResponse), "/api/media/" + percentEncodeSegment(mediaId) + "/buy", {},
                Method::POST, kMaxRecordReplyBytes);
}

} // namespace quorin::dawn
