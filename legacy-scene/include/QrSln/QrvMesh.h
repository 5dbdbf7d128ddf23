#pragma once

// The triangle mesh into which the loader turns the geometry of an object definition: indexed
// positions, triangles sorted by material id into sections, per-corner texture coordinates and
// normals, and what a rebuild derives from them (boxes, feature edges, connected parts). A mesh is
// changed only through an editor; the editor's end rebuilds the derived data.
#include "QrSln/QrvImage.h"
#include "QrSln/SlnExport.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Zvk {

// An axis-aligned box; an invalid box is all zero.
template <typename T> struct TBox3D {
    T min[3] = {0, 0, 0};
    T max[3] = {0, 0, 0};
    bool valid = false;

    // A valid box takes the point into its extent; an invalid one becomes the point.
    void extend(const T (&p)[3]) {
        for (int axis = 0; axis < 3; ++axis) {
            if (!valid) {
                min[axis] = max[axis] = p[axis];
            } else {
                min[axis] = p[axis] < min[axis] ? p[axis] : min[axis];
                max[axis] = p[axis] > max[axis] ? p[axis] : max[axis];
            }
        }
        valid = true;
    }
};

} // namespace Zvk

namespace Qrv {

// A heap array of trivially copyable elements whose capacity doubles when it must grow (1 from 0).
template <typename T, typename Index = uint32_t> class qrv_array {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    qrv_array() = default;
    qrv_array(const qrv_array& other) { *this = other; }
    qrv_array& operator=(const qrv_array& other) {
        if (this != &other) {
            clear();
            reserve(other.m_size);
            if (other.m_size > 0)
                std::memcpy(static_cast<void*>(m_data.get()), other.m_data.get(), sizeof(T) * other.m_size);
            m_size = other.m_size;
        }
        return *this;
    }
    qrv_array(qrv_array&&) noexcept = default;
    qrv_array& operator=(qrv_array&&) noexcept = default;

    [[nodiscard]] Index size() const { return m_size; }
    [[nodiscard]] Index capacity() const { return m_capacity; }
    T& operator[](Index i) { return m_data[i]; }
    const T& operator[](Index i) const { return m_data[i]; }
    void clear() { m_size = 0; }
    void reserve(Index capacity) {
        if (capacity <= m_capacity)
            return;
        std::unique_ptr<T[]> data(new T[capacity]);
        if (m_size > 0)
            std::memcpy(static_cast<void*>(data.get()), m_data.get(), sizeof(T) * m_size);
        m_data = std::move(data);
        m_capacity = capacity;
    }
    void push_back(const T& value) {
        if (m_size == m_capacity)
            reserve(m_capacity == 0 ? 1 : m_capacity * 2);
        m_data[m_size++] = value;
    }
    // Sets the size, growing the storage when needed; new elements are value-initialised.
    void resize(Index size) {
        reserve(size);
        for (Index i = m_size; i < size; ++i)
            m_data[i] = T{};
        m_size = size;
    }

private:
    std::unique_ptr<T[]> m_data;
    Index m_size = 0;
    Index m_capacity = 0;
};

// A hash table with chained cells in one array and a bucket array that never changes size. There
// is no duplicate check: a key inserted again puts a newer cell in front of the older one.
template <typename Key, typename Value> class qrv_hashtable {
public:
    static constexpr uint32_t kEnd = 0xFFFFFFFFu;
    struct cell {
        Key key;
        Value value;
        uint32_t next;
    };
    using HashFunction = uint32_t (*)(const Key&);
    using EqualFunction = bool (*)(const Key&, const Key&);

    qrv_hashtable(uint32_t bucketCount, uint32_t cellRoom, HashFunction hash, EqualFunction equal)
        : m_hash(hash), m_equal(equal) {
        m_buckets.resize(bucketCount);
        m_cells.reserve(cellRoom);
        clear();
    }

    void clear() {
        for (uint32_t i = 0; i < m_buckets.size(); ++i)
            m_buckets[i] = kEnd;
        m_cells.clear();
        m_count = 0;
    }
    // Inserts a cell at the head of its bucket's chain and returns its value.
    Value& insert(const Key& key, const Value& value) {
        const uint32_t bucket = m_hash(key) % m_buckets.size();
        m_cells.push_back(cell{key, value, m_buckets[bucket]});
        m_buckets[bucket] = m_cells.size() - 1;
        ++m_count;
        return m_cells[m_cells.size() - 1].value;
    }
    // The value of the first cell of the key's chain whose key is equal, or null.
    [[nodiscard]] const Value* find(const Key& key) const {
        for (uint32_t c = m_buckets[m_hash(key) % m_buckets.size()]; c != kEnd; c = m_cells[c].next) {
            if (m_equal(m_cells[c].key, key))
                return &m_cells[c].value;
        }
        return nullptr;
    }
    Value* find(const Key& key) { return const_cast<Value*>(std::as_const(*this).find(key)); }
    [[nodiscard]] uint32_t count() const { return m_count; }
    [[nodiscard]] uint32_t bucketCount() const { return m_buckets.size(); }
    [[nodiscard]] uint32_t bucketHead(uint32_t bucket) const { return m_buckets[bucket]; }

private:
    qrv_array<uint32_t> m_buckets;
    qrv_array<cell> m_cells;
    uint32_t m_count = 0;
    HashFunction m_hash;
    EqualFunction m_equal;
};

class SLN_EXPORT Mesh : public qrv_reference {
public:
    struct Point {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        friend bool operator==(const Point&, const Point&) = default;
    };
    struct UV {
        float u = 0.0f;
        float v = 0.0f;
        friend bool operator==(const UV&, const UV&) = default;
    };
    using Triangle = std::array<uint32_t, 3>;
    using Box = Zvk::TBox3D<float>;

