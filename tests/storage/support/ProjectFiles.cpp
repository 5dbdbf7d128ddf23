/*
 * Builds and reads project files through the chunk store itself, with a store opened anew in each
 * call and none kept between calls.
 */
#include "storage/support/ProjectFiles.h"

#include "io/SqlStorage.h"

namespace quorin::test {

using dawn::SqlStorage;

void makeProject(const std::filesystem::path& file, const std::vector<std::string>& tables,
                 const std::vector<ChunkFixture>& chunks) {
    SqlStorage store(file, SqlStorage::Mode::Create, false);
    // Tables come first, as the chunks written below name the table they go to.
    for (const std::string& table : tables) {
        store.createTable(table);
    }
    for (const ChunkFixture& chunk : chunks) {
        // The fixture is const and write takes a buffer it may use up, so it gets a fresh copy.
        store.write(chunk.name, foundation::DataBuffer(chunk.bytes.begin(), chunk.bytes.end()), chunk.options,
                    chunk.table);
    }
}

std::map<std::string, std::string> liveChunks(const std::filesystem::path& file, const std::string& table) {
    const SqlStorage store(file, SqlStorage::Mode::ReadOnly, false);
    std::map<std::string, std::string> result;
    for (const std::string& name : store.names(table)) {
        // Tests for presence and not for size: an empty chunk stays in the result as an empty
        // string.
        if (const auto bytes = store.loadChunk(name, table)) {
            result[name] = std::string(bytes->begin(), bytes->end());
        }
    }
    return result;
}

std::vector<std::string> chunkTables(const std::filesystem::path& file) {
    const SqlStorage store(file, SqlStorage::Mode::ReadOnly, false);
    return store.tables();
}

} // namespace quorin::test
