// Searches of the media manager: the store's results merged, page by page, with the matching
// media of the user's local package store.
#include "online/MediaManagerImpl.h"

#include "io/SqlStorage.h"
#include "online/MediaStoreClient.h"

#include "foundation/net/HttpRequest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <regex>

namespace quorin::dawn {
namespace {

using foundation::HttpError;
using foundation::HttpResponse;
using nlohmann::json;

constexpr std::size_t kMaxTagFacets = 20;
// The status of a 200 reply that cannot be used.
constexpr std::int32_t kUnusableReply = 500;

std::string lowerCase(std::string text) {
    // std::tolower is undefined for negative values, and a plain char above 127 is negative where
    // char is signed, hence the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The term matched without regard to case anywhere in a text. The term is taken literally, as
// an escaped pattern would be: none of its characters has a meaning of its own, so a term from
// the search line can neither fail to compile nor make the match run away.
class TermMatcher {
public:
    // The term is lowered once here, each text at its test. An empty term is found at position 0
    // of every text, so it matches anything.
    explicit TermMatcher(const std::string& term) : m_term(lowerCase(term)) {}
    [[nodiscard]] bool operator()(const std::string& text) const {
        return lowerCase(text).find(m_term) != std::string::npos;
    }

private:
    std::string m_term;
};

// The label of a tag in a language; none when the tag has no label for it.
bool matchesTagLabel(const TermMatcher& matches, const std::string& code, const std::vector<TagInfo>& tags) {
    return std::any_of(tags.begin(), tags.end(), [&](const TagInfo& tag) {
        const auto label = tag.labels.find(code);
        return label != tag.labels.end() && matches(label->second);
    });
}

// Keeps empty pieces: "a,,b" gives "a", "" and "b". The empty text must give none, or searchLocal
// would ask for a tag with an empty identifier.
std::vector<std::string> splitTags(const std::string& tags) {
    std::vector<std::string> pieces;
    if (tags.empty()) {
        return pieces;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = tags.find(',', start);
        if (comma == std::string::npos) {
            pieces.push_back(tags.substr(start));
            return pieces;
        }
        pieces.push_back(tags.substr(start, comma - start));
        start = comma + 1;
    }
}

std::vector<MediaInfo> localSlice(const std::vector<MediaInfo>& list, std::uint64_t cursor, std::uint64_t count) {
    // Without this test the begin iterator could lie past the end one. The end is capped at the
    // list's size: with 25 entries, cursor 20 and count 10, the slice is entries 20 to 24.
    if (cursor >= list.size()) {
        return {};
    }
    const auto begin = list.begin() + static_cast<std::ptrdiff_t>(cursor);
    const auto end = list.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(list.size(), cursor + count));
    return {begin, end};
}

// Values above 2147483647 are held at that limit; a bare cast would make 3000000000 negative.
std::int32_t toStoreNumber(std::uint64_t value) {
    return static_cast<std::int32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

// Entries of equal price or date keep the order the caller gave them. The comparisons are strict,
// as std::stable_sort requires, and a price left at its default of -1 sorts below 0.
void sortMedias(std::vector<MediaInfo>& medias, MediaSort sort) {
    using Order = MediaManagerImpl::DateOrder;
    switch (sort) {
    case MediaSort::PriceAscending:
        std::stable_sort(medias.begin(), medias.end(),
                         [](const MediaInfo& a, const MediaInfo& b) { return a.price < b.price; });
        break;
    case MediaSort::PriceDescending:
        std::stable_sort(medias.begin(), medias.end(),
                         [](const MediaInfo& a, const MediaInfo& b) { return a.price > b.price; });
        break;
    case MediaSort::DateAscending:
        std::stable_sort(medias.begin(), medias.end(), [](const MediaInfo& a, const MediaInfo& b) {
            return MediaManagerImpl::compareUpdateDates(a, b) == Order::Earlier;
        });
        break;
    case MediaSort::DateDescending:
        std::stable_sort(medias.begin(), medias.end(), [](const MediaInfo& a, const MediaInfo& b) {
            return MediaManagerImpl::compareUpdateDates(a, b) == Order::Later;
        });
        break;
    }
}

// Year, month, day, hour, minute and second of an update date; zeros when the text holds none.
std::array<int, 6> dateFields(const std::string& text) {
    static const std::regex kDate(
        "([0-9]{4})-([0-9]{2})-([0-9]{2})[T| ]([0-9]{2}):([0-9]{2}):([0-9]{2})(?:([+|-])([0-9]{2}):([0-9]{2}))?",
        std::regex::ECMAScript);
    std::array<int, 6> fields{};
    std::smatch match;
    if (std::regex_search(text, match, kDate)) {
        // Group 0 is the whole match, so field i comes from group i + 1: "2021-03-08T10:20:30"
        // gives 2021, 3, 8, 10, 20, 30. Two to four digits cannot overflow std::stoi.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            fields[i] = std::stoi(match[i + 1].str());
        }
    }
    return fields;
}

} // namespace

// The first field that differs, from year down to second, decides: 2021-03-08 is Earlier than
// 2021-04-01 because 3 < 4. A text without a date counts as zeros, so it is Earlier than a real
// date and Same as another undated one.
MediaManagerImpl::DateOrder MediaManagerImpl::compareUpdateDates(const MediaInfo& a, const MediaInfo& b) {
    const std::array<int, 6> first = dateFields(a.updatedAt);
    const std::array<int, 6> second = dateFields(b.updatedAt);
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (first[i] < second[i]) {
            return DateOrder::Earlier;
        }
        if (first[i] > second[i]) {
            return DateOrder::Later;
        }
    }
    return DateOrder::Same;
}

