#include "asset/ObjTextReader.h"

#include "bridge/FaceTriangulation.h"
#include "foundation/system/RegularFile.h"

#include <glm/vec3.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

namespace quorin::dawn {
namespace {

using Fault = ObjReadResult::Fault;

// Every range the reader scans ends with a line end, so the scans below stop at it without
// checking bounds.
constexpr bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
constexpr bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}
constexpr bool isWordEnd(char c) {
    return isBlank(c) || isLineEnd(c);
}
constexpr bool isDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

const char* skipBlanks(const char* p) {
    while (isBlank(*p)) {
        ++p;
    }
    return p;
}

const char* skipWord(const char* p) {
    while (!isWordEnd(*p)) {
        ++p;
    }
    return p;
}

const char* skipToLineEnd(const char* p) {
    while (!isLineEnd(*p)) {
        ++p;
    }
    return p;
}

// Cuts the MTL text before its material number `room` + 1, so that the parser reads no more than
// `room` materials; how many materials the cut text held.
std::size_t cutMaterialsBeyond(std::string& text, std::size_t room) {
    std::size_t found = 0;
    std::size_t cut = std::string::npos;
    std::size_t line = 0;
    while (line < text.size()) {
        std::size_t word = line;
        while (word < text.size() && isBlank(text[word])) {
            ++word;
        }
        // A material begins where the parser begins one: "newmtl" and a blank.
        if (text.compare(word, 6, "newmtl") == 0 && word + 6 < text.size() && isBlank(text[word + 6])) {
            if (++found == room + 1) {
                cut = line;
            }
        }
        const std::size_t end = text.find_first_of("\r\n", word);
        line = end == std::string::npos ? text.size() : end + 1;
    }
    if (cut == std::string::npos) {
        return 0;
    }
    text.resize(cut);
    return found - room;
}

// Whether a number that double cannot hold is too large, rather than too close to 0 to be told
// from it: the decimal place of its leading digit, exponent included, decides.
bool overflows(const char* p, const char* end) {
    std::int64_t place = 0;
    bool leading = true;
    bool fraction = false;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            fraction = true;
        } else if (isDigit(*p)) {
            if (leading && *p == '0') {
                place -= fraction ? 1 : 0;
                continue;
            }
            leading = false;
            place += fraction ? 0 : 1;
        }
    }
    std::int64_t exponent = 0;
    bool negative = false;
    if (p < end) {
        ++p;
        negative = *p == '-';
        p += (*p == '-' || *p == '+') ? 1 : 0;
        for (; p < end && exponent < 1'000'000; ++p) {
            exponent = exponent * 10 + (*p - '0');
        }
    }
    return place + (negative ? -exponent : exponent) > 0;
}

// Reads the coordinate at `p`: an optional sign, decimal digits with an optional fraction (at
// least one digit in all), an optional exponent, then a blank or the line's end; its value must be
// finite in double precision. Returns the end of the number, or nullptr when it is malformed.
const char* readCoordinate(const char* p, float& value) {
    const char* const number = *p == '+' ? p + 1 : p;
    const char* at = (*p == '+' || *p == '-') ? p + 1 : p;
    const char* const digits = at;
    while (isDigit(*at)) {
        ++at;
    }
    std::ptrdiff_t count = at - digits;
    if (*at == '.') {
        const char* const fraction = ++at;
        while (isDigit(*at)) {
            ++at;
        }
        count += at - fraction;
    }
    if (count == 0) {
        return nullptr;
    }
    if (*at == 'e' || *at == 'E') {
        ++at;
        if (*at == '+' || *at == '-') {
            ++at;
        }
        const char* const exponent = at;
        while (isDigit(*at)) {
            ++at;
        }
        if (at == exponent) {
            return nullptr;
        }
    }
    if (!isWordEnd(*at)) {
        return nullptr;
    }
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(number, at, parsed);
    if (error == std::errc::result_out_of_range) {
        if (overflows(digits, at)) {
            return nullptr;
        }
        parsed = *p == '-' ? -0.0 : 0.0;
    } else if (error != std::errc() || end != at) {
        return nullptr;
    }
    value = static_cast<float>(parsed);
    return at;
}

// Stands for an index that a vertex reference leaves out.
constexpr int kLeftOut = std::numeric_limits<int>::min();

