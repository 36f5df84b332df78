/*
 * Ranks the vertices of a mesh by how little the shape suffers when each one goes, and derives
 * coarser face lists from that ranking. BuildCollapseRecord runs a CCollapser, which gives
 * vertices quadrics from their faces and open edges, takes the cheapest move from a heap, merges
 * the vertex into its target and re-evaluates the surroundings. The sequence of merges, read
 * backwards, becomes the new numbering, with a parent for each vertex. Renumber has to bring the
 * mesh into that numbering before FacesAtLevel can follow the parents. Vertices never move; only
 * face corners are redirected.
 */
#include "platform/d3dx/detail/CollapseRecord.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <unordered_map>

namespace d3dx
{
namespace
{

// Squared distance to a set of planes, weighted: the symmetric 4 x 4 matrix sum of w p p^T.
struct CQuadric
{
    // The upper triangle row by row: 00 01 02 03 11 12 13 22 23 33. AddPlane and Evaluate must
    // walk i and j in this same order, since k just counts along.
    double a[10] = {};

    // The normal must have length 1, with d minus its dot product with a point on the plane;
    // otherwise Evaluate does not yield squared distances.
    void AddPlane(double nx, double ny, double nz, double d, double weight)
    {
        const double p[4] = {nx, ny, nz, d};
        int k = 0;
        for (int i = 0; i < 4; ++i)
        {
            for (int j = i; j < 4; ++j)
            {
                a[k++] += weight * p[i] * p[j];
            }
        }
    }

    void Add(const CQuadric& o)
    {
        for (int i = 0; i < 10; ++i)
        {
            a[i] += o.a[i];
        }
    }

