/*
 * Carries one identifier through a drag as text. Each toMimeData() turns its value into a string
 * and leaves the encoding to pack(); each typed fromMimeData() first reads the string through the
 * std::string version and then converts it. The byte layout is thus fixed in two places, pack()
 * and that version, which must change together. Reading treats the bytes as foreign input and
 * answers absent or malformed data with an empty result.
 */
#include "dusk/core/MimePayload.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QString>

#include <charconv>
#include <cstdint>

namespace quorin::dusk {

namespace {

QMimeData* pack(const QString& format, const std::string& text) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << QString::fromStdString(text);
    auto* data = new QMimeData;
    data->setData(format, bytes);
    return data;
}

} // namespace

template <> QMimeData* toMimeData<std::string>(const QString& format, const std::string& value) {
    return pack(format, value);
}

template <> QMimeData* toMimeData<entt::entity>(const QString& format, const entt::entity& value) {
    // The cast keeps the whole 32-bit value, version bits included, so the entity read back is the
    // same handle and not just the same slot.
    return pack(format, std::to_string(static_cast<std::uint32_t>(value)));
}

template <> QMimeData* toMimeData<dawn::MediaId>(const QString& format, const dawn::MediaId& value) {
    return pack(format, value.uuid);
}

template <> QMimeData* toMimeData<dawn::Uri>(const QString& format, const dawn::Uri& value) {
    return pack(format, value.toString());
}

template <> std::string fromMimeData<std::string>(const QString& format, const QMimeData* data) {
    // Null data counts as an absent format, so the typed versions need no null check of their own.
    if (data == nullptr || !data->hasFormat(format)) {
        return {};
    }
    const QByteArray bytes = data->data(format);
    if (bytes.isEmpty()) {
        return {};
    }
    QDataStream stream(bytes);
    QString text;
    stream >> text;
    // Truncated bytes, such as a length without its characters, leave the stream in an error
    // state; whatever text was read is then dropped.
    return stream.status() == QDataStream::Ok ? text.toStdString() : std::string();
}

template <>
std::optional<entt::entity> fromMimeData<entt::entity>(const QString& format, const QMimeData* data) {
    const std::string text = fromMimeData<std::string>(format, data);
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint32_t id = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, id);
    // Both tests are needed: "4294967296" overflows 32 bits and sets the error, while "12a"
    // converts to 12 without one but stops before the end. A sign or a leading space fails as
    // well.
    if (error != std::errc() || last != end) {
        return std::nullopt;
    }
    return static_cast<entt::entity>(id);
}

template <>
std::optional<dawn::MediaId> fromMimeData<dawn::MediaId>(const QString& format, const QMimeData* data) {
    std::string text = fromMimeData<std::string>(format, data);
    if (text.empty()) {
        return std::nullopt;
    }
    // Any text that is not empty is accepted as a uuid; its form is not checked here.
    return dawn::MediaId(std::move(text));
}

template <> std::optional<dawn::Uri> fromMimeData<dawn::Uri>(const QString& format, const QMimeData* data) {
    const std::string text = fromMimeData<std::string>(format, data);
    if (text.empty()) {
        return std::nullopt;
    }
    return dawn::Uri::parse(text);
}

} // namespace quorin::dusk
