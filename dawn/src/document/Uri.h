#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quorin::dawn {

// Schemes of the asset library's factories.
// An asset made by an import: the importer's id as text is the path, the asset's key within
// that import the fragment.
inline constexpr std::string_view kImporterScheme = "importer";
// A generated asset: the generator's name is the path, the part the fragment, its size the
// parameters "w" and "h".
inline constexpr std::string_view kProceduralScheme = "procedural";
// A gizmo overlay mesh of the render engine, named by the path.
inline constexpr std::string_view kOverlayScheme = "overlay";
// An asset written into a media package; the path is its chunk name there.
inline constexpr std::string_view kStorageScheme = "storage";

// The address of an asset: scheme "://" path, then "#" and a fragment, then "?" and named
// parameters. The asset library picks a factory by the scheme and caches assets by Uri; project
// files store the text. The text is the identity: equality and hashing look at it alone.
class Uri {
public:
    using Parameters = std::map<std::string, std::string>;

    // The empty, invalid address.
    Uri() = default;
    // Composes the text from its parts. An empty fragment is left out; parameters follow in
    // ascending key order as "?k=v", joined by "&".
    Uri(const std::string& scheme, const std::string& path, const std::string& fragment = {},
        Parameters parameters = {});

    // The address a text holds, or nothing when the text is not one: it needs a non-empty scheme
    // before the last "://" that leaves a valid rest, a non-empty path up to the first "#", and a
    // non-empty fragment after a "#". A "?" belongs to the path unless a fragment precedes it;
    // after a fragment it starts the parameters, read as name=value pairs of letters, digits and
    // underscores (a later pair replaces an earlier one of the same name; other characters
    // between pairs are skipped). The text is kept unchanged. Never throws for any text.
    [[nodiscard]] static std::optional<Uri> parse(std::string_view text);

    [[nodiscard]] const std::string& scheme() const noexcept { return m_scheme; }
    [[nodiscard]] const std::string& path() const noexcept { return m_path; }
    [[nodiscard]] const std::string& fragment() const noexcept { return m_fragment; }
    // The path joined to the fragment by "#". A parsed address always has the "#", even without
    // a fragment; a composed one without a fragment holds the bare path.
    [[nodiscard]] const std::string& location() const noexcept { return m_location; }
    [[nodiscard]] const Parameters& parameters() const noexcept { return m_parameters; }
    [[nodiscard]] const std::string& toString() const noexcept { return m_text; }

    // The value of a parameter, or fallback when the address has no parameter of that name.
    [[nodiscard]] std::string parameter(const std::string& key, const std::string& fallback) const;

    [[nodiscard]] bool isValid() const noexcept { return !m_text.empty(); }

    [[nodiscard]] bool operator==(const Uri& other) const noexcept { return m_text == other.m_text; }

private:
    std::string m_scheme;
    std::string m_path;
    std::string m_fragment;
    std::string m_location;
    Parameters m_parameters;
    std::string m_text;
};

} // namespace quorin::dawn

template <> struct std::hash<quorin::dawn::Uri> {
    std::size_t operator()(const quorin::dawn::Uri& uri) const noexcept {
        return std::hash<std::string>{}(uri.toString());
    }
};
