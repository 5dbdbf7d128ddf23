// The triangulation engine: an incremental constrained Delaunay triangulation over the exact
// predicates of Predicates.cpp.
//
// The mesh is a list of triangles, each with its three vertices counter-clockwise, the triangle
// across each side and a flag per side for constraint edges. Beyond every side of the convex hull
// lies a ghost triangle whose third vertex is a vertex at infinity, so that every vertex has a
// closed ring of triangles around it and a point outside the hull is found like any other.
//
// A point is inserted by removing the triangles whose circumcircle holds it (for a ghost
// triangle: the open half-plane beyond its hull side, and the open hull side itself) that can be
// reached from the triangle holding it without crossing a constraint edge, and joining the point
// to the border of that cavity (the Bowyer-Watson scheme, limited by constraints). A constraint
// edge is inserted by walking from one end to the other through the triangles it crosses, flipping
// the crossed edges away until the edge itself appears, then flipping every edge made on the way
// that is not Delaunay. A vertex on the way splits the constraint there; a constraint edge on the
// way is split at the crossing point, which becomes a new vertex.
#include "CDT.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace CDT::detail {
namespace {

constexpr VertInd kInfinite = std::numeric_limits<VertInd>::max();
constexpr TriInd kNone = noNeighbor;

constexpr int next(int i) {
    return (i + 1) % 3;
}
constexpr int previous(int i) {
    return (i + 2) % 3;
}

struct Face {
    std::array<VertInd, 3> v{};
    std::array<TriInd, 3> n{kNone, kNone, kNone};
    // Bit i: the side opposite v[i] is a constraint edge.
    unsigned constrained = 0;

    [[nodiscard]] bool isGhost() const { return v[0] == kInfinite || v[1] == kInfinite || v[2] == kInfinite; }
    [[nodiscard]] int indexOf(VertInd vertex) const { return v[0] == vertex ? 0 : (v[1] == vertex ? 1 : 2); }
    [[nodiscard]] int sideTo(TriInd neighbour) const { return n[0] == neighbour ? 0 : (n[1] == neighbour ? 1 : 2); }
    [[nodiscard]] bool isConstrained(int side) const { return (constrained >> side & 1U) != 0; }
    void setConstrained(int side, bool value) {
        constrained = value ? constrained | (1U << side) : constrained & ~(1U << side);
    }
};

// A side of a triangle: the side opposite its vertex `side`.
struct SideRef {
    TriInd face = kNone;
    int side = 0;
};

// Where a point lies in the mesh.
struct Location {
    enum class Kind { Inside, OnSide, OnVertex, Outside } kind = Kind::Inside;
    TriInd face = kNone;
    int index = 0; // the side for OnSide, the vertex for OnVertex
};

// A side of the cavity's border: from `a` to `b` with the cavity on the left, and the triangle
// beyond it.
struct BorderSide {
    VertInd a;
    VertInd b;
    TriInd outside;
    int outsideSide;
    bool constrained;
};

// The position of a point along a Hilbert curve over the bounding box, for an insertion order in
// which consecutive points lie close together.
std::uint32_t hilbertKey(double x, double y, const Point& low, const Point& high) {
    constexpr std::uint32_t kCells = 1U << 16;
    const auto cell = [&](double value, int axis) {
        const double extent = high[axis] - low[axis];
        const double scaled = extent > 0.0 ? (value - low[axis]) / extent * (kCells - 1) : 0.0;
        return static_cast<std::uint32_t>(std::clamp(scaled, 0.0, static_cast<double>(kCells - 1)));
    };
    std::uint32_t cx = cell(x, 0);
    std::uint32_t cy = cell(y, 1);
    std::uint32_t key = 0;
    for (std::uint32_t s = kCells / 2; s > 0; s /= 2) {
        const std::uint32_t rx = (cx & s) != 0 ? 1 : 0;
        const std::uint32_t ry = (cy & s) != 0 ? 1 : 0;
        key += s * s * ((3 * rx) ^ ry);
        // Rotate the quadrant so that the curve inside it starts where the previous one ended.
        if (ry == 0) {
            if (rx == 1) {
                cx = s - 1 - (cx & (s - 1));
                cy = s - 1 - (cy & (s - 1));
            }
            std::swap(cx, cy);
        }
    }
    return key;
}

} // namespace