// Leaves the status alone for a media that is not downloaded. For the others the stored record's
// update date is set against the one in `info`: stored 2021-01-10 against 2021-02-01 gives
// Outdated, equal or later dates give Downloaded.
void MediaManagerImpl::applyLocalState(MediaInfo& info) const {
    if (!isDownloaded(info.id)) {
        return;
    }
    // Set before the record is read, so a record that is absent or cannot be read still leaves the
    // media marked Downloaded.
    info.status = MediaStatus::Downloaded;
    try {
        const std::optional<MediaInfo> stored = readPackageInfo(info.id, "");
        if (stored && compareUpdateDates(*stored, info) == DateOrder::Earlier) {
            info.status = MediaStatus::Outdated;
        }
    } catch (const std::exception& error) {
        m_logger.warning("Media [{}]: unusable stored record : {}", info.id.uuid, error.what());
    }
}

void MediaManagerImpl::search(Language language, const std::string& term, const std::string& tags, MediaType type,
                              std::uint32_t pageSize, MediaSort sort) {
    // The new number makes replies to earlier searches and their pages stale. The local lists are
    // rebuilt before the request goes out, because searchReceived takes its local part from them.
    const std::uint64_t serial = ++m_searchSerial;
    searchLocal(language, term, tags, type, sort);
    m_client->search(answerTo("search", Owner::Anyone,
                              [this, pageSize, sort, serial](const HttpResponse& response) {
                                  searchReceived(pageSize, sort, serial, response);
                              }),
                     0, toStoreNumber(pageSize), tags, term, language, type, sort);
}

void MediaManagerImpl::nextPage(Language language, const std::string& term, const std::string& tags, MediaType type,
                                std::uint32_t pageSize, MediaSort sort) {
    // A page belongs to the search before it, so the serial is captured without being raised.
    // m_storeOffset only has meaning if the caller repeats the language, term, tags, type and sort
    // of that search.
    m_client->search(answerTo("page", Owner::Anyone,
                              [this, pageSize, sort, serial = m_searchSerial](const HttpResponse& response) {
                                  nextPageReceived(pageSize, sort, serial, response);
                              }),
                     toStoreNumber(m_storeOffset), toStoreNumber(pageSize), tags, term, language, type, sort);
}

bool MediaManagerImpl::isCurrentSearch(std::uint64_t search, const char* what) const {
    if (search == m_searchSerial) {
        return true;
    }
    // Its results belong to a search the user has left: they would mix with the new one's.
    m_logger.info("The reply to a superseded {} is dropped", what);
    return false;
}

