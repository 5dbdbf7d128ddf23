#pragma once

#include "document/AssetEnums.h"
#include "document/Uri.h"
#include "foundation/id/Uid.h"

#include <string>

namespace quorin::dawn {

// The identity of an asset: what it is called and of which kind it is, the import that made it,
// its address in the asset library and its state with respect to its source. Every asset is made
// from one; the asset's binary form stores it beside the asset's content.
struct AssetDescriptor {
    using Type = AssetType;
    using State = AssetState;

    // The descriptor of an asset not yet filled: name and ref "n/a", no kind, no importer, no
    // address.
    AssetDescriptor() = default;
    AssetDescriptor(Type type, Uri uri, std::string name, foundation::Uid importer, bool isPrivate,
                    State state, std::string ref);

    std::string name = "n/a";
    Type type = Type::None;
    foundation::Uid importer;
    Uri uri;
    State state = State::None;
    std::string ref = "n/a";
    bool isPrivate = false;
};

// The text printed for an asset in journals and tests:
// "name [<name>] type [<kind>] uri [<uri>] importer [<id>] isPrivate [<0|1>] ref [<ref>]".
[[nodiscard]] std::string describeAsset(const AssetDescriptor& descriptor);

} // namespace quorin::dawn
