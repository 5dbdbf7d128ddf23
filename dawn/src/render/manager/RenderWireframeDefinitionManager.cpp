#include "render/manager/RenderWireframeDefinitionManager.h"

#include "asset/asset/MeshGeometry.h"

#include "RED/ILineShape.h"
#include "RED/IMeshShape.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/hash.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quorin::dawn {

namespace {

using Key = std::uint64_t;

// Each component to the nearest multiple of step (halves away from zero), in single precision.
glm::vec3 quantise(const glm::vec3& value, float step) {
    return {step * std::round(value.x / step), step * std::round(value.y / step),
            step * std::round(value.z / step)};
}

Key keyOf(const glm::vec3& value) {
    return static_cast<Key>(std::hash<glm::vec3>{}(value));
}

bool containsKey(const std::vector<Key>& keys, Key key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The outline of a triangle mesh: unique vertices and the edges that bound a face.
struct Outline {
    std::vector<glm::vec3> vertices;
    std::unordered_map<Key, std::uint32_t> vertexIndex;
    std::unordered_map<Key, std::vector<std::uint32_t>> vertexTriangles;
    std::vector<std::array<Key, 3>> triangleKeys;
    std::vector<Key> triangleNormalKey;
    std::unordered_map<Key, std::vector<Key>> edges;
    std::int32_t edgeCount = 0;

    void addEdge(Key a, Key b) {
        const auto fromA = edges.find(a);
        const auto fromB = edges.find(b);
        if ((fromA != edges.end() && containsKey(fromA->second, b)) ||
            (fromB != edges.end() && containsKey(fromB->second, a))) {
            return;
        }
        edges[a].push_back(b);
        ++edgeCount;
    }

    // Drops the edge a-b when it is stored from a; true when it was.
    bool eraseEdge(Key a, Key b) {
        const auto found = edges.find(a);
        if (found == edges.end()) {
            return false;
        }
        const auto at = std::find(found->second.begin(), found->second.end(), b);
        if (at == found->second.end()) {
            return false;
        }
        found->second.erase(at);
        --edgeCount;
        return true;
    }
};

Outline buildOutline(const float* positions, int vertexCount, const int* triangles, int triangleCount) {
    Outline outline;
    outline.triangleKeys.resize(static_cast<std::size_t>(triangleCount));
    outline.triangleNormalKey.resize(static_cast<std::size_t>(triangleCount));
    const auto position = [&](int index) {
        if (index < 0 || index >= vertexCount) {
            return glm::vec3(0.0f);
        }
        const float* p = positions + std::size_t(index) * 3;
        return glm::vec3(p[0], p[1], p[2]);
    };
    for (int t = 0; t < triangleCount; ++t) {
        std::array<glm::vec3, 3> corners{};
        auto& keys = outline.triangleKeys[std::size_t(t)];
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 p = position(triangles[std::size_t(t) * 3 + std::size_t(k)]);
            corners[std::size_t(k)] = p;
            const Key key = keyOf(quantise(p, 0.0001f));
            if (outline.vertexIndex.emplace(key, static_cast<std::uint32_t>(outline.vertices.size()))
                    .second) {
                outline.vertices.push_back(p);
                outline.vertexTriangles[key];
            }
            outline.vertexTriangles[key].push_back(static_cast<std::uint32_t>(t));
            keys[std::size_t(k)] = key;
        }
        for (std::size_t i = 0; i < 3; ++i) {
            outline.addEdge(keys[i], keys[(i + 1) % 3]);
        }
        const std::optional<glm::vec3> normal = triangleNormal(corners[0], corners[1], corners[2]);
        outline.triangleNormalKey[std::size_t(t)] =
            normal ? keyOf(quantise(*normal, 0.01f)) : keyOf(glm::vec3(0.0f, 1.0f, 0.0f));
    }

    // An edge shared by two faces of the same plane bounds nothing.
    for (const auto& [vertex, around] : outline.vertexTriangles) {
        for (std::size_t i = 0; i < around.size(); ++i) {
            for (std::size_t j = i + 1; j < around.size(); ++j) {
                if (outline.triangleNormalKey[around[i]] != outline.triangleNormalKey[around[j]]) {
                    continue;
                }
                const auto& first = outline.triangleKeys[around[i]];
                std::vector<Key> shared;
                for (const Key key : outline.triangleKeys[around[j]]) {
                    if (std::find(first.begin(), first.end(), key) != first.end()) {
                        shared.push_back(key);
                    }
                }
                if (shared.size() >= 2 && !outline.eraseEdge(shared[0], shared[1])) {
                    outline.eraseEdge(shared[1], shared[0]);
                }
            }
        }
    }
    return outline;
}

} // namespace

zavovi::KitPtr<RED::IShape> RenderWireframeDefinitionManager::copyShape(RED::Object* reference) {
    const auto* geometrymesh = reference != nullptr ? reference->As<RED::IMeshShape>() : nullptr;
    if (geometrymesh == nullptr) {
        return {};
    }
    const RED::State state = zavovi::ResourceManager::state();
    zavovi::KitPtr<RED::ILineShape> wireframe =
        zavovi::REDFactory::create<RED::ILineShape>(RED::CID_LineShape);
    if (!wireframe) {
        return {};
    }

    const int* listArray = nullptr;
    int triangleCount = 0;
    ZAVOVI_VERIFY(geometrymesh->GetTriangles(listArray, triangleCount, state));
    const float* vertexData = nullptr;
    int components = 0;
    RED::MESH_FORMAT format = RED::MFT_ZERO;
    ZAVOVI_VERIFY(geometrymesh->GetArray(vertexData, components, format, RED::MCL_VERTEX, state));
    int vertexCount = 0;
    ZAVOVI_VERIFY(geometrymesh->GetVerticesCount(vertexCount, state));
    if (vertexData == nullptr || listArray == nullptr || components != 3 || format != RED::MFT_FLOAT) {
        triangleCount = 0;
    }

    const Outline outline = buildOutline(vertexData, vertexCount, listArray, triangleCount);
    if (outline.vertices.empty()) {
        return zavovi::KitPtr<RED::IShape>(wireframe.release());
    }

    const int uniqueCount = static_cast<int>(outline.vertices.size());
    ZAVOVI_VERIFY(wireframe->SetArray(RED::MCL_VERTEX, nullptr, uniqueCount, 3, RED::MFT_FLOAT, state));
    void* vertices = nullptr;
    int size = 0;
    RED::MESH_FORMAT written = RED::MFT_ZERO;
    if (ZAVOVI_VERIFY(wireframe->GetVertexArray(vertices, size, written, state)) && vertices != nullptr &&
        size == 3 && written == RED::MFT_FLOAT) {
        std::memcpy(vertices, outline.vertices.data(), outline.vertices.size() * sizeof(glm::vec3));
    }

    int segments_count = outline.edgeCount;
    if (segments_count > 0) {
        ZAVOVI_VERIFY(wireframe->AddSegments(nullptr, segments_count, state));
        int* segments = nullptr;
        if (ZAVOVI_VERIFY(wireframe->GetSegments(segments, segments_count, state)) && segments != nullptr &&
            segments_count == outline.edgeCount) {
            std::size_t at = 0;
            for (const auto& [a, ends] : outline.edges) {
                for (const Key b : ends) {
                    segments[at++] = static_cast<int>(outline.vertexIndex.at(a));
                    segments[at++] = static_cast<int>(outline.vertexIndex.at(b));
                }
            }
        }
    }
    return zavovi::KitPtr<RED::IShape>(wireframe.release());
}

} // namespace quorin::dawn
