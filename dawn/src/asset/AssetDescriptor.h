#pragma once

#include "document/AssetEnums.h"
#include "document/Uri.h"
#include "foundation/id/Uid.h"

#include <string>
#include <string_view>

namespace quorin::dawn {

// The identity of an asset: what it is called and of which kind it is, the import that made it,
// its address in the asset library and its state with respect to its source. Every asset is made
// from one; the asset's binary form stores it beside the asset's content.
struct AssetDescriptor {
    using Type = AssetType;
    using State = AssetState;

    AssetDescriptor() = default;
    AssetDescriptor(Type type, Uri uri, std::string name, foundation::Uid importer, bool isPrivate,
                    State state = State::None, std::string ref = {});

    // "Unknown" for 0 and for masks of several kinds; an unknown name reads as 0.
    [[nodiscard]] static std::string typeToString(Type type);
    [[nodiscard]] static Type typeFromString(std::string_view name);
    // "Unknown" for a state without a name; an unknown name reads as State::Unknown (3).
    [[nodiscard]] static std::string stateToString(State state);
    [[nodiscard]] static State stateFromString(std::string_view name);

    [[nodiscard]] bool operator==(const AssetDescriptor& other) const = default;

    std::string name;
    Type type = Type::None;
    // The import that produced the asset; nil for generated assets.
    foundation::Uid importer;
    Uri uri;
    State state = State::None;
    // A reference text kept with the asset; what it holds is up to the asset's maker.
    std::string ref;
    // Private assets are the program's own and are not offered to the user.
    bool isPrivate = false;
};

// The text printed for an asset in journals and tests:
// "name [<name>] type [<kind>] uri [<uri>] importer [<id>] isPrivate [<0|1>] ref [<ref>]".
[[nodiscard]] std::string describeAsset(const AssetDescriptor& descriptor);

} // namespace quorin::dawn