struct Engine::Private {
    // Every vertex: the inserted points in order, then those made where constraints cross.
    std::vector<Point> vertices;
    // For every vertex, the vertex that stands for it in the mesh: itself, or the first vertex at
    // the same place.
    std::vector<VertInd> canonical;
    // A triangle at every vertex of the mesh; kNone for a vertex not (yet) in it.
    std::vector<TriInd> faceAt;
    std::vector<Face> faces;
    // Whether a crossing of constraints that needs a vertex of its own stops the insertion.
    bool refuseCrossings = false;
    // While every vertex lies on one line there is no mesh: the vertices and constraints wait.
    bool planar = false;
    std::vector<VertInd> waiting;
    std::map<Point, VertInd> waitingPlaces;
    std::vector<std::pair<VertInd, VertInd>> waitingEdges;
    bool erased = false;
    // The triangle where the next point location starts, and the state of its random choices.
    TriInd lastFace = kNone;
    std::uint32_t random = 2463534242U;
    // Scratch for the cavity of one insertion: a stamp per triangle and the new triangle whose
    // border side starts at each vertex.
    std::vector<std::uint32_t> stamp;
    std::uint32_t currentStamp = 0;
    std::vector<TriInd> startingAt;
    TriInd startingAtInfinite = kNone;
    std::vector<TriInd> cavityScratch;
    std::vector<BorderSide> borderScratch;

    [[nodiscard]] const Point& at(VertInd vertex) const { return vertices[vertex]; }

    std::uint32_t nextRandom() {
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        return random;
    }

    // -------------------------------------------------------------------------------------------
    // Building the first triangle.

    void addWaiting(VertInd vertex) {
        const auto [found, inserted] = waitingPlaces.try_emplace(at(vertex), vertex);
        if (!inserted) {
            canonical[vertex] = found->second;
            return;
        }
        waiting.push_back(vertex);
    }

    // Adds the vertices to those waiting until the first of them off the line of the others makes
    // the first triangle; then inserts the other waiting vertices, the rest of `added` and the
    // waiting constraints.
    void addUntilPlanar(const std::vector<VertInd>& added) {
        std::size_t next = 0;
        while (next < added.size() && !planar) {
            const VertInd vertex = added[next++];
            addWaiting(vertex);
            if (waiting.size() >= 3 && waiting.back() == vertex &&
                orient2d(at(waiting[0]), at(waiting[1]), at(vertex)) != 0.0) {
                makeFirstTriangle(waiting[0], waiting[1], vertex);
                planar = true;
            }
        }
        if (!planar) {
            return;
        }
        // The waiting vertices come before the rest of the call's, as in their indices.
        std::vector<VertInd> rest(waiting.begin() + 2, waiting.end() - 1);
        rest.insert(rest.end(), added.begin() + static_cast<std::ptrdiff_t>(next), added.end());
        waiting.clear();
        waitingPlaces.clear();
        insertInOrder(std::move(rest));
        std::vector<std::pair<VertInd, VertInd>> edges;
        edges.swap(waitingEdges);
        for (const auto& [from, to] : edges) {
            insertConstraint(from, to);
        }
    }

    void makeFirstTriangle(VertInd a, VertInd b, VertInd c) {
        if (orient2d(at(a), at(b), at(c)) < 0.0) {
            std::swap(b, c);
        }
        faces.clear();
        Face first;
        first.v = {a, b, c};
        faces.push_back(first);
        // Beyond each side, a ghost triangle over the side turned the other way.
        for (int i = 0; i < 3; ++i) {
            Face ghost;
            ghost.v = {first.v[previous(i)], first.v[next(i)], kInfinite};
            ghost.n[2] = 0;
            faces[0].n[i] = static_cast<TriInd>(faces.size());
            faces.push_back(ghost);
        }
        // The ghosts meet along the edges to the vertex at infinity.
        for (TriInd g = 1; g <= 3; ++g) {
            for (TriInd h = 1; h <= 3; ++h) {
                if (g != h && faces[g].v[0] == faces[h].v[1]) {
                    faces[g].n[1] = h;
                    faces[h].n[0] = g;
                }
            }
        }
        faceAt[a] = faceAt[b] = faceAt[c] = 0;
        lastFace = 0;
    }

