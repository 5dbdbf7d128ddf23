#pragma once

#include "api/AssetDescriptor.h"
#include "document/ArchetypeLevel.h"
#include "io/Versioning.h"

#include "entt/entt.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorin::dawn {

class Document;
class InputArchive;
class OutputArchive;
class ThumbnailImpl;

using AssetInfo = std::map<std::string, std::string>;
using UriMap = std::unordered_map<Uri, Uri>;

// The in-memory form of something imported or generated that a document can turn into
// entities: its identity (descriptor) and preview (thumbnail), plus the data of its class. Assets
// are shared between the asset library, its cache, the import that made them and their callers,
// always through std::shared_ptr.
class BaseAsset : public Versioning<BaseAsset> {
public:
    virtual ~BaseAsset();
    BaseAsset& operator=(const BaseAsset&) = delete;

    // Makes the asset's entity in the document at `level` (createEntity), names it after the
    // asset through an undoable rename and gives it a copy of the asset's thumbnail. The null
    // entity, and no change, for a class that makes no entity.
    entt::entity instantiate(Document& document, ArchetypeLevel level);
    // "descriptor [<describeAsset>] thumbnail [<thumbnail print>]".
    [[nodiscard]] std::string toString() const;

    // Writes the asset's data into its entity; nothing for classes whose entity has no data of
    // the asset's.
    virtual void populate(Document& /*document*/, entt::entity /*entity*/) {}
    // A new entity of the asset's kind, populated; the null entity for classes that make none.
    [[nodiscard]] virtual entt::entity createEntity(Document& /*document*/, ArchetypeLevel /*level*/) {
        return entt::null;
    }
    // Copies the entity's current values back into the asset; nothing for classes that keep
    // none of an entity's values.
    virtual void updateFrom(Document& /*document*/, entt::entity /*entity*/) {}

    // Facts about the asset shown to the user, by key; empty for most classes.
    [[nodiscard]] virtual AssetInfo info() const = 0;
    // The addresses of the assets this one refers to.
    [[nodiscard]] virtual std::vector<Uri> dependencies() const = 0;
    // Replaces each referred address by its image in `images`; an address missing from the map
    // becomes empty.
    virtual void remap(const UriMap& images) = 0;
    // Writes or reads the class's content in the layout of `version`. A version the class does
    // not know reads nothing and leaves the data as it was.
    virtual void save(OutputArchive& out, std::uint32_t version) const = 0;
    virtual void load(InputArchive& in, std::uint32_t version) = 0;
    // The content version the class writes: 1, or 0xFFFFFFFF for classes that are never saved.
    [[nodiscard]] virtual std::uint32_t version() const = 0;

    [[nodiscard]] const AssetDescriptor& descriptor() const noexcept;
    [[nodiscard]] ThumbnailImpl& thumbnail() noexcept;
    [[nodiscard]] const ThumbnailImpl& thumbnail() const noexcept;
    void setName(const std::string& name);
    void setRef(const std::string& ref);
    void setPrivate(bool isPrivate) noexcept;
    void setUri(const Uri& uri);
    void setState(AssetDescriptor::State state) noexcept;
    // Copies the size and pixels of `thumbnail`.
    void setThumbnail(const ThumbnailImpl& thumbnail);

protected:
    // Copies every field of the descriptor; the thumbnail starts empty.
    explicit BaseAsset(const AssetDescriptor& descriptor);
    // Copies the descriptor only: a copy starts without a thumbnail.
    BaseAsset(const BaseAsset& other);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dawn
