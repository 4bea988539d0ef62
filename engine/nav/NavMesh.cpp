#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "engine/core/Log.h"

namespace engine {

static_assert(sizeof(dtPolyRef) == sizeof(uint32_t), "NavPath keeps polygon references as 32 bits");

namespace {

constexpr int kMaxPathPolygons = 256;
constexpr int kMaxCorners = 256;
constexpr int kQueryNodes = 4096;
constexpr size_t kMaxCachedCorridors = 4096;
constexpr uint32_t kFileMagic = 0x5641'4E41;  // "ANAV"
constexpr uint32_t kFileVersion = 1;

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

struct CorridorKey {
    uint32_t start = 0, end = 0;
    uint16_t flags = 0;
    bool operator==(const CorridorKey&) const = default;
};
struct CorridorKeyHash {
    size_t operator()(const CorridorKey& k) const {
        uint64_t h = (uint64_t(k.start) << 32) ^ (uint64_t(k.end) * 0x9E3779B97F4A7C15ull) ^ k.flags;
        return std::hash<uint64_t>{}(h);
    }
};
// The corridors searched so far: open addressing over a fixed table, their polygons packed in
// one slab. Both are made at the first search and never grow, so a search after the warm-up
// allocates nothing; when the table is half full or the slab cannot take a corridor, the cache
// starts over.
class CorridorCache {
public:
    struct Entry {
        CorridorKey key;
        uint32_t offset = 0;
        uint32_t count = 0;  // 0 when no route
        bool partial = false;
        bool used = false;
    };
    static constexpr size_t kSlots = 2 * kMaxCachedCorridors;  // a power of two
    static constexpr size_t kSlab = kMaxCachedCorridors * 32;

    const Entry* Find(const CorridorKey& key) const {
        if (table_.empty()) return nullptr;
        for (size_t i = CorridorKeyHash{}(key) & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
            const Entry& e = table_[i];
            if (!e.used) return nullptr;
            if (e.key == key) return &e;
        }
    }
    const Entry& Add(const CorridorKey& key, const uint32_t* polygons, int count, bool partial) {
        if (table_.empty()) {
            table_.resize(kSlots);
            slab_.reserve(kSlab);
        }
        if (size_ >= kMaxCachedCorridors || slab_.size() + size_t(count) > kSlab) Clear();
        size_t i = CorridorKeyHash{}(key) & (kSlots - 1);
        while (table_[i].used) i = (i + 1) & (kSlots - 1);
        Entry& e = table_[i];
        e = {key, uint32_t(slab_.size()), uint32_t(count), partial, true};
        slab_.insert(slab_.end(), polygons, polygons + count);
        ++size_;
        return e;
    }
    std::span<const uint32_t> Polygons(const Entry& e) const { return {slab_.data() + e.offset, e.count}; }
    void Clear() {
        std::fill(table_.begin(), table_.end(), Entry{});
        slab_.clear();
        size_ = 0;
    }

private:
    std::vector<Entry> table_;
    std::vector<uint32_t> slab_;
    size_t size_ = 0;
};

struct NearestMemo {
    bool valid = false;
    Vector3 point;
    uint16_t flags = 0;
    uint32_t ref = 0;
    Vector3 nearest;
};


// Answers, without walking the mesh, the flat moves whose walk provably reaches their end: a move
// that starts inside a polygon and ends inside it, or crosses shared edges from polygon to
// neighbour and ends inside the last. "Inside" is with kMargin to spare on every side, so the mesh's own float
// sums (its start look and its walk) cannot come out otherwise:
// - the start look finds the start's polygon with the start's own x and z: the start lies under
//   that polygon within the climb of every height of its surface, and at least kMargin from every
//   other polygon (of any area, on any floor), which the look therefore ranks after it;
// - the walk leaves each polygon through a shared edge at a point kMargin or more from the lines
//   of the other edges of both polygons, so no other edge is taken for it, and the end lies
//   inside the last polygon, so the walk stops there having reached the end.
// Polygons are looked up through square cells, each listing the polygons whose bounds come
// within kMargin of it.
class InteriorIndex {
public:
    static constexpr double kMargin = 0.01;
    static constexpr double kCellSize = 1.0;
    static constexpr size_t kMaxCells = size_t(1) << 20;
    // Shared edges a move may cross before it is left to the walk.
    static constexpr int kMaxCrossings = 8;

