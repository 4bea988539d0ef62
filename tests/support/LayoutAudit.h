#pragma once
// A player's-eye check of the interface on screen now: what a tester would spot looking at the
// phone. It lays the canvases out as a drawn frame would and reports, one line each with the
// element's path:
// - a drawn graphic or a text's letters reaching past the screen's edge (or past the scroll
//   view that clips it); full-screen backdrops larger than the screen are left alone;
// - a text whose letters spill out of its own rect (a label longer than its box, as a French
//   text often is), so it runs into its neighbours;
// - two texts drawn over one another;
// - a button a player can see but not press because another element of the interface lies over
//   its centre. What lies behind a full-screen shade (an open popup's) is hidden on purpose and
//   not reported.
// Only what draws counts: inactive objects, disabled components and anything faded out by its
// canvas groups are skipped.

#include <optional>
#include <string>
#include <vector>

#include "engine/present/DrawList.h"

namespace engine {
class Text;
class Transform;
}

namespace test {

struct LayoutAuditOptions {
    // How far, in screen pixels, an edge may pass the limit before it counts (anti-aliasing and
    // rounding).
    float tolerance = 2;
    // Path prefixes of elements the audit leaves out (a panel on its way out, a world-space bar).
    std::vector<std::string> ignore;
};

// Every layout fault on screen now, one line each; empty when the screen is clean.
std::vector<std::string> AuditLayout(const LayoutAuditOptions& options = {});

// The screen rect of a text's laid-out letters as the draw pass places them, or none for an
// empty text.
std::optional<engine::Rect> TextInk(engine::Text& text);

// The object path from its root ("Canvas/Panel/Button"), as World::Find takes it.
std::string UiPath(const engine::Transform* transform);

}  // namespace test