void MediaManagerImpl::searchLocal(Language language, const std::string& term, const std::string& tags,
                                   MediaType type, MediaSort sort) {
    if (!m_store) {
        return;
    }
    // Cursors and lists are emptied before the check of the store's user, so that when it fails no
    // match of the previous search is left to be paged through.
    m_localCursor = 0;
    m_downloadedCursor = 0;
    m_localMedias.clear();
    m_downloadedMedias.clear();
    m_tagFacets.clear();
    // Another user's store copied over the user's lists nothing: the next tick makes the user's own.
    if (!storeStillItsUsers()) {
        return;
    }

    const std::vector<std::string> required = splitTags(tags);
    const TermMatcher matches(term);
    const std::string code = languageCode(language);
    std::map<std::string, TagInfo> counted;
    std::vector<std::string> names;
    try {
        names = m_store->names("medx_info");
    } catch (const std::exception& error) {
        storeUnreadable(error);
    }
    for (const std::string& name : names) {
        std::optional<MediaInfo> record;
        try {
            record = readPackageInfo(MediaId(name), "");
        } catch (const std::exception& error) {
            // One damaged record must not hide the others.
            m_logger.warning("Media [{}]: unusable stored record : {}", name, error.what());
        }
        if (!record) {
            continue;
        }
        const auto translation = record->translations.find(code);
        // One hit in the label, the brand or a tag label is enough. An empty term matches any of
        // them, but a record that has none of the three is still left out.
        const bool text = (translation != record->translations.end() && matches(translation->second.label)) ||
                          (!record->brand.empty() && matches(record->brand)) ||
                          matchesTagLabel(matches, code, record->tags);
        const bool ofType = type == MediaType::Unset || record->type == type;
        // Each required tag must be on the record: "a,b" keeps one tagged a, b and c but not one
        // tagged only a. With no required tags std::all_of is true and nothing is filtered out.
        const bool tagged = std::all_of(required.begin(), required.end(), [&](const std::string& id) {
            return std::any_of(record->tags.begin(), record->tags.end(),
                               [&](const TagInfo& tag) { return tag.id.uuid == id; });
        });
        if (!text || !ofType || !tagged) {
            continue;
        }
        // Counts matching records, not the `count` stored with a tag: the first record with a tag
        // gives 1, each further one adds 1. It has to come before the record is moved into a list
        // below, which takes its tags away.
        for (const TagInfo& tag : record->tags) {
            const auto [entry, inserted] = counted.try_emplace(tag.id.uuid);
            if (inserted) {
                entry->second.labels = tag.labels;
                entry->second.id = tag.id;
                entry->second.count = 1;
            } else {
                ++entry->second.count;
            }
        }
        // Local medias are mixed into the store's pages; downloaded ones stand in when its reply
        // is an error or unusable. A record with another status goes into neither list.
        if (record->status == MediaStatus::Local) {
            m_localMedias.push_back(std::move(*record));
        } else if (record->status == MediaStatus::Downloaded) {
            m_downloadedMedias.push_back(std::move(*record));
        }
    }
    // The map yields the tags in the order of their identifiers, which the stable sort keeps
    // between tags of equal rank.
    for (auto& [id, tag] : counted) {
        m_tagFacets.push_back(std::move(tag));
    }
    std::stable_sort(m_tagFacets.begin(), m_tagFacets.end(),
                     [&](const TagInfo& a, const TagInfo& b) { return tagRankBefore(a, b, required); });
    if (m_tagFacets.size() > kMaxTagFacets) {
        m_tagFacets.resize(kMaxTagFacets);
    }
    sortMedias(m_localMedias, sort);
    sortMedias(m_downloadedMedias, sort);
}

// Builds one page from `first`, then `second`, and moves the counters past what was used. With a
// page size of 10, 3 local entries and 10 with the Store status, none in both, the page holds the
// 3 and the first 7. Counters that stood at 0 become 3 and 7, and the next request starts at the
// eighth store entry, so none is skipped.
std::vector<MediaInfo> MediaManagerImpl::mergePage(std::vector<MediaInfo> first, const std::vector<MediaInfo>& second,
                                                   std::uint32_t pageSize, std::uint64_t& firstCounter,
                                                   std::uint64_t& secondCounter, MediaSort sort) const {
    // Counted before duplicates are removed: an entry dropped because `second` has it too is dealt
    // with and must not come back on the next page.
    firstCounter += std::min<std::uint64_t>(first.size(), pageSize);
    std::erase_if(first, [&](const MediaInfo& entry) {
        return std::any_of(second.begin(), second.end(), [&](const MediaInfo& other) { return other.id == entry.id; });
    });
    std::vector<MediaInfo> page = std::move(first);
    page.insert(page.end(), second.begin(), second.end());
    if (page.size() > pageSize) {
        page.resize(pageSize);
    }
    for (MediaInfo& entry : page) {
        // Must be read before applyLocalState, which can replace Store with Downloaded or
        // Outdated; the entry would then be missing from the count and the store would be asked
        // for it again.
        if (entry.status == MediaStatus::Store) {
            ++secondCounter;
        }
        applyLocalState(entry);
    }
    sortMedias(page, sort);
    return page;
}

std::vector<MediaInfo> MediaManagerImpl::parseMediaList(const json& reply) {
    std::vector<MediaInfo> medias;
    if (reply.is_object() && reply.contains("medias")) {
        medias = readMediaList(reply.at("medias"));
    }
    // try_emplace leaves an existing entry alone, so a cover already recorded for this media keeps
    // its state when the media turns up in another reply.
    for (const MediaInfo& media : medias) {
        m_covers.try_emplace(media.id.uuid, CoverEntry{media.cover, CoverState::None, {}});
    }
    return medias;
}

MediaManagerImpl::SearchReply MediaManagerImpl::parseSearchReply(const json& reply) {
    SearchReply read;
    read.medias = parseMediaList(reply);
    if (reply.is_object() && reply.contains("tags")) {
        readTagList(reply.at("tags"), read.tags);
    }
    return read;
}

