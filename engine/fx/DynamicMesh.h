#pragma once
// DynamicMesh: a mesh game code rebuilds while playing (the visible-area fan of a field of view,
// ground telegraphs). Vertices, texture coordinates and triangle indices are plain lists the
// presenter uploads whenever Version() changes; headless they are state for tests.

#include <cstdint>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

class DynamicMesh {
public:
    // Empties the mesh.
    void Clear();
    // Replaces the vertices; texture coordinates are reset to (0, 0) per vertex. The lists are
    // copied into the mesh's own, which keep their room: a fan rebuilt every frame allocates nothing.
    void SetVertices(const std::vector<Vector3>& vertices);
    // Replaces the texture coordinates; a list of the wrong length logs a warning and is ignored.
    void SetUVs(std::vector<Vector2> uvs);
    // Replaces the triangle list (three indices each). A list whose length is not a multiple of
    // 3 or that names a missing vertex logs a warning and leaves the triangles empty.
    void SetTriangles(const std::vector<int>& triangles);

    // Builds a fan: vertex 0 at `origin`, then the points of `rim` in order, and the triangles
    // (0, i + 1, i + 2) between neighbouring rim points; the field-of-view sweep gives the ends
    // of its rays as the rim. Fewer than 2 rim points give no triangles.
    void BuildFan(Vector3 origin, const std::vector<Vector3>& rim);

    const std::vector<Vector3>& Vertices() const { return vertices_; }
    const std::vector<Vector2>& UVs() const { return uvs_; }
    const std::vector<int>& Triangles() const { return triangles_; }
    // Goes up by one at every change, so the presenter re-uploads only changed meshes.
    uint64_t Version() const { return version_; }

private:
    std::vector<Vector3> vertices_;
    std::vector<Vector2> uvs_;
    std::vector<int> triangles_;
    uint64_t version_ = 0;
};

}  // namespace engine
