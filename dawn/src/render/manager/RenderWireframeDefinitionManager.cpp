/*
 * Turns the triangle meshes of a definition into line shapes that show only the edges where the
 * surface bends or ends. `copyShape` reads a mesh's arrays and either builds the outline at once
 * or, past the tick's triangle budget, posts a job to one worker thread. The worker reads copied
 * arrays and leaves finished jobs in a list guarded by a mutex; `finishOutlines` then fills the
 * waiting line shapes. As jobs point at shapes they do not own, `modify`, `remove` and `clear`
 * cancel the jobs concerned before the base class does its part.
 */
#include "render/manager/RenderWireframeDefinitionManager.h"

#include "asset/asset/MeshGeometry.h"

#include "RED/ILineShape.h"
#include "RED/IMeshShape.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/hash.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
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

// Equal rounded values give equal keys, and from here on points and normals are compared by key
// alone.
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
    // Triangles around each vertex; the merge pass compares only triangles that meet in one of
    // these lists.
    std::unordered_map<Key, std::vector<std::uint32_t>> vertexTriangles;
    std::vector<std::array<Key, 3>> triangleKeys;
    std::vector<Key> triangleNormalKey;
    // An edge is stored once, under the end it was first added from, so a lookup has to try both
    // directions. Two triangles sharing a side therefore give it once.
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

// How many triangles pass between two looks at the cancel flag.
constexpr int kTrianglesBetweenChecks = 1 << 16;

// The outline of the triangles, or an empty one when `cancelled` was raised meanwhile.
Outline buildOutline(const float* positions, int vertexCount, const int* triangles, int triangleCount,
                     const std::atomic<bool>* cancelled = nullptr) {
    const auto stopped = [cancelled] { return cancelled != nullptr && cancelled->load(std::memory_order_relaxed); };
    Outline outline;
    outline.triangleKeys.resize(static_cast<std::size_t>(triangleCount));
    outline.triangleNormalKey.resize(static_cast<std::size_t>(triangleCount));
    const auto position = [&](int index) {
        // An index outside the vertex array gives the origin instead of reading past the array.
        if (index < 0 || index >= vertexCount) {
            return glm::vec3(0.0f);
        }
        const float* p = positions + std::size_t(index) * 3;
        return glm::vec3(p[0], p[1], p[2]);
    };
    for (int t = 0; t < triangleCount; ++t) {
        // True for t = 0 as well, so a job cancelled before it starts does no triangle work.
        if (t % kTrianglesBetweenChecks == 0 && stopped()) {
            return {};
        }
        std::array<glm::vec3, 3> corners{};
        auto& keys = outline.triangleKeys[std::size_t(t)];
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 p = position(triangles[std::size_t(t) * 3 + std::size_t(k)]);
            corners[std::size_t(k)] = p;
            // Rounding welds corners that nearly coincide: x = 0.12341 and 0.12344 both become
            // 1234 steps and share a key, while 0.12346 becomes 1235 and stays apart. The vertex
            // kept is the first one met, unrounded.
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
        // The coarser step of 0.01 lets nearly parallel faces count as one plane. A triangle
        // without a normal takes the key of straight up, so it merges with neighbours facing +Y.
        const std::optional<glm::vec3> normal = triangleNormal(corners[0], corners[1], corners[2]);
        outline.triangleNormalKey[std::size_t(t)] =
            normal ? keyOf(quantise(*normal, 0.01f)) : keyOf(glm::vec3(0.0f, 1.0f, 0.0f));
    }

    // An edge shared by two faces of the same plane bounds nothing.
    std::size_t walked = 0;
    for (const auto& [vertex, around] : outline.vertexTriangles) {
        if (++walked % kTrianglesBetweenChecks == 0 && stopped()) {
            return {};
        }
        for (std::size_t i = 0; i < around.size(); ++i) {
            for (std::size_t j = i + 1; j < around.size(); ++j) {
                // Facing the same way is enough, since the two already share a vertex and so lie
                // in one plane.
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
                // Take the quad made of triangles A B C and A C D. The first stores the diagonal
                // as C-A, and the edges AB, BC, CA, CD, DA count five. At A the shared keys are A
                // and C: erasing A-C finds nothing, C-A succeeds, and four edges remain. The same
                // pair met again at C finds neither direction and changes nothing.
                if (shared.size() >= 2 && !outline.eraseEdge(shared[0], shared[1])) {
                    outline.eraseEdge(shared[1], shared[0]);
                }
            }
        }
    }
    return outline;
}

} // namespace