// The cursors change only once the whole page could be made, so that an unusable reply leaves
// them as they were for the local page that replaces it.
std::vector<MediaInfo> MediaManagerImpl::mergeStorePage(const std::vector<MediaInfo>& local,
                                                        const std::vector<MediaInfo>& medias, std::uint32_t pageSize,
                                                        MediaSort sort) {
    std::uint64_t localCursor = m_localCursor;
    std::uint64_t storeOffset = m_storeOffset;
    std::vector<MediaInfo> page = mergePage(local, medias, pageSize, localCursor, storeOffset, sort);
    m_localCursor = localCursor;
    m_storeOffset = storeOffset;
    return page;
}

void MediaManagerImpl::searchReceived(std::uint32_t pageSize, MediaSort sort, std::uint64_t search,
                                      const HttpResponse& response) {
    if (!isCurrentSearch(search, "search")) {
        return;
    }
    m_storeOffset = 0;
    const std::vector<MediaInfo> local = localSlice(m_localMedias, m_localCursor, pageSize);
    const std::vector<MediaInfo> downloaded = localSlice(m_downloadedMedias, m_downloadedCursor, pageSize);
    // Status -1 ends with searchFailed alone: no page is made and the local cursors stay where
    // they are.
    if (response.status == -1) {
        tell(&MediaManagerObserver::searchFailed, HttpError::RequestFailed);
        return;
    }
    std::int32_t status = response.status;
    if (status == 200) {
        try {
            SearchReply reply = parseSearchReply(parseJsonText(response.data));
            const std::vector<MediaInfo> page = mergeStorePage(local, reply.medias, pageSize, sort);
            std::vector<TagInfo>& tags = reply.tags;
            // Adds the local counts to the store's: a tag with 12 in the reply and 3 local matches
            // shows 15. A facet the store did not send is appended at the end, without ranking the
            // list again.
            for (const TagInfo& facet : m_tagFacets) {
                bool found = false;
                for (TagInfo& tag : tags) {
                    if (tag.id == facet.id) {
                        tag.count += facet.count;
                        found = true;
                    }
                }
                if (!found) {
                    tags.push_back(facet);
                }
            }
            tell(&MediaManagerObserver::searchDone, page, tags);
            return;
        } catch (const std::exception& error) {
            // An unusable reply counts as an error of the store: the page is made of local
            // matches alone.
            m_logger.warning("Unusable search reply : {}", error.what());
            status = kUnusableReply;
        }
    }
    const std::vector<MediaInfo> page =
        mergePage(local, downloaded, pageSize, m_localCursor, m_downloadedCursor, sort);
    // `downloaded` has taken the place of the store's results in this page. Observers get
    // searchDone and then searchFailed with the status, so they must be ready for both calls for
    // one search.
    tell(&MediaManagerObserver::searchDone, page, m_tagFacets);
    // The local matches are shown, and the observers learn that the store's part is missing.
    m_logger.warning("The store answered the search with {}", status);
    tell(&MediaManagerObserver::searchFailed, static_cast<HttpError>(status));
}

// Follows the course of searchReceived for a later page, without facets. The local slice starts
// where m_localCursor was left: after 10 of 25 local matches, a page size of 10 takes entries 10
// to 19.
void MediaManagerImpl::nextPageReceived(std::uint32_t pageSize, MediaSort sort, std::uint64_t search,
                                        const HttpResponse& response) {
    if (!isCurrentSearch(search, "page")) {
        return;
    }
    const std::vector<MediaInfo> local = localSlice(m_localMedias, m_localCursor, pageSize);
    const std::vector<MediaInfo> downloaded = localSlice(m_downloadedMedias, m_downloadedCursor, pageSize);
    if (response.status == -1) {
        tell(&MediaManagerObserver::nextPageFailed, HttpError::RequestFailed);
        return;
    }
    std::int32_t status = response.status;
    if (status == 200) {
        try {
            const std::vector<MediaInfo> medias = parseMediaList(parseJsonText(response.data));
            const std::vector<MediaInfo> page = mergeStorePage(local, medias, pageSize, sort);
            tell(&MediaManagerObserver::nextPageDone, page);
            return;
        } catch (const std::exception& error) {
            m_logger.warning("Unusable search reply : {}", error.what());
            status = kUnusableReply;
        }
    }
    const std::vector<MediaInfo> page =
        mergePage(local, downloaded, pageSize, m_localCursor, m_downloadedCursor, sort);
    tell(&MediaManagerObserver::nextPageDone, page);
    m_logger.warning("The store answered the next page with {}", status);
    tell(&MediaManagerObserver::nextPageFailed, static_cast<HttpError>(status));
}

} // namespace quorin::dawn