    void insertInOrder(std::vector<VertInd> order) {
        if (order.size() > 16) {
            Point low{at(order[0])};
            Point high{low};
            for (const VertInd vertex : order) {
                for (int axis = 0; axis < 2; ++axis) {
                    low[axis] = std::min(low[axis], at(vertex)[axis]);
                    high[axis] = std::max(high[axis], at(vertex)[axis]);
                }
            }
            std::vector<std::pair<std::uint32_t, VertInd>> keyed;
            keyed.reserve(order.size());
            for (const VertInd vertex : order) {
                keyed.emplace_back(hilbertKey(at(vertex)[0], at(vertex)[1], low, high), vertex);
            }
            // Stable, so that of two points at one place the earlier one is inserted first.
            std::stable_sort(keyed.begin(), keyed.end(),
                             [](const auto& l, const auto& r) { return l.first < r.first; });
            for (std::size_t i = 0; i < keyed.size(); ++i) {
                order[i] = keyed[i].second;
            }
        }
        for (const VertInd vertex : order) {
            insertPoint(vertex);
        }
    }

    // -------------------------------------------------------------------------------------------
    // Point location and insertion.

    // The ghost triangle beyond whose hull side `p` lies, or the real triangle that holds it.
    Location locate(const Point& p) {
        TriInd face = lastFace;
        while (true) {
            const Face& f = faces[face];
            const int start = static_cast<int>(nextRandom() % 3);
            bool moved = false;
            for (int k = 0; k < 3 && !moved; ++k) {
                const int side = (start + k) % 3;
                if (orient2d(at(f.v[next(side)]), at(f.v[previous(side)]), p) < 0.0) {
                    face = f.n[side];
                    moved = true;
                }
            }
            if (!moved) {
                break;
            }
            if (faces[face].isGhost()) {
                return {Location::Kind::Outside, face, 0};
            }
        }
        const Face& f = faces[face];
        int zeros = 0;
        int zeroSide = 0;
        for (int side = 0; side < 3; ++side) {
            if (orient2d(at(f.v[next(side)]), at(f.v[previous(side)]), p) == 0.0) {
                ++zeros;
                zeroSide = side;
            }
        }
        if (zeros == 0) {
            return {Location::Kind::Inside, face, 0};
        }
        if (zeros == 1) {
            return {Location::Kind::OnSide, face, zeroSide};
        }
        // On two sides' lines: at the vertex they share.
        for (int vertex = 0; vertex < 3; ++vertex) {
            if (at(f.v[vertex])[0] == p[0] && at(f.v[vertex])[1] == p[1]) {
                return {Location::Kind::OnVertex, face, vertex};
            }
        }
        throw std::logic_error("CDT: point location lost its way");
    }

    // Whether `p` lies in the circumcircle of the triangle (for a ghost: beyond its hull side, or
    // on the open side itself).
    [[nodiscard]] bool conflicts(const Face& f, const Point& p) const {
        if (!f.isGhost()) {
            return inCircle(at(f.v[0]), at(f.v[1]), at(f.v[2]), p) > 0.0;
        }
        const int infinite = f.indexOf(kInfinite);
        const Point& s = at(f.v[next(infinite)]);
        const Point& t = at(f.v[previous(infinite)]);
        const double side = orient2d(s, t, p);
        return side > 0.0 || (side == 0.0 && betweenOnLine(s, t, p));
    }

    // For p on the line through s and t: whether it lies strictly between them. Exact: along a
    // line that is not parallel to the axis compared, the order of the coordinates is the order of
    // the points.
    static bool betweenOnLine(const Point& s, const Point& t, const Point& p) {
        const int axis = s[0] != t[0] ? 0 : 1;
        return (s[axis] < p[axis] && p[axis] < t[axis]) || (t[axis] < p[axis] && p[axis] < s[axis]);
    }

    // For p on the line through a and b: whether it lies on the side of a that b lies on.
    static bool aheadOnLine(const Point& a, const Point& b, const Point& p) {
        const int axis = a[0] != b[0] ? 0 : 1;
        return (a[axis] < b[axis]) == (a[axis] < p[axis]) && a[axis] != p[axis];
    }