// The state behind the manager: the job queue, its worker and the steps that turn an outline into
// a filled line. `mutex` guards `waiting`, `running`, `built` and `stopping`; a job passes through
// the first three in that order, or drops out when cancelled.
struct RenderWireframeDefinitionManager::Outlines {
    // What a line shape takes: the outline's vertices and its segments as pairs of vertex indices.
    struct Arrays {
        std::vector<glm::vec3> vertices;
        std::vector<int> segments;
    };

    // One outline built on the worker: a copy of the part's arrays in, the line's arrays out.
    struct Job {
        entt::entity definition = entt::null;
        // Held by the definition's transform until the definition is rebuilt or dropped, which
        // cancels the job first.
        RED::ILineShape* line = nullptr;
        std::vector<float> positions;
        std::vector<int> triangles;
        // Written by the worker before the job enters `built` and read only after it is taken from
        // there, so it needs no lock of its own.
        Arrays result;
        // Atomic because the worker polls it during the build without holding the mutex.
        std::atomic<bool> cancelled{false};
    };

    static Arrays arraysOf(Outline&& outline) {
        Arrays arrays;
        arrays.segments.reserve(std::size_t(outline.edgeCount) * 2);
        for (const auto& [a, ends] : outline.edges) {
            for (const Key b : ends) {
                // `at` finds its key each time, because edges are made only from triangle corners,
                // which were all given an index.
                arrays.segments.push_back(static_cast<int>(outline.vertexIndex.at(a)));
                arrays.segments.push_back(static_cast<int>(outline.vertexIndex.at(b)));
            }
        }
        // Vertices left without edges are kept, as dropping them would shift the indices the
        // segments use.
        arrays.vertices = std::move(outline.vertices);
        return arrays;
    }

    // Gives the line shape the vertices and segments.
    static void fill(RED::ILineShape& line, const Arrays& arrays) {
        if (arrays.vertices.empty()) {
            return;
        }
        const RED::State state = zavovi::ResourceManager::state();
        const int uniqueCount = static_cast<int>(arrays.vertices.size());
        // The data pointer is null here; the values are copied below into the array the kit hands
        // back.
        ZAVOVI_VERIFY(line.SetArray(RED::MCL_VERTEX, nullptr, uniqueCount, 3, RED::MFT_FLOAT, state));
        void* vertices = nullptr;
        int size = 0;
        RED::MESH_FORMAT written = RED::MFT_ZERO;
        // The copy lays down packed triples of floats, so it runs only when the kit reports just
        // that layout.
        if (ZAVOVI_VERIFY(line.GetVertexArray(vertices, size, written, state)) && vertices != nullptr &&
            size == 3 && written == RED::MFT_FLOAT) {
            std::memcpy(vertices, arrays.vertices.data(), arrays.vertices.size() * sizeof(glm::vec3));
        }
        const int count = static_cast<int>(arrays.segments.size() / 2);
        if (count > 0) {
            ZAVOVI_VERIFY(line.AddSegments(nullptr, count, state));
            int* segments = nullptr;
            int made = count;
            if (ZAVOVI_VERIFY(line.GetSegments(segments, made, state)) && segments != nullptr && made == count) {
                std::memcpy(segments, arrays.segments.data(), arrays.segments.size() * sizeof(int));
            }
        }
    }

    ~Outlines() {
        {
            // The block ends before the join: the worker needs the mutex to see `stopping`, so
            // joining while holding it would not return.
            const std::lock_guard lock(mutex);
            stopping = true;
            for (const std::shared_ptr<Job>& job : waiting) {
                job->cancelled = true;
            }
            if (running) {
                running->cancelled = true;
            }
        }
        wake.notify_all();
        if (worker.joinable()) {
            worker.join();
        }
    }

    void post(std::shared_ptr<Job> job) {
        {
            const std::lock_guard lock(mutex);
            waiting.push_back(std::move(job));
        }
        // The thread starts with the first job, so as long as the budget holds there is none.
        if (!worker.joinable()) {
            worker = std::thread([this] { work(); });
        }
        wake.notify_one();
    }

