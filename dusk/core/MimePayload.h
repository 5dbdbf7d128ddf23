#pragma once

// Packs one item (a text, a document entity, a media-store item or a library asset's address)
// into QMimeData under a drag format and reads it back. The bytes under the format are a
// QDataStream in its default settings holding one QString, so every drag source and drop
// target of the program, and other programs, agree on them.

#include "document/Uri.h"
#include "online/MediaPackageRecords.h"

#include "entt/entity/entity.hpp"

#include <optional>
#include <string>

class QMimeData;
class QString;

namespace quorin::dusk {

// The value type T as read back: the text itself for std::string, else optional.
template <typename T> struct MimeValue {
    using type = std::optional<T>;
};
template <> struct MimeValue<std::string> {
    using type = std::string;
};

// A new QMimeData, owned by the caller, holding `value`'s text under `format`: a text as is, an
// entity as its 32-bit id in unsigned decimal, a media item as its UUID, an address as its text.
template <typename T> [[nodiscard]] QMimeData* toMimeData(const QString& format, const T& value);

// The value stored under `format`: for a text, the empty string when the format is absent or
// its stream is empty; for the other kinds, none for an empty text. An entity is read as an
// unsigned decimal number of at most 32 bits (anything else is none); an address must parse.
template <typename T> [[nodiscard]] typename MimeValue<T>::type fromMimeData(const QString& format, const QMimeData* data);

template <> QMimeData* toMimeData<std::string>(const QString& format, const std::string& value);
template <> QMimeData* toMimeData<entt::entity>(const QString& format, const entt::entity& value);
template <> QMimeData* toMimeData<dawn::MediaId>(const QString& format, const dawn::MediaId& value);
template <> QMimeData* toMimeData<dawn::Uri>(const QString& format, const dawn::Uri& value);

template <> std::string fromMimeData<std::string>(const QString& format, const QMimeData* data);
template <> std::optional<entt::entity> fromMimeData<entt::entity>(const QString& format, const QMimeData* data);
template <> std::optional<dawn::MediaId> fromMimeData<dawn::MediaId>(const QString& format, const QMimeData* data);
template <> std::optional<dawn::Uri> fromMimeData<dawn::Uri>(const QString& format, const QMimeData* data);

} // namespace quorin::dusk
