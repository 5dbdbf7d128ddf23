#pragma once

#include "foundation/buffer/DataBuffer.h"
#include "foundation/util/EnumBitfield.h"
#include "foundation/util/Exception.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorin::dawn {

// A store of named binary chunks kept in named tables. The document, the asset library and the
// importers write, read, list and remove their chunks through it without knowing whether they
// reach a project file directly or a working copy in front of one.
class Storage {
public:
    using DataBuffer = foundation::DataBuffer;
    enum class Option : std::uint32_t { Compressed = 1, Encrypted = 2 };
    using Options = foundation::EnumBitfield<Option>;

    // What a walk over a table reports of one row, without its bytes.
    struct Metadata {
        std::string name;
        std::int64_t originalSize = 0;
    };

    enum class Error { RemoveFailed = 0, SqlFailed = 1 };
    using Exception = foundation::Exception<Error>;

    // Called for each row of a walk: its metadata, its options and whether it is marked deleted.
    using ChunkCallback = std::function<void(Metadata&&, Options, bool)>;

    // The table every store has and most chunks live in.
    static inline const std::string defaultTable{"_default"};

    virtual ~Storage() = default;

    // True when the table holds a row of that name, a deletion marker included.
    [[nodiscard]] virtual bool contains(const std::string& name, const std::string& table) const = 0;
    // Stores the bytes as the chunk of that name, replacing any row of the name. Takes the
    // caller's buffer, which is left empty.
    virtual void write(const std::string& name, DataBuffer&& data, Options options,
                       const std::string& table) = 0;
    // The same, leaving the caller's buffer as it is.
    virtual void writeCopy(const std::string& name, const DataBuffer& data, Options options,
                           const std::string& table) = 0;
    virtual void remove(const std::string& name, const std::string& table) = 0;
    virtual void restore(const std::string& name, const std::string& table) = 0;
    // The chunk's plain bytes; empty for a missing table, a missing or removed chunk, or a chunk
    // whose stored bytes do not give back what was written.
    [[nodiscard]] virtual std::optional<DataBuffer> loadChunk(const std::string& name,
                                                              const std::string& table) const = 0;
    [[nodiscard]] virtual std::vector<std::string> names(const std::string& table) const = 0;
    [[nodiscard]] virtual bool tableExists(const std::string& table) const = 0;
    virtual void createTable(const std::string& table) = 0;
    virtual void dropTable(const std::string& table) = 0;
    [[nodiscard]] virtual std::vector<std::string> tables() const = 0;
    virtual void forEachChunk(const ChunkCallback& callback, const std::string& table) const = 0;
    // Runs `work`, whose writes to this store are kept all together or, when it throws, not at
    // all where the store can; a store that writes each change at once just runs it.
    virtual void runAsOneTransaction(const std::function<void()>& work) { work(); }
};

} // namespace quorin::dawn