    void Build(const dtNavMesh& mesh, float agentHeight) {
        *this = InteriorIndex{};
        float climb = FLT_MAX;
        for (int ti = 0; ti < mesh.getMaxTiles(); ++ti) {
            const dtMeshTile* tile = mesh.getTile(ti);
            if (!tile || !tile->header) continue;
            climb = std::min(climb, tile->header->walkableClimb);
            const int base = int(polygons_.size());
            for (int pi = 0; pi < tile->header->polyCount; ++pi) {
                const dtPoly& poly = tile->polys[pi];
                Polygon record;
                record.flags = poly.flags;
                record.firstEdge = uint32_t(edges_.size());
                record.lowest = FLT_MAX;
                record.highest = -FLT_MAX;
                std::array<double, 2> points[DT_VERTS_PER_POLYGON];
                const int count = poly.vertCount;
                for (int v = 0; v < count; ++v) {
                    const float* at = &tile->verts[size_t(poly.verts[v]) * 3];
                    points[v] = {double(at[0]), double(at[2])};
                    record.lowest = std::min(record.lowest, at[1]);
                    record.highest = std::max(record.highest, at[1]);
                    record.minX = std::min(record.minX, points[v][0]), record.maxX = std::max(record.maxX, points[v][0]);
                    record.minZ = std::min(record.minZ, points[v][1]), record.maxZ = std::max(record.maxZ, points[v][1]);
                }
                if (poly.getType() == DT_POLYTYPE_GROUND && tile->detailMeshes) {
                    const dtPolyDetail& detail = tile->detailMeshes[pi];
                    for (unsigned v = 0; v < detail.vertCount; ++v) {
                        const float y = tile->detailVerts[size_t(detail.vertBase + v) * 3 + 1];
                        record.lowest = std::min(record.lowest, y);
                        record.highest = std::max(record.highest, y);
                    }
                }
                double area = 0;
                for (int i = 0, j = count - 1; i < count; j = i++)
                    area += points[j][0] * points[i][1] - points[i][0] * points[j][1];
                // Detour keeps its ground polygons convex; the winding is read from the area's sign.
                record.convex = poly.getType() == DT_POLYTYPE_GROUND && count >= 3 && std::fabs(area) > 1e-9;
                if (record.convex) {
                    const double sign = area > 0 ? 1 : -1;
                    for (int i = 0, j = count - 1; i < count; j = i++) {
                        const auto& a = points[j];
                        const auto& b = points[i];
                        const double length = std::hypot(b[0] - a[0], b[1] - a[1]);
                        Edge edge;
                        if (length > 0) {
                            // Signed distance from the edge's line, positive inside.
                            edge.nx = -sign * (b[1] - a[1]) / length;
                            edge.nz = sign * (b[0] - a[0]) / length;
                            edge.offset = edge.nx * a[0] + edge.nz * a[1];
                        } else {
                            edge.nx = edge.nz = edge.offset = 0;  // no line: every point is on it
                        }
                        // Detour's edge j runs from vertex j to vertex j + 1.
                        const unsigned short neighbour = poly.neis[j];
                        edge.neighbour = neighbour != 0 && !(neighbour & DT_EXT_LINK) ? base + int(neighbour) - 1 : -1;
                        edges_.push_back(edge);
                    }
                }
                record.edgeCount = uint8_t(edges_.size() - record.firstEdge);
                polygons_.push_back(record);
            }
        }
        // The start look's narrow box is as high as the agent: it must reach a surface the
        // climb reaches.
        if (polygons_.empty() || !(climb < agentHeight)) {
            *this = InteriorIndex{};
            return;
        }
        climb_ = climb;
        double minX = DBL_MAX, maxX = -DBL_MAX, minZ = DBL_MAX, maxZ = -DBL_MAX;
        for (const Polygon& p : polygons_) {
            minX = std::min(minX, p.minX), maxX = std::max(maxX, p.maxX);
            minZ = std::min(minZ, p.minZ), maxZ = std::max(maxZ, p.maxZ);
        }
        cellSize_ = kCellSize;
        for (;;) {
            columns_ = int(std::ceil((maxX - minX) / cellSize_)) + 1;
            rows_ = int(std::ceil((maxZ - minZ) / cellSize_)) + 1;
            if (size_t(columns_) * size_t(rows_) <= kMaxCells) break;
            cellSize_ *= 2;
        }
        originX_ = minX;
        originZ_ = minZ;
        const size_t cells = size_t(columns_) * size_t(rows_);
        std::vector<std::vector<int32_t>> lists(cells);
        for (size_t i = 0; i < polygons_.size(); ++i) {
            const Polygon& p = polygons_[i];
            const int c0 = std::max(0, int(std::floor((p.minX - kMargin - originX_) / cellSize_)));
            const int c1 = std::min(columns_ - 1, int(std::floor((p.maxX + kMargin - originX_) / cellSize_)));
            const int r0 = std::max(0, int(std::floor((p.minZ - kMargin - originZ_) / cellSize_)));
            const int r1 = std::min(rows_ - 1, int(std::floor((p.maxZ + kMargin - originZ_) / cellSize_)));
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) lists[size_t(r) * size_t(columns_) + size_t(c)].push_back(int32_t(i));
        }
        cellStart_.assign(cells + 1, 0);
        for (size_t c = 0; c < cells; ++c) {
            cellStart_[c + 1] = cellStart_[c] + uint32_t(lists[c].size());
            cellPolygons_.insert(cellPolygons_.end(), lists[c].begin(), lists[c].end());
        }
    }

