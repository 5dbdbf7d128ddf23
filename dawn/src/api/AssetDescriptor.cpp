/*
 * Builds the record of an asset and puts it into words. The constructor moves its by-value text
 * and address arguments into the record, the name conversions forward to the shared enum
 * functions, and describeAsset uses the same kind names in the line it prints.
 */
#include "api/AssetDescriptor.h"

#include <utility>

namespace quorin::dawn {

AssetDescriptor::AssetDescriptor(Type type, Uri uri, std::string name, foundation::Uid importer, bool isPrivate,
                                 State state, std::string ref)
    : name(std::move(name)), type(type), importer(importer), uri(std::move(uri)), state(state),
      ref(std::move(ref)), isPrivate(isPrivate) {}

std::string AssetDescriptor::typeToString(Type type) {
    return assetTypeToString(type);
}

AssetDescriptor::Type AssetDescriptor::typeFromString(std::string_view name) {
    return assetTypeFromString(name);
}

std::string AssetDescriptor::stateToString(State state) {
    return assetStateToString(state);
}

AssetDescriptor::State AssetDescriptor::stateFromString(std::string_view name) {
    return assetStateFromString(name);
}

// The state is not part of the text, so two records that differ only in state print alike.
std::string describeAsset(const AssetDescriptor& descriptor) {
    std::string text = "name [" + descriptor.name;
    text += "] type [" + AssetDescriptor::typeToString(descriptor.type);
    text += "] uri [" + descriptor.uri.toString();
    text += "] importer [" + descriptor.importer.toString();
    text += "] isPrivate [";
    // Appended apart from its label, since adding two literals would be adding pointers.
    text += descriptor.isPrivate ? "1" : "0";
    text += "] ref [" + descriptor.ref + "]";
    return text;
}

} // namespace quorin::dawn
