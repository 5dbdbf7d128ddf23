#pragma once

// The byte layouts particular to the binary forms of assets. Assets refer to other assets by
// address (Uri) where the registry snapshot refers to entities, and to imports by identifier.
// The shared layouts (strings, vectors, version words, names) are those of
// "io/snapshot/ValueEncodings.h".

#include "document/Uri.h"
#include "document/components/MaterialComponents.h"
#include "foundation/id/Uid.h"
#include "io/snapshot/ValueEncodings.h"

#include <cstdint>

namespace quorin::dawn {

// Version word, then the address's text.
void writeAssetTextureReference(OutputArchive& out, const Uri& texture);
void readAssetTextureReference(InputArchive& in, Uri& texture);
// Version word, the colour as a versioned vec3, the texture reference.
void writeAssetColorChannel(OutputArchive& out, const ColorChannel<Uri>& channel);
void readAssetColorChannel(InputArchive& in, ColorChannel<Uri>& channel);
// Version word, the value as a versioned f64, the texture reference.
void writeAssetScalarChannel(OutputArchive& out, const ScalarChannel<Uri>& channel);
void readAssetScalarChannel(InputArchive& in, ScalarChannel<Uri>& channel);

// The identifier's 36-character text as a string. A text that does not parse reads as the nil
// identifier.
void writeUidText(OutputArchive& out, const foundation::Uid& id);
void readUidText(InputArchive& in, foundation::Uid& id);

// A u64 element count, checked against the data left (each element taking at least
// `elementBytes`) before anything is sized by it.
[[nodiscard]] std::uint64_t readCount(InputArchive& in, std::uint64_t elementBytes);

} // namespace quorin::dawn