    // The hash of a material id: 33 × its first byte + its third byte (little-endian order).
    static uint32_t materialHash(const uint32_t& key);

    struct SLN_EXPORT Impl {
        Impl();
        // Sorts by material, then derives sections, normals where none were given, boxes, feature
        // edges and connected parts.
        void rebuild();
        [[nodiscard]] uint32_t vertexCount() const { return static_cast<uint32_t>(positions.size()); }
        [[nodiscard]] uint32_t triangleCount() const { return static_cast<uint32_t>(triangles.size()); }

        std::vector<Point> positions;
        std::vector<Triangle> triangles;
        std::vector<uint32_t> materialIds;
        std::vector<std::array<UV, 3>> uvs;         // empty, or one triple per triangle
        std::vector<std::array<Point, 3>> normals;  // empty, or one triple per triangle
        std::vector<uint32_t> sectionStarts;
        double modificationTime = 0.0;              // seconds since 1970 UTC, milliseconds as fraction
        Box box;
        qrv_hashtable<uint32_t, Box> materialBoxes;
        std::vector<std::pair<uint32_t, uint32_t>> edges; // boundary edges and creases
        std::vector<uint32_t> parts;                // connected-part label per triangle; 0xFFFFFFFF none
    };

    // Changes a mesh without rebuilding it; its end stamps the modification time unless silent.
    class SLN_EXPORT EditorBase : public qrv_reference {
    public:
        EditorBase(Mesh& mesh, bool silent) : m_mesh(&mesh), m_silent(silent) {}
        EditorBase(const EditorBase&) = delete;
        EditorBase& operator=(const EditorBase&) = delete;
        ~EditorBase() override;

    protected:
        Mesh* m_mesh;
        bool m_silent;
    };

    // The editor of a mesh's content. No index is checked: that is the caller's duty. Its end
    // rebuilds the mesh (which may reorder the triangles).
    class SLN_EXPORT Editor : public EditorBase {
    public:
        Editor(Mesh& mesh, bool silent) : EditorBase(mesh, silent) {}
        ~Editor() override;

        uint32_t addVertex(const Point& position);
        uint32_t addTriangle(uint32_t v0, uint32_t v1, uint32_t v2, uint32_t materialId);
        void setTriangleNormals(uint32_t triangle, const float (&normals)[9]);
        void setTriangleUVs(uint32_t triangle, const float (&uvs)[6]);
        // Recomputes the normals of one section's triangles, smoothing across corners whose faces
        // lie within the crease angle (degrees); other sections never take part.
        void smoothSection(uint32_t section, float creaseAngle);
    };

    Mesh();
    ~Mesh() override;

    [[nodiscard]] uint32_t sectionCount() const { return static_cast<uint32_t>(m_impl->sectionStarts.size()); }
    [[nodiscard]] Impl& impl() const { return *m_impl; }

private:
    std::shared_ptr<Impl> m_impl;
};

} // namespace Qrv
