/*
 * Keeps chunks in a sorted map and answers for the default table alone: other tables read as
 * missing, and writes to them are counted but dropped. Both ways of writing meet in writeCopy, so
 * the counter and the staged failure apply to each.
 */
#include "storage/support/MemoryStorage.h"

namespace quorin::test {

bool MemoryStorage::contains(const std::string& name, const std::string& table) const {
    return table == defaultTable && m_chunks.contains(name);
}

void MemoryStorage::write(const std::string& name, DataBuffer&& data, Options options,
                          const std::string& table) {
    writeCopy(name, data, options, table);
    // Reached only when writeCopy did not throw, so after a failed write the caller still has its
    // data.
    data.clear();
}

void MemoryStorage::writeCopy(const std::string& name, const DataBuffer& data, Options /*options*/,
                              const std::string& table) {
    // Comes before both checks, so failed writes and those to other tables count too.
    ++writes;
    if (failWrites) {
        throw Exception(Error::SqlFailed);
    }
    if (table == defaultTable) {
        m_chunks[name] = data;
    }
}

void MemoryStorage::remove(const std::string& name, const std::string& table) {
    if (table == defaultTable) {
        // Erasing a name that is not there does nothing.
        m_chunks.erase(name);
    }
}

std::optional<MemoryStorage::DataBuffer> MemoryStorage::loadChunk(const std::string& name,
                                                                  const std::string& table) const {
    if (table != defaultTable) {
        return std::nullopt;
    }
    const auto found = m_chunks.find(name);
    if (found == m_chunks.end()) {
        return std::nullopt;
    }
    // Returns a copy; changing it does not touch the stored chunk.
    return found->second;
}

std::vector<std::string> MemoryStorage::names(const std::string& table) const {
    std::vector<std::string> result;
    if (table == defaultTable) {
        for (const auto& [name, bytes] : m_chunks) {
            result.push_back(name);
        }
    }
    return result;
}

bool MemoryStorage::tableExists(const std::string& table) const {
    return table == defaultTable;
}

void MemoryStorage::forEachChunk(const ChunkCallback& callback, const std::string& table) const {
    if (table != defaultTable) {
        return;
    }
    for (const auto& [name, bytes] : m_chunks) {
        // Options are not kept, so default ones are passed. The callback runs inside the loop over
        // the map and must not remove the chunk it is given.
        callback(Metadata{name, static_cast<std::int64_t>(bytes.size())}, Options{}, false);
    }
}

} // namespace quorin::test