    // True when the walk of a flat move from `from` to `to` over polygons of the flags provably
    // reaches `to` (see the class comment); false when unsure.
    bool Reaches(Vector3 from, Vector3 to, uint16_t flags) const {
        const int32_t start = PolygonUnder(from);
        if (start < 0) return false;
        const Polygon& first = polygons_[size_t(start)];
        if (!(first.flags & flags)) return false;
        // Within the climb of every height of the surface, a little to spare for rounding.
        const float reach = climb_ - 1e-3f;
        if (!(from.y >= first.highest - reach && from.y <= first.lowest + reach)) return false;
        const double ex = to.x, ez = to.z;
        if (!std::isfinite(ex) || !std::isfinite(ez)) return false;
        const double fx = from.x, fz = from.z, dx = ex - fx, dz = ez - fz;
        int32_t current = start, previous = -1;
        for (int crossed = 0;; ++crossed) {
            const Polygon& here = polygons_[size_t(current)];
            if (Inside(here, ex, ez, -1)) return true;
            if (crossed == kMaxCrossings) return false;
            // The edge the move leaves through: the first whose line it crosses going out (the
            // walk measures every polygon's crossings along the whole move from its start).
            int exit = -1;
            double leaving = DBL_MAX;
            for (uint32_t k = here.firstEdge; k < here.firstEdge + here.edgeCount; ++k) {
                const Edge& edge = edges_[k];
                const double towards = edge.nx * dx + edge.nz * dz;  // change of the distance over the move
                if (towards >= 0) continue;
                const double s = (edge.offset - edge.nx * fx - edge.nz * fz) / towards;
                if (s < leaving) leaving = s, exit = int(k);
            }
            if (exit < 0) return false;
            const int32_t next = edges_[size_t(exit)].neighbour;
            if (next < 0 || next == previous) return false;
            const Polygon& there = polygons_[size_t(next)];
            if (!(there.flags & flags)) return false;
            const double cx = fx + dx * leaving, cz = fz + dz * leaving;
            // The crossing is clear of the lines of every other edge of this polygon...
            if (!Inside(here, cx, cz, exit)) return false;
            // ...and of the next one's, but for its side of the shared edge (the one the
            // crossing lies on).
            int onLine = 0;
            for (uint32_t k = there.firstEdge; k < there.firstEdge + there.edgeCount; ++k) {
                const Edge& edge = edges_[k];
                const double d = edge.nx * cx + edge.nz * cz - edge.offset;
                if (d >= kMargin) continue;
                if (std::fabs(d) > 1e-4 || edge.neighbour != current) return false;
                ++onLine;
            }
            if (onLine != 1) return false;
            previous = current;
            current = next;
        }
    }

private:
    struct Edge {
        double nx = 0, nz = 0, offset = 0;
        int32_t neighbour = -1;  // the polygon across, for an edge inside the tile, else -1
    };
    struct Polygon {
        uint16_t flags = 0;
        bool convex = false;
        uint8_t edgeCount = 0;
        uint32_t firstEdge = 0;
        float lowest = 0, highest = 0;  // the surface's height range (detail vertices included)
        double minX = DBL_MAX, maxX = -DBL_MAX, minZ = DBL_MAX, maxZ = -DBL_MAX;
    };

    // Whether x, z lies at least kMargin inside every edge's line of the polygon but `skip`.
    bool Inside(const Polygon& p, double x, double z, int skip) const {
        if (!p.convex) return false;
        for (uint32_t k = p.firstEdge; k < p.firstEdge + p.edgeCount; ++k) {
            if (int(k) == skip) continue;
            const Edge& edge = edges_[k];
            if (edge.nx * x + edge.nz * z - edge.offset < kMargin) return false;
        }
        return true;
    }

    // The polygon that holds the point at least kMargin inside while every other polygon near
    // is at least kMargin away from it; -1 when there is none.
    int32_t PolygonUnder(Vector3 point) const {
        if (cellStart_.empty()) return -1;
        const double x = point.x, z = point.z;
        const double u = (x - originX_) / cellSize_, v = (z - originZ_) / cellSize_;
        // Written so that NaN and infinite coordinates fall outside.
        if (!(u >= 0 && u < double(columns_) && v >= 0 && v < double(rows_))) return -1;
        const size_t cell = size_t(v) * size_t(columns_) + size_t(u);
        int32_t found = -1;
        for (uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
            const int32_t index = cellPolygons_[i];
            const Polygon& p = polygons_[size_t(index)];
            if (x < p.minX - kMargin || x > p.maxX + kMargin || z < p.minZ - kMargin || z > p.maxZ + kMargin) continue;
            if (!p.convex) return -1;
            if (Inside(p, x, z, -1)) {
                if (found >= 0) return -1;
                found = index;
                continue;
            }
            // Not inside: it must be kMargin away, outside one edge's line by that much.
            bool away = false;
            for (uint32_t k = p.firstEdge; k < p.firstEdge + p.edgeCount && !away; ++k) {
                const Edge& edge = edges_[k];
                away = edge.nx * x + edge.nz * z - edge.offset <= -kMargin;
            }
            if (!away) return -1;
        }
        return found;
    }

    std::vector<Polygon> polygons_;
    std::vector<Edge> edges_;
    std::vector<uint32_t> cellStart_;
    std::vector<int32_t> cellPolygons_;
    double originX_ = 0, originZ_ = 0, cellSize_ = kCellSize;
    float climb_ = 0;
    int columns_ = 0, rows_ = 0;
};

}  // namespace

struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    std::array<uint16_t, NavMaxArea + 1> areaFlag{};  // polygon flag bit of each area, 0 when unused
    mutable CorridorCache corridors;
    mutable std::array<NearestMemo, 2> memo;  // [0] path starts, [1] path ends and destinations
    mutable int lastMask = 0;
    mutable uint16_t lastFlags = 0;
    mutable bool lastValid = false;
    mutable int64_t searches = 0;
    InteriorIndex interior;

    ~Impl() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

void NavMeshSource::AddTriangle(Vector3 a, Vector3 b, Vector3 c, int area) {
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    indices.insert(indices.end(), {base, base + 1, base + 2});
    areas.push_back(static_cast<uint8_t>(std::clamp(area, 0, 255)));
}

void NavMeshSource::AddRectangle(Vector3 center, Vector2 size, int area) {
    float hx = size.x * 0.5f, hz = size.y * 0.5f;
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {center + Vector3{-hx, 0, -hz}, center + Vector3{hx, 0, -hz},
                                     center + Vector3{hx, 0, hz}, center + Vector3{-hx, 0, hz}});
    // Counter-clockwise seen from above, so the faces point up.
    indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    uint8_t a = static_cast<uint8_t>(std::clamp(area, 0, 255));
    areas.insert(areas.end(), {a, a});
}

NavMeshBuildSettings DefaultNavMeshBuildSettings() {
    NavMeshBuildSettings s;
    s.cellSize = 0.2f;
    s.cellHeight = 0.1f;
    s.agentRadius = 0.5f;
    s.agentHeight = 2.0f;
    s.agentMaxClimb = 0.4f;
    s.agentMaxSlope = 45.0f;
    s.regionMinSize = 8;
    s.regionMergeSize = 20;
    s.edgeMaxLength = 12.0f;
    s.edgeMaxError = 1.3f;
    s.detailSampleDistance = 6.0f;
    s.detailSampleMaxError = 1.0f;
    s.endpointSearchRadius = 2.0f;
    return s;
}

NavMesh::NavMesh() : settings(DefaultNavMeshBuildSettings()) {}
NavMesh::~NavMesh() = default;

void NavMesh::Clear() {
    impl.reset();
    ++version;
}

bool NavMesh::IsEmpty() const { return !impl; }

int NavMesh::PolygonCount() const {
    if (!impl) return 0;
    const dtNavMesh* m = impl->mesh;
    const dtMeshTile* tile = m->getTile(0);
    return tile && tile->header ? tile->header->polyCount : 0;
}

int64_t NavMesh::CorridorSearchCount() const { return impl ? impl->searches : 0; }

void* NavMesh::DetourMesh() const { return impl ? impl->mesh : nullptr; }
void* NavMesh::DetourQuery() const { return impl ? impl->query : nullptr; }

bool NavMesh::Fail(std::string_view sceneName, std::string_view reason) {
    impl.reset();
    Log::Error("Navigation mesh of scene '" + std::string(sceneName) + "' was not built: " +
               std::string(reason));
    return false;
}

namespace {

// Returns the first problem with the settings, or an empty string.
std::string CheckSettings(const NavMeshBuildSettings& s) {
    auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    auto nonNegative = [](float v) { return std::isfinite(v) && v >= 0; };
    if (!positive(s.cellSize)) return "cell size must be positive";
    if (!positive(s.cellHeight)) return "cell height must be positive";
    if (!nonNegative(s.agentRadius)) return "agent radius must not be negative";
    if (!positive(s.agentHeight)) return "agent height must be positive";
    if (!nonNegative(s.agentMaxClimb)) return "agent climb must not be negative";
    if (!(s.agentMaxSlope >= 0 && s.agentMaxSlope < 90)) return "agent slope must be 0 to 89 degrees";
    if (s.regionMinSize < 0 || s.regionMergeSize < 0) return "region sizes must not be negative";
    if (!nonNegative(s.edgeMaxLength)) return "edge length must not be negative";
    if (!nonNegative(s.edgeMaxError)) return "edge error must not be negative";
    if (!nonNegative(s.detailSampleDistance) || !nonNegative(s.detailSampleMaxError))
        return "detail sampling must not be negative";
    if (!positive(s.endpointSearchRadius)) return "endpoint search radius must be positive";
    return {};
}

std::string CheckSource(const NavMeshSource& src) {
    if (src.vertices.empty() || src.indices.empty()) return "no walkable geometry";
    if (src.indices.size() % 3 != 0) return "triangle index count is not a multiple of 3";
    size_t triangles = src.indices.size() / 3;
    if (src.areas.size() != triangles) return "there must be one area type per triangle";
    for (size_t i = 0; i < src.vertices.size(); ++i)
        if (!Finite(src.vertices[i])) return "vertex " + std::to_string(i) + " is not a finite position";
    for (size_t i = 0; i < src.indices.size(); ++i)
        if (src.indices[i] < 0 || size_t(src.indices[i]) >= src.vertices.size())
            return "triangle " + std::to_string(i / 3) + " uses missing vertex " + std::to_string(src.indices[i]);
    for (size_t i = 0; i < triangles; ++i)
        if (src.areas[i] > NavMaxArea)
            return "triangle " + std::to_string(i) + " has area type " + std::to_string(src.areas[i]) +
                   " (0 to 31 allowed)";
    for (size_t i = 0; i < src.obstacles.size(); ++i) {
        const NavObstacleBox& b = src.obstacles[i];
        if (!Finite(b.center) || !Finite(b.halfExtents) || !std::isfinite(b.yawDegrees) ||
            b.halfExtents.x < 0 || b.halfExtents.y < 0 || b.halfExtents.z < 0)
            return "obstacle " + std::to_string(i) + " is not a finite box";
    }
    return {};
}

}  // namespace

