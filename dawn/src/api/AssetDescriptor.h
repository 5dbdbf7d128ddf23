#pragma once

#include "document/AssetEnums.h"
#include "document/Uri.h"
#include "foundation/id/Uid.h"

#include <string>
#include <string_view>

namespace quorin::dawn {

// The record from which every asset of the asset library is made: the factories, generators
// and importers fill one per asset, and the asset keeps it, saves it and prints it. The kind
// and state names are part of the project and package formats.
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

    // The display name.
    std::string name;
    Type type = Type::None;
    // The import that produced the asset; nil for generated assets.
    foundation::Uid importer;
    // The asset's address in the library.
    Uri uri;
    State state = State::None;
    // A reference text kept with the asset; what it holds is up to the asset's maker.
    std::string ref;
    // Private assets are the program's own and are not offered to the user.
    bool isPrivate = false;
};

// The text printed for an asset: "name [..] type [..] uri [..] importer [..] isPrivate [0|1]
// ref [..]".
[[nodiscard]] std::string describeAsset(const AssetDescriptor& descriptor);

} // namespace quorin::dawn
