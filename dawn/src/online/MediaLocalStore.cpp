// The local package store of the media manager: one chunk store per signed-in user, with the
// tables of a media package, into which every downloaded package is copied.
#include "online/MediaManagerImpl.h"

#include "document/MediaPackageExport.h"
#include "document/Uri.h"
#include "io/SqlStorage.h"
#include "io/StorageManager.h"

#include "foundation/system/OwnFile.h"
#include "foundation/system/RegularFile.h"
#include "foundation/util/Conversions.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <limits>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <sys/stat.h>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kIdTable = "id";
const std::string kInfoTable = "medx_info";
const std::string kCoverTable = "medx_cover";
const std::string kAssetInfoTable = "asset_info";
const std::string kContentTable = "asset_content";
constexpr std::string_view kStoreScheme = "mediastore";
const std::string kPackageElement = "mediastore.medx";

// The member of an asset's information in the store that names the media whose package brought
// the asset: an asset belongs to one media, and another media's package may not replace it.
const std::string kOwnerMember = "media";

// A package listing more assets than this is refused rather than copied.
constexpr std::size_t kMaxPackageAssets = 10'000;
constexpr std::size_t kMaxUidLength = 128;

// The ends of the names of the other files the store's folder holds: downloads on their way
// ("<media>.medx", "<media>.medx.part") and the chunk store's own companions ("<uid>-journal",
// "-wal", "-shm"). A user's store named like one of them would be written over by a download or
// taken for another store's journal.
constexpr std::array<std::string_view, 5> kReservedEnds{".medx", ".medx.part", "-journal", "-wal", "-shm"};

bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() &&
           std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

// A uid names a file of the store's folder: only a plain name of letters, digits, "-", "_", "."
// and "@" may, never one made only of dots, and never one ending like the folder's other files
// (compared without regard to case, as some file systems compare names).
bool isPlainFileName(const std::string& name) {
    if (name.empty() || name.size() > kMaxUidLength || name.find_first_not_of('.') == std::string::npos) {
        return false;
    }
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.' || c == '@';
    });
    return plain && std::none_of(kReservedEnds.begin(), kReservedEnds.end(),
                                 [&](std::string_view end) { return endsWithIgnoringCase(name, end); });
}

// What a user's store is renamed to when it is no store of its user: the uid, this mark and a
// number. No uid holds "~", so no user's store ever takes such a name.
constexpr const char* kSetAsideMark = "~set-aside-";
constexpr int kMaxSetAside = 1000;

// Whether a file that could not be opened as a user's store is no store at all, rather than one
// that could not be opened this time (no right, a lock held by another program): a regular file
// that can be read and that does not start as a chunk store's database does (random bytes,
// another kind of file), or that does but is damaged.
bool isNoStore(const fs::path& file) {
    const foundation::OpenedFile opened = foundation::openRegularFile(file);
    if (opened.fault != foundation::FileFault::None) {
        return false;
    }
    constexpr std::string_view kDatabaseStart{"SQLite format 3\0", 16};
    std::array<char, 16> start{};
    const std::size_t read = std::fread(start.data(), 1, start.size(), opened.file.get());
    if (read < start.size() || std::string_view(start.data(), start.size()) != kDatabaseStart) {
        return true;
    }
    try {
        const SqlStorage store(file, SqlStorage::Mode::ReadOnly, false);
        return !store.isIntact();
    } catch (const std::exception&) {
        return false;
    }
}

// The device and the file number of a file; none when it cannot be looked at. A file put in
// another's place under its name has other numbers.
std::optional<std::pair<std::uint64_t, std::uint64_t>> storeFileIdentity(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return std::pair<std::uint64_t, std::uint64_t>{static_cast<std::uint64_t>(status.st_dev),
                                                   static_cast<std::uint64_t>(status.st_ino)};
}

foundation::DataBuffer bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Whether a byte of a media's identifier is written encoded in its package path element: what
// would split the element or lead out of it ("/", "\\"), what a file system refuses in a name
// (control characters, ":", "*", "?", '"', "<", ">", "|"), and "%" itself, so that decoding gives
// back the identifier.
bool encodedInElement(unsigned char byte) {
    constexpr std::string_view kSpecial = "/\\%:*?\"<>|";
    return byte < 0x20 || byte == 0x7F || kSpecial.find(static_cast<char>(byte)) != std::string_view::npos;
}

