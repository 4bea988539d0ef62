#pragma once
// Draws the world as the main camera sees it into a draw list: the background, every enabled
// shape renderer (low to high, then by sorting order; tinted by MaterialColors beside it), then
// the effects (line renderers as lines, trails as line strips, particles as points) and every
// world text. The presenter adds the interface on top.

#include "engine/present/DrawList.h"

namespace engine {

class World;
class Camera;

// Appends the world's draw commands for a screen of that size; returns the number of shapes drawn.
int DrawWorld(const World& world, const Camera* camera, int pixelWidth, int pixelHeight, DrawList& out);

}  // namespace engine
