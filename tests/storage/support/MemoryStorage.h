#pragma once

#include "io/Storage.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorin::test {

// A storage that keeps the chunks of the default table in memory, for tests that read and write
// one chunk many times or need a write to fail. Other tables and deletion markers are not kept.
class MemoryStorage final : public dawn::Storage {
public:
    // When set, every write throws the chunk store's SqlFailed.
    bool failWrites = false;
    int writes = 0;

    [[nodiscard]] bool contains(const std::string& name, const std::string& table) const override;
    void write(const std::string& name, DataBuffer&& data, Options options,
               const std::string& table) override;
    void writeCopy(const std::string& name, const DataBuffer& data, Options options,
                   const std::string& table) override;
    void remove(const std::string& name, const std::string& table) override;
    void restore(const std::string&, const std::string&) override {}
    [[nodiscard]] std::optional<DataBuffer> loadChunk(const std::string& name,
                                                      const std::string& table) const override;
    [[nodiscard]] std::vector<std::string> names(const std::string& table) const override;
    [[nodiscard]] bool tableExists(const std::string& table) const override;
    void createTable(const std::string&) override {}
    void dropTable(const std::string&) override {}
    [[nodiscard]] std::vector<std::string> tables() const override { return {defaultTable}; }
    void forEachChunk(const ChunkCallback& callback, const std::string& table) const override;

private:
    std::map<std::string, DataBuffer> m_chunks;
};

} // namespace quorin::test