// A media's identifier as one element of its package path. Identifiers of letters, digits and
// "-" keep the element they always had, so that the paths recorded by earlier imports still name
// their media; the bytes `encodedInElement` names, and the dots an identifier starts with, are
// written as "%" and two hexadecimal digits.
std::string packageElementOf(const std::string& id) {
    static constexpr std::array<char, 16> kHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                               '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    const std::size_t leadingDots = std::min(id.find_first_not_of('.'), id.size());
    std::string element;
    element.reserve(id.size());
    for (std::size_t i = 0; i < id.size(); ++i) {
        const auto byte = static_cast<unsigned char>(id[i]);
        if (i < leadingDots || encodedInElement(byte)) {
            element += '%';
            element += kHex[byte >> 4U];
            element += kHex[byte & 0x0FU];
        } else {
            element += id[i];
        }
    }
    return element;
}

// The identifier of a package path element: every "%" followed by two hexadecimal digits is the
// byte they give; any other "%" stays as it is.
std::string mediaIdOfElement(const std::string& element) {
    std::string id;
    id.reserve(element.size());
    for (std::size_t i = 0; i < element.size(); ++i) {
        if (element[i] == '%' && i + 2 < element.size()) {
            const int high = foundation::hexDigitValue(element[i + 1]);
            const int low = foundation::hexDigitValue(element[i + 2]);
            if (high >= 0 && low >= 0) {
                id += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        id += element[i];
    }
    return id;
}

} // namespace

// One asset of a downloaded package, read and checked, ready to be written into the store.
struct MediaManagerImpl::PreparedAsset {
    std::string target;
    foundation::DataBuffer info;
    foundation::DataBuffer content;
    // The media of the store that the asset depends on.
    std::vector<std::string> storeDependencies;
    // The store holds this very asset already, from before owners were recorded: it is left as
    // it is.
    bool alreadyStored = false;
    // The media whose package brought an asset under this media's own name: that package took
    // another media's name and goes from the store before this one comes in.
    std::optional<std::string> evicts;
};

std::optional<std::string> MediaManagerImpl::storedAssetOwner(const std::string& name) const {
    const std::optional<foundation::DataBuffer> info = m_store->loadChunk(name, kAssetInfoTable);
    if (!info) {
        return std::nullopt;
    }
    try {
        const json value = parseJsonBytes(*info);
        if (value.is_object() && value.contains(kOwnerMember) && value.at(kOwnerMember).is_string()) {
            return value.at(kOwnerMember).get<std::string>();
        }
    } catch (const std::exception& error) {
        m_logger.warning("The stored information of the asset [{}] cannot be read : {}", name, error.what());
    }
    return std::nullopt;
}

// Whether the asset may go into the store under its target name for the media `id`: when the
// name is free, or already the media's own. An asset stored before owners were recorded is the
// media's own when it is the main asset of the media's earlier download; any other is taken
// only when it holds the very same content, and is then left as it is.
bool MediaManagerImpl::mayStoreAsset(PreparedAsset& asset, const MediaId& id) const {
    if (!m_store->contains(asset.target, kAssetInfoTable) &&
        !m_store->contains(asset.target, kContentTable)) {
        return true;
    }
    if (const std::optional<std::string> owner = storedAssetOwner(asset.target)) {
        if (*owner == id.uuid) {
            return true;
        }
        // The media's own name, taken by an asset of another media's package: that package is
        // the one at fault, whichever came first.
        if (asset.target == id.uuid) {
            asset.evicts = *owner;
            return true;
        }
        return false;
    }
    if (asset.target == id.uuid && hasPackageInfo(id)) {
        return true;
    }
    asset.alreadyStored = m_store->loadChunk(asset.target, kContentTable) == asset.content;
    return asset.alreadyStored;
}

bool MediaManagerImpl::isStoreOfItsUser(const SqlStorage& store) {
    const std::string uid = store.filePath().filename().string();
    const std::optional<foundation::DataBuffer> owner = store.loadChunk(kIdTable, kIdTable);
    return owner && *owner == bytesOf(uid);
}

bool MediaManagerImpl::openUserStore(const std::string& uid) {
    return tryOpenUserStore(uid) == StoreOpening::Opened;
}

MediaManagerImpl::StoreOpening MediaManagerImpl::tryOpenUserStore(const std::string& uid) {
    if (!isPlainFileName(uid)) {
        m_logger.warning("The user's uid [{}] is no plain file name: no local store is opened", uid);
        return StoreOpening::Refused;
    }
    const fs::path file = m_storeFolder / fs::path(uid);
    // SQLite opens the store by its name: what is no regular file there (a FIFO would hold the
    // first read for good, a link would lead the store's writes elsewhere) is set aside first.
    if (const std::string reason = foundation::clearOwnFilePlace(file, std::numeric_limits<std::uint64_t>::max());
        !reason.empty()) {
        m_logger.warning("The local store of [{}] : {}", uid, reason);
    }
    try {
        auto store = std::make_unique<SqlStorage>(file, SqlStorage::Mode::Create, false);
        ensurePackageTables(*store);
        m_store = std::move(store);
        ++m_storeGeneration;
        m_storeSignIn = m_idManager.signInGeneration();
        m_storeIdentity = storeFileIdentity(file);
        m_storeUnreadable = false;
        m_lostStore.reset();
    } catch (const StorageManager::Exception& error) {
        m_logger.warning("The local store of [{}] cannot be opened : {}", uid, error.what());
        // A store written by a later version of the program is left as it is.
        const bool noStore = error.value() != StorageManager::Error::VersionTooNew && isNoStore(file);
        return noStore ? StoreOpening::Unreadable : StoreOpening::Failed;
    } catch (const std::exception& error) {
        m_logger.warning("The local store of [{}] cannot be opened : {}", uid, error.what());
        return isNoStore(file) ? StoreOpening::Unreadable : StoreOpening::Failed;
    }
    try {
        if (const std::optional<foundation::DataBuffer> owner = m_store->loadChunk(kIdTable, kIdTable)) {
            if (*owner == bytesOf(uid)) {
                return StoreOpening::Opened;
            }
            m_logger.warning("The local store {} belongs to another user", file.string());
            return StoreOpening::Foreign;
        }
        m_store->write(kIdTable, bytesOf(uid), {}, kIdTable);
    } catch (const std::exception& error) {
        m_logger.warning("The local store {} cannot be read : {}", file.string(), error.what());
        return isNoStore(file) ? StoreOpening::Unreadable : StoreOpening::Failed;
    }
    return StoreOpening::Opened;
}

bool MediaManagerImpl::openOwnStore(const std::string& uid) {
    const StoreOpening opening = tryOpenUserStore(uid);
    if (opening == StoreOpening::Opened) {
        return true;
    }
    if (opening != StoreOpening::Unreadable && opening != StoreOpening::Foreign) {
        return false;
    }
    // The file is kept for whoever wants what it holds; the user gets a store of their own.
    closeStore();
    if (!setAside(m_storeFolder / fs::path(uid))) {
        return false;
    }
    return tryOpenUserStore(uid) == StoreOpening::Opened;
}

bool MediaManagerImpl::setAside(const fs::path& file) {
    const std::string base = file.filename().string() + kSetAsideMark;
    for (int index = 1; index <= kMaxSetAside; ++index) {
        const fs::path target = file.parent_path() / (base + std::to_string(index));
        std::error_code error;
        if (fs::exists(target, error) || error) {
            continue;
        }
        fs::rename(file, target, error);
        if (error) {
            m_logger.warning("The local store {} could not be set aside : {}", file.string(),
                             error.message());
            return false;
        }
        // A journal left beside the file belongs to it, not to the store made in its place.
        for (const char* companion : {"-journal", "-wal", "-shm"}) {
            const fs::path from = file.string() + companion;
            if (fs::exists(from, error)) {
                fs::rename(from, target.string() + companion, error);
            }
        }
        m_logger.warning("The local store {} is no store of its user : it is kept as {} and made again",
                         file.string(), target.filename().string());
        return true;
    }
    m_logger.warning("The local store {} could not be set aside : too many earlier ones", file.string());
    return false;
}

void MediaManagerImpl::closeStore() {
    m_store.reset();
    ++m_storeGeneration;
}

bool MediaManagerImpl::isSignedInUsersStore() const {
    return m_store && m_storeSignIn == m_idManager.signInGeneration() && storeStillItsUsers();
}

bool MediaManagerImpl::storeStillItsUsers() const {
    if (!m_store) {
        return false;
    }
    if (m_storeUnreadable) {
        return false;
    }
    // The store is named after its user. A file copied over it in place (a restore, a sync tool)
    // keeps its disk identity, so the owner it records is read at every use: it is one row.
    try {
        if (isStoreOfItsUser(*m_store)) {
            return true;
        }
    } catch (const std::exception& error) {
        storeUnreadable(error);
        return false;
    }
    m_logger.warning("The local store {} now belongs to another user : nothing of it is used",
                     m_store->filePath().string());
    // The next tick opens it again, which sets it aside and makes the user's own store.
    m_storeUnreadable = true;
    return false;
}

bool MediaManagerImpl::restoreLostStore(bool retry) {
    std::optional<fs::path> file;
    if (m_store) {
        file = m_store->filePath();
        std::error_code error;
        const fs::file_status status = fs::status(*file, error);
        // A file that cannot be looked at is left to the writes, which say what failed; one that
        // is gone, or that something else took the name of, is made again, and so is one that
        // another file replaced: the connection would go on reading the file that went away.
        if (!fs::status_known(status)) {
            return true;
        }
        if (status.type() == fs::file_type::regular) {
            if (storeFileIdentity(*file) == m_storeIdentity && storeStillItsUsers()) {
                return true;
            }
            m_logger.warning("The local store {} was replaced or damaged while open : it is opened again",
                             file->string());
        } else {
            m_logger.warning("The local store {} went away while open : it is made again", file->string());
        }
    } else if (retry && m_lostStore) {
        file = m_lostStore;
    } else {
        return m_store != nullptr;
    }
    // The connection to a removed file would go on reading it and refuse every write.
    const bool wasOpen = m_store != nullptr;
    const std::uint64_t generation = m_storeGeneration;
    const std::uint64_t signIn = m_storeSignIn;
    m_store.reset();
    std::error_code error;
    fs::create_directories(m_storeFolder, error);
    const bool reopened = openOwnStore(file->filename().string());
    // Nothing of the removed file is listed any more: the next search reads the new store.
    m_localMedias.clear();
    m_downloadedMedias.clear();
    m_tagFacets.clear();
    m_localCursor = 0;
    m_downloadedCursor = 0;
    // The same user's store, under the same sign-in: the downloads in flight still belong to it,
    // and each one that ends tries once more to make it when it could not be made now.
    m_storeGeneration = generation;
    m_storeSignIn = signIn;
    if (!reopened) {
        m_logger.warning("The local store {} could not be made again", file->string());
        m_store.reset();
        m_lostStore = file;
    }
    if (wasOpen || reopened) {
        tellPlain(&MediaManagerObserver::mediaListChanged);
    }
    return reopened;
}

void MediaManagerImpl::closeUserStore() {
    abandonDownloads();
    if (m_store) {
        m_logger.info("The local store of the user who signed out is closed");
    }
    closeStore();
    m_openedUid.reset();
    m_lostStore.reset();
    m_storeOpenFailed = false;
    // Nothing of the user's store shows until that user signs in again.
    m_localMedias.clear();
    m_downloadedMedias.clear();
    m_tagFacets.clear();
    m_localCursor = 0;
    m_downloadedCursor = 0;
}

void MediaManagerImpl::dropClashingMedia(const std::string& media) {
    m_logger.warning("Media [{}]: its package brought an asset named like another media and is removed",
                     media);
    for (const std::string& name : m_store->names(kAssetInfoTable)) {
        if (storedAssetOwner(name) == media) {
            m_store->remove(name, kAssetInfoTable);
            m_store->remove(name, kContentTable);
        }
    }
    m_store->remove(media, kInfoTable);
    m_store->remove(media, kCoverTable);
    m_covers.erase(media);
}

std::optional<fs::path> MediaManagerImpl::storePath() const {
    if (!m_store) {
        return std::nullopt;
    }
    return m_store->filePath();
}

bool MediaManagerImpl::storeHolds(const std::string& name, const std::string& table) const {
    if (!storeStillItsUsers()) {
        return false;
    }
    try {
        return m_store->contains(name, table);
    } catch (const std::exception& error) {
        storeUnreadable(error);
        return false;
    }
}

void MediaManagerImpl::storeUnreadable(const std::exception& error) const {
    if (!m_storeUnreadable) {
        m_logger.warning("The local store {} cannot be read : {}", m_store->filePath().string(),
                         error.what());
    }
    m_storeUnreadable = true;
}

bool MediaManagerImpl::hasPackageInfo(const MediaId& id) const {
    return storeHolds(id.uuid, kInfoTable);
}

bool MediaManagerImpl::hasPackageAssets(const MediaId& id) const {
    return storeHolds(id.uuid, kContentTable) && storeHolds(id.uuid, kAssetInfoTable);
}

bool MediaManagerImpl::isDownloaded(const MediaId& id) const {
    return hasPackageAssets(id) && hasPackageInfo(id);
}

std::optional<foundation::DataBuffer> MediaManagerImpl::readStoreChunk(const MediaId& id,
                                                                       const std::string& table) const {
    if (!storeHolds(id.uuid, table)) {
        return std::nullopt;
    }
    try {
        return m_store->loadChunk(id.uuid, table);
    } catch (const std::exception& error) {
        storeUnreadable(error);
        return std::nullopt;
    }
}

ThumbnailImpl MediaManagerImpl::readStoredCover(const MediaId& id) const {
    ThumbnailImpl thumbnail;
    if (const std::optional<foundation::DataBuffer> chunk = readStoreChunk(id, kCoverTable)) {
        loadThumbnail(thumbnail, *chunk);
    }
    return thumbnail;
}

std::optional<MediaInfo> MediaManagerImpl::readPackageInfo(const MediaId& id, const std::string& key) const {
    const std::optional<foundation::DataBuffer> chunk = readStoreChunk(id, kInfoTable);
    if (!chunk || chunk->empty()) {
        return std::nullopt;
    }
    const json value = parseJsonBytes(*chunk);
    MediaInfo info;
    if (key.empty()) {
        readMediaInfo(value, info);
        return info;
    }
    if (!value.is_object() || !value.contains(key)) {
        return std::nullopt;
    }
    readMediaInfo(value.at(key), info);
    return info;
}

std::optional<std::string> MediaManagerImpl::readPackageInfoText(const MediaId& id, const std::string& key) const {
    const std::optional<foundation::DataBuffer> chunk = readStoreChunk(id, kInfoTable);
    if (!chunk || chunk->empty()) {
        return std::nullopt;
    }
    const json value = parseJsonBytes(*chunk);
    if (key.empty()) {
        return value.get<std::string>();
    }
    if (!value.is_object() || !value.contains(key)) {
        return std::nullopt;
    }
    return value.at(key).get<std::string>();
}

std::vector<MediaManagerImpl::PreparedAsset>
MediaManagerImpl::preparePackageAssets(const SqlStorage& package, const std::string& mainName, const MediaId& id) const {
    if (!package.tableExists(kAssetInfoTable) || !package.tableExists(kContentTable)) {
        throw std::runtime_error("the package has no assets");
    }
    const std::vector<std::string> names = package.names(kAssetInfoTable);
    if (names.size() > kMaxPackageAssets) {
        throw std::runtime_error("the package lists too many assets");
    }
    if (std::find(names.begin(), names.end(), mainName) == names.end()) {
        throw std::runtime_error("the package lacks its main asset");
    }
    std::vector<PreparedAsset> assets;
    for (const std::string& name : names) {
        PreparedAsset asset;
        asset.target = name == mainName ? id.uuid : name;
        // An asset must not take the place of the media asked for, nor of another media: one of
        // the store, or one the catalogue has named.
        if (name != mainName &&
            (name == id.uuid || hasPackageInfo(MediaId(name)) || m_covers.contains(name))) {
            throw std::runtime_error("the asset [" + name + "] would replace a media of the store");
        }
        const std::optional<foundation::DataBuffer> info = package.loadChunk(name, kAssetInfoTable);
        std::optional<foundation::DataBuffer> content = package.loadChunk(name, kContentTable);
        if (!info || !content) {
            throw std::runtime_error("the asset [" + name + "] is incomplete");
        }
        MediaAssetInfo record;
        readAssetInfo(parseJsonBytes(*info), record);
        for (std::string& dependency : record.dependencies) {
            const std::optional<Uri> uri = Uri::parse(dependency);
            if (uri && uri->scheme() == kStoreScheme) {
                asset.storeDependencies.push_back(uri->path());
                dependency.replace(0, kStoreScheme.size(), kStorageScheme);
            }
        }
        json value;
        writeAssetInfo(value, record);
        value[kOwnerMember] = id.uuid;
        asset.info = compactJsonBytes(value);
        asset.content = std::move(*content);
        if (!mayStoreAsset(asset, id)) {
            throw std::runtime_error("the asset [" + name +
                                     "] would replace an asset of another media of the store");
        }
        assets.push_back(std::move(asset));
    }
    return assets;
}

void MediaManagerImpl::copyPackageAsset(const PreparedAsset& asset) {
    if (asset.alreadyStored) {
        return;
    }
    m_store->writeCopy(asset.target, asset.info, {}, kAssetInfoTable);
    m_store->writeCopy(asset.target, asset.content, {}, kContentTable);
}

MediaManagerImpl::ImportResult MediaManagerImpl::importDownloadedPackage(const fs::path& file, const MediaId& id) {
    std::error_code error;
    if (!m_store || !fs::is_regular_file(file, error)) {
        return {};
    }
    std::vector<PreparedAsset> assets;
    MediaInfo info;
    {
        // Read-only: the downloaded file is outside input and is never written.
        const SqlStorage package(file, SqlStorage::Mode::ReadOnly, false);
        if (!package.isIntact() || !package.tableExists(kInfoTable)) {
            m_logger.warning("Media [{}]: the downloaded package is damaged", id.uuid);
            return {};
        }
        const std::vector<std::string> names = package.names(kInfoTable);
        if (names.empty()) {
            m_logger.warning("Media [{}]: the downloaded package describes no media", id.uuid);
            return {};
        }
        const std::optional<foundation::DataBuffer> chunk = package.loadChunk(names.front(), kInfoTable);
        if (!chunk) {
            return {};
        }
        readMediaInfo(parseJsonBytes(*chunk), info);
        if (info.version > kMediaPackageVersion) {
            m_logger.warning("Media [{}]: the package was made by a newer version of the application", id.uuid);
            return {};
        }
        if (!info.id.uuid.empty() && info.id.uuid != id.uuid) {
            m_logger.warning("Media [{}]: the downloaded package is of another media [{}]", id.uuid, info.id.uuid);
            return {};
        }
        assets = preparePackageAssets(package, names.front(), id);
    }
    std::vector<std::string> evicted;
    try {
        m_store->runAsOneTransaction([&] {
            for (const PreparedAsset& asset : assets) {
                if (asset.evicts) {
                    dropClashingMedia(*asset.evicts);
                    evicted.push_back(*asset.evicts);
                }
                copyPackageAsset(asset);
            }
        });
    } catch (const std::exception& error) {
        throw LocalStoreError(error.what());
    }
    for (const std::string& media : evicted) {
        tellFailure(&MediaManagerObserver::downloadFailed,
                    static_cast<std::int32_t>(foundation::HttpError::Forbidden), media);
    }
    // The content is in; until its record has arrived the media counts as on its way, so that a
    // package depending back on it does not fetch it again.
    m_awaitingRecord.insert(id.uuid);
    std::set<std::string> started;
    for (const PreparedAsset& asset : assets) {
        for (const std::string& dependency : asset.storeDependencies) {
            const MediaId media(dependency);
            if (m_closing || dependency == id.uuid || started.contains(dependency) || isDownloaded(media) ||
                isDownloading(media)) {
                continue;
            }
            started.insert(dependency);
            download(media);
        }
    }
    return {info.version, true};
}

std::filesystem::path MediaManagerImpl::packagePath(const MediaId& id) const {
    if (!isDownloaded(id)) {
        return {};
    }
    std::string fileName = kPackageElement;
    std::optional<MediaInfo> record;
    try {
        record = readPackageInfo(id, "");
    } catch (const std::exception& error) {
        m_logger.warning("Media [{}]: unusable stored record : {}", id.uuid, error.what());
    }
    if (record && !record->translations.empty()) {
        std::string label = record->translations.begin()->second.label;
        // White space goes, and so does anything that would make the name more than one element.
        std::erase_if(label, [](char c) {
            return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '/' ||
                   c == '\\' || c == '\0';
        });
        if (label.find_first_not_of('.') == std::string::npos) {
            label = "mediastore";
        }
        fileName = label + ".medx";
    }
    return fs::path(packageElementOf(id.uuid)) / kPackageElement / fileName;
}

std::optional<MediaId> MediaManagerImpl::mediaIdOfPackagePath(const fs::path& path) {
    std::vector<std::string> elements;
    for (const auto& element : path) {
        elements.push_back(element.string());
    }
    if (elements.size() < 3 || elements[elements.size() - 2] != kPackageElement) {
        return std::nullopt;
    }
    return MediaId(mediaIdOfElement(elements[elements.size() - 3]));
}

} // namespace quorin::dawn
