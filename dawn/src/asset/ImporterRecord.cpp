/*
 * Stores and restores imports as a plain run of fields without names or offsets, so every load
 * function has to read in exactly the order its save function wrote. An importer record holds the
 * descriptor, the use counts, the search folders and, for an embedded import, the addresses of its
 * assets. The assets themselves lie in chunks of their own under those addresses:
 * writeEmbeddedAssets fills them block by block, removeEmbeddedAssets takes them out, and
 * loadImporter follows the listed addresses to rebuild the import.
 */
#include "asset/ImporterRecord.h"

#include "asset/AssetEncodings.h"
#include "asset/AssetForms.h"
#include "asset/AssetImporter.h"
#include "io/Storage.h"

#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

namespace quorin::dawn {
namespace {

// Smallest stored sizes, used to check counts against the data before sizing lists by them.
constexpr std::uint64_t kMinOptionBytes = 4;
// An entry takes an address text of at least 8 bytes and a 32-bit count, so 12 bytes at the least.
constexpr std::uint64_t kMinUseCountBytes = 8 + 4;
constexpr std::uint64_t kMinStringBytes = 8;

void readOptionList(std::vector<ImporterOption>& options, InputArchive& in) {
    if (!readVersion(in)) {
        return;
    }
    options.resize(static_cast<std::size_t>(readCount(in, kMinOptionBytes)));
    for (ImporterOption& option : options) {
        loadImporterOption(option, in);
    }
}

} // namespace

ImporterDescriptor defaultImporterDescriptor() {
    ImporterDescriptor descriptor;
    descriptor.name = "n/a";
    descriptor.state = 1;
    descriptor.path = "n/a";
    return descriptor;
}

void saveImporterOption(const ImporterOption& option, OutputArchive& out) {
    writeVersion(out);
    writeString(out, importerOptionKindName(option.kind));
    out.write(option.order);
    out.writeBool(option.visible);
    writeOptionValue(out, option.value);
}

void loadImporterOption(ImporterOption& option, InputArchive& in) {
    if (!readVersion(in)) {
        return;
    }
    std::string kind;
    readString(in, kind);
    option.kind = importerOptionKindFromName(kind);
    in.read(option.order);
    option.visible = in.readBool();
    readOptionValue(in, option.value);
}

void saveImporterDescriptor(const ImporterDescriptor& descriptor, OutputArchive& out) {
    writeVersion(out);
    writeString(out, descriptor.name);
    writeString(out, importerTypeName(descriptor.type));
    writeUidText(out, descriptor.id);
    out.write(descriptor.state);
    writePath(out, descriptor.path);
    out.write(descriptor.lastWriteTime);
    // This second version word belongs to the option list; readOptionList expects it ahead of the
    // count.
    writeVersion(out);
    out.write(static_cast<std::uint64_t>(descriptor.options.size()));
    for (const ImporterOption& option : descriptor.options) {
        saveImporterOption(option, out);
    }
}

void loadImporterDescriptor(ImporterDescriptor& descriptor, InputArchive& in) {
    if (!readVersion(in)) {
        return;
    }
    readString(in, descriptor.name);
    std::string type;
    readString(in, type);
    descriptor.type = importerTypeFromName(type);
    readUidText(in, descriptor.id);
    in.read(descriptor.state);
    readPath(in, descriptor.path);
    in.read(descriptor.lastWriteTime);
    readOptionList(descriptor.options, in);
}

bool AssetImporter::isEmbedded() const {
    return m_descriptor.hasOption(ImporterOption::Kind::Embedded);
}

void AssetImporter::save(OutputArchive& out) const {
    saveImporterDescriptor(m_descriptor, out);
    out.write(static_cast<std::uint64_t>(m_useCounts.size()));
    for (const auto& [uri, count] : m_useCounts) {
        writeUriText(out, uri);
        out.write(count);
    }
    // The count and the folders are written from this one local list, so they agree.
    const std::vector<std::filesystem::path> folders = searchPaths();
    out.write(static_cast<std::uint64_t>(folders.size()));
    for (const std::filesystem::path& folder : folders) {
        writePath(out, folder);
    }
    // loadImporter makes the same test on the descriptor it has read, which is how it knows
    // whether a list of addresses follows.
    if (!isEmbedded()) {
        return;
    }
    out.write(static_cast<std::uint64_t>(m_assets.size()));
    for (const std::shared_ptr<BaseAsset>& asset : m_assets) {
        writeString(out, asset->descriptor().uri.toString());
    }
}

void AssetImporter::writeEmbeddedAssets(Storage& storage) {
    // With a budget that never runs out, a single call writes everything that is left.
    static_cast<void>(writeEmbeddedAssets(storage, [] { return true; }));
}

// Continues at m_embeddedWritten and answers true once every asset is stored. The first block is
// written without asking, so repeated calls get to the end even if `inTime` always refuses. With
// 2n + 1 assets and blocks of n, the budget is asked twice: after n and after 2n assets.
bool AssetImporter::writeEmbeddedAssets(Storage& storage, const std::function<bool()>& inTime) {
    // The budget is looked at between blocks; an import may hold hundreds of thousands of assets.
    if (embeddedAssetsWritten()) {
        return true;
    }
    storage.runAsOneTransaction([&] {
        std::size_t inBlock = 0;
        while (m_embeddedWritten < m_assets.size()) {
            if (inBlock == kChunkBlock) {
                if (!inTime()) {
                    // This leaves only the lambda; the position reached stays in m_embeddedWritten
                    // for the next call.
                    return;
                }
                inBlock = 0;
            }
            const BaseAsset& asset = *m_assets[m_embeddedWritten];
            const std::string& name = asset.descriptor().uri.toString();
            // A name the storage still contains is restored with the bytes it has; only an unknown
            // one costs encoding the asset.
            if (storage.contains(name, Storage::defaultTable)) {
                storage.restore(name, Storage::defaultTable);
            } else {
                foundation::DataBuffer data;
                OutputArchive out(data);
                // The version word leads the chunk, since loadImporter reads it first and passes
                // it to loadAsset.
                writeVersion(out);
                saveAsset(asset, out);
                storage.write(name, std::move(data), {}, Storage::defaultTable);
            }
            ++m_embeddedWritten;
            ++inBlock;
        }
    });
    return m_embeddedWritten == m_assets.size();
}

bool AssetImporter::embeddedAssetsWritten() const {
    // An import that is not embedded has no asset chunks to write, so it counts as done.
    return !isEmbedded() || m_embeddedWritten == m_assets.size();
}

void AssetImporter::removeEmbeddedAssets(Storage& storage) {
    if (!isEmbedded()) {
        return;
    }
    storage.runAsOneTransaction([&] {
        for (const std::shared_ptr<BaseAsset>& asset : m_assets) {
            storage.remove(asset->descriptor().uri.toString(), Storage::defaultTable);
        }
    });
    // Starting over makes the next writeEmbeddedAssets visit all assets again; with the old
    // position it would report them written while their chunks are removed.
    m_embeddedWritten = 0;
}

std::shared_ptr<AssetImporter> loadImporter(const Storage& storage, InputArchive& in, std::uint32_t version,
                                            AssetLibrary* library) {
    if (version != 1) {
        return nullptr;
    }
    // A descriptor record of another version leaves these defaults in place, and having no type
    // they make createImporter return null.
    ImporterDescriptor descriptor = defaultImporterDescriptor();
    loadImporterDescriptor(descriptor, in);
    std::shared_ptr<AssetImporter> importer = createImporter(library, descriptor);
    if (importer == nullptr) {
        return nullptr;
    }

    const std::uint64_t useCountNumber = readCount(in, kMinUseCountBytes);
    for (std::uint64_t i = 0; i < useCountNumber; ++i) {
        Uri uri;
        readUriText(in, uri);
        const auto count = in.read<std::uint32_t>();
        importer->m_useCounts.emplace(std::move(uri), count);
    }

    std::vector<std::filesystem::path> folders(static_cast<std::size_t>(readCount(in, kMinStringBytes)));
    for (std::filesystem::path& folder : folders) {
        readPath(in, folder);
    }
    {
        const std::lock_guard lock(importer->m_fileMutex);
        importer->m_searchPaths = std::move(folders);
    }

    if (!importer->isEmbedded()) {
        return importer;
    }
    // The whole list is read before the first chunk is opened, so a damaged list throws before any
    // asset is loaded.
    std::vector<std::string> names(static_cast<std::size_t>(readCount(in, kMinStringBytes)));
    for (std::string& name : names) {
        readString(in, name);
    }
    // Every asset the record lists is part of the import: one missing or unreadable makes the
    // whole import unreadable, so that it is kept as it is rather than saved again without it.
    for (const std::string& name : names) {
        const std::optional<foundation::DataBuffer> chunk = storage.loadChunk(name, Storage::defaultTable);
        if (!chunk) {
            throw std::runtime_error("its asset '" + name + "' is missing from the project");
        }
        InputArchive assetIn(*chunk);
        const auto assetVersion = assetIn.read<std::uint32_t>();
        std::shared_ptr<BaseAsset> asset = loadAsset(assetIn, assetVersion);
        if (asset == nullptr) {
            throw std::runtime_error("its asset '" + name + "' cannot be read");
        }
        // Assets are appended in the order of the record, which is the order save() wrote them in.
        importer->appendAsset(asset);
    }
    {
        // Embedded assets are complete: nothing of the import is left to run.
        const std::lock_guard lock(importer->m_stepMutex);
        importer->m_steps.clear();
    }
    return importer;
}

} // namespace quorin::dawn