// Reads an index at `p`: an optional sign and 1 to 10 decimal digits whose value fits in 32 bits.
// Returns the end of the index, or nullptr when it is malformed.
const char* readIndex(const char* p, int& value) {
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    const char* const digits = p;
    std::int64_t magnitude = 0;
    while (isDigit(*p) && p - digits < 11) {
        magnitude = magnitude * 10 + (*p - '0');
        ++p;
    }
    if (p == digits || p - digits > 10 || magnitude > std::numeric_limits<std::int32_t>::max()) {
        return nullptr;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return p;
}

// Reads a vertex reference "v", "v/t", "v//n" or "v/t/n" ending at a blank or the line's end;
// the indices as written, kLeftOut for those left out. Returns its end, or nullptr.
const char* readReference(const char* p, int (&written)[3]) {
    written[1] = written[2] = kLeftOut;
    p = readIndex(p, written[0]);
    for (int part = 1; p != nullptr && part < 3 && *p == '/'; ++part) {
        ++p;
        if (*p != '/' && !isWordEnd(*p)) {
            p = readIndex(p, written[part]);
        }
    }
    return p != nullptr && isWordEnd(*p) ? p : nullptr;
}

// The point-in-polygon test the triangulation uses for its candidate ears.
bool isInsideTriangle(const float* xs, const float* ys, float x, float y) {
    bool inside = false;
    for (int i = 0, j = 2; i < 3; j = i++) {
        if (((ys[i] > y) != (ys[j] > y)) && (x < (xs[j] - xs[i]) * (y - ys[i]) / (ys[j] - ys[i]) + xs[i])) {
            inside = !inside;
        }
    }
    return inside;
}

// Splits text at `delimiter`, where `escape` makes the next character plain; the last piece is
// kept even when empty. The MTL file names of "mtllib" are read so.
std::vector<std::string> splitEscaped(std::string_view text, char delimiter, char escape) {
    std::vector<std::string> pieces;
    std::string piece;
    bool escaping = false;
    for (const char c : text) {
        if (escaping) {
            escaping = false;
        } else if (c == escape) {
            escaping = true;
            continue;
        } else if (c == delimiter) {
            if (!piece.empty()) {
                pieces.push_back(piece);
            }
            piece.clear();
            continue;
        }
        piece += c;
    }
    pieces.push_back(piece);
    return pieces;
}

// One pass over the lines of the file. Faces are kept since the last change of shape or
// material and then flattened into the shape, triangulated with the positions read by then, as
// tinyobjloader does.
class Reader {
public:
    Reader(ObjContents& contents, const std::filesystem::path& mtlFolder, std::filesystem::path objPath,
           const std::function<bool()>& cancelled)
        : m_contents(contents), m_materialFolder(materialFolder(mtlFolder)), m_objPath(std::move(objPath)),
          m_cancelled(cancelled) {}

    // Reads the lines of [p, end); `end` follows a line end.
    [[nodiscard]] Fault readLines(const char* p, const char* end) {
        while (p < end) {
            if (stopping()) {
                return Fault::Cancelled;
            }
            ++m_line;
            const char* lineEnd = nullptr;
            if (const Fault fault = readLine(skipBlanks(p), lineEnd); fault != Fault::None) {
                return fault;
            }
            p = lineEnd + ((*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n') ? 2 : 1);
        }
        return Fault::None;
    }

    // Closes the last shape and warns of indices past the end of their lists.
    void finish() {
        const tinyobj::attrib_t& attributes = m_contents.attributes;
        warnPastEnd(m_greatest[0], attributes.vertices.size() / 3, "Vertex indices");
        warnPastEnd(m_greatest[2], attributes.normals.size() / 3, "Vertex normal indices");
        warnPastEnd(m_greatest[1], attributes.texcoords.size() / 2, "Vertex texcoord indices");
        const bool flushed = flush();
        if (flushed || !m_shape.mesh.indices.empty()) {
            m_contents.shapes.push_back(std::move(m_shape));
        }
    }

    [[nodiscard]] std::size_t line() const { return m_line; }

    // Whether the caller asked the reading to stop. It is asked once every few hundred lines or
    // faces, so that the question costs nothing next to them.
    [[nodiscard]] bool stopping() {
        constexpr unsigned kCallsPerQuestion = 256;
        if (!m_stopped && m_cancelled && ++m_sinceQuestion >= kCallsPerQuestion) {
            m_sinceQuestion = 0;
            m_stopped = m_cancelled();
        }
        return m_stopped;
    }
    [[nodiscard]] bool stopped() const { return m_stopped; }

private:
    struct Face {
        unsigned smoothingGroup;
        std::uint32_t corners;
    };

    static std::string materialFolder(const std::filesystem::path& folder) {
        std::string text = folder.string();
        if (!text.empty() && text.back() != '/') {
            text += '/';
        }
        return text;
    }

    // Reads the statement at `p`, the first non-blank character of its line; `lineEnd` is set
    // to the line's end.
    Fault readLine(const char* p, const char*& lineEnd) {
        const char* const wordEnd = skipWord(p);
        const std::string_view keyword(p, static_cast<std::size_t>(wordEnd - p));
        const char* const arguments = wordEnd;
        lineEnd = arguments;
        // Every statement but "usemtl" needs a blank after its keyword; a line of the keyword
        // alone says nothing.
        const bool separated = isBlank(*arguments);
        Fault fault = Fault::None;
        if (keyword == "v" && separated) {
            fault = readAttribute(arguments, m_contents.attributes.vertices, 3, lineEnd);
        } else if (keyword == "f" && separated) {
            fault = readFace(arguments, lineEnd);
        } else if (keyword == "vt" && separated) {
            fault = readAttribute(arguments, m_contents.attributes.texcoords, 2, lineEnd);
        } else if (keyword == "vn" && separated) {
            fault = readAttribute(arguments, m_contents.attributes.normals, 3, lineEnd);
        } else if ((keyword == "l" || keyword == "p") && separated) {
            fault = readPrimitive(arguments, keyword == "l", lineEnd);
        } else if (keyword == "usemtl") {
            useMaterial(arguments, lineEnd);
        } else if (keyword == "mtllib" && separated) {
            loadMaterials(arguments, lineEnd);
        } else if (keyword == "g" && separated) {
            startGroup(arguments, lineEnd);
        } else if (keyword == "o" && separated) {
            startObject(arguments, lineEnd);
        } else if (keyword == "s" && separated) {
            setSmoothingGroup(arguments, lineEnd);
        }
        lineEnd = skipToLineEnd(lineEnd);
        return fault;
    }

    // The coordinates of a "v", "vt" or "vn" line: `count` values kept (0 for those left out),
    // any further ones checked and dropped.
    static Fault readAttribute(const char* p, std::vector<float>& values, int count, const char*& end) {
        float read[3] = {0.0f, 0.0f, 0.0f};
        int found = 0;
        while (true) {
            p = skipBlanks(p);
            if (isLineEnd(*p) || *p == '#') {
                break;
            }
            float value = 0.0f;
            p = readCoordinate(p, value);
            if (p == nullptr) {
                return Fault::MalformedNumber;
            }
            if (found < count) {
                read[found] = value;
            }
            ++found;
        }
        values.insert(values.end(), read, read + count);
        end = p;
        return Fault::None;
    }

    // Turns an index as written into a position in a list of `count` elements: from 1, or back
    // from the end when negative. Index 0 has no meaning.
    static Fault resolve(int written, std::size_t count, int& index) {
        if (written == kLeftOut) {
            index = -1;
            return Fault::None;
        }
        if (written > 0) {
            index = written - 1;
            return Fault::None;
        }
        if (written == 0) {
            return Fault::Unparsable;
        }
        const auto resolved = static_cast<std::int64_t>(count) + written;
        if (resolved < 0) {
            return Fault::MissingVertex;
        }
        index = static_cast<int>(resolved);
        return Fault::None;
    }

    // Reads the vertex references of a face, line or point statement into `corners`.
    Fault readReferences(const char* p, std::vector<tinyobj::index_t>& corners, std::uint32_t& count,
                         const char*& end) const {
        const tinyobj::attrib_t& attributes = m_contents.attributes;
        const std::size_t positions = attributes.vertices.size() / 3;
        const std::size_t texcoords = attributes.texcoords.size() / 2;
        const std::size_t normals = attributes.normals.size() / 3;
        count = 0;
        while (true) {
            p = skipBlanks(p);
            if (isLineEnd(*p) || *p == '#') {
                break;
            }
            int written[3];
            p = readReference(p, written);
            if (p == nullptr) {
                return Fault::MalformedNumber;
            }
            tinyobj::index_t corner{};
            Fault fault = resolve(written[0], positions, corner.vertex_index);
            if (fault == Fault::None) {
                fault = resolve(written[1], texcoords, corner.texcoord_index);
            }
            if (fault == Fault::None) {
                fault = resolve(written[2], normals, corner.normal_index);
            }
            if (fault != Fault::None) {
                return fault;
            }
            corners.push_back(corner);
            ++count;
        }
        end = p;
        return Fault::None;
    }

    Fault readFace(const char* p, const char*& end) {
        const std::size_t first = m_faceCorners.size();
        std::uint32_t count = 0;
        if (const Fault fault = readReferences(p, m_faceCorners, count, end); fault != Fault::None) {
            return fault;
        }
        for (std::size_t k = first; k < m_faceCorners.size(); ++k) {
            const tinyobj::index_t& corner = m_faceCorners[k];
            m_greatest[0] = std::max(m_greatest[0], corner.vertex_index);
            m_greatest[1] = std::max(m_greatest[1], corner.texcoord_index);
            m_greatest[2] = std::max(m_greatest[2], corner.normal_index);
        }
        m_faces.push_back({m_smoothingGroup, count});
        m_onlyTriangles = m_onlyTriangles && count == 3;
        return Fault::None;
    }

    Fault readPrimitive(const char* p, bool isLine, const char*& end) {
        std::uint32_t count = 0;
        const Fault fault = readReferences(p, isLine ? m_lineCorners : m_pointCorners, count, end);
        if (fault == Fault::None && isLine) {
            m_lineCounts.push_back(static_cast<int>(count));
        }
        return fault;
    }

    void useMaterial(const char* p, const char*& end) {
        p = skipBlanks(p);
        end = skipWord(p);
        const std::string name(p, end);
        int material = -1;
        if (const auto found = m_materialIds.find(name); found != m_materialIds.end()) {
            material = found->second;
        } else {
            m_contents.warning += "material [ '" + name + "' ] not found in .mtl\n";
            if (!name.empty() && m_unknownMaterials.insert(name).second) {
                m_contents.unknownMaterials.push_back(name);
            }
        }
        if (material != m_material) {
            flush();
            m_material = material;
        }
    }

    // Every file the statement names is read: the format allows several, each adding its
    // materials. Each one that cannot be read is named, once.
    void loadMaterials(const char* p, const char*& end) {
        end = skipToLineEnd(p);
        const std::vector<std::string> names =
            materialFileNames(std::string_view(p + 1, static_cast<std::size_t>(end - p - 1)));
        bool found = false;
        for (const std::string& name : names) {
            // The blank after the last name leaves an empty one: no file.
            if (name.empty()) {
                continue;
            }
            if (const auto named = m_materialFiles.find(name); named != m_materialFiles.end()) {
                found = found || named->second;
                continue;
            }
            const std::optional<SkippedMaterialFile::Reason> fault = readMaterialFile(name);
            m_materialFiles.emplace(name, !fault);
            if (fault) {
                m_contents.skippedMaterialFiles.push_back({name, *fault});
            }
            found = found || !fault;
        }
        if (!found) {
            m_contents.warning += "Failed to load material file(s). Use default material.\n";
        }
    }

    // The MTL files a "mtllib" statement names. Exporters write one name with blanks in it as
    // it is, so the whole of the statement's text is taken when it names a file of the material
    // folder; otherwise the text is a list of names apart at spaces.
    std::vector<std::string> materialFileNames(std::string_view text) const {
        const std::size_t first = text.find_first_not_of(" \t");
        if (first != std::string_view::npos) {
            const std::string_view whole = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
            std::error_code error;
            if (whole.find_first_of(" \t") != std::string_view::npos &&
                std::filesystem::exists(std::filesystem::path(m_materialFolder + std::string(whole)), error)) {
                return {std::string(whole)};
            }
        }
        return splitEscaped(text, ' ', '\\');
    }

    // Parses the MTL file `name` of the material folder; the reason when it is not read. The
    // folder and the name are joined as text: the folder is used whole, whatever it holds.
    std::optional<SkippedMaterialFile::Reason> readMaterialFile(const std::string& name) {
        using Reason = SkippedMaterialFile::Reason;
        const std::filesystem::path file(m_materialFolder + name);
        std::error_code error;
        if (std::filesystem::equivalent(file, m_objPath, error)) {
            m_contents.warning += "Material file [ " + name + " ] is the OBJ file itself\n";
            return Reason::IsTheModel;
        }
        foundation::FileContents read = foundation::readRegularFile(file, kMaxMaterialFileBytes);
        switch (read.fault) {
        case foundation::FileFault::None:
            break;
        case foundation::FileFault::Missing:
            m_contents.warning +=
                "Material file [ " + name + " ] not found in a path : " + m_materialFolder + "\n";
            return Reason::Missing;
        case foundation::FileFault::NotRegular:
            m_contents.warning += "Material file [ " + name + " ] is not a regular file\n";
            return Reason::NotRegular;
        case foundation::FileFault::TooLarge:
            m_contents.warning += "Material file [ " + name + " ] is larger than " +
                                  std::to_string(kMaxMaterialFileBytes >> 20) + " MB\n";
            return Reason::TooLarge;
        case foundation::FileFault::Unreadable:
            m_contents.warning += "Material file [ " + name + " ] cannot be read\n";
            return Reason::Unreadable;
        }
        const std::size_t room =
            kMaxImportedMaterials - std::min(kMaxImportedMaterials, m_contents.materials.size());
        m_contents.materialsOverLimit += cutMaterialsBeyond(read.bytes, room);
        std::istringstream stream(std::move(read.bytes));
        std::string warning;
        std::string parseError;
        tinyobj::LoadMtl(&m_materialIds, &m_contents.materials, &stream, &warning, &parseError);
        m_contents.warning += warning;
        m_contents.error += parseError;
        return std::nullopt;
    }

    void startGroup(const char* p, const char*& end) {
        closeShape(false);
        std::string name;
        while (true) {
            p = skipBlanks(p);
            if (isLineEnd(*p)) {
                break;
            }
            const char* const wordEnd = skipWord(p);
            if (!name.empty()) {
                name += ' ';
            }
            name.append(p, wordEnd);
            p = wordEnd;
        }
        if (name.empty()) {
            m_contents.warning += "Empty group name. line: " + std::to_string(m_line) + "\n";
        }
        m_name = std::move(name);
        end = p;
    }

    void startObject(const char* p, const char*& end) {
        closeShape(true);
        end = skipToLineEnd(p + 1);
        m_name.assign(p + 1, end);
    }

    void setSmoothingGroup(const char* p, const char*& end) {
        p = skipBlanks(p);
        end = p;
        if (isLineEnd(*p)) {
            return;
        }
        if (p[0] == 'o' && p[1] == 'f' && p[2] == 'f') {
            m_smoothingGroup = 0;
            return;
        }
        // Read as atoi would: a negative or unreadable group is none.
        const bool negative = *p == '-';
        p += (*p == '-' || *p == '+') ? 1 : 0;
        std::int64_t group = 0;
        for (; isDigit(*p); ++p) {
            group = std::min<std::int64_t>(group * 10 + (*p - '0'), std::numeric_limits<int>::max());
        }
        m_smoothingGroup = negative ? 0U : static_cast<unsigned>(group);
        end = p;
    }

    // Ends the shape being read at a "g" or "o" line; a group's shape is kept only when it has
    // faces, an object's also for lines or points alone.
    void closeShape(bool keepLinesAndPoints) {
        flush();
        const tinyobj::shape_t& shape = m_shape;
        const bool keep =
            !shape.mesh.indices.empty() ||
            (keepLinesAndPoints && (!shape.lines.indices.empty() || !shape.points.indices.empty()));
        if (keep) {
            m_contents.shapes.push_back(std::move(m_shape));
        }
        m_shape = tinyobj::shape_t();
    }

    // Flattens the faces, lines and points read since the last flush into the shape; false when
    // there were none.
    bool flush() {
        if (m_faces.empty() && m_lineCounts.empty() && m_pointCorners.empty()) {
            return false;
        }
        m_shape.name = m_name;
        flushFaces();
        tinyobj::lines_t& lines = m_shape.lines;
        lines.indices.insert(lines.indices.end(), m_lineCorners.begin(), m_lineCorners.end());
        lines.num_line_vertices.insert(lines.num_line_vertices.end(), m_lineCounts.begin(),
                                       m_lineCounts.end());
        tinyobj::points_t& points = m_shape.points;
        points.indices.insert(points.indices.end(), m_pointCorners.begin(), m_pointCorners.end());
        m_lineCorners.clear();
        m_lineCounts.clear();
        m_pointCorners.clear();
        return true;
    }

    void flushFaces() {
        tinyobj::mesh_t& mesh = m_shape.mesh;
        if (m_onlyTriangles) {
            // Triangles need no positions: their corners are taken over as they are.
            if (mesh.indices.empty()) {
                mesh.indices.swap(m_faceCorners);
            } else {
                mesh.indices.insert(mesh.indices.end(), m_faceCorners.begin(), m_faceCorners.end());
            }
            mesh.num_face_vertices.insert(mesh.num_face_vertices.end(), m_faces.size(), 3);
            mesh.material_ids.insert(mesh.material_ids.end(), m_faces.size(), m_material);
            mesh.smoothing_group_ids.reserve(mesh.smoothing_group_ids.size() + m_faces.size());
            for (const Face& face : m_faces) {
                mesh.smoothing_group_ids.push_back(face.smoothingGroup);
            }
        } else {
            std::size_t offset = 0;
            for (const Face& face : m_faces) {
                if (stopping()) {
                    break;
                }
                const std::span<const tinyobj::index_t> corners(m_faceCorners.data() + offset, face.corners);
                offset += face.corners;
                if (corners.size() < 3) {
                    m_contents.warning += "Degenerated face found\n.";
                } else if (corners.size() == 3) {
                    addTriangle(corners[0], corners[1], corners[2], face.smoothingGroup);
                } else if (corners.size() == 4) {
                    addQuad(corners, face.smoothingGroup);
                } else {
                    addPolygon(corners, face.smoothingGroup);
                }
            }
        }
        m_faceCorners.clear();
        m_faces.clear();
        m_onlyTriangles = true;
    }

    void addTriangle(const tinyobj::index_t& a, const tinyobj::index_t& b, const tinyobj::index_t& c,
                     unsigned smoothingGroup) {
        tinyobj::mesh_t& mesh = m_shape.mesh;
        mesh.indices.push_back(a);
        mesh.indices.push_back(b);
        mesh.indices.push_back(c);
        mesh.num_face_vertices.push_back(3);
        mesh.material_ids.push_back(m_material);
        mesh.smoothing_group_ids.push_back(smoothingGroup);
    }

    // A quad is split along its shorter diagonal.
    void addQuad(std::span<const tinyobj::index_t> corners, unsigned smoothingGroup) {
        const std::vector<float>& v = m_contents.attributes.vertices;
        std::size_t at[4];
        for (int k = 0; k < 4; ++k) {
            at[k] = static_cast<std::size_t>(corners[k].vertex_index);
            if (3 * at[k] + 2 >= v.size()) {
                m_contents.warning += "Face with invalid vertex index found.\n";
                return;
            }
        }
        const float e02x = v[at[2] * 3] - v[at[0] * 3];
        const float e02y = v[at[2] * 3 + 1] - v[at[0] * 3 + 1];
        const float e02z = v[at[2] * 3 + 2] - v[at[0] * 3 + 2];
        const float e13x = v[at[3] * 3] - v[at[1] * 3];
        const float e13y = v[at[3] * 3 + 1] - v[at[1] * 3 + 1];
        const float e13z = v[at[3] * 3 + 2] - v[at[1] * 3 + 2];
        const float squared02 = e02x * e02x + e02y * e02y + e02z * e02z;
        const float squared13 = e13x * e13x + e13y * e13y + e13z * e13z;
        if (squared02 < squared13) {
            addTriangle(corners[0], corners[1], corners[2], smoothingGroup);
            addTriangle(corners[0], corners[2], corners[3], smoothingGroup);
        } else {
            addTriangle(corners[0], corners[1], corners[3], smoothingGroup);
            addTriangle(corners[1], corners[2], corners[3], smoothingGroup);
        }
    }

    // A polygon of five corners or more is cut into ears in the plane of the two axes across
    // its first corner that is not flat; a larger one is triangulated under its outline.
    void addPolygon(std::span<const tinyobj::index_t> corners, unsigned smoothingGroup) {
        if (corners.size() > kMaxEarCutCorners) {
            addLargePolygon(corners, smoothingGroup);
            return;
        }
        const std::vector<float>& v = m_contents.attributes.vertices;
        const std::size_t n = corners.size();
        std::size_t axes[2] = {1, 2};
        for (std::size_t k = 0; k < n; ++k) {
            const auto i0 = static_cast<std::size_t>(corners[k % n].vertex_index);
            const auto i1 = static_cast<std::size_t>(corners[(k + 1) % n].vertex_index);
            const auto i2 = static_cast<std::size_t>(corners[(k + 2) % n].vertex_index);
            if (3 * i0 + 2 >= v.size() || 3 * i1 + 2 >= v.size() || 3 * i2 + 2 >= v.size()) {
                continue;
            }
            const float e0x = v[i1 * 3] - v[i0 * 3];
            const float e0y = v[i1 * 3 + 1] - v[i0 * 3 + 1];
            const float e0z = v[i1 * 3 + 2] - v[i0 * 3 + 2];
            const float e1x = v[i2 * 3] - v[i1 * 3];
            const float e1y = v[i2 * 3 + 1] - v[i1 * 3 + 1];
            const float e1z = v[i2 * 3 + 2] - v[i1 * 3 + 2];
            const float cx = std::fabs(e0y * e1z - e0z * e1y);
            const float cy = std::fabs(e0z * e1x - e0x * e1z);
            const float cz = std::fabs(e0x * e1y - e0y * e1x);
            const float epsilon = std::numeric_limits<float>::epsilon();
            if (cx > epsilon || cy > epsilon || cz > epsilon) {
                if (!(cx > cy && cx > cz)) {
                    axes[0] = 0;
                    if (cz > cx && cz > cy) {
                        axes[1] = 1;
                    }
                }
                break;
            }
        }
        const auto planar = [&](std::size_t vertex, float& x, float& y) {
            if (vertex * 3 + axes[0] >= v.size() || vertex * 3 + axes[1] >= v.size()) {
                return false;
            }
            x = v[vertex * 3 + axes[0]];
            y = v[vertex * 3 + axes[1]];
            return true;
        };

        std::vector<tinyobj::index_t>& remaining = m_polygon;
        remaining.assign(corners.begin(), corners.end());
        std::size_t guess = 0;
        std::size_t iterationsLeft = n;
        std::size_t previousCount = n;
        while (remaining.size() > 3 && iterationsLeft > 0) {
            const std::size_t count = remaining.size();
            if (guess >= count) {
                guess -= count;
            }
            if (previousCount != count) {
                previousCount = count;
                iterationsLeft = count;
            } else {
                --iterationsLeft;
            }
            tinyobj::index_t ear[3];
            float xs[3];
            float ys[3];
            for (std::size_t k = 0; k < 3; ++k) {
                ear[k] = remaining[(guess + k) % count];
                if (!planar(static_cast<std::size_t>(ear[k].vertex_index), xs[k], ys[k])) {
                    xs[k] = ys[k] = 0.0f;
                }
            }
            const float cross = (xs[1] - xs[0]) * (ys[2] - ys[1]) - (ys[1] - ys[0]) * (xs[2] - xs[1]);
            const float area = (xs[0] * ys[1] - ys[0] * xs[1]) * 0.5f;
            if (cross * area < 0.0f) {
                ++guess;
                continue;
            }
            bool overlaps = false;
            for (std::size_t other = 3; other < count && !overlaps; ++other) {
                float x = 0.0f;
                float y = 0.0f;
                const auto vertex = static_cast<std::size_t>(remaining[(guess + other) % count].vertex_index);
                overlaps = planar(vertex, x, y) && isInsideTriangle(xs, ys, x, y);
            }
            if (overlaps) {
                ++guess;
                continue;
            }
            addTriangle(ear[0], ear[1], ear[2], smoothingGroup);
            remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>((guess + 1) % count));
        }
        if (remaining.size() == 3) {
            addTriangle(remaining[0], remaining[1], remaining[2], smoothingGroup);
        }
    }

    // A polygon whose outline crosses itself, lies on a line or names a missing position becomes
    // a fan from its first corner, so that its surface is kept in time proportional to it.
    void addLargePolygon(std::span<const tinyobj::index_t> corners, unsigned smoothingGroup) {
        const std::vector<float>& v = m_contents.attributes.vertices;
        std::vector<glm::vec3> outline;
        outline.reserve(corners.size());
        for (const tinyobj::index_t& corner : corners) {
            const auto at = static_cast<std::size_t>(corner.vertex_index);
            if (corner.vertex_index < 0 || 3 * at + 2 >= v.size()) {
                break;
            }
            outline.emplace_back(v[3 * at], v[3 * at + 1], v[3 * at + 2]);
        }
        FaceTriangles cut;
        if (outline.size() == corners.size()) {
            cut = triangulateFace(outline, {});
        }
        if (outline.size() != corners.size() || cut.fault != FaceFault::None) {
            for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
                addTriangle(corners[0], corners[k], corners[k + 1], smoothingGroup);
            }
            return;
        }
        for (const glm::uvec3& triangle : cut.triangles) {
            addTriangle(corners[triangle.x], corners[triangle.y], corners[triangle.z], smoothingGroup);
        }
    }

    void warnPastEnd(int greatest, std::size_t count, const char* what) {
        if (greatest >= static_cast<int>(count)) {
            m_contents.warning +=
                std::string(what) + " out of bounds (line " + std::to_string(m_line) + ".)\n\n";
        }
    }

    ObjContents& m_contents;
    // The OBJ's folder with a separator at its end; empty for the working folder.
    std::string m_materialFolder;
    std::filesystem::path m_objPath;
    const std::function<bool()>& m_cancelled;
    unsigned m_sinceQuestion = 0;
    bool m_stopped = false;
    std::map<std::string, int> m_materialIds;
    // The MTL files named so far and whether each was read, and the materials used that none of
    // them defines.
    std::map<std::string, bool> m_materialFiles;
    std::set<std::string> m_unknownMaterials;
    std::size_t m_line = 0;

    // The shape being read, its name, and the current material and smoothing group.
    tinyobj::shape_t m_shape;
    std::string m_name;
    int m_material = -1;
    unsigned m_smoothingGroup = 0;
    // The greatest position, texture coordinate and normal index of any face.
    int m_greatest[3] = {-1, -1, -1};

    // Read since the last flush: the faces with their corners, the lines and the points.
    std::vector<Face> m_faces;
    std::vector<tinyobj::index_t> m_faceCorners;
    bool m_onlyTriangles = true;
    std::vector<tinyobj::index_t> m_lineCorners;
    std::vector<int> m_lineCounts;
    std::vector<tinyobj::index_t> m_pointCorners;
    // The corners of a polygon not yet cut off, reused from polygon to polygon.
    std::vector<tinyobj::index_t> m_polygon;
};

// The length of the lines that [data, data + size) holds in full. A carriage return at the very
// end may be the first half of "\r\n" and waits for the next block.
std::size_t completeLines(const char* data, std::size_t size) {
    std::size_t end = size;
    while (end > 0 && !isLineEnd(data[end - 1])) {
        --end;
    }
    if (end == size && end > 0 && data[end - 1] == '\r') {
        --end;
        while (end > 0 && !isLineEnd(data[end - 1])) {
            --end;
        }
    }
    return end;
}

} // namespace

