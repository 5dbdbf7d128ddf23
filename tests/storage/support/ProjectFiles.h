#pragma once

#include "io/Storage.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quorin::test {

struct ChunkFixture {
    std::string table;
    std::string name;
    std::string bytes;
    dawn::Storage::Options options;
};

// Writes a project file holding the tables (after "_default") and the chunks given.
void makeProject(const std::filesystem::path& file, const std::vector<std::string>& tables,
                 const std::vector<ChunkFixture>& chunks);

// The live chunks of one table of a chunk-store file, name to bytes, read without changing it.
[[nodiscard]] std::map<std::string, std::string>
liveChunks(const std::filesystem::path& file, const std::string& table = dawn::Storage::defaultTable);

// The chunk tables of a chunk-store file, read without changing it.
[[nodiscard]] std::vector<std::string> chunkTables(const std::filesystem::path& file);

} // namespace quorin::test
