#pragma once
// The interface's part of a frame's draw list: every canvas in drawing order (sorting order,
// then hierarchy order), each graphic in hierarchy order within it, so later siblings and
// children draw over earlier ones. Images become sprites, filled boxes or fan triangles for
// radial fills; texts become one text command per styled stretch plus sprites for inline
// sprites; canvas-group alpha multiplies into every colour, and a graphic at zero alpha adds
// nothing. The presenter calls this after drawing the world.

namespace engine {

class DrawList;

// Lays out every canvas (Canvas::UpdateAll) and appends its graphics to `list`.
void AppendCanvasDraw(DrawList& list);

}  // namespace engine