ObjReadResult readObjFile(const std::filesystem::path& path, const std::filesystem::path& mtlFolder,
                          ObjContents& contents, std::size_t blockSize, const std::function<bool()>& cancelled) {
    contents = ObjContents{};
    const foundation::OpenedFile opened = foundation::openRegularFile(path);
    if (opened.fault != foundation::FileFault::None) {
        return {ObjReadResult::Fault::Unreadable, 0};
    }
    std::FILE* const file = opened.file.get();
    Reader reader(contents, mtlFolder, path, cancelled);
    // One byte stays free for the line end that a last line without one is given.
    std::vector<char> buffer(std::max<std::size_t>(blockSize, 2) + 1);
    std::size_t filled = 0;
    bool atEnd = false;
    while (!atEnd || filled > 0) {
        if (!atEnd) {
            const std::size_t room = buffer.size() - 1 - filled;
            const std::size_t read = std::fread(buffer.data() + filled, 1, room, file);
            filled += read;
            if (read < room) {
                if (std::ferror(file) != 0) {
                    return {ObjReadResult::Fault::Unreadable, reader.line()};
                }
                atEnd = true;
            }
        }
        std::size_t usable = 0;
        if (atEnd) {
            if (filled == 0) {
                break;
            }
            if (!isLineEnd(buffer[filled - 1])) {
                buffer[filled++] = '\n';
            }
            usable = filled;
        } else {
            usable = completeLines(buffer.data(), filled);
            if (usable == 0) {
                // A line longer than the buffer.
                buffer.resize(2 * buffer.size());
                continue;
            }
        }
        if (const Fault fault = reader.readLines(buffer.data(), buffer.data() + usable);
            fault != Fault::None) {
            return {fault, reader.line()};
        }
        std::memmove(buffer.data(), buffer.data() + usable, filled - usable);
        filled -= usable;
    }
    reader.finish();
    if (reader.stopped()) {
        return {ObjReadResult::Fault::Cancelled, reader.line()};
    }
    return {};
}

} // namespace quorin::dawn
