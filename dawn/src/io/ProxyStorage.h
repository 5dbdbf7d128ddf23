#pragma once

#include "io/Storage.h"

#include <filesystem>
#include <memory>

namespace quorin::dawn {

class SqlStorage;
class StorageManagerImpl;

// The storage the manager hands out: it looks like the project file, but every change goes into
// the working copy (and marks the manager modified) and every read sees the working copy first
// and the open project file behind it. Deletions in the working copy are kept as marker rows so
// that they mask the project file's chunks until the next save. A proxy is made for one job and
// must not outlive its manager.
class ProxyStorage final : public Storage {
public:
    // Opens an own connection to the working copy and gives it every table of the open project
    // file, so that a later save does not drop them; that does not mark the manager modified.
    ProxyStorage(StorageManagerImpl& manager, const std::filesystem::path& workingCopy);
    ~ProxyStorage() override;

    ProxyStorage(const ProxyStorage&) = delete;
    ProxyStorage& operator=(const ProxyStorage&) = delete;

    [[nodiscard]] bool contains(const std::string& name, const std::string& table) const override;
    void write(const std::string& name, DataBuffer&& data, Options options,
               const std::string& table) override;
    void writeCopy(const std::string& name, const DataBuffer& data, Options options,
                   const std::string& table) override;
    void remove(const std::string& name, const std::string& table) override;
    void restore(const std::string& name, const std::string& table) override;
    [[nodiscard]] std::optional<DataBuffer> loadChunk(const std::string& name,
                                                      const std::string& table) const override;
    [[nodiscard]] std::vector<std::string> names(const std::string& table) const override;
    [[nodiscard]] bool tableExists(const std::string& table) const override;
    void createTable(const std::string& table) override;
    void dropTable(const std::string& table) override;
    [[nodiscard]] std::vector<std::string> tables() const override;
    // Every live chunk of the working copy, in its order, then the live chunks found only in the
    // project file; never reports a deleted one.
    void forEachChunk(const ChunkCallback& callback, const std::string& table) const override;
    // One transaction of the working copy.
    void runAsOneTransaction(const std::function<void()>& work) override;

private:
    StorageManagerImpl& m_manager;
    std::unique_ptr<SqlStorage> m_workingCopy;
};

} // namespace quorin::dawn