    void insertPoint(VertInd vertex) {
        const Location location = locate(at(vertex));
        if (location.kind == Location::Kind::OnVertex) {
            canonical[vertex] = faces[location.face].v[location.index];
            return;
        }
        std::array<TriInd, 2> seeds{location.face, kNone};
        SideRef split;
        if (location.kind == Location::Kind::OnSide) {
            const Face& f = faces[location.face];
            seeds[1] = f.n[location.index];
            if (f.isConstrained(location.index)) {
                split = {location.face, location.index};
            }
        }
        fillCavity(vertex, seeds, split);
    }

    // Inserts `vertex` into the cavity grown from `seeds`. The cavity crosses no constraint edge
    // but `split`, which the vertex divides into two constraint edges.
    void fillCavity(VertInd vertex, const std::array<TriInd, 2>& seeds, SideRef split) {
        const Point& p = at(vertex);
        const bool hasSplit = split.face != kNone;
        VertInd splitA = kInfinite;
        VertInd splitB = kInfinite;
        if (hasSplit) {
            splitA = faces[split.face].v[next(split.side)];
            splitB = faces[split.face].v[previous(split.side)];
        }
        stamp.resize(faces.size(), 0);
        currentStamp += 2;
        const std::uint32_t inCavity = currentStamp;
        const std::uint32_t outside = currentStamp + 1;
        std::vector<TriInd>& cavity = cavityScratch;
        cavity.clear();
        for (const TriInd seed : seeds) {
            if (seed != kNone) {
                stamp[seed] = inCavity;
                cavity.push_back(seed);
            }
        }
        std::vector<BorderSide>& border = borderScratch;
        border.clear();
        for (std::size_t k = 0; k < cavity.size(); ++k) {
            const TriInd face = cavity[k];
            for (int side = 0; side < 3; ++side) {
                const Face& f = faces[face];
                const TriInd beyond = f.n[side];
                const VertInd a = f.v[next(side)];
                const VertInd b = f.v[previous(side)];
                const bool isSplit = hasSplit && ((a == splitA && b == splitB) || (a == splitB && b == splitA));
                const bool blocked = f.isConstrained(side) && !isSplit;
                if (stamp[beyond] == inCavity) {
                    // A constraint with the cavity on both sides would vanish with it.
                    if (blocked) {
                        throw std::runtime_error("CDT: the cavity of a point holds a constraint edge");
                    }
                    continue;
                }
                // The cavity grows only away from the point, so that it holds only triangles the
                // point sees: behind a constraint's end a triangle may hold the point in its
                // circumcircle without seeing it.
                const bool away = isSplit || a == kInfinite || b == kInfinite || orient2d(at(a), at(b), p) > 0.0;
                if (!blocked && away && stamp[beyond] != outside) {
                    if (isSplit || conflicts(faces[beyond], p)) {
                        stamp[beyond] = inCavity;
                        cavity.push_back(beyond);
                        continue;
                    }
                    stamp[beyond] = outside;
                }
                border.push_back({a, b, beyond, faces[beyond].sideTo(face), f.isConstrained(side) && !isSplit});
            }
        }
        // The border must be seen counter-clockwise from the point: true of every cavity of an
        // exact Delaunay insertion, checked for the crossing points of constraints, which are
        // rounded.
        if (border.size() != cavity.size() + 2) {
            throw std::runtime_error("CDT: the cavity of a point is not a disc");
        }
        for (const BorderSide& side : border) {
            if (side.a != kInfinite && side.b != kInfinite && orient2d(at(side.a), at(side.b), p) <= 0.0) {
                throw std::runtime_error("CDT: a point cannot be joined to its cavity");
            }
        }
        std::vector<TriInd>& made = cavity;
        while (made.size() < border.size()) {
            made.push_back(static_cast<TriInd>(faces.size()));
            faces.emplace_back();
        }
        stamp.resize(faces.size(), 0);
        startingAt.resize(vertices.size(), kNone);
        for (std::size_t k = 0; k < border.size(); ++k) {
            const BorderSide& side = border[k];
            Face& f = faces[made[k]];
            f = Face{};
            f.v = {side.a, side.b, vertex};
            f.n[2] = side.outside;
            f.setConstrained(2, side.constrained);
            faces[side.outside].n[side.outsideSide] = made[k];
            (side.a == kInfinite ? startingAtInfinite : startingAt[side.a]) = made[k];
        }
        for (std::size_t k = 0; k < border.size(); ++k) {
            Face& f = faces[made[k]];
            const BorderSide& side = border[k];
            // Across (b, p): the new triangle whose border side starts at b; across (p, a): the
            // one whose border side ends at a, which is found from the other side.
            const TriInd across = side.b == kInfinite ? startingAtInfinite : startingAt[side.b];
            f.n[0] = across;
            faces[across].n[1] = made[k];
            if (hasSplit && (side.b == splitA || side.b == splitB)) {
                f.setConstrained(0, true);
                faces[across].setConstrained(1, true);
            }
        }
        for (std::size_t k = 0; k < border.size(); ++k) {
            const Face& f = faces[made[k]];
            for (const VertInd corner : f.v) {
                if (corner != kInfinite) {
                    faceAt[corner] = made[k];
                }
            }
            if (!f.isGhost()) {
                lastFace = made[k];
            }
        }
    }

