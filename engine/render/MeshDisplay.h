#pragma once
// MeshDisplay: shows a mesh that game code rebuilds while playing (the visible-area fan of a
// field of view) as flat filled triangles in one colour. The mesh's vertices are in the object's
// local space; the world drawer places them with the object's transform.

#include "engine/core/Component.h"
#include "engine/fx/DynamicMesh.h"
#include "engine/math/Vector.h"

namespace engine {

class MeshDisplay : public Component {
public:
    Color color{1, 1, 1, 0.35f};
    int sortingOrder = 0;  // among meshes: higher draws later
    DynamicMesh mesh;
};

}  // namespace engine
