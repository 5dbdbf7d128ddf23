/*
 * Builds asset descriptors and formats them as one line of text.
 */
#include "asset/AssetDescriptor.h"

#include <utility>

namespace quorin::dawn {

// The members are initialised in their declaration order, not the parameters' order; inside each
// initialiser the name means the parameter.
AssetDescriptor::AssetDescriptor(Type type, Uri uri, std::string name, foundation::Uid importer,
                                 bool isPrivate, State state, std::string ref)
    : name(std::move(name)), type(type), importer(importer), uri(std::move(uri)), state(state),
      ref(std::move(ref)), isPrivate(isPrivate) {}

// The state is left out, so descriptors differing only in state print alike.
std::string describeAsset(const AssetDescriptor& descriptor) {
    return "name [" + descriptor.name + "] type [" + assetTypeToString(descriptor.type) + "] uri [" +
           descriptor.uri.toString() + "] importer [" + descriptor.importer.toString() + "] isPrivate [" +
           (descriptor.isPrivate ? "1" : "0") + "] ref [" + descriptor.ref + "]";
}

} // namespace quorin::dawn