    double Evaluate(const CVec3& v) const
    {
        const double p[4] = {v.x, v.y, v.z, 1.0};
        double sum = 0;
        int k = 0;
        for (int i = 0; i < 4; ++i)
        {
            for (int j = i; j < 4; ++j)
            {
                // An entry off the diagonal stands for two equal cells of the matrix, hence the
                // factor 2. The plane z = 0 with weight 2 stores only a[7] = 2, and a point at
                // height 3 gives 2 * 3 * 3 = 18.
                sum += (i == j ? 1.0 : 2.0) * a[k++] * p[i] * p[j];
            }
        }
        return sum;
    }
};

// Coordinates are widened before they are subtracted, so small triangles far from the origin lose
// little precision in the cross products.
struct CDVec
{
    double x, y, z;
};

CDVec Sub(const CVec3& a, const CVec3& b)
{
    return {double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z};
}
CDVec Cross(const CDVec& a, const CDVec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const CDVec& a, const CDVec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Length(const CDVec& a)
{
    return std::sqrt(Dot(a, a));
}

// A proposed move of one vertex onto another. It counts only while its stamp equals the
// collapser's current stamp for the source vertex.
struct CCandidate
{
    std::uint32_t folds;
    double error;
    std::uint32_t from;
    std::uint32_t to;
    std::uint32_t stamp;

    // Fewer folds win outright: no fold with error 9 goes before one fold with error 0.1. Equal
    // errors are settled by the source number, so the heap's inner arrangement does not decide the
    // result.
    bool operator>(const CCandidate& o) const
    {
        if (folds != o.folds)
        {
            return folds > o.folds;
        }
        if (error != o.error)
        {
            return error > o.error;
        }
        return from > o.from;
    }
};

// Limits the partners a vertex lists at its own position. With ten vertices 0 to 9 in one place
// the lists are no longer mutual: 9 lists 0 to 7, but 0 lists 1 to 8.
constexpr std::size_t kMaxSeamCandidates = 8;
// Budgets that keep the collapse near linear on any mesh. The fold test looks at every face around a
// vertex for every candidate, and each collapse evaluates every vertex it touches, so both grow with
// the faces per vertex, which a hostile file can make as large as it likes. Each budget is a base and
// a share per face, counted for at most two faces per vertex (a closed surface has about that many);
// the game's models need about 110 a face of evaluation work. Past the fold budget the choices go by
// quadric error alone; past the evaluation budget the remaining vertices are chained in position
// order like those without faces: the levels stay valid, only their look suffers.
constexpr std::uint64_t kFoldTestBase = std::uint64_t(1) << 20;
constexpr std::uint64_t kFoldTestPerFace = 256;
constexpr std::uint64_t kWorkBase = std::uint64_t(1) << 20;
constexpr std::uint64_t kWorkPerFace = 512;

// With 4 vertices and 1000 faces only 2 * 4 + 16 = 24 faces count, which makes the evaluation
// budget 1048576 + 24 * 512 = 1060864.
std::uint64_t BudgetFaces(const CMeshData& mesh)
{
    return std::min<std::uint64_t>(mesh.FaceCount(), 2 * std::uint64_t(mesh.VertexCount()) + 16);
}
constexpr double kBoundaryWeight = 10.0;
// Multiplied by the squared radius and an area, a squared texture shift gets the unit of the
// quadric error, area times squared distance, so the balance between the two does not depend on
// the model's size.
constexpr double kTextureWeight = 0.1;

// Good for a single Run, which uses up the faces, quadrics and flags that the constructor
// prepares. The mesh is held by reference and must outlive the object.
class CCollapser
{
public:
    explicit CCollapser(const CMeshData& mesh)
        : mesh_(mesh), count_(mesh.VertexCount()), faces_(mesh.indices), alive_(mesh.FaceCount(), true),
          vertexFaces_(count_), quadrics_(count_), area_(count_, 0.0), active_(count_, true),
          stamp_(count_, 0), seamGroup_(count_),
          foldBudget_(kFoldTestBase + kFoldTestPerFace * BudgetFaces(mesh)),
          workBudget_(kWorkBase + kWorkPerFace * BudgetFaces(mesh))
    {
        // Both Build steps below read positions_, so it has to be filled first.
        for (std::size_t i = 0; i < count_; ++i)
        {
            positions_.push_back(mesh.Position(i));
        }
        CVec3 centre;
        float radius = 0;
        ComputeBoundingSphere(mesh.vertices.data(), count_, mesh.stride, centre, radius);
        textureScale_ = kTextureWeight * double(radius) * double(radius);
        // An infinite scale times a texture shift of 0 would be NaN; a scale of 0 drops the
        // texture term instead.
        if (!std::isfinite(textureScale_))
        {
            textureScale_ = 0;
        }
        BuildQuadrics();
        BuildSeamGroups();
    }

    CCollapseRecord Run()
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> removals; // (removed, kept)
        removals.reserve(count_);
        for (std::uint32_t u = 0; u < count_; ++u)
        {
            Evaluate(u);
        }
        while (!heap_.empty() && work_ <= workBudget_)
        {
            const CCandidate c = heap_.top();
            heap_.pop();
            // The heap cannot delete entries, so outdated ones are dropped here: the source is
            // already merged, or a later Evaluate has replaced its choice.
            if (!active_[c.from] || c.stamp != stamp_[c.from])
            {
                continue;
            }
            // The target can vanish without the source being told, as when seam lists are not
            // mutual. The source then needs a fresh choice, not removal.
            if (!active_[c.to])
            {
                Evaluate(c.from);
                continue;
            }
            Collapse(c.from, c.to);
            removals.emplace_back(c.from, c.to);
        }
        // What is left has no faces and no seam partner (or the work budget ran out, which only a
        // hostile mesh reaches): chain it in position order.
        std::vector<std::uint32_t> rest;
        for (std::uint32_t v = 0; v < count_; ++v)
        {
            if (active_[v])
            {
                rest.push_back(v);
            }
        }
        std::stable_sort(rest.begin(), rest.end(),
                         [&](std::uint32_t a, std::uint32_t b)
                         {
                             const CVec3 &p = positions_[a], &q = positions_[b];
                             return std::tie(p.x, p.y, p.z) < std::tie(q.x, q.y, q.z);
                         });
        // Works from the far end, so each vertex goes onto one that is still there. For rest = 7,
        // 2, 5 the removals are 5 onto 2, then 2 onto 7, and 7 survives. Together with the
        // collapses this makes count_ - 1 removals.
        for (std::size_t k = rest.size(); k-- > 1;)
        {
            removals.emplace_back(rest[k], rest[k - 1]);
        }
        // Renumber: the n-th removal becomes vertex count - 1 - n, the survivor vertex 0.
        CCollapseRecord record;
        record.cutShort = !heap_.empty(); // the loop stopped at the budget
        record.oldOfNew.assign(count_, 0);
        record.parent.assign(count_, 0);
        std::vector<std::uint32_t> newOfOld(count_, 0);
        // With 5 vertices the first removal gets number 4 and the fourth gets 1. A kept vertex is
        // removed later or never, so its number is lower than that of the vertex merged into it;
        // FacesAtLevel relies on this.
        for (std::size_t s = 0; s < removals.size(); ++s)
        {
            newOfOld[removals[s].first] = std::uint32_t(count_ - 1 - s);
        }
        if (!rest.empty())
        {
            newOfOld[rest.front()] = 0;
        }
        for (std::uint32_t v = 0; v < count_; ++v)
        {
            record.oldOfNew[newOfOld[v]] = v;
        }
        for (const auto& [removed, kept] : removals)
        {
            record.parent[newOfOld[removed]] = newOfOld[kept];
        }
        return record;
    }

private:
    const std::uint32_t* Face(std::size_t f) const { return faces_.data() + f * 3; }

    void BuildQuadrics()
    {
        std::unordered_map<std::uint64_t, std::pair<int, std::uint32_t>> edges; // uses, a face using it
        const std::size_t faceCount = mesh_.FaceCount();
        for (std::size_t f = 0; f < faceCount; ++f)
        {
            const std::uint32_t* face = Face(f);
            const CDVec n = Cross(Sub(positions_[face[1]], positions_[face[0]]),
                                  Sub(positions_[face[2]], positions_[face[0]]));
            const double length = Length(n);
            for (int k = 0; k < 3; ++k)
            {
                vertexFaces_[face[k]].push_back(std::uint32_t(f));
                // Ordering the two ends gives an edge the same key whichever way a face runs along
                // it.
                const std::uint32_t a = std::min(face[k], face[(k + 1) % 3]);
                const std::uint32_t b = std::max(face[k], face[(k + 1) % 3]);
                auto& use = edges[(std::uint64_t(a) << 32) | b];
                ++use.first;
                use.second = std::uint32_t(f);
            }
            // A face without area has no plane to add, but it is already entered in the edge and
            // vertex lists, so it still links its corners as neighbours.
            if (!(length > 0) || !std::isfinite(length))
            {
                continue;
            }
            const CDVec unit{n.x / length, n.y / length, n.z / length};
            const CVec3& p = positions_[face[0]];
            const double d = -(unit.x * p.x + unit.y * p.y + unit.z * p.z);
            for (int k = 0; k < 3; ++k)
            {
                // The cross product is twice the triangle's area, so the weight is the area: legs
                // of 3 and 4 give length 12 and weight 6, added in full at each corner.
                quadrics_[face[k]].AddPlane(unit.x, unit.y, unit.z, d, length / 2);
                area_[face[k]] += length / 2;
            }
        }
        // Open edges (texture seams among them) keep their place through planes standing on them.
        for (const auto& [key, use] : edges)
        {
            // The stored face is the last one seen, which is the right one only because the edge
            // has a single use.
            if (use.first != 1)
            {
                continue;
            }
            const std::uint32_t a = std::uint32_t(key >> 32), b = std::uint32_t(key & 0xffffffffu);
            const std::uint32_t* face = Face(use.second);
            const CDVec n = Cross(Sub(positions_[face[1]], positions_[face[0]]),
                                  Sub(positions_[face[2]], positions_[face[0]]));
            const CDVec edge = Sub(positions_[b], positions_[a]);
            // This direction is perpendicular to both the edge and the face normal, so the plane
            // contains the edge. Sliding along a straight border costs nothing there, while
            // leaving it does.
            CDVec side = Cross(edge, n);
            const double length = Length(side), edgeLength = Length(edge);
            if (!(length > 0) || !std::isfinite(length))
            {
                continue;
            }
            side = {side.x / length, side.y / length, side.z / length};
            const CVec3& p = positions_[a];
            const double d = -(side.x * p.x + side.y * p.y + side.z * p.z);
            // An edge of length 2 weighs 10 * 4 = 40, so a move 0.5 off its plane adds 40 * 0.25 =
            // 10 to the error.
            const double weight = kBoundaryWeight * edgeLength * edgeLength;
            quadrics_[a].AddPlane(side.x, side.y, side.z, d, weight);
            quadrics_[b].AddPlane(side.x, side.y, side.z, d, weight);
        }
    }

    void BuildSeamGroups()
    {
        std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byHash;
        for (std::uint32_t v = 0; v < count_; ++v)
        {
            std::uint32_t bits[3];
            std::memcpy(bits, &positions_[v], sizeof bits);
            const std::uint64_t h = (std::uint64_t(bits[0]) * 73856093u) ^
                                    (std::uint64_t(bits[1]) * 19349663u) ^ (std::uint64_t(bits[2]) << 20);
            // The hash only narrows the search, as different positions may share a bucket; the
            // byte comparison below decides. Being bitwise, it keeps 0.0 and -0.0 apart.
            byHash[h].push_back(v);
        }
        for (auto& [hash, group] : byHash)
        {
            for (std::uint32_t v : group)
            {
                for (std::uint32_t w : group)
                {
                    if (w != v && seamGroup_[v].size() < kMaxSeamCandidates &&
                        std::memcmp(&positions_[v], &positions_[w], sizeof(CVec3)) == 0)
                    {
                        seamGroup_[v].push_back(w);
                    }
                }
            }
        }
    }

    CVec3 Texture(std::uint32_t v) const
    {
        float uv[2] = {0, 0};
        if (mesh_.fvf & kFvfTex1)
        {
            // The texture coordinate is the last component of a vertex, so it is found from the
            // end, with or without a normal or colour before it.
            const std::size_t offset = mesh_.stride - 8;
            std::memcpy(uv, mesh_.vertices.data() + v * mesh_.stride + offset, sizeof uv);
        }
        return {uv[0], uv[1], 0};
    }

    bool Uses(std::size_t f, std::uint32_t v) const
    {
        const std::uint32_t* face = Face(f);
        return face[0] == v || face[1] == v || face[2] == v;
    }

    // Faces of u that stay but turn over when u moves onto v.
    std::uint32_t Folds(std::uint32_t u, std::uint32_t v) const
    {
        std::uint32_t folds = 0;
        // Once the budget is spent every candidate reports 0 folds, which leaves the error to
        // decide. The check precedes the count, so the last test may overshoot.
        if (foldWork_ > foldBudget_)
        {
            return folds;
        }
        foldWork_ += vertexFaces_[u].size();
        for (std::uint32_t f : vertexFaces_[u])
        {
            // Faces that also use v disappear in the collapse and cannot fold.
            if (!alive_[f] || Uses(f, v))
            {
                continue;
            }
            const std::uint32_t* face = Face(f);
            CVec3 before[3], after[3];
            for (int k = 0; k < 3; ++k)
            {
                before[k] = positions_[face[k]];
                after[k] = face[k] == u ? positions_[v] : before[k];
            }
            const CDVec n0 = Cross(Sub(before[1], before[0]), Sub(before[2], before[0]));
            const CDVec n1 = Cross(Sub(after[1], after[0]), Sub(after[2], after[0]));
            // Negative means the normal turned by more than a right angle. Moving corner (0,0) of
            // the triangle (0,0), (1,0), (0,1) to (1,1) changes the cross product from 1 to -1: a
            // fold. A face squashed flat gives 0 and is not counted.
            if (Dot(n0, n1) < 0)
            {
                ++folds;
            }
        }
        return folds;
    }

    void Consider(std::uint32_t u, std::uint32_t v, CCandidate& best, bool& found) const
    {
        if (v == u || !active_[v])
        {
            return;
        }
        const CVec3 du = Texture(u), dv = Texture(v);
        const double textureShift = double(du.x - dv.x) * (du.x - dv.x) + double(du.y - dv.y) * (du.y - dv.y);
        // Rounding can push a quadric sum slightly below zero, hence the clamp. The area factor
        // makes a texture shift dearer the more surface u stands for.
        double error =
            std::max(0.0, quadrics_[u].Evaluate(positions_[v])) + textureScale_ * textureShift * area_[u];
        // NaN would break the ordering the heap depends on; the largest double simply puts such a
        // move last among those with equal folds.
        if (!std::isfinite(error))
        {
            error = std::numeric_limits<double>::max();
        }
        const CCandidate c{Folds(u, v), error, u, v, stamp_[u]};
        if (!found || best > c || (!(c > best) && v < best.to))
        {
            best = c;
            found = true;
        }
    }

    // Chooses the best move for u and pushes it. Without any active neighbour or partner nothing
    // is pushed, and u is left for Run's final chain unless a later collapse evaluates it again.
    void Evaluate(std::uint32_t u)
    {
        // Outdates u's earlier heap entries. It must come before Consider, which copies the stamp
        // into the new candidate.
        ++stamp_[u];
        auto& list = vertexFaces_[u];
        list.erase(std::remove_if(list.begin(), list.end(), [&](std::uint32_t f) { return !alive_[f]; }),
                   list.end());
        // Each neighbour once, however many faces it shares with u: the choice is the same.
        std::vector<std::uint32_t>& neighbours = neighbours_;
        neighbours.clear();
        for (std::uint32_t f : list)
        {
            neighbours.insert(neighbours.end(), Face(f), Face(f) + 3);
        }
        neighbours.insert(neighbours.end(), seamGroup_[u].begin(), seamGroup_[u].end());
        // Counted before duplicates go, because that is the work actually done: 6 faces and no
        // partners cost 6 + 18 = 24. The list also holds u itself, which Consider rejects.
        work_ += list.size() + neighbours.size();
        std::sort(neighbours.begin(), neighbours.end());
        neighbours.erase(std::unique(neighbours.begin(), neighbours.end()), neighbours.end());
        CCandidate best{};
        bool found = false;
        for (std::uint32_t w : neighbours)
        {
            Consider(u, w, best, found);
        }
        if (found)
        {
            heap_.push(best);
        }
    }

    // Merges u into v. Both must be active, and v keeps its position and texture coordinate.
    void Collapse(std::uint32_t u, std::uint32_t v)
    {
        std::vector<std::uint32_t> touched;
        for (std::uint32_t f : vertexFaces_[u])
        {
            if (!alive_[f])
            {
                continue;
            }
            std::uint32_t* face = faces_.data() + std::size_t(f) * 3;
            // Corners are noted before the face can die, so a vertex that loses its link to u or v
            // here is still evaluated again.
            touched.insert(touched.end(), face, face + 3);
            if (Uses(f, v))
            {
                alive_[f] = false;
                continue;
            }
            for (int k = 0; k < 3; ++k)
            {
                if (face[k] == u)
                {
                    face[k] = v;
                }
            }
            vertexFaces_[v].push_back(f);
        }
        vertexFaces_[u].clear();
        // v inherits the planes u stood for, so later moves are measured against the original
        // surface and errors accumulate over a chain of merges.
        quadrics_[v].Add(quadrics_[u]);
        area_[v] += area_[u];
        // Has to precede the evaluations below, or a neighbour could choose u as its target again.
        active_[u] = false;
        for (std::uint32_t f : vertexFaces_[v])
        {
            if (alive_[f])
            {
                touched.insert(touched.end(), Face(f), Face(f) + 3);
            }
        }
        touched.push_back(v);
        // Partners may have chosen u without sharing a face with it, so the faces alone would miss
        // them.
        touched.insert(touched.end(), seamGroup_[u].begin(), seamGroup_[u].end());
        work_ += touched.size();
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        for (std::uint32_t w : touched)
        {
            if (active_[w])
            {
                Evaluate(w);
            }
        }
    }

    const CMeshData& mesh_;
    std::size_t count_;
    // Starts as a copy of the mesh's indices; Collapse redirects its corners, while mesh_ stays
    // untouched.
    std::vector<std::uint32_t> faces_;
    std::vector<bool> alive_;
    // May still list dead faces until the vertex is next evaluated, so readers check alive_ first.
    std::vector<std::vector<std::uint32_t>> vertexFaces_;
    std::vector<CQuadric> quadrics_;
    // Face area gathered at each vertex, including that of the vertices merged into it.
    std::vector<double> area_;
    std::vector<bool> active_;
    std::vector<std::uint32_t> stamp_;
    std::vector<std::vector<std::uint32_t>> seamGroup_;
    std::vector<CVec3> positions_;
    double textureScale_ = 0;
    mutable std::uint64_t foldWork_ = 0; // faces the fold test has looked at so far
    std::uint64_t foldBudget_ = 0;
    std::uint64_t work_ = 0; // faces and neighbours the evaluations have looked at so far
    std::uint64_t workBudget_ = 0;
    std::vector<std::uint32_t> neighbours_; // Evaluate's scratch list
    // std::greater puts the smallest candidate on top. Outdated entries stay inside until they
    // surface.
    std::priority_queue<CCandidate, std::vector<CCandidate>, std::greater<CCandidate>> heap_;
};

} // namespace

CCollapseRecord BuildCollapseRecord(const CMeshData& mesh)
{

    if (mesh.VertexCount() == 0)
    {
        return {};
    }
    return CCollapser(mesh).Run();
}

// The record must come from this same mesh. Faces and attributes keep their order; only vertices
// move and indices change.
CMeshData Renumber(const CMeshData& mesh, const CCollapseRecord& record)
{
    CMeshData out = mesh;
    std::vector<std::uint32_t> newOfOld(record.oldOfNew.size());
    for (std::size_t i = 0; i < record.oldOfNew.size(); ++i)
    {
        newOfOld[record.oldOfNew[i]] = std::uint32_t(i);
        // Reads from mesh and not from out, whose earlier slots are already overwritten. With
        // oldOfNew = 2, 0, 1 the old vertex 2 lands in slot 0 and index 2 becomes 0.
        std::memcpy(out.vertices.data() + i * mesh.stride,
                    mesh.vertices.data() + record.oldOfNew[i] * mesh.stride, mesh.stride);
    }
    for (std::uint32_t& index : out.indices)
    {
        index = newOfOld[index];
    }
    return out;
}

// The indices must already be in the record's numbering. The outputs are cleared before the inputs
// are read, so they must be different vectors.
void FacesAtLevel(const CCollapseRecord& record, const std::vector<std::uint32_t>& indices,
                  const std::vector<DWORD>& attributes, std::size_t n,
                  std::vector<std::uint32_t>& levelIndices, std::vector<DWORD>& levelAttributes)
{
    std::vector<std::uint32_t> map(record.parent.size());
    for (std::size_t i = 0; i < map.size(); ++i)
    {
        // One ascending pass is enough because a parent's entry is finished before its children
        // need it. With parents 0, 0, 1, 1, 2 and n = 2, vertex 4 goes through 2 to 1.
        map[i] = i < n ? std::uint32_t(i) : map[record.parent[i]];
    }
    levelIndices.clear();
    levelAttributes.clear();
    for (std::size_t f = 0; f < attributes.size(); ++f)
    {
        const std::uint32_t a = map[indices[f * 3]], b = map[indices[f * 3 + 1]], c = map[indices[f * 3 + 2]];
        // With that example the face 0, 1, 4 becomes 0, 1, 1 and is dropped at n = 2, but at n = 3
        // it stays as 0, 1, 2.
        if (a != b && b != c && a != c)
        {
            levelIndices.insert(levelIndices.end(), {a, b, c});
            levelAttributes.push_back(attributes[f]);
        }
    }
}

} // namespace d3dx
