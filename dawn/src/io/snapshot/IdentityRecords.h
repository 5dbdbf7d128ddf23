#pragma once

// The snapshot records of what an entity is and its bookkeeping: its address, thumbnails, name,
// script and use count, and the records of the components without data (kind, level, lock and
// render-option markers), which are one byte each.

#include "io/snapshot/ValueEncodings.h"

#include <type_traits>

namespace quorin::dawn {

struct Counter;
struct NameComponent;
struct ScriptComponent;
class ThumbnailImpl;
class TimedThumbnailImpl;
class Uri;

// The full text of the address, no version word.
void writeRecord(OutputArchive& out, const Uri& uri);
// A text that does not parse reads as the empty address.
void readRecord(InputArchive& in, Uri& uri);

// The thumbnail blob; a timed thumbnail's time is not written and reads back as 0.
void writeRecord(OutputArchive& out, const ThumbnailImpl& thumbnail);
void readRecord(InputArchive& in, ThumbnailImpl& thumbnail);
void writeRecord(OutputArchive& out, const TimedThumbnailImpl& thumbnail);
void readRecord(InputArchive& in, TimedThumbnailImpl& thumbnail);

// Version word, then the name as held.
void writeRecord(OutputArchive& out, const NameComponent& name);
void readRecord(InputArchive& in, NameComponent& name);

// Version word, then the script's source text.
void writeRecord(OutputArchive& out, const ScriptComponent& script);
void readRecord(InputArchive& in, ScriptComponent& script);

// Version word, then the u32 use count as stored (never recomputed).
void writeRecord(OutputArchive& out, const Counter& counter);
void readRecord(InputArchive& in, Counter& counter);

// A component without data: its presence is the whole record.
template <typename Tag>
requires std::is_empty_v<Tag>
void writeRecord(OutputArchive& out, const Tag& /*tag*/) {
    writeTagByte(out);
}

template <typename Tag>
requires std::is_empty_v<Tag>
void readRecord(InputArchive& in, Tag& /*tag*/) {
    readTagByte(in);
}

} // namespace quorin::dawn