bool NavMesh::Build(const NavMeshSource& src, const NavMeshBuildSettings& s, std::string_view sceneName) {
    Clear();
    settings = s;
    if (std::string problem = CheckSettings(s); !problem.empty()) return Fail(sceneName, problem);
    if (std::string problem = CheckSource(src); !problem.empty()) return Fail(sceneName, problem);

    auto next = std::make_unique<Impl>();
    // Give each area type in use one polygon flag bit: Detour filters on 16 flag bits, the game
    // names up to 32 areas, and a level uses only a few of them.
    int usedFlags = 0;
    for (uint8_t area : src.areas) {
        if (next->areaFlag[area] != 0) continue;
        if (usedFlags == 16) return Fail(sceneName, "more than 16 different area types");
        next->areaFlag[area] = static_cast<uint16_t>(1u << usedFlags++);
    }

    const int nv = static_cast<int>(src.vertices.size());
    const int nt = static_cast<int>(src.indices.size() / 3);
    std::vector<float> verts(size_t(nv) * 3);
    for (int i = 0; i < nv; ++i) {
        verts[size_t(i) * 3 + 0] = src.vertices[size_t(i)].x;
        verts[size_t(i) * 3 + 1] = src.vertices[size_t(i)].y;
        verts[size_t(i) * 3 + 2] = src.vertices[size_t(i)].z;
    }

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
    cfg.maxSimplificationError = s.edgeMaxError;
    cfg.minRegionArea = s.regionMinSize * s.regionMinSize;
    cfg.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : s.cellSize * s.detailSampleDistance;
    cfg.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    cfg.bmax[1] += s.agentHeight;  // room above the highest surface
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width < 1 || cfg.height < 1) return Fail(sceneName, "walkable geometry has no horizontal extent");
    if (int64_t(cfg.width) * cfg.height > int64_t(4096) * 4096)
        return Fail(sceneName, "level is too large for the cell size");

    rcContext ctx(false);
    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return Fail(sceneName, "out of memory for the heightfield");

    // Slope test first, then the surface's own area type (shifted by one: Recast's 0 is "not walkable").
    std::vector<unsigned char> triAreas(size_t(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, src.indices.data(), nt, triAreas.data());
    for (int i = 0; i < nt; ++i)
        if (triAreas[size_t(i)] != RC_NULL_AREA) triAreas[size_t(i)] = static_cast<unsigned char>(src.areas[size_t(i)] + 1);
    if (!rcRasterizeTriangles(&ctx, verts.data(), nv, src.indices.data(), triAreas.data(), nt, *solid, cfg.walkableClimb))
        return Fail(sceneName, "walkable geometry could not be rasterized");
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return Fail(sceneName, "out of memory for the compact heightfield");
    solid.reset();

    // Obstacles carve before erosion so the agent radius keeps walkers off them too. The box
    // reaches down by the climb height so it also carves the floor it stands on.
    for (const NavObstacleBox& box : src.obstacles) {
        float rad = box.yawDegrees * 3.14159265358979f / 180.0f;
        float c = std::cos(rad), sn = std::sin(rad);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        float quad[12];
        for (int k = 0; k < 4; ++k) {
            float lx = corners[k][0] * box.halfExtents.x, lz = corners[k][1] * box.halfExtents.z;
            // Turn about +y (left-handed, y up): x' = x cos + z sin, z' = -x sin + z cos.
            quad[k * 3 + 0] = box.center.x + lx * c + lz * sn;
            quad[k * 3 + 1] = box.center.y;
            quad[k * 3 + 2] = box.center.z - lx * sn + lz * c;
        }
        rcMarkConvexPolyArea(&ctx, quad, 4, box.center.y - box.halfExtents.y - s.agentMaxClimb,
                             box.center.y + box.halfExtents.y, RC_NULL_AREA, *chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return Fail(sceneName, "agent radius could not be applied");
    if (!rcBuildDistanceField(&ctx, *chf) || !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return Fail(sceneName, "walkable regions could not be built");

    RecastPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return Fail(sceneName, "outlines could not be built");
    RecastPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return Fail(sceneName, "polygons could not be built");
    if (pmesh->npolys == 0)
        return Fail(sceneName, "no walkable surface is left (too steep, too small or covered by obstacles)");
    RecastPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return Fail(sceneName, "height detail could not be built");

    for (int i = 0; i < pmesh->npolys; ++i) {
        unsigned char area = static_cast<unsigned char>(pmesh->areas[i] - 1);
        pmesh->areas[i] = area;
        pmesh->flags[i] = next->areaFlag[area];
    }

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize))
        return Fail(sceneName, "mesh data could not be created (too many vertices for one mesh)");

    next->mesh = dtAllocNavMesh();
    if (!next->mesh || dtStatusFailed(next->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return Fail(sceneName, "mesh could not be initialised");
    }
    next->query = dtAllocNavMeshQuery();
    if (!next->query || dtStatusFailed(next->query->init(next->mesh, kQueryNodes)))
        return Fail(sceneName, "mesh queries could not be initialised");
    next->interior.Build(*next->mesh, s.agentHeight);
    impl = std::move(next);
    return true;
}

namespace {
template <class T>
void Put(std::ofstream& out, const T& v) { out.write(reinterpret_cast<const char*>(&v), sizeof(T)); }
template <class T>
bool Get(std::ifstream& in, T& v) { return bool(in.read(reinterpret_cast<char*>(&v), sizeof(T))); }
}  // namespace

bool NavMesh::Save(const std::string& path) const {
    const dtMeshTile* tile = impl ? static_cast<const dtNavMesh*>(impl->mesh)->getTile(0) : nullptr;
    if (!tile || !tile->data) {
        Log::Error("Navigation mesh was not saved to '" + path + "': the mesh is empty");
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    Put(out, kFileMagic);
    Put(out, kFileVersion);
    Put(out, settings);
    Put(out, impl->areaFlag);
    Put(out, static_cast<uint32_t>(tile->dataSize));
    out.write(reinterpret_cast<const char*>(tile->data), tile->dataSize);
    if (!out) {
        Log::Error("Navigation mesh was not saved to '" + path + "': write failed");
        return false;
    }
    return true;
}

bool NavMesh::Load(const std::string& path, std::string_view sceneName) {
    Clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(sceneName, "file '" + path + "' could not be opened");
    uint32_t magic = 0, fileVersion = 0, size = 0;
    auto next = std::make_unique<Impl>();
    NavMeshBuildSettings loaded{};
    if (!Get(in, magic) || magic != kFileMagic || !Get(in, fileVersion) || fileVersion != kFileVersion ||
        !Get(in, loaded) || !Get(in, next->areaFlag) || !Get(in, size) || size == 0 || size > (1u << 30))
        return Fail(sceneName, "file '" + path + "' is not a navigation mesh");
    if (!CheckSettings(loaded).empty()) return Fail(sceneName, "file '" + path + "' is not a navigation mesh");
    unsigned char* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    if (!data || !in.read(reinterpret_cast<char*>(data), size)) {
        dtFree(data);
        return Fail(sceneName, "file '" + path + "' is truncated");
    }
    next->mesh = dtAllocNavMesh();
    if (!next->mesh || dtStatusFailed(next->mesh->init(data, int(size), DT_TILE_FREE_DATA))) {
        dtFree(data);
        return Fail(sceneName, "file '" + path + "' holds no valid mesh data");
    }
    next->query = dtAllocNavMeshQuery();
    if (!next->query || dtStatusFailed(next->query->init(next->mesh, kQueryNodes)))
        return Fail(sceneName, "mesh queries could not be initialised");
    next->interior.Build(*next->mesh, loaded.agentHeight);
    settings = loaded;
    impl = std::move(next);
    return true;
}

uint16_t NavMesh::IncludeFlags(int areaMask) const {
    if (!impl) return 0;
    if (impl->lastValid && impl->lastMask == areaMask) return impl->lastFlags;
    uint16_t flags = 0;
    uint32_t mask = static_cast<uint32_t>(areaMask);
    for (int a = 0; a <= NavMaxArea; ++a)
        if (mask & (1u << a)) flags = static_cast<uint16_t>(flags | impl->areaFlag[size_t(a)]);
    impl->lastMask = areaMask;
    impl->lastFlags = flags;
    impl->lastValid = true;
    return flags;
}

namespace {

dtQueryFilter MakeFilter(uint16_t includeFlags) {
    dtQueryFilter filter;
    filter.setIncludeFlags(includeFlags);
    filter.setExcludeFlags(0);
    return filter;
}

int PolygonArea(const dtNavMesh* mesh, dtPolyRef ref) {
    unsigned char area = 0;
    return dtStatusSucceed(mesh->getPolyArea(ref, &area)) ? area : -1;
}

}  // namespace

bool NavMesh::SamplePosition(Vector3 point, float maxDistance, int areaMask, NavHit& hit) const {
    if (!impl || !Finite(point) || !(maxDistance > 0)) return false;
    float d = std::min(maxDistance, 1e6f);
    uint16_t flags = IncludeFlags(areaMask);
    if (flags == 0) return false;
    dtQueryFilter filter = MakeFilter(flags);
    const float center[3] = {point.x, point.y, point.z};
    const float extents[3] = {d, d, d};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(impl->query->findNearestPoly(center, extents, &filter, &ref, nearest)) || !ref) return false;
    Vector3 found{nearest[0], nearest[1], nearest[2]};
    float distance = Vector3::Distance(found, point);
    if (distance > d) return false;
    hit.position = found;
    hit.normal = Vector3::Zero();
    hit.distance = distance;
    hit.area = PolygonArea(impl->mesh, ref);
    return true;
}

// The walk behind Raycast and RaycastFlat: false when the ray stops at once (a start off the
// mesh, an empty mesh, a NaN point); otherwise the walk's end (its height the ray's), whether an
// edge stopped it, that edge's normal and the last polygon visited.
bool NavMesh::WalkRay(Vector3 from, Vector3 to, int areaMask, Vector3& start, Vector3& end, bool& stopped,
                      Vector3& edgeNormal, uint32_t& lastPolygon) const {
    if (!impl || !Finite(from) || !Finite(to)) return false;
    dtPolyRef startRef = NearestPolygonIn(from, areaMask, start, 0);
    if (!startRef) return false;
    dtQueryFilter filter = MakeFilter(IncludeFlags(areaMask));
    const float s[3] = {start.x, start.y, start.z};
    const float e[3] = {to.x, to.y, to.z};
    float t = 0, normal[3] = {0, 0, 0};
    dtPolyRef visited[kMaxPathPolygons];
    int visitedCount = 0;
    if (dtStatusFailed(impl->query->raycast(startRef, s, e, &filter, &t, normal, visited, &visitedCount,
                                            kMaxPathPolygons)) ||
        visitedCount == 0)
        return false;
    lastPolygon = visited[visitedCount - 1];
    stopped = t <= 1.0f;
    end = stopped ? start + (to - start) * t : to;
    edgeNormal = {normal[0], normal[1], normal[2]};
    return true;
}

bool NavMesh::ProvablyReaches(Vector3 from, Vector3 to, int areaMask) const {
    if (!impl) return false;
    const uint16_t flags = IncludeFlags(areaMask);
    return flags != 0 && impl->interior.Reaches(from, to, flags);
}

bool NavMesh::RaycastFlat(Vector3 from, Vector3 to, int areaMask, Vector3& stop) const {
    // A knock-back in the open (most of them) is one whose walk provably reaches `to`: the walk is
    // not taken.
    if (ProvablyReaches(from, to, areaMask)) {
        stop = to;
        return false;
    }
    Vector3 start, normal;
    bool stopped = false;
    uint32_t last = 0;
    if (!WalkRay(from, to, areaMask, start, stop, stopped, normal, last)) {
        stop = from;
        return true;
    }
    return stopped;
}

bool NavMesh::Raycast(Vector3 from, Vector3 to, int areaMask, NavHit& hit) const {
    Vector3 start, end, normal;
    bool stopped = false;
    uint32_t last = 0;
    if (!WalkRay(from, to, areaMask, start, end, stopped, normal, last)) {
        hit.position = from;
        hit.normal = Vector3::Zero();
        hit.distance = 0;
        hit.area = -1;
        return true;
    }
    float h = end.y;
    const float probe[3] = {end.x, end.y, end.z};
    if (dtStatusSucceed(impl->query->getPolyHeight(last, probe, &h))) end.y = h;
    hit.position = end;
    hit.normal = stopped ? normal : Vector3::Zero();
    hit.distance = Vector3::Distance(start, end);
    hit.area = PolygonArea(impl->mesh, last);
    return stopped;
}

std::span<const uint32_t> NavMesh::FindCorridor(uint32_t startRef, Vector3 start, uint32_t endRef, Vector3 end,
                                                int areaMask, bool& partial) const {
    if (!impl) return {};
    uint16_t flags = IncludeFlags(areaMask);
    CorridorKey key{startRef, endRef, flags};
    const CorridorCache::Entry* found = impl->corridors.Find(key);
    if (!found) {
        dtQueryFilter filter = MakeFilter(flags);
        const float s[3] = {start.x, start.y, start.z};
        const float e[3] = {end.x, end.y, end.z};
        dtPolyRef polys[kMaxPathPolygons];
        int count = 0;
        dtStatus status = impl->query->findPath(startRef, endRef, s, e, &filter, polys, &count, kMaxPathPolygons);
        ++impl->searches;
        if (!dtStatusSucceed(status)) count = 0;
        found = &impl->corridors.Add(key, polys, count, count > 0 && polys[count - 1] != endRef);
    }
    if (found->count == 0) return {};
    partial = found->partial;
    return impl->corridors.Polygons(*found);
}

void NavMesh::ReservePath(NavPath& path) {
    if (path.corners.capacity() < size_t(kMaxCorners)) path.corners.reserve(size_t(kMaxCorners));
    if (path.polygons.capacity() < size_t(kMaxPathPolygons)) path.polygons.reserve(size_t(kMaxPathPolygons));
}

bool NavMesh::CalculatePath(Vector3 from, Vector3 to, int areaMask, NavPath& path) const {
    if (!impl || !Finite(from) || !Finite(to)) return false;
    Vector3 start, end;
    dtPolyRef startRef = NearestPolygonIn(from, areaMask, start, 0);
    dtPolyRef endRef = NearestPolygonIn(to, areaMask, end, 1);
    if (!startRef || !endRef) return false;
    bool partial = false;
    const std::span<const uint32_t> corridor = FindCorridor(startRef, start, endRef, end, areaMask, partial);
    if (corridor.empty()) return false;
    if (partial) {
        float closest[3];
        const float e[3] = {end.x, end.y, end.z};
        if (dtStatusSucceed(impl->query->closestPointOnPoly(corridor.back(), e, closest, nullptr)))
            end = {closest[0], closest[1], closest[2]};
    }
    const float s[3] = {start.x, start.y, start.z};
    const float e[3] = {end.x, end.y, end.z};
    float points[kMaxCorners * 3];
    int count = 0;
    if (dtStatusFailed(impl->query->findStraightPath(s, e, corridor.data(), int(corridor.size()), points, nullptr,
                                                     nullptr, &count, kMaxCorners)) ||
        count == 0)
        return false;
    // A path object is reused by its walker: sized once for the longest path, it never grows again.
    ReservePath(path);
    path.corners.resize(size_t(count));
    for (int i = 0; i < count; ++i) path.corners[size_t(i)] = {points[i * 3], points[i * 3 + 1], points[i * 3 + 2]};
    path.polygons.assign(corridor.begin(), corridor.end());
    path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    path.meshVersion = version;
    path.areaMask = areaMask;
    return true;
}

namespace {

// The search box's nearest polygon when it lies under the point within the climb, found in a box
// as narrow as the point; false (outputs untouched) otherwise.
bool NearestPolygonUnder(const dtNavMeshQuery& query, const dtNavMesh& mesh, float agentHeight, const float* center,
                         const dtQueryFilter& filter, dtPolyRef& ref, float* found) {
    // The nearest polygon of the whole search box is the first one, in the box's visiting order,
    // that lies under the point within the climb (its distance counts as 0, the least there is).
    // Every such polygon holds the point's x and z, so a box only as wide as the point, as high as
    // the whole one, visits all of them in the same order: when its nearest is one of them, it is
    // the whole box's nearest. A character standing on the mesh is found so (knock-backs and
    // steering ask for hundreds a frame), at a fraction of the cost; any other point is looked for
    // in the whole box.
    const float narrow[3] = {0.01f, agentHeight, 0.01f};
    dtPolyRef r = 0;
    float f[3] = {center[0], center[1], center[2]};
    bool over = false;
    if (dtStatusFailed(query.findNearestPoly(center, narrow, &filter, &r, f, &over)) || !r || !over) return false;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh.getTileAndPolyByRef(r, &tile, &poly)) || !tile || !tile->header) return false;
    // The same sum as the search's own, so the same points count as under.
    if (std::fabs(center[1] - f[1]) - tile->header->walkableClimb > 0) return false;
    ref = r;
    found[0] = f[0], found[1] = f[1], found[2] = f[2];
    return true;
}

// The nearest polygon anywhere in the whole search box round the point; 0 when there is none.
dtPolyRef NearestPolygonInBox(const dtNavMeshQuery& query, const NavMeshBuildSettings& settings, const float* center,
                              const dtQueryFilter& filter, float* found) {
    const float extents[3] = {settings.endpointSearchRadius, settings.agentHeight, settings.endpointSearchRadius};
    dtPolyRef ref = 0;
    if (dtStatusFailed(query.findNearestPoly(center, extents, &filter, &ref, found))) ref = 0;
    return ref;
}

}  // namespace