    // -------------------------------------------------------------------------------------------
    // Edges.

    // The side running from `from` to `to`, if the mesh has that edge.
    [[nodiscard]] SideRef findSide(VertInd from, VertInd to) const {
        const TriInd first = faceAt[from];
        TriInd face = first;
        do {
            const Face& f = faces[face];
            const int index = f.indexOf(from);
            if (f.v[next(index)] == to) {
                return {face, previous(index)};
            }
            face = f.n[next(index)];
        } while (face != first);
        return {};
    }

    // The sides of the triangles around a vertex.
    [[nodiscard]] std::vector<std::pair<VertInd, VertInd>> sidesAround(VertInd vertex) const {
        std::vector<std::pair<VertInd, VertInd>> sides;
        const TriInd first = faceAt[vertex];
        TriInd face = first;
        do {
            const Face& f = faces[face];
            const int index = f.indexOf(vertex);
            sides.emplace_back(vertex, f.v[next(index)]);
            sides.emplace_back(f.v[next(index)], f.v[previous(index)]);
            face = f.n[next(index)];
        } while (face != first);
        return sides;
    }

    void setConstrained(SideRef side) {
        Face& f = faces[side.face];
        f.setConstrained(side.side, true);
        Face& other = faces[f.n[side.side]];
        other.setConstrained(other.sideTo(side.face), true);
    }

    // Replaces the side's two triangles (x, u, v) and (y, v, u) with (x, u, y) and (y, v, x).
    void flip(SideRef side) {
        const TriInd t = side.face;
        const TriInd n = faces[t].n[side.side];
        const Face ft = faces[t];
        const Face fn = faces[n];
        const int i = side.side;
        const int j = fn.sideTo(t);
        const VertInd x = ft.v[i];
        const VertInd u = ft.v[next(i)];
        const VertInd v = ft.v[previous(i)];
        const VertInd y = fn.v[j];
        // Sides kept from the old triangles, each with its neighbour and flag.
        const int fnOppositeV = fn.indexOf(v);
        const int fnOppositeU = fn.indexOf(u);
        Face& nt = faces[t];
        nt.v = {x, u, y};
        nt.n = {fn.n[fnOppositeV], n, ft.n[previous(i)]};
        nt.constrained = 0;
        nt.setConstrained(0, fn.isConstrained(fnOppositeV));
        nt.setConstrained(2, ft.isConstrained(previous(i)));
        Face& nn = faces[n];
        nn.v = {y, v, x};
        nn.n = {ft.n[next(i)], t, fn.n[fnOppositeU]};
        nn.constrained = 0;
        nn.setConstrained(0, ft.isConstrained(next(i)));
        nn.setConstrained(2, fn.isConstrained(fnOppositeU));
        Face& outerU = faces[nt.n[0]];
        outerU.n[outerU.sideTo(n)] = t;
        Face& outerV = faces[nn.n[0]];
        outerV.n[outerV.sideTo(t)] = n;
        for (const VertInd corner : {x, u, y}) {
            if (corner != kInfinite) {
                faceAt[corner] = t;
            }
        }
        if (v != kInfinite) {
            faceAt[v] = n;
        }
        if (nt.isGhost()) {
            lastFace = n;
        }
    }

