#pragma once

#include "api/Archetype.h"
#include "api/AssetDescriptor.h"
#include "document/ArchetypeLevel.h"
#include "document/ImporterDescriptor.h"
#include "document/Uri.h"
#include "online/MediaPackageRecords.h"

#include "foundation/id/Uid.h"

#include "entt/entity/entity.hpp"

#include <QMetaType>
#include <Qt>

#include <cstdint>
#include <optional>
#include <vector>

class QModelIndex;
class QVariant;

namespace quorin::dawn {
// An entity of the document as the interface passes it around: in item data, selections and
// signals.
using Id = entt::entity;
} // namespace quorin::dawn

namespace quorin::dusk {

// The item-data roles through which every row of the interface's models names what it shows.
// Roles from Qt::UserRole + 4 on belong to each model.
enum ItemRole : int {
    // The row's identity: an entity, an import uid, an asset address or a media-store item.
    ArchetypeIdRole = Qt::UserRole + 1,
    // The row's kind: an Archetype::Type (or NewAssetType) in entity models, the media type in
    // the store's.
    TypeRole = Qt::UserRole + 2,
    ArchetypeLevelRole = Qt::UserRole + 3,
};

// The kind of the "New asset" rows that lists pin after their entities: above every entity kind.
inline constexpr std::uint64_t kNewAssetTypeValue = 0x200000000ULL;
inline constexpr dawn::Archetype::Type NewAssetType = static_cast<dawn::Archetype::Type>(kNewAssetTypeValue);

// Registers the identifier, kind and level types with Qt's meta-type system, once per process,
// so that they travel in QVariants, item data and signals.
void registerItemMetaTypes();

// The identifier of kind T that `value` holds; empty when it holds another type or nothing.
// Only the exact type is accepted: Qt would otherwise turn any number into an entity.
template <typename T> [[nodiscard]] std::optional<T> identifierOf(const QVariant& value);

// The entity a row of an entity model names; empty for other rows.
[[nodiscard]] std::optional<dawn::Id> entityOf(const QModelIndex& index);

// The bit of a kind in the kind masks that lists, trees and selectors filter by.
[[nodiscard]] constexpr std::uint64_t bit(dawn::Archetype::Type type) {
    return static_cast<std::uint64_t>(type);
}

} // namespace quorin::dusk

Q_DECLARE_METATYPE(quorin::dawn::Id)
Q_DECLARE_METATYPE(quorin::foundation::Uid)
Q_DECLARE_METATYPE(quorin::dawn::Uri)
Q_DECLARE_METATYPE(quorin::dawn::MediaId)
Q_DECLARE_METATYPE(quorin::dawn::Archetype::Type)
Q_DECLARE_METATYPE(quorin::dawn::ArchetypeLevel)
Q_DECLARE_METATYPE(quorin::dawn::ImporterDescriptor::Type)
Q_DECLARE_METATYPE(quorin::dawn::AssetDescriptor::Type)

#include <QVariant>

template <typename T> std::optional<T> quorin::dusk::identifierOf(const QVariant& value) {
    if (!value.isValid() || value.userType() != qMetaTypeId<T>()) {
        return std::nullopt;
    }
    return value.value<T>();
}
