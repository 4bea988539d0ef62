#pragma once
// ShapeRenderer: how a scene object looks from above: a primitive shape with a colour. Characters
// are capsules and spheres, walls and crates boxes, telegraphs rings and discs on the ground.
// Sizes are in world units, before the object's scale.

#include <string>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {

enum class ShapeKind { Sphere = 0, Capsule = 1, Box = 2, Ring = 3, Disc = 4 };

class ShapeRenderer : public Component {
public:
    ShapeKind shape = ShapeKind::Sphere;
    Color color = Color::White();
    float radius = 0.5f;        // sphere, capsule, ring, disc
    Vector3 size{1, 1, 1};      // box
    float thickness = 0.1f;     // ring width, units
    bool outline = false;       // draw a darker rim (characters)
    bool showFacing = false;    // a short line along the object's forward
    int sortingOrder = 0;       // higher draws later; then by height
};

// A text in the world (damage numbers, labels), drawn facing the screen.
class WorldText : public Component {
public:
    std::string text;
    Color color = Color::White();
    float fontSize = 1;  // world units of a line's height
};

}  // namespace engine