    // Flips every edge of the list, and those around each flip, until all are Delaunay. Ghost
    // sides (the hull) and constraint edges stay.
    void restoreDelaunay(std::vector<std::pair<VertInd, VertInd>> edges) {
        while (!edges.empty()) {
            const auto [u, v] = edges.back();
            edges.pop_back();
            if (u == kInfinite || v == kInfinite) {
                continue;
            }
            const SideRef side = findSide(u, v);
            if (side.face == kNone) {
                continue;
            }
            const Face& f = faces[side.face];
            const Face& other = faces[f.n[side.side]];
            if (f.isConstrained(side.side) || f.isGhost() || other.isGhost()) {
                continue;
            }
            const VertInd x = f.v[side.side];
            const VertInd y = other.v[other.sideTo(side.face)];
            if (inCircle(at(x), at(u), at(v), at(y)) <= 0.0) {
                continue;
            }
            flip(side);
            edges.insert(edges.end(), {{u, y}, {y, v}, {v, x}, {x, u}});
        }
    }

    void insertConstraint(VertInd from, VertInd to) {
        std::vector<std::pair<VertInd, VertInd>> work{{canonical[from], canonical[to]}};
        while (!work.empty()) {
            const auto [a, b] = work.back();
            work.pop_back();
            if (a != b) {
                insertConstraintStep(a, b, work);
            }
        }
    }

    // Inserts the constraint from a towards b as far as the first vertex on it, or splits the
    // first constraint it crosses; what remains goes back on `work`.
    void insertConstraintStep(VertInd a, VertInd b, std::vector<std::pair<VertInd, VertInd>>& work) {
        if (const SideRef side = findSide(a, b); side.face != kNone) {
            setConstrained(side);
            return;
        }
        const Point& pa = at(a);
        const Point& pb = at(b);
        const auto sideOf = [&](VertInd vertex) {
            return orient2d(pa, pb, at(vertex));
        };
        const auto onSegment = [&](VertInd vertex, double side) {
            return side == 0.0 && aheadOnLine(pa, pb, at(vertex));
        };
        // The triangle at a that the segment leaves a through, or a vertex next to a on it.
        TriInd face = faceAt[a];
        VertInd right = kInfinite;
        VertInd left = kInfinite;
        const TriInd first = face;
        do {
            const Face& f = faces[face];
            const int index = f.indexOf(a);
            const VertInd x = f.v[next(index)];
            const VertInd y = f.v[previous(index)];
            if (!f.isGhost()) {
                const double sx = sideOf(x);
                const double sy = sideOf(y);
                for (const auto& [vertex, side] : {std::pair{x, sx}, std::pair{y, sy}}) {
                    if (onSegment(vertex, side)) {
                        setConstrained(findSide(a, vertex));
                        work.emplace_back(vertex, b);
                        return;
                    }
                }
                if (sx < 0.0 && sy > 0.0) {
                    right = x;
                    left = y;
                    break;
                }
            }
            face = f.n[next(index)];
        } while (face != first);
        if (right == kInfinite) {
            throw std::logic_error("CDT: a constraint leaves the triangulation");
        }
        // Walk through the crossed triangles to b or the first vertex on the segment.
        std::vector<std::pair<VertInd, VertInd>> crossed;
        VertInd end = kInfinite;
        while (end == kInfinite) {
            const SideRef side = findSide(right, left);
            const Face& f = faces[side.face];
            if (f.isConstrained(side.side)) {
                splitCrossedConstraint(a, b, right, left, work);
                return;
            }
            crossed.emplace_back(right, left);
            const Face& beyond = faces[f.n[side.side]];
            const VertInd w = beyond.v[beyond.sideTo(side.face)];
            const double sw = w == b ? 0.0 : sideOf(w);
            if (sw == 0.0) {
                end = w;
            } else if (sw < 0.0) {
                right = w;
            } else {
                left = w;
            }
        }
        std::vector<std::pair<VertInd, VertInd>> made = removeCrossedEdges(a, end, crossed);
        const SideRef inserted = findSide(a, end);
        if (inserted.face == kNone) {
            throw std::logic_error("CDT: a constraint edge was not made");
        }
        setConstrained(inserted);
        restoreDelaunay(std::move(made));
        if (end != b) {
            work.emplace_back(end, b);
        }
    }

