/*
 * Changes a mesh held as three parallel lists and raises a version number that tells the presenter
 * to upload again. Vertices come first: setting them resets the texture coordinates, and both the
 * coordinates and the triangle indices are checked against the vertex count.
 */
#include "engine/fx/DynamicMesh.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"

namespace engine {

void DynamicMesh::Clear() {
    vertices_.clear();
    uvs_.clear();
    triangles_.clear();
    ++version_;
}

void DynamicMesh::SetVertices(const std::vector<Vector3>& vertices) {
    // Assigning a vector from its own iterators is undefined, so passing the mesh's own Vertices()
    // skips the copy.
    if (&vertices != &vertices_) vertices_.assign(vertices.begin(), vertices.end());
    uvs_.assign(vertices_.size(), Vector2{});
    // Triangles naming vertices that are gone would draw garbage: drop them.
    if (std::any_of(triangles_.begin(), triangles_.end(), [this](int i) { return i >= static_cast<int>(vertices_.size()); }))
        triangles_.clear();
    ++version_;
}

void DynamicMesh::SetUVs(std::vector<Vector2> uvs) {
    if (uvs.size() != vertices_.size()) {
        Log::Warning("Dynamic mesh: " + std::to_string(uvs.size()) + " texture coordinates for " +
                     std::to_string(vertices_.size()) + " vertices; ignored");
        return;
    }
    uvs_ = std::move(uvs);
    ++version_;
}

void DynamicMesh::SetTriangles(const std::vector<int>& triangles) {
    int count = static_cast<int>(vertices_.size());
    if (triangles.size() % 3 != 0 ||
        std::any_of(triangles.begin(), triangles.end(), [count](int i) { return i < 0 || i >= count; })) {
        Log::Warning("Dynamic mesh: triangle list of " + std::to_string(triangles.size()) +
                     " indices does not fit " + std::to_string(count) + " vertices; cleared");
        // The old triangles go too, so the version still rises for a refused list, unlike in
        // SetUVs.
        triangles_.clear();
    } else {
        if (&triangles != &triangles_) triangles_.assign(triangles.begin(), triangles.end());
    }
    ++version_;
}

void DynamicMesh::BuildFan(Vector3 origin, const std::vector<Vector3>& rim) {
    vertices_.clear();
    vertices_.reserve(rim.size() + 1);
    vertices_.push_back(origin);
    vertices_.insert(vertices_.end(), rim.begin(), rim.end());
    uvs_.assign(vertices_.size(), Vector2{});
    triangles_.clear();
    // A rim of n points gives n - 1 triangles and is not closed: 4 points give (0,1,2), (0,2,3)
    // and (0,3,4). Comparing i + 1 as a signed number keeps an empty rim from looping.
    for (int i = 0; i + 1 < static_cast<int>(rim.size()); ++i) {
        triangles_.push_back(0);
        triangles_.push_back(i + 1);
        triangles_.push_back(i + 2);
    }
    ++version_;
}

}  // namespace engine