uint32_t NavMesh::NearestPolygonIn(Vector3 point, int areaMask, Vector3& nearest, int memoSlot) const {
    if (!impl || !Finite(point)) return 0;
    uint16_t flags = IncludeFlags(areaMask);
    if (flags == 0) return 0;
    NearestMemo& memo = impl->memo[size_t(memoSlot)];
    if (memo.valid && memo.flags == flags && memo.point == point) {
        nearest = memo.nearest;
        return memo.ref;
    }
    dtQueryFilter filter = MakeFilter(flags);
    const float center[3] = {point.x, point.y, point.z};
    dtPolyRef ref = 0;
    float found[3] = {point.x, point.y, point.z};
    if (!NearestPolygonUnder(*impl->query, *impl->mesh, settings.agentHeight, center, filter, ref, found))
        ref = NearestPolygonInBox(*impl->query, settings, center, filter, found);
    nearest = {found[0], found[1], found[2]};
    memo = {true, point, flags, ref, nearest};
    return ref;
}

uint32_t NavMesh::NearestPolygonInWholeBox(Vector3 point, int areaMask, Vector3& nearest) const {
    if (!impl || !Finite(point)) return 0;
    const uint16_t flags = IncludeFlags(areaMask);
    if (flags == 0) return 0;
    dtQueryFilter filter = MakeFilter(flags);
    const float center[3] = {point.x, point.y, point.z};
    float found[3] = {point.x, point.y, point.z};
    const dtPolyRef ref = NearestPolygonInBox(*impl->query, settings, center, filter, found);
    nearest = {found[0], found[1], found[2]};
    return ref;
}

}  // namespace engine