    // Flips the edges crossed by the segment from a to b away, and returns the edges made.
    std::vector<std::pair<VertInd, VertInd>> removeCrossedEdges(VertInd a, VertInd b,
                                                               const std::vector<std::pair<VertInd, VertInd>>& crossed) {
        const auto sideOf = [&](VertInd vertex) {
            return orient2d(at(a), at(b), at(vertex));
        };
        // A queue: edges that cannot be flipped yet go to its back.
        std::vector<std::pair<VertInd, VertInd>> queue(crossed.begin(), crossed.end());
        std::vector<std::pair<VertInd, VertInd>> made;
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const auto [u, v] = queue[head];
            const SideRef side = findSide(u, v);
            const Face& f = faces[side.face];
            const Face& other = faces[f.n[side.side]];
            const VertInd x = f.v[side.side];
            const VertInd y = other.v[other.sideTo(side.face)];
            // Flippable when the quadrilateral is convex: u and v strictly on either side of xy.
            const double su = orient2d(at(x), at(y), at(u));
            const double sv = orient2d(at(x), at(y), at(v));
            if (!((su < 0.0 && sv > 0.0) || (su > 0.0 && sv < 0.0))) {
                queue.emplace_back(u, v);
                continue;
            }
            flip(side);
            const double sx = x == a || x == b ? 0.0 : sideOf(x);
            const double sy = y == a || y == b ? 0.0 : sideOf(y);
            if ((sx < 0.0 && sy > 0.0) || (sx > 0.0 && sy < 0.0)) {
                queue.emplace_back(x, y);
            } else if (!((x == a && y == b) || (x == b && y == a))) {
                made.emplace_back(x, y);
            }
        }
        return made;
    }

    // The segment from a to b crosses the constraint edge between `right` and `left`: a vertex is
    // made where they cross, splitting that edge, and the two halves of the segment go on `work`.
    void splitCrossedConstraint(VertInd a, VertInd b, VertInd right, VertInd left,
                                std::vector<std::pair<VertInd, VertInd>>& work) {
        const Point& pa = at(a);
        const Point& pb = at(b);
        const Point& pr = at(right);
        const Point& pl = at(left);
        const double sr = orient2d(pa, pb, pr);
        const double sl = orient2d(pa, pb, pl);
        const double t = sr / (sr - sl);
        const Point crossing{pr[0] + t * (pl[0] - pr[0]), pr[1] + t * (pl[1] - pr[1])};
        // The crossing is rounded. Where rounding puts it so close to an end of the crossed edge
        // that it falls outside the two triangles at that edge, the constraint bends through that
        // end instead.
        const auto distance = [&](const Point& end) {
            return std::hypot(end[0] - crossing[0], end[1] - crossing[1]);
        };
        VertInd middle = distance(pr) <= distance(pl) ? right : left;
        if (at(middle) != crossing) {
            if (refuseCrossings) {
                throw CrossingEdgesError();
            }
            const VertInd made = addVertex(crossing);
            const SideRef side = findSide(right, left);
            try {
                fillCavity(made, {side.face, faces[side.face].n[side.side]}, side);
                middle = made;
                // Off the crossed edge by its rounding, the new vertex may leave sides around it
                // that are not Delaunay: flip them.
                restoreDelaunay(sidesAround(made));
            } catch (const std::runtime_error&) {
                removeLastVertex();
            }
        }
        work.emplace_back(middle, b);
        work.emplace_back(a, middle);
    }

    VertInd addVertex(const Point& point) {
        const auto vertex = static_cast<VertInd>(vertices.size());
        vertices.push_back(point);
        canonical.push_back(vertex);
        faceAt.push_back(kNone);
        return vertex;
    }

    void removeLastVertex() {
        vertices.pop_back();
        canonical.pop_back();
        faceAt.pop_back();
    }

    // -------------------------------------------------------------------------------------------
    // Erasure and output.

    std::vector<int> depths;

    // The number of constraint edges crossed on the way from outside to every triangle: the
    // ghosts lie at depth 0.
    void computeDepths() {
        depths.assign(faces.size(), -1);
        // The triangles in the order their depth was set, so by depth: a breadth-first queue.
        std::vector<TriInd> border;
        border.reserve(faces.size());
        for (TriInd face = 0; face < faces.size(); ++face) {
            if (faces[face].isGhost() && depths[face] == -1) {
                flood(face, 0, border);
            }
        }
        for (std::size_t head = 0; head < border.size(); ++head) {
            const TriInd face = border[head];
            const int depth = depths[face] + 1;
            for (int side = 0; side < 3; ++side) {
                const TriInd beyond = faces[face].n[side];
                if (depths[beyond] == -1) {
                    flood(beyond, depth, border);
                }
            }
        }
    }

    void flood(TriInd start, int depth, std::vector<TriInd>& border) {
        std::vector<TriInd>& stack = cavityScratch;
        stack.assign(1, start);
        depths[start] = depth;
        while (!stack.empty()) {
            const TriInd face = stack.back();
            stack.pop_back();
            border.push_back(face);
            for (int side = 0; side < 3; ++side) {
                const TriInd beyond = faces[face].n[side];
                if (!faces[face].isConstrained(side) && depths[beyond] == -1) {
                    depths[beyond] = depth;
                    stack.push_back(beyond);
                }
            }
        }
    }

    [[nodiscard]] bool isKept(TriInd face) const {
        return !faces[face].isGhost() && (!erased || depths[face] % 2 == 1);
    }
};