    void work() {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [this] { return stopping || !waiting.empty(); });
            if (stopping) {
                return;
            }
            running = std::move(waiting.front());
            waiting.pop_front();
            const std::shared_ptr<Job> job = running;
            // Building runs unlocked, so new jobs can be posted, cancelled and collected
            // meanwhile.
            lock.unlock();
            Outline outline = buildOutline(job->positions.data(), int(job->positions.size() / 3),
                                           job->triangles.data(), int(job->triangles.size() / 3), &job->cancelled);
            job->positions = {};
            job->triangles = {};
            if (!job->cancelled) {
                job->result = arraysOf(std::move(outline));
            }
            lock.lock();
            running.reset();
            // Asked again under the lock: `cancel` raises the flag under the same lock, so once it
            // has returned the job cannot reach `built`.
            if (!job->cancelled) {
                built.push_back(job);
            }
        }
    }

    // Cancels the jobs of one definition, or of all when `definition` is null.
    void cancel(entt::entity definition) {
        const std::lock_guard lock(mutex);
        const auto ofDefinition = [definition](const std::shared_ptr<Job>& job) {
            if (definition == entt::null || job->definition == definition) {
                job->cancelled = true;
                return true;
            }
            return false;
        };
        std::erase_if(waiting, ofDefinition);
        std::erase_if(built, ofDefinition);
        // A running job cannot be taken off a list; the flag keeps its result out of `built` and
        // stops the build at its next check, if one is left.
        if (running) {
            static_cast<void>(ofDefinition(running));
        }
    }

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> waiting;
    std::shared_ptr<Job> running;
    std::vector<std::shared_ptr<Job>> built;
    bool stopping = false;
    std::thread worker;
    // Touched by the GUI thread only: the definition being built and the triangles left to this
    // tick's outlines built at once.
    entt::entity building = entt::null;
    std::size_t budget = kTrianglesAtOnce;
};

RenderWireframeDefinitionManager::RenderWireframeDefinitionManager(Document& document, RenderMeshManager& meshes,
                                                                   BaseRenderMaterialManager& materials)
    : BaseRenderDefinitionManager(document, meshes, materials), m_outlines(std::make_unique<Outlines>()) {}

RenderWireframeDefinitionManager::~RenderWireframeDefinitionManager() {
    // The worker stops before the line shapes its jobs name go with the cache.
    m_outlines.reset();
}

bool RenderWireframeDefinitionManager::modify(Pointer& object, entt::entity entity) {
    // Has to come before the base call: the rebuild may drop the lines that old jobs point at, and
    // cancelling afterwards would also drop the jobs just posted.
    m_outlines->cancel(entity);
    // `copyShape` tags its jobs with this entity; while it is null, meshes of any size are built
    // at once.
    m_outlines->building = entity;
    const bool modified = BaseRenderDefinitionManager::modify(object, entity);
    m_outlines->building = entt::null;
    return modified;
}

void RenderWireframeDefinitionManager::remove(entt::entity entity) {
    m_outlines->cancel(entity);
    BaseRenderDefinitionManager::remove(entity);
}

void RenderWireframeDefinitionManager::clear() {
    m_outlines->cancel(entt::null);
    BaseRenderDefinitionManager::clear();
}

bool RenderWireframeDefinitionManager::finishOutlines() {
    m_outlines->budget = kTrianglesAtOnce;
    std::vector<std::shared_ptr<Outlines::Job>> built;
    {
        const std::lock_guard lock(m_outlines->mutex);
        // Swapping keeps the lock short. Jobs taken here are out of reach of `cancel`, so no
        // definition may be rebuilt or removed until the loop below is done.
        built.swap(m_outlines->built);
    }
    for (const std::shared_ptr<Outlines::Job>& job : built) {
        Outlines::fill(*job->line, job->result);
    }
    return !built.empty();
}

bool RenderWireframeDefinitionManager::buildingOutlines() const {
    const std::lock_guard lock(m_outlines->mutex);
    // Outlines built but not yet filled count too. A job moves from `running` to `built` under one
    // lock, so it is not missed in between.
    return !m_outlines->waiting.empty() || m_outlines->running || !m_outlines->built.empty();
}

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
        // Without usable arrays the mesh counts as having no triangles, and its line shape is
        // returned empty.
        triangleCount = 0;
    }

    const auto triangles = static_cast<std::size_t>(std::max(triangleCount, 0));
    // Suppose 1000 triangles are left. A mesh of 600 is built at once and leaves 400; one of 500
    // goes to the worker and uses none, so a later one of 300 is still built at once.
    if (triangles <= m_outlines->budget || m_outlines->building == entt::null) {
        m_outlines->budget -= std::min(triangles, m_outlines->budget);
        Outlines::fill(*wireframe,
                       Outlines::arraysOf(buildOutline(vertexData, vertexCount, listArray, triangleCount)));
    } else {
        // Past this tick's budget: the line stays empty until the worker has built its outline.
        auto job = std::make_shared<Outlines::Job>();
        job->definition = m_outlines->building;
        job->line = wireframe.get();
        // Copied because the worker may run after the kit mesh has changed or gone.
        job->positions.assign(vertexData, vertexData + std::size_t(std::max(vertexCount, 0)) * 3);
        job->triangles.assign(listArray, listArray + triangles * 3);
        m_outlines->post(std::move(job));
    }
    // Only ownership moves; the shape stays at the address a posted job holds.
    return zavovi::KitPtr<RED::IShape>(wireframe.release());
}

} // namespace quorin::dawn
