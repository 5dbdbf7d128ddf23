/*
 * Holds an asset's descriptor and thumbnail in a private Impl and turns the asset into a document
 * entity. The derived class's createEntity makes the entity; instantiate then adds the name and
 * the thumbnail, each only if the entity has the component for it. The setters write to the asset
 * alone, so entities made earlier keep their values.
 */
#include "asset/BaseAsset.h"

#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Edits.h"
#include "document/Registry.h"
#include "document/components/StateMarkers.h"
#include "io/Thumbnail.h"

namespace quorin::dawn {

struct BaseAsset::Impl {
    AssetDescriptor descriptor;
    ThumbnailImpl thumbnail;
};

BaseAsset::BaseAsset(const AssetDescriptor& descriptor)
    : m_impl(std::make_unique<Impl>(Impl{descriptor, ThumbnailImpl()})) {}

BaseAsset::BaseAsset(const BaseAsset& other) : BaseAsset(other.descriptor()) {}

// Defaulted here, where Impl is complete: unique_ptr cannot delete an incomplete type.
BaseAsset::~BaseAsset() = default;

entt::entity BaseAsset::instantiate(Document& document, ArchetypeLevel level) {
    const entt::entity entity = createEntity(document, level);
    const Registry& registry = document.registry();
    // valid comes first, since a registry must not be asked for the components of the null entity.
    if (!registry.valid(entity) || registry.all_of<UndeadComponent>(entity)) {
        return entity;
    }
    if (registry.all_of<ArchetypeComponent>(entity)) {
        static_cast<void>(editName(document, entity, m_impl->descriptor.name));
    }
    if (registry.all_of<AssetComponent>(entity)) {
        // The qualifier is needed: inside the class, plain setThumbnail would find the member
        // function instead.
        static_cast<void>(dawn::setThumbnail(document, entity, TimedThumbnailImpl(m_impl->thumbnail)));
    }
    return entity;
}

std::string BaseAsset::toString() const {
    return "descriptor [" + describeAsset(m_impl->descriptor) + "] thumbnail [" + m_impl->thumbnail.print() +
           "]";
}

const AssetDescriptor& BaseAsset::descriptor() const noexcept {
    return m_impl->descriptor;
}
ThumbnailImpl& BaseAsset::thumbnail() noexcept {
    return m_impl->thumbnail;
}
const ThumbnailImpl& BaseAsset::thumbnail() const noexcept {
    return m_impl->thumbnail;
}
void BaseAsset::setName(const std::string& name) {
    m_impl->descriptor.name = name;
}
void BaseAsset::setRef(const std::string& ref) {
    m_impl->descriptor.ref = ref;
}
void BaseAsset::setPrivate(bool isPrivate) noexcept {
    m_impl->descriptor.isPrivate = isPrivate;
}
void BaseAsset::setUri(const Uri& uri) {
    m_impl->descriptor.uri = uri;
}
void BaseAsset::setState(AssetDescriptor::State state) noexcept {
    m_impl->descriptor.state = state;
}

void BaseAsset::setThumbnail(const ThumbnailImpl& thumbnail) {
    m_impl->thumbnail = ThumbnailImpl(thumbnail);
}

} // namespace quorin::dawn