Engine::Engine() : m_private(std::make_unique<Private>()) {}

Engine::~Engine() = default;

void Engine::insertVertices(const std::vector<Point>& points) {
    Private& p = *m_private;
    if (p.erased) {
        throw std::logic_error("CDT: vertices inserted after the outer triangles were erased");
    }
    for (const Point& point : points) {
        if (!std::isfinite(point[0]) || !std::isfinite(point[1])) {
            throw std::invalid_argument("CDT: a vertex coordinate is not finite");
        }
    }
    std::vector<VertInd> added;
    added.reserve(points.size());
    // With the ghosts, n vertices make 2n - 2 triangles.
    p.faces.reserve(2 * (p.vertices.size() + points.size()) + 2);
    for (const Point& point : points) {
        added.push_back(p.addVertex(point));
    }
    if (p.planar) {
        p.insertInOrder(std::move(added));
        return;
    }
    p.addUntilPlanar(added);
}

void Engine::insertEdges(const EdgeVec& edges, CrossingEdges crossings) {
    Private& p = *m_private;
    p.refuseCrossings = crossings == CrossingEdges::Refuse;
    if (p.erased) {
        throw std::logic_error("CDT: edges inserted after the outer triangles were erased");
    }
    for (const Edge& edge : edges) {
        if (edge.v2() >= p.vertices.size()) {
            throw std::out_of_range("CDT: an edge names a vertex that was not inserted");
        }
    }
    for (const Edge& edge : edges) {
        if (p.canonical[edge.v1()] == p.canonical[edge.v2()]) {
            continue;
        }
        if (p.planar) {
            p.insertConstraint(edge.v1(), edge.v2());
        } else {
            p.waitingEdges.emplace_back(edge.v1(), edge.v2());
        }
    }
}

void Engine::eraseOuterTrianglesAndHoles() {
    Private& p = *m_private;
    if (p.planar) {
        p.computeDepths();
    }
    p.erased = true;
}

const std::vector<Point>& Engine::vertices() const noexcept {
    return m_private->vertices;
}

TriangleVec Engine::triangles() const {
    const Private& p = *m_private;
    std::vector<TriInd> index(p.faces.size(), noNeighbor);
    TriInd count = 0;
    for (TriInd face = 0; face < p.faces.size(); ++face) {
        if (p.isKept(face)) {
            index[face] = count++;
        }
    }
    TriangleVec triangles(count);
    for (TriInd face = 0; face < p.faces.size(); ++face) {
        if (index[face] == noNeighbor) {
            continue;
        }
        Triangle& triangle = triangles[index[face]];
        for (int i = 0; i < 3; ++i) {
            triangle.vertices[i] = p.faces[face].v[i];
            triangle.neighbors[i] = index[p.faces[face].n[i]];
        }
    }
    return triangles;
}

} // namespace CDT::detail
