// arena-icongen: draws the game's icons (loot kinds, currencies; later badges and avatars) from
// shapes and colours and writes them as 32-bit BMP files with alpha into a folder, default
// data/sprites. The engine registers every BMP of that folder as a sprite named after the file
// (Coin.bmp is the sprite "Coin"). Each icon is a list of shapes painted in order, sampled 4x4 per
// pixel for smooth edges, so the output is the same on every run.
//
// Usage: arena-icongen [output-folder]
// To add an icon: add an entry to Icons() below and run the tool again.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Icon edge in pixels. Shapes are given in 0..1 units, so changing this changes the resolution but
// not the drawings. Paint's buffer and WriteBmp's header and loops all rely on it.
constexpr int kSize = 64;
constexpr double kPi = 3.14159265358979323846;

// Channels run 0..1 and the colour is not premultiplied by alpha. The default is fully transparent
// black, which is what Paint starts each sample from.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

// Splits 0xRRGGBB into channels: 0xF2B233 gives 242/255, 178/255 and 51/255, about 0.95, 0.70 and
// 0.20. Bits above the low 24 are ignored, so opacity has to come through `a`.
Rgba Hex(uint32_t rgb, double a = 1) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, a};
}

// A shape: whether a point (in icon units, 0..1 across, y down) is inside.
using Inside = std::function<bool(double x, double y)>;

// One painting step. The position in an icon's list is the depth: a later layer is blended over
// the earlier ones.
struct Layer {
    Inside inside;
    Rgba colour;
};

// Compares squared distances, which avoids a square root; a point exactly on the rim counts as
// inside.
Inside Circle(double cx, double cy, double r) {
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
// Both rims count as inside. The hole is not painted at all, so whatever lies beneath the ring
// stays visible through it.
Inside Ring(double cx, double cy, double inner, double outer) {
    return [=](double x, double y) {
        double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d <= outer * outer && d >= inner * inner;
    };
}
// The corners must come as left, top, right, bottom, with y growing downwards. If a pair is
// swapped, no point can pass both tests and the box draws nothing.
Inside Box(double x0, double y0, double x1, double y1) {
    return [=](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
}
// A thick segment with round ends.
Inside Stroke(double ax, double ay, double bx, double by, double halfWidth) {
    return [=](double x, double y) {
        double vx = bx - ax, vy = by - ay;
        // Projects the point onto the line and clamps to the segment, so points past an end are
        // measured from that end, which rounds it. For Stroke(0.28, 0.12, 0.28, 0.9, 0.05) the
        // point (0.3, 0.94) gives t = 1.05, clamped to 1; its squared distance from the end is
        // 0.0004 + 0.0016 = 0.002, within 0.0025, so it is inside. The two ends must differ,
        // because the squared length is the divisor.
        double t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
        double dx = x - (ax + t * vx), dy = y - (ay + t * vy);
        return dx * dx + dy * dy <= halfWidth * halfWidth;
    };
}
// Even-odd test: a ray runs from the point to the right and each edge it crosses flips the answer.
// The list need not repeat its first point, and an empty list contains nothing. The returned
// function keeps its own copy of the points, so it can outlive the caller's vector.
Inside Polygon(std::vector<std::pair<double, double>> points) {
    return [points](double x, double y) {
        bool in = false;
        // j trails i by one and starts at the last point, so the first pass tests the edge that
        // closes the outline.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            auto [xi, yi] = points[i];
            auto [xj, yj] = points[j];
            // The first half accepts only edges with one end above y and one not, so level edges
            // drop out before the division and yj - yi is not zero there. In the Gem's outline,
            // the point (0.5, 0.5) meets two such edges, at x of about 0.83 and 0.17. Only the
            // first lies to its right, so there is one flip and the point is inside.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
}
// A regular star or polygon around (cx, cy): `points` tips alternating between two radii.
Inside Star(double cx, double cy, int points, double outer, double inner, double turn = 0) {
    // Holds points * 2 corners, since a notch follows each tip; a five-pointed star is a
    // ten-cornered polygon.
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < points * 2; ++i) {
        double r = i % 2 == 0 ? outer : inner;
        // Subtracting a quarter turn puts the first tip straight up. `turn` is in radians and goes
        // clockwise on screen, because y points down. Scrap has 8 tips, so its corners are pi/8
        // apart, and its turn of pi/8 brings a notch to the top instead of a tip.
        double a = turn + kPi * i / points - kPi / 2;
        p.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return Polygon(p);
}
// Uses the implicit heart curve (u^2 + v^2 - k)^3 - u^2 v^3 <= 0 with k = 0.35. `s` is a scale,
// not a radius: with cy 0.52 and s 0.5 the notch sits at y of about 0.30 and the bottom tip at
// about 0.89.
Inside Heart(double cx, double cy, double s) {
    return [=](double x, double y) {
        // The minus turns y upwards, otherwise the heart would stand on its head. The 0.15 moves
        // the curve down by 0.15 * s relative to cy.
        double u = (x - cx) / s, v = -(y - cy) / s + 0.15;  // v up
        double q = u * u + v * v - 0.35;
        return q * q * q - u * u * v * v * v <= 0;
    };
}

// Everything outside a rectangle inset by `inset` from the icon's edges, its corners rounded by
// `round` (a frame's band).
Inside OutsideInset(double inset, double round) {
    return [=](double x, double y) {
        // Measures how far the point lies beyond the straight part of the inner rectangle, with
        // zero meaning not beyond it. With inset 0.15 and round 0.1 that part reaches 0.25 from
        // the centre, so along the middle row the band starts at x = 0.85. Near a corner it starts
        // sooner: (0.83, 0.83) gives 0.08 on both axes, and 0.0128 exceeds 0.01.
        double dx = std::max(std::abs(x - 0.5) - (0.5 - inset - round), 0.0);
        double dy = std::max(std::abs(y - 0.5) - (0.5 - inset - round), 0.0);
        return dx * dx + dy * dy > round * round;
    };
}

// The name becomes the file name in main, so two icons with the same name would write to the same
// path and the later one would win. Layers are listed bottom first.
struct Icon {
    std::string name;
    std::vector<Layer> layers;
};

// Returns the base set. main puts it at the front because MetaIcons looks up pictures in it by
// name.
std::vector<Icon> Icons() {
    // The dark rim colour. The other list functions declare the same value for themselves, so a
    // new rim colour has to be set in each of them.
    const Rgba outline = Hex(0x2B2B35);
    // The usual pattern is a shape in the outline colour followed by a slightly smaller one in the
    // fill colour, which leaves a rim. For Coin the radii 0.46 and 0.41 leave 0.05, about 3 pixels
    // at 64. Swapping the two would hide the fill completely.
    return {
        {"Coin", {{Circle(0.5, 0.5, 0.46), outline}, {Circle(0.5, 0.5, 0.41), Hex(0xF2B233)},
                  {Ring(0.5, 0.5, 0.28, 0.33), Hex(0xC98A12)}, {Box(0.44, 0.3, 0.56, 0.7), Hex(0xFFE07A)}}},
        {"Gem", {{Polygon({{0.5, 0.04}, {0.92, 0.38}, {0.5, 0.96}, {0.08, 0.38}}), outline},
                 {Polygon({{0.5, 0.1}, {0.85, 0.39}, {0.5, 0.89}, {0.15, 0.39}}), Hex(0x35C7E8)},
                 {Polygon({{0.5, 0.1}, {0.85, 0.39}, {0.5, 0.39}}), Hex(0x9BEBFA)},
                 {Polygon({{0.15, 0.39}, {0.5, 0.39}, {0.5, 0.89}}), Hex(0x1E8FB0)}}},
        {"Skull", {{Circle(0.5, 0.42, 0.38), outline}, {Box(0.3, 0.55, 0.7, 0.9), outline},
                   {Circle(0.5, 0.42, 0.33), Hex(0xF1EFE6)}, {Box(0.35, 0.55, 0.65, 0.85), Hex(0xF1EFE6)},
                   {Circle(0.37, 0.44, 0.09), outline}, {Circle(0.63, 0.44, 0.09), outline},
                   {Polygon({{0.5, 0.55}, {0.45, 0.65}, {0.55, 0.65}}), outline},
                   {Box(0.44, 0.72, 0.47, 0.85), outline}, {Box(0.53, 0.72, 0.56, 0.85), outline}}},
        {"RedSkull", {{Circle(0.5, 0.42, 0.38), outline}, {Box(0.3, 0.55, 0.7, 0.9), outline},
                      {Circle(0.5, 0.42, 0.33), Hex(0xE0413C)}, {Box(0.35, 0.55, 0.65, 0.85), Hex(0xE0413C)},
                      {Circle(0.37, 0.44, 0.09), outline}, {Circle(0.63, 0.44, 0.09), outline},
                      {Polygon({{0.5, 0.55}, {0.45, 0.65}, {0.55, 0.65}}), outline},
                      {Box(0.44, 0.72, 0.47, 0.85), outline}, {Box(0.53, 0.72, 0.56, 0.85), outline}}},
        {"HeroMedal", {{Polygon({{0.28, 0.02}, {0.46, 0.02}, {0.6, 0.45}, {0.42, 0.45}}), Hex(0x3F6FD8)},
                       {Polygon({{0.72, 0.02}, {0.54, 0.02}, {0.4, 0.45}, {0.58, 0.45}}), Hex(0xD8453F)},
                       {Circle(0.5, 0.64, 0.32), outline}, {Circle(0.5, 0.64, 0.27), Hex(0xF2B233)},
                       {Star(0.5, 0.65, 5, 0.19, 0.08), Hex(0xFFF1B0)}}},
        {"HeroShard", {{Polygon({{0.5, 0.02}, {0.82, 0.45}, {0.6, 0.98}, {0.22, 0.6}}), outline},
                       {Polygon({{0.5, 0.09}, {0.76, 0.45}, {0.58, 0.9}, {0.28, 0.58}}), Hex(0x8E5BE8)},
                       {Polygon({{0.5, 0.09}, {0.76, 0.45}, {0.5, 0.45}}), Hex(0xC6A8FF)}}},
        {"ArenaKey", {{Ring(0.33, 0.33, 0.1, 0.26), outline}, {Stroke(0.44, 0.44, 0.86, 0.86, 0.09), outline},
                      {Ring(0.33, 0.33, 0.14, 0.21), Hex(0xE8C547)}, {Stroke(0.44, 0.44, 0.84, 0.84, 0.05), Hex(0xE8C547)},
                      {Stroke(0.7, 0.7, 0.6, 0.8, 0.05), Hex(0xE8C547)}, {Stroke(0.8, 0.8, 0.7, 0.9, 0.05), Hex(0xE8C547)}}},
        {"Health", {{Heart(0.5, 0.52, 0.5), outline}, {Heart(0.5, 0.52, 0.42), Hex(0xE8364F)},
                    {Box(0.44, 0.32, 0.56, 0.64), Hex(0xFFFFFF)}, {Box(0.34, 0.42, 0.66, 0.54), Hex(0xFFFFFF)}}},
        // The hero's hit overlay, stretched over the screen: translucent red bands deepening
        // toward the edges and a few drops in the corners, clear in the middle.
        {"BloodFrame", {{OutsideInset(0.15, 0.1), Hex(0x9E0B14, 0.07)}, {OutsideInset(0.11, 0.09), Hex(0x9E0B14, 0.11)},
                        {OutsideInset(0.075, 0.07), Hex(0xA50F18, 0.17)}, {OutsideInset(0.045, 0.05), Hex(0xB0121C, 0.25)},
                        {OutsideInset(0.02, 0.03), Hex(0xB8141F, 0.36)}, {Circle(0.04, 0.04, 0.08), Hex(0x8C0A12, 0.45)},
                        {Circle(0.96, 0.95, 0.09), Hex(0x8C0A12, 0.45)}, {Circle(0.93, 0.03, 0.05), Hex(0x8C0A12, 0.4)},
                        {Circle(0.03, 0.92, 0.06), Hex(0x8C0A12, 0.4)}}},
        // The run's weapon pickup: an orange disc with an arrow up (the hero's next weapon).
        {"WeaponUpgrade", {{Circle(0.5, 0.5, 0.46), outline}, {Circle(0.5, 0.5, 0.41), Hex(0xF28C28)},
                           {Polygon({{0.5, 0.14}, {0.8, 0.46}, {0.61, 0.46}, {0.61, 0.84}, {0.39, 0.84}, {0.39, 0.46},
                                     {0.2, 0.46}}), outline},
                           {Polygon({{0.5, 0.2}, {0.73, 0.43}, {0.57, 0.43}, {0.57, 0.8}, {0.43, 0.8}, {0.43, 0.43},
                                     {0.27, 0.43}}), Hex(0xFFF1D6)}}},
        // The treasure chest: a wooden box with a gold band and lock.
        {"Chest", {{Box(0.08, 0.22, 0.92, 0.88), outline}, {Box(0.12, 0.26, 0.88, 0.84), Hex(0x9A5B2A)},
                   {Box(0.12, 0.26, 0.88, 0.46), Hex(0xB8743A)}, {Box(0.12, 0.44, 0.88, 0.5), Hex(0xE8C547)},
                   {Box(0.42, 0.4, 0.58, 0.62), outline}, {Box(0.45, 0.43, 0.55, 0.59), Hex(0xE8C547)}}},
        {"Scrap", {{Star(0.5, 0.5, 8, 0.46, 0.36, kPi / 8), outline}, {Star(0.5, 0.5, 8, 0.41, 0.31, kPi / 8), Hex(0x9AA3AE)},
                   {Circle(0.5, 0.5, 0.14), outline}}},
        // Hero avatars: a disc in the hero's colour, a face and the hero's mark.
        {"AvatarRanger", {{Circle(0.5, 0.5, 0.48), outline}, {Circle(0.5, 0.5, 0.44), Hex(0x3FA7F5)},
                          {Circle(0.5, 0.56, 0.24), outline}, {Circle(0.5, 0.56, 0.21), Hex(0xF2C9A0)},
                          {Box(0.27, 0.28, 0.73, 0.4), outline}, {Box(0.3, 0.3, 0.7, 0.38), Hex(0x1F5F99)}}},
        {"AvatarHunter", {{Circle(0.5, 0.5, 0.48), outline}, {Circle(0.5, 0.5, 0.44), Hex(0x5DBB63)},
                          {Ring(0.5, 0.54, 0.2, 0.3), Hex(0x2E6B33)},
                          {Circle(0.5, 0.56, 0.2), outline}, {Circle(0.5, 0.56, 0.18), Hex(0xE8BC92)}}},
        {"AvatarMage", {{Circle(0.5, 0.5, 0.48), outline}, {Circle(0.5, 0.5, 0.44), Hex(0x9B59D0)},
                        {Circle(0.5, 0.6, 0.21), outline}, {Circle(0.5, 0.6, 0.18), Hex(0xF2C9A0)},
                        {Polygon({{0.5, 0.08}, {0.74, 0.42}, {0.26, 0.42}}), outline},
                        {Polygon({{0.5, 0.13}, {0.69, 0.4}, {0.31, 0.4}}), Hex(0xF2C14E)}}},
        {"AvatarNinja", {{Circle(0.5, 0.5, 0.48), outline}, {Circle(0.5, 0.5, 0.44), Hex(0x3A3A48)},
                         {Circle(0.5, 0.55, 0.22), Hex(0x1E1E26)}, {Box(0.32, 0.5, 0.68, 0.58), Hex(0xF2C9A0)},
                         {Box(0.26, 0.36, 0.74, 0.43), Hex(0xE0413C)}}},
        {"AvatarWarrior", {{Circle(0.5, 0.5, 0.48), outline}, {Circle(0.5, 0.5, 0.44), Hex(0xD64541)},
                           {Circle(0.5, 0.58, 0.22), outline}, {Circle(0.5, 0.58, 0.19), Hex(0xE8BC92)},
                           {Box(0.28, 0.3, 0.72, 0.46), outline}, {Box(0.31, 0.32, 0.69, 0.44), Hex(0xB8B8C0)},
                           {Box(0.47, 0.44, 0.53, 0.62), Hex(0xB8B8C0)}}},
        {"AvatarBeastmaster", {{Circle(0.5, 0.5, 0.48), outline}, {Circle(0.5, 0.5, 0.44), Hex(0xC9822B)},
                               {Circle(0.3, 0.3, 0.1), outline}, {Circle(0.7, 0.3, 0.1), outline},
                               {Circle(0.3, 0.3, 0.07), Hex(0xF1EFE6)}, {Circle(0.7, 0.3, 0.07), Hex(0xF1EFE6)},
                               {Circle(0.5, 0.56, 0.22), outline}, {Circle(0.5, 0.56, 0.19), Hex(0xE8BC92)},
                               {Ring(0.5, 0.56, 0.19, 0.27), Hex(0x7A4A1A)}}},
    };
}

// A rectangle with rounded corners.
Inside RoundBox(double x0, double y0, double x1, double y1, double round) {
    return [=](double x, double y) {
        // Distance past the corner centres' lines, zero between them, so straight sides pass and
        // only corners are cut. For the box 0..1 with round 0.12, the point (0.02, 0.02) gives 0.1
        // on both axes, and 0.02 exceeds 0.0144, so it is outside; (0.02, 0.5) gives 0.01 and is
        // inside. `round` must not exceed half the shorter side, or the corner centres would
        // cross.
        double dx = std::max(std::max(x0 + round - x, x - (x1 - round)), 0.0);
        double dy = std::max(std::max(y0 + round - y, y - (y1 - round)), 0.0);
        return x >= x0 && x <= x1 && y >= y0 && y <= y1 && dx * dx + dy * dy <= round * round;
    };
}

// The upgrade cards' pictures: the six badges, the card backgrounds each badge gives its slot
// (a framed panel in the badge's colour), and one icon per stat card; a stronger card's icon
// sits on a gold disc.
std::vector<Icon> AwardIcons() {
    const Rgba outline = Hex(0x2B2B35);
    // Shared by the discs that the `major` helper puts behind a card's picture.
    const Rgba gold = Hex(0xF2B233);
    // Stacks three layers: the frame colour over the full square, the fill inset by 0.04 (about
    // 2.5 pixels of frame), and a white gleam of 8 percent over the top part. The outer box
    // reaches the icon's edges, so only its rounded corners stay transparent.
    auto slotBg = [&](const char* name, uint32_t frame, uint32_t fill) {
        return Icon{name, {{RoundBox(0, 0, 1, 1, 0.12), Hex(frame)}, {RoundBox(0.04, 0.04, 0.96, 0.96, 0.09), Hex(fill)},
                           {RoundBox(0.04, 0.04, 0.96, 0.3, 0.09), Hex(0xFFFFFF, 0.08)}}};
    };
    // Takes the icon by value, so the changes below touch a copy. The name gets a suffix:
    // CardDamage becomes CardDamageMajor, a separate file beside the plain card.
    auto major = [&](Icon icon) {
        icon.name += "Major";
        // Inserted at the front so the disc lies under the picture; appended, it would cover it.
        // The outline circle comes before the gold one for the same reason.
        icon.layers.insert(icon.layers.begin(), {{Circle(0.5, 0.5, 0.5), outline}, {Circle(0.5, 0.5, 0.46), gold}});
        return icon;
    };
    // Draws blade, guard and grip as three pairs of strokes, rim first. The blade colour is a
    // parameter because the stronger card uses a yellow blade on its gold disc, while the plain
    // card and the perk use a steel one.
    auto sword = [&](uint32_t blade) {
        return std::vector<Layer>{{Stroke(0.22, 0.78, 0.78, 0.22, 0.1), outline},   {Stroke(0.25, 0.75, 0.76, 0.24, 0.06), Hex(blade)},
                                  {Stroke(0.2, 0.56, 0.44, 0.8, 0.07), outline},    {Stroke(0.22, 0.58, 0.42, 0.78, 0.04), Hex(0x8A5A2B)},
                                  {Stroke(0.14, 0.86, 0.24, 0.76, 0.07), outline}, {Stroke(0.15, 0.85, 0.23, 0.77, 0.04), Hex(0x8A5A2B)}};
    };
    // The body is one polygon pinched at y = 0.5 to a neck from 0.47 to 0.53. The two sand
    // triangles go on top of it, so the dark body shows around them.
    auto hourglass = [&]() {
        return std::vector<Layer>{{Box(0.24, 0.1, 0.76, 0.18), outline}, {Box(0.24, 0.82, 0.76, 0.9), outline},
                                  {Polygon({{0.3, 0.18}, {0.7, 0.18}, {0.53, 0.5}, {0.7, 0.82}, {0.3, 0.82}, {0.47, 0.5}}), outline},
                                  {Polygon({{0.35, 0.21}, {0.65, 0.21}, {0.5, 0.48}}), Hex(0xE8D8A8)},
                                  {Polygon({{0.5, 0.6}, {0.64, 0.79}, {0.36, 0.79}}), Hex(0xE0B84A)}};
    };
    // The boot's rim and fill come first, then the cuff, the sole, a wing and three streaks on the
    // left. The white parts have no rim of their own.
    auto boots = [&]() {
        return std::vector<Layer>{{Polygon({{0.3, 0.12}, {0.55, 0.12}, {0.55, 0.62}, {0.86, 0.7}, {0.86, 0.88}, {0.3, 0.88}}), outline},
                                  {Polygon({{0.35, 0.17}, {0.5, 0.17}, {0.5, 0.66}, {0.81, 0.74}, {0.81, 0.83}, {0.35, 0.83}}), Hex(0x3FB6E8)},
                                  {Box(0.33, 0.14, 0.52, 0.24), Hex(0xE6E6E6)}, {Box(0.35, 0.78, 0.81, 0.83), Hex(0x1E5F80)},
                                  {Polygon({{0.55, 0.36}, {0.82, 0.22}, {0.74, 0.36}, {0.86, 0.34}, {0.55, 0.5}}), Hex(0xFFFFFF)},
                                  {Stroke(0.08, 0.4, 0.24, 0.4, 0.03), Hex(0xFFFFFF)}, {Stroke(0.04, 0.55, 0.24, 0.55, 0.03), Hex(0xFFFFFF)},
                                  {Stroke(0.08, 0.7, 0.24, 0.7, 0.03), Hex(0xFFFFFF)}};
    };
    // Returns just the rim and the fill, so that the callers can append their own mark on top.
    auto heart = [&](uint32_t fill) {
        return std::vector<Layer>{{Heart(0.5, 0.52, 0.5), outline}, {Heart(0.5, 0.52, 0.42), Hex(fill)}};
    };
    // Kept as a variable because both the card and the perk use it. Both take copies, so the list
    // is still whole when the perk is built further down.
    std::vector<Layer> maxHealth = heart(0xE8364F);
    // The stroke is an arrow's shaft and the triangle after it is the head, pointing up since y =
    // 0.24 is nearer the top than 0.42.
    maxHealth.push_back({Stroke(0.5, 0.3, 0.5, 0.64, 0.06), Hex(0xFFFFFF)});
    maxHealth.push_back({Polygon({{0.34, 0.42}, {0.5, 0.24}, {0.66, 0.42}}), Hex(0xFFFFFF)});
    std::vector<Layer> heal = heart(0x4FCB6A);
    // Carries the same white cross as the Health icon, box for box; the green heart is what tells
    // the two apart.
    heal.push_back({Box(0.44, 0.32, 0.56, 0.64), Hex(0xFFFFFF)});
    heal.push_back({Box(0.34, 0.42, 0.66, 0.54), Hex(0xFFFFFF)});
    // The names go in pairs: a Badge entry and a SlotBg entry share the ending, such as BadgeRange
    // and SlotBgRange. A new badge kind therefore needs an entry in both groups. The helper calls
    // build fresh layer lists, so no two icons share storage.
    std::vector<Icon> icons = {
        {"BadgeDamage", {{Star(0.5, 0.5, 8, 0.48, 0.3), outline}, {Star(0.5, 0.5, 8, 0.42, 0.25), Hex(0xE8503A)},
                         {Circle(0.5, 0.5, 0.12), Hex(0xFFD26A)}}},
        {"BadgeRange", {{Circle(0.5, 0.5, 0.47), outline}, {Ring(0.5, 0.5, 0.28, 0.42), Hex(0x4F8EF0)},
                        {Circle(0.5, 0.5, 0.16), Hex(0x4F8EF0)}}},
        {"BadgeSpeed", {{Polygon({{0.58, 0.02}, {0.2, 0.56}, {0.46, 0.56}, {0.38, 0.98}, {0.82, 0.4}, {0.54, 0.4}}), outline},
                        {Polygon({{0.55, 0.1}, {0.27, 0.52}, {0.5, 0.52}, {0.43, 0.86}, {0.75, 0.44}, {0.5, 0.44}}), Hex(0xF7D54A)}}},
        {"BadgeTime", {{Circle(0.5, 0.5, 0.47), outline}, {Circle(0.5, 0.5, 0.41), Hex(0x3CC7B5)},
                       {Stroke(0.5, 0.5, 0.5, 0.22, 0.05), outline}, {Stroke(0.5, 0.5, 0.7, 0.6, 0.05), outline}}},
        {"BadgeSecondaryWeapon", {{Star(0.5, 0.5, 6, 0.47, 0.36), outline}, {Star(0.5, 0.5, 6, 0.41, 0.31), Hex(0x9A6AE8)},
                                  {Circle(0.5, 0.5, 0.13), outline}}},
        {"BadgePlayerUpgrade", {{Polygon({{0.5, 0.04}, {0.94, 0.5}, {0.68, 0.5}, {0.68, 0.96}, {0.32, 0.96}, {0.32, 0.5}, {0.06, 0.5}}), outline},
                                {Polygon({{0.5, 0.12}, {0.84, 0.46}, {0.62, 0.46}, {0.62, 0.9}, {0.38, 0.9}, {0.38, 0.46}, {0.16, 0.46}}),
                                 Hex(0x5CD06A)}}},
        slotBg("SlotBgDamage", 0x7A2A22, 0x3A1F22),
        slotBg("SlotBgRange", 0x274C84, 0x1C2638),
        slotBg("SlotBgSpeed", 0x86702A, 0x37321E),
        slotBg("SlotBgTime", 0x1F6E66, 0x17302E),
        slotBg("SlotBgSecondaryWeapon", 0x583A86, 0x272036),
        slotBg("SlotBgPlayerUpgrade", 0x2F7238, 0x1B301E),
        {"CardDamage", sword(0xC9D3DE)},
        {"CardCooldown", hourglass()},
        {"CardCriticalRate", {{Circle(0.5, 0.5, 0.46), outline}, {Ring(0.5, 0.5, 0.3, 0.4), Hex(0xE8503A)},
                              {Box(0.46, 0.06, 0.54, 0.94), outline}, {Box(0.06, 0.46, 0.94, 0.54), outline},
                              {Circle(0.5, 0.5, 0.08), Hex(0xE8503A)}}},
        {"CardCriticalMultiplier", {{Star(0.5, 0.5, 10, 0.48, 0.28), outline}, {Star(0.5, 0.5, 10, 0.42, 0.24), Hex(0xF79A2A)},
                                    {Star(0.5, 0.5, 10, 0.24, 0.13), Hex(0xFFF1B0)}}},
        {"CardMaxHealth", maxHealth},
        {"CardHeal", heal},
        {"CardSpeed", boots()},
        {"CardMagnet", {{Stroke(0.3, 0.2, 0.3, 0.55, 0.14), outline}, {Stroke(0.7, 0.2, 0.7, 0.55, 0.14), outline},
                        {Ring(0.5, 0.55, 0.06, 0.34), outline}, {Ring(0.5, 0.55, 0.1, 0.3), Hex(0xD8453F)},
                        {Stroke(0.3, 0.32, 0.3, 0.55, 0.1), Hex(0xD8453F)}, {Stroke(0.7, 0.32, 0.7, 0.55, 0.1), Hex(0xD8453F)},
                        {Box(0.2, 0.12, 0.4, 0.3), Hex(0xE6E6E6)}, {Box(0.6, 0.12, 0.8, 0.3), Hex(0xE6E6E6)}}},
    };
    // Only damage, cooldown and speed get a stronger version here. The pictures are built again
    // from the helpers, so an edit to a helper reaches the plain card, the stronger card and the
    // perk together.
    icons.push_back(major({"CardDamage", sword(0xFFE07A)}));
    icons.push_back(major({"CardCooldown", hourglass()}));
    icons.push_back(major({"CardSpeed", boots()}));
    // Level-start perks: the card's picture on a violet twelve-point seal, so a perk never passes for
    // a level-up card.
    auto perk = [&](const char* name, std::vector<Layer> layers) {
        // The seal goes in at the front to lie beneath the picture. `layers` is the helper's own
        // copy, so a list passed in by name, such as maxHealth, is not changed.
        layers.insert(layers.begin(), {{Star(0.5, 0.5, 12, 0.5, 0.42), outline}, {Star(0.5, 0.5, 12, 0.46, 0.38), Hex(0x8A5CE8)}});
        return Icon{name, std::move(layers)};
    };
    // Uses the same panel helper as the badge backgrounds, so the perk slot differs from them in
    // colour alone.
    icons.push_back(slotBg("SlotBgPerk", 0x6A4FC8, 0x241F3E));
    icons.push_back(perk("PerkDamage", sword(0xC9D3DE)));
    icons.push_back(perk("PerkCooldown", hourglass()));
    icons.push_back(perk("PerkMaxHealth", maxHealth));
    icons.push_back(perk("PerkSpeed", boots()));
    // This is a separate list, not the card's magnet: it leaves out the four strokes that form the
    // arms. A change to CardMagnet does not carry over to it.
    icons.push_back(perk("PerkMagnet", {{Ring(0.5, 0.55, 0.06, 0.34), outline}, {Ring(0.5, 0.55, 0.1, 0.3), Hex(0xD8453F)},
                                         {Box(0.2, 0.12, 0.4, 0.3), Hex(0xE6E6E6)}, {Box(0.6, 0.12, 0.8, 0.3), Hex(0xE6E6E6)}}));
    // Smaller than the card's version, with a ring out to 0.36 instead of 0.4 and no dark disc
    // behind it, so the violet seal remains visible around and between the parts.
    icons.push_back(perk("PerkCriticalRate", {{Ring(0.5, 0.5, 0.26, 0.36), Hex(0xE8503A)}, {Box(0.46, 0.1, 0.54, 0.9), outline},
                                               {Box(0.1, 0.46, 0.9, 0.54), outline}, {Circle(0.5, 0.5, 0.08), Hex(0xE8503A)}}));
    // The star shrinks from the card's 0.48 to 0.36 to leave the seal's edge free, and the small
    // inner star is left out.
    icons.push_back(perk("PerkCriticalMultiplier", {{Star(0.5, 0.5, 10, 0.36, 0.2), outline}, {Star(0.5, 0.5, 10, 0.31, 0.17), Hex(0xF79A2A)}}));
    // Four tips with a much smaller inner radius (0.4 against 0.12) give a thin sparkle. This perk
    // has no matching card in the list above.
    icons.push_back(perk("PerkArcane", {{Star(0.5, 0.5, 4, 0.4, 0.12), outline}, {Star(0.5, 0.5, 4, 0.34, 0.09), Hex(0x7FE3FF)},
                                         {Circle(0.5, 0.5, 0.08), Hex(0xFFFFFF)}}));
    return icons;
}

// The secondary weapons' icons (their slots, cards and home screens): a robot with a flame, a
// jetpack with its two exhausts, a tornado's funnel and a ring of blades.
std::vector<Icon> SecondaryIcons() {
    const Rgba outline = Hex(0x2B2B35);
    // Order does much of the drawing here. The flame is three nested shapes from dark to yellow.
    // The fan's blades are a four-tipped star turned by 0.4 radians, about 23 degrees, and the
    // ring from 0.36 to 0.43 is painted over their tips so that they seem to run inside a hoop.
    return {
        {"SecondaryFlameThrower", {{RoundBox(0.12, 0.46, 0.58, 0.92, 0.08), outline}, {RoundBox(0.16, 0.5, 0.54, 0.88, 0.06), Hex(0x8C96A3)},
                                   {Circle(0.35, 0.62, 0.06), Hex(0x52D0FF)}, {Box(0.5, 0.58, 0.7, 0.7), outline},
                                   {Polygon({{0.66, 0.64}, {0.96, 0.3}, {0.98, 0.72}}), outline},
                                   {Polygon({{0.7, 0.64}, {0.93, 0.38}, {0.94, 0.68}}), Hex(0xF28C28)},
                                   {Polygon({{0.74, 0.64}, {0.9, 0.48}, {0.9, 0.66}}), Hex(0xFFE07A)}}},
        {"SecondaryJetpack", {{RoundBox(0.2, 0.12, 0.46, 0.7, 0.1), outline}, {RoundBox(0.54, 0.12, 0.8, 0.7, 0.1), outline},
                              {RoundBox(0.24, 0.16, 0.42, 0.66, 0.08), Hex(0xD64541)}, {RoundBox(0.58, 0.16, 0.76, 0.66, 0.08), Hex(0xD64541)},
                              {Box(0.42, 0.3, 0.58, 0.44), outline},
                              {Polygon({{0.24, 0.72}, {0.42, 0.72}, {0.33, 0.96}}), Hex(0xF7A531)},
                              {Polygon({{0.58, 0.72}, {0.76, 0.72}, {0.67, 0.96}}), Hex(0xF7A531)}}},
        {"SecondaryTornado", {{Polygon({{0.08, 0.1}, {0.92, 0.1}, {0.6, 0.6}, {0.54, 0.92}, {0.44, 0.92}, {0.4, 0.6}}), outline},
                              {Polygon({{0.14, 0.14}, {0.86, 0.14}, {0.56, 0.6}, {0.51, 0.86}, {0.47, 0.86}, {0.44, 0.6}}), Hex(0xB8C4D6)},
                              {Stroke(0.2, 0.26, 0.8, 0.26, 0.025), Hex(0xFFFFFF)}, {Stroke(0.3, 0.42, 0.7, 0.42, 0.025), Hex(0xFFFFFF)},
                              {Stroke(0.42, 0.58, 0.58, 0.58, 0.025), Hex(0xFFFFFF)}}},
        {"SecondaryFanBlades", {{Circle(0.5, 0.5, 0.47), outline}, {Star(0.5, 0.5, 4, 0.43, 0.14, 0.4), Hex(0xE8E8F0)},
                                {Ring(0.5, 0.5, 0.36, 0.43), Hex(0x3CC7B5)}, {Circle(0.5, 0.5, 0.1), outline},
                                {Circle(0.5, 0.5, 0.06), Hex(0x3CC7B5)}}},
        {"SecondaryShockWave", {{Circle(0.5, 0.5, 0.47), outline}, {Ring(0.5, 0.5, 0.3, 0.42), Hex(0x6FB7FF)},
                                {Ring(0.5, 0.5, 0.12, 0.2), Hex(0xBFE3FF)}, {Circle(0.5, 0.5, 0.07), Hex(0xFFFFFF)}}},
        {"SecondaryLightStrike", {{Polygon({{0.58, 0.04}, {0.22, 0.56}, {0.46, 0.56}, {0.36, 0.96}, {0.8, 0.4}, {0.54, 0.4}}), outline},
                                  {Polygon({{0.55, 0.12}, {0.3, 0.5}, {0.52, 0.5}, {0.44, 0.84}, {0.72, 0.46}, {0.5, 0.46}}), Hex(0xFFE45C)}}},
        {"SecondaryHealer", {{Circle(0.5, 0.5, 0.47), outline}, {Circle(0.5, 0.5, 0.42), Hex(0xF2F2F2)},
                             {Box(0.4, 0.18, 0.6, 0.82), Hex(0x4CD964)}, {Box(0.18, 0.4, 0.82, 0.6), Hex(0x4CD964)}}},
        {"SecondaryMeteorShower", {{Polygon({{0.05, 0.05}, {0.5, 0.42}, {0.42, 0.5}}), Hex(0xF7A531)},
                                   {Circle(0.6, 0.6, 0.3), outline}, {Circle(0.6, 0.6, 0.25), Hex(0x9B5B34)},
                                   {Circle(0.52, 0.54, 0.07), Hex(0x6E3F22)}, {Circle(0.7, 0.7, 0.06), Hex(0x6E3F22)}}},
        {"SecondaryLauncherArm", {{Stroke(0.15, 0.85, 0.45, 0.5, 0.12), outline}, {Stroke(0.15, 0.85, 0.45, 0.5, 0.07), Hex(0x8C96A3)},
                                  {Circle(0.45, 0.5, 0.09), outline}, {Stroke(0.45, 0.5, 0.85, 0.2, 0.14), outline},
                                  {Stroke(0.45, 0.5, 0.85, 0.2, 0.09), Hex(0x52D0FF)}, {Circle(0.88, 0.16, 0.07), Hex(0xBFF4FF)}}},
        {"SecondarySpiderRobot", {{Stroke(0.1, 0.3, 0.9, 0.7, 0.05), outline}, {Stroke(0.1, 0.7, 0.9, 0.3, 0.05), outline},
                                  {Stroke(0.1, 0.5, 0.9, 0.5, 0.05), outline}, {Circle(0.5, 0.5, 0.26), outline},
                                  {Circle(0.5, 0.5, 0.21), Hex(0x7A56C8)}, {Circle(0.5, 0.42, 0.07), Hex(0xFF5050)}}},
        {"SecondaryExplosiveTrap", {{Circle(0.5, 0.55, 0.4), outline}, {Circle(0.5, 0.55, 0.35), Hex(0x5A6B4A)},
                                    {Circle(0.5, 0.55, 0.12), Hex(0xE8503A)}, {Box(0.46, 0.05, 0.54, 0.2), outline}}},
        {"SecondaryElectricTrap", {{RoundBox(0.1, 0.3, 0.9, 0.8, 0.1), outline}, {RoundBox(0.15, 0.35, 0.85, 0.75, 0.08), Hex(0x34495E)},
                                   {Polygon({{0.56, 0.2}, {0.36, 0.56}, {0.5, 0.56}, {0.42, 0.9}, {0.66, 0.5}, {0.52, 0.5}}), Hex(0x52D0FF)}}},
        {"SecondaryDrones", {{Stroke(0.15, 0.3, 0.85, 0.3, 0.06), outline}, {Circle(0.15, 0.3, 0.12), Hex(0xC9D3DE)},
                             {Circle(0.85, 0.3, 0.12), Hex(0xC9D3DE)}, {RoundBox(0.3, 0.35, 0.7, 0.7, 0.1), outline},
                             {RoundBox(0.34, 0.39, 0.66, 0.66, 0.08), Hex(0xE8C547)}, {Box(0.47, 0.7, 0.53, 0.88), outline}}},
    };
}

// The pets' portraits (shop and selector slots) and the two eggs: a golden fox, a grey hound, a
// magpie and an electric cat, each a head with its own ears or beak and colour.
std::vector<Icon> PetIcons() {
    const Rgba outline = Hex(0x2B2B35);
    // Builds the face the fox, the hound and the cat share; the magpie has its own list because it
    // needs a beak and a different head. `extra` holds what sets one animal apart.
    auto head = [&](Rgba fur, Rgba ear, std::vector<Layer> extra) {
        // The ears come before the head circles, so the head overlaps their bases and they seem to
        // grow from behind it.
        std::vector<Layer> l = {{Polygon({{0.14, 0.42}, {0.22, 0.06}, {0.44, 0.3}}), outline},
                                {Polygon({{0.86, 0.42}, {0.78, 0.06}, {0.56, 0.3}}), outline},
                                {Polygon({{0.19, 0.38}, {0.24, 0.14}, {0.4, 0.3}}), ear},
                                {Polygon({{0.81, 0.38}, {0.76, 0.14}, {0.6, 0.3}}), ear},
                                {Circle(0.5, 0.56, 0.38), outline}, {Circle(0.5, 0.56, 0.34), fur},
                                {Circle(0.36, 0.5, 0.06), outline}, {Circle(0.64, 0.5, 0.06), outline},
                                {Circle(0.5, 0.68, 0.07), outline}};
        // The extras go last and can cover the common face. PetGoldie's pale muzzle hides the
        // shared nose entirely (0.06 off centre plus radius 0.07 is less than 0.14), which is why
        // its extras draw a nose again.
        l.insert(l.end(), extra.begin(), extra.end());
        return l;
    };
    return {
        {"PetGoldie", head(Hex(0xF2B233), Hex(0xFFE2A0), {{Circle(0.5, 0.74, 0.14), Hex(0xFFF1CF)}, {Circle(0.5, 0.7, 0.06), outline}})},
        {"PetBones", head(Hex(0x9AA3AE), Hex(0x5E6670), {{Stroke(0.3, 0.86, 0.7, 0.86, 0.05), Hex(0xF1EFE6)},
                                                         {Circle(0.28, 0.86, 0.06), Hex(0xF1EFE6)}, {Circle(0.72, 0.86, 0.06), Hex(0xF1EFE6)}})},
        {"PetMagpie", {{Circle(0.48, 0.52, 0.4), outline}, {Circle(0.48, 0.52, 0.36), Hex(0x2F3A4F)},
                       {Circle(0.48, 0.66, 0.2), Hex(0xF1EFE6)}, {Polygon({{0.8, 0.42}, {0.99, 0.5}, {0.8, 0.58}}), Hex(0xF2B233)},
                       {Circle(0.62, 0.4, 0.07), Hex(0xFFFFFF)}, {Circle(0.63, 0.4, 0.035), outline},
                       {Polygon({{0.14, 0.3}, {0.3, 0.12}, {0.36, 0.3}}), Hex(0x4F8EF0)}}},
        {"PetSparky", head(Hex(0x52D0FF), Hex(0xFFE07A), {{Polygon({{0.54, 0.72}, {0.42, 0.9}, {0.52, 0.88}, {0.46, 1.0},
                                                                    {0.62, 0.8}, {0.52, 0.82}}), Hex(0xFFE07A)}})},
        {"EggCommon", {{Circle(0.5, 0.56, 0.4), outline}, {Circle(0.5, 0.56, 0.36), Hex(0xF1EFE6)},
                       {Circle(0.38, 0.46, 0.06), Hex(0x8FD16A)}, {Circle(0.62, 0.66, 0.07), Hex(0x8FD16A)}}},
        {"EggRare", {{Circle(0.5, 0.56, 0.4), outline}, {Circle(0.5, 0.56, 0.36), Hex(0xB78BF2)},
                     {Star(0.5, 0.56, 5, 0.18, 0.08, 0.0), Hex(0xFFE07A)}}},
    };
}

// The home's icons: the currency slot background, the navigation bar's cells and the lock, and
// the inline-sprite names price labels write ("hero medal", "gem" beside "Gem").
std::vector<Icon> MetaIcons(const std::vector<Icon>& drawn) {
    const Rgba outline = Hex(0x2B2B35);
    // SlotBgCurrency repeats the three layers of the slotBg helper by hand, since that helper is
    // local to AwardIcons. A change to the panel's shape has to be made in both places.
    std::vector<Icon> icons = {
        {"SlotBgCurrency", {{RoundBox(0, 0, 1, 1, 0.12), Hex(0x3A4A66)}, {RoundBox(0.04, 0.04, 0.96, 0.96, 0.09), Hex(0x1E2636)},
                            {RoundBox(0.04, 0.04, 0.96, 0.3, 0.09), Hex(0xFFFFFF, 0.08)}}},
        {"NavHeroes", {{Circle(0.5, 0.32, 0.22), outline}, {Circle(0.5, 0.32, 0.17), Hex(0xF2C29B)},
                       {RoundBox(0.18, 0.56, 0.82, 0.96, 0.2), outline}, {RoundBox(0.23, 0.6, 0.77, 0.92, 0.16), Hex(0x4F8EF0)}}},
        {"NavWeapons", {{Stroke(0.2, 0.8, 0.8, 0.2, 0.09), outline}, {Stroke(0.2, 0.8, 0.8, 0.2, 0.05), Hex(0xC9D3DE)},
                        {Stroke(0.2, 0.2, 0.8, 0.8, 0.09), outline}, {Stroke(0.2, 0.2, 0.8, 0.8, 0.05), Hex(0xC9D3DE)},
                        {Circle(0.5, 0.5, 0.1), Hex(0x9A6AE8)}}},
        {"NavHome", {{Polygon({{0.5, 0.06}, {0.95, 0.48}, {0.05, 0.48}}), outline}, {Polygon({{0.5, 0.13}, {0.85, 0.45}, {0.15, 0.45}}), Hex(0xE8503A)},
                     {Box(0.18, 0.45, 0.82, 0.94), outline}, {Box(0.23, 0.45, 0.77, 0.89), Hex(0xF1EFE6)},
                     {Box(0.42, 0.62, 0.58, 0.89), Hex(0x8A5A3A)}}},
        {"NavPets", {{Circle(0.5, 0.66, 0.24), outline}, {Circle(0.5, 0.66, 0.2), Hex(0xE8A04F)},
                     {Circle(0.22, 0.36, 0.11), outline}, {Circle(0.22, 0.36, 0.08), Hex(0xE8A04F)},
                     {Circle(0.4, 0.2, 0.11), outline}, {Circle(0.4, 0.2, 0.08), Hex(0xE8A04F)},
                     {Circle(0.6, 0.2, 0.11), outline}, {Circle(0.6, 0.2, 0.08), Hex(0xE8A04F)},
                     {Circle(0.78, 0.36, 0.11), outline}, {Circle(0.78, 0.36, 0.08), Hex(0xE8A04F)}}},
        {"NavShop", {{Polygon({{0.08, 0.3}, {0.92, 0.3}, {0.8, 0.94}, {0.2, 0.94}}), outline},
                     {Polygon({{0.14, 0.35}, {0.86, 0.35}, {0.76, 0.89}, {0.24, 0.89}}), Hex(0x5CD06A)},
                     {Ring(0.5, 0.3, 0.14, 0.22), outline}}},
        {"Lock", {{Ring(0.5, 0.36, 0.14, 0.26), outline}, {Ring(0.5, 0.36, 0.17, 0.23), Hex(0xC9D3DE)},
                  {RoundBox(0.18, 0.42, 0.82, 0.94, 0.1), outline}, {RoundBox(0.23, 0.47, 0.77, 0.89, 0.08), Hex(0xE8C547)},
                  {Circle(0.5, 0.64, 0.07), outline}, {Box(0.47, 0.64, 0.53, 0.8), outline}}},
    };
    // Adds a second icon with the same layers under another name, which produces a second file
    // with the same pixels. The picture is found by name in `drawn`; if it is not there, nothing
    // is added and no error is reported.
    auto alias = [&](const char* name, const char* of) {
        for (const Icon& icon : drawn)
            if (icon.name == of) icons.push_back(Icon{name, icon.layers});
    };
    // The name is used as it stands, space included, so this one is written as "hero medal.bmp".
    // Renaming HeroMedal or Gem in Icons() means changing these lookups too.
    alias("hero medal", "HeroMedal");
    alias("gem", "Gem");
    return icons;
}

// The live features' icons: the tournament bots' avatars (badges in six colours with six marks),
// the placement chests closed and open, the tournament button's state icons, the players' row
// frames and bar fills, and the daily reward's gift.
std::vector<Icon> LiveIcons() {
    const Rgba outline = Hex(0x2B2B35);
    std::vector<Icon> icons;
    // Holds what differs between the bots' avatars: name, disc colour and mark. The disc itself is
    // added in the loop below.
    struct Badge {
        const char* name;
        uint32_t colour;
        std::vector<Layer> mark;
    };
    // One pale tone for the marks, so that they stand out on the six disc colours. AvatarBot3 adds
    // two eyes in the outline colour.
    const Rgba markColour = Hex(0xF4F1E8);
    std::vector<Badge> badges = {
        {"AvatarBot1", 0xE0413C, {{Star(0.5, 0.52, 5, 0.26, 0.11), markColour}}},
        {"AvatarBot2", 0x3FA7F5, {{Polygon({{0.56, 0.18}, {0.32, 0.56}, {0.48, 0.56}, {0.42, 0.84}, {0.68, 0.44}, {0.52, 0.44}}), markColour}}},
        {"AvatarBot3", 0x5DBB63, {{Circle(0.5, 0.48, 0.2), markColour}, {Box(0.36, 0.58, 0.64, 0.74), markColour},
                                  {Circle(0.42, 0.46, 0.06), outline}, {Circle(0.58, 0.46, 0.06), outline}}},
        {"AvatarBot4", 0x9B59D0, {{Polygon({{0.5, 0.2}, {0.76, 0.5}, {0.5, 0.8}, {0.24, 0.5}}), markColour}}},
        {"AvatarBot5", 0xF28C28, {{Stroke(0.3, 0.3, 0.7, 0.7, 0.07), markColour}, {Stroke(0.7, 0.3, 0.3, 0.7, 0.07), markColour}}},
        {"AvatarBot6", 0x2FB5A8, {{Polygon({{0.5, 0.2}, {0.74, 0.32}, {0.7, 0.62}, {0.5, 0.82}, {0.3, 0.62}, {0.26, 0.32}}), markColour}}},
    };
    // Taken by non-const reference so the mark's layers can really be moved out; `badges` is not
    // read again after this loop.
    for (Badge& b : badges) {
        // The disc is rim, colour and a faint ring of 25 percent white just inside the edge. The
        // mark must be appended after these three or the disc would cover it.
        Icon icon{b.name, {{Circle(0.5, 0.5, 0.48), outline}, {Circle(0.5, 0.5, 0.44), Hex(b.colour)},
                           {Ring(0.5, 0.5, 0.38, 0.42), Hex(0xFFFFFF, 0.25)}}};
        for (Layer& l : b.mark) icon.layers.push_back(std::move(l));
        icons.push_back(std::move(icon));
    }
    // Chests of the three placements: gold, silver, bronze; the open one shows its lid up and a glow.
    struct Metal {
        const char* name;
        // `body` paints the box and the open lid, `band` paints the strap and, on the closed
        // chest, the lock.
        uint32_t body, band;
    };
    // Each metal yields two icons, so this loop adds six. A further placement needs just one more
    // entry in the list.
    for (Metal m : {Metal{"ChestGold", 0xB8743A, 0xF2C14E}, Metal{"ChestSilver", 0x6E7C8C, 0xD7DEE6},
                    Metal{"ChestBronze", 0x7A4A2A, 0xC98A4B}}) {
        // Box, strap and lock have the same coordinates as the Chest icon, which also has a
        // lighter upper part that is left out here.
        icons.push_back({m.name, {{Box(0.08, 0.22, 0.92, 0.88), outline}, {Box(0.12, 0.26, 0.88, 0.84), Hex(m.body)},
                                  {Box(0.12, 0.44, 0.88, 0.5), Hex(m.band)}, {Box(0.42, 0.4, 0.58, 0.62), outline},
                                  {Box(0.45, 0.43, 0.55, 0.59), Hex(m.band)}}});
        // ChestGold becomes ChestGoldOpen, and so on. The glow comes first, at 55 percent, so that
        // it shines from behind the lid and the box. The three round pieces come last and straddle
        // the box's top edge at y = 0.44, so they seem to heap over the rim.
        icons.push_back({std::string(m.name) + "Open",
                         {{Circle(0.5, 0.42, 0.36), Hex(0xFFF1B0, 0.55)}, {Box(0.1, 0.06, 0.9, 0.3), outline},
                          {Box(0.14, 0.1, 0.86, 0.26), Hex(m.body)}, {Box(0.08, 0.44, 0.92, 0.9), outline},
                          {Box(0.12, 0.48, 0.88, 0.86), Hex(m.body)}, {Box(0.12, 0.48, 0.88, 0.54), Hex(m.band)},
                          {Circle(0.36, 0.46, 0.08), Hex(0xF2C14E)}, {Circle(0.56, 0.42, 0.09), Hex(0x35C7E8)},
                          {Circle(0.68, 0.47, 0.07), Hex(0xF2C14E)}}});
    }
    // The tournament button's states: a flag to join, an hourglass while on, a cup once over.
    icons.push_back({"TourReady", {{Stroke(0.28, 0.12, 0.28, 0.9, 0.05), outline},
                                   {Polygon({{0.32, 0.14}, {0.82, 0.28}, {0.32, 0.46}}), outline},
                                   {Polygon({{0.34, 0.19}, {0.72, 0.29}, {0.34, 0.41}}), Hex(0xE0413C)}}});
    // Drawn separately from the hourglass helper, which is local to AwardIcons. This one is a
    // little larger and uses one gold tone for both heaps of sand.
    icons.push_back({"TourOngoing", {{Box(0.22, 0.08, 0.78, 0.16), outline}, {Box(0.22, 0.84, 0.78, 0.92), outline},
                                     {Polygon({{0.28, 0.16}, {0.72, 0.16}, {0.54, 0.5}, {0.72, 0.84}, {0.28, 0.84}, {0.46, 0.5}}), outline},
                                     {Polygon({{0.34, 0.2}, {0.66, 0.2}, {0.5, 0.48}}), Hex(0xF2C14E)},
                                     {Polygon({{0.5, 0.6}, {0.66, 0.8}, {0.34, 0.8}}), Hex(0xF2C14E)}}});
    // The ring reaches from x = 0.2 to 0.8 while the box over it spans 0.26 to 0.74, so 0.06 of
    // the ring sticks out on both sides and reads as the cup's handles.
    icons.push_back({"Trophy", {{Ring(0.5, 0.3, 0.2, 0.3), outline}, {Box(0.26, 0.1, 0.74, 0.4), outline},
                                {Polygon({{0.26, 0.12}, {0.74, 0.12}, {0.7, 0.42}, {0.56, 0.56}, {0.44, 0.56}, {0.3, 0.42}}), Hex(0xF2C14E)},
                                {Box(0.44, 0.56, 0.56, 0.74), Hex(0xC98A12)}, {Box(0.28, 0.74, 0.72, 0.9), outline},
                                {Box(0.32, 0.77, 0.68, 0.87), Hex(0x9A5B2A)}}});
    // The rows' look: the player's gold frame and fill, the others' grey frame and blue fill.
    icons.push_back({"TourFramePlayer", {{Ring(0.5, 0.5, 0.4, 0.5), Hex(0xF2C14E)}}});
    // The ring touches the icon's edges and leaves its middle and the corners transparent. It is
    // 0.08 thick against the player's 0.1, about 5 pixels against 6.
    icons.push_back({"TourFrame", {{Ring(0.5, 0.5, 0.42, 0.5), Hex(0x8C96A3)}}});
    // Covers the whole square with no rim, so the bitmap is one flat opaque colour and can be
    // stretched without showing an edge. The same holds for TourFill.
    icons.push_back({"TourFillPlayer", {{Box(0, 0, 1, 1), Hex(0xF2B233)}}});
    icons.push_back({"TourFill", {{Box(0, 0, 1, 1), Hex(0x5B8DEF)}}});
    // The daily reward: a gift box with a ribbon.
    icons.push_back({"DailyGift", {{Box(0.1, 0.36, 0.9, 0.9), outline}, {Box(0.14, 0.4, 0.86, 0.86), Hex(0xD64541)},
                                   {Box(0.06, 0.26, 0.94, 0.42), outline}, {Box(0.1, 0.29, 0.9, 0.39), Hex(0xE8554F)},
                                   {Box(0.44, 0.26, 0.56, 0.86), Hex(0xF2C14E)}, {Ring(0.38, 0.2, 0.04, 0.1), Hex(0xF2C14E)},
                                   {Ring(0.62, 0.2, 0.04, 0.1), Hex(0xF2C14E)}}});
    return icons;
}

// Lays src over dst and keeps the result unpremultiplied in dst. Two of the blood frame's bands on
// an empty sample show the build-up: 0.07 first, then 0.11 + 0.07 * 0.89, about 0.17.
void Blend(Rgba& dst, const Rgba& src) {
    double a = src.a + dst.a * (1 - src.a);
    // With both colours fully transparent there is nothing to mix, and the divisions below would
    // be by zero.
    if (a <= 0) {
        dst = {};
        return;
    }
    // The colours are weighted by their alphas, then divided by the new alpha to undo the
    // weighting. Over an empty dst this gives exactly the source colour, not a darkened one.
    dst.r = (src.r * src.a + dst.r * dst.a * (1 - src.a)) / a;
    dst.g = (src.g * src.a + dst.g * dst.a * (1 - src.a)) / a;
    dst.b = (src.b * src.a + dst.b * dst.a * (1 - src.a)) / a;
    // Set last, because the three lines above still need the old dst.a.
    dst.a = a;
}

// Paints the icon: each pixel averages 4x4 samples of the layered shapes.
std::vector<uint8_t> Paint(const Icon& icon) {
    // Four bytes per pixel in the order red, green, blue, alpha, top row first: 64 * 64 * 4 =
    // 16384 bytes. WriteBmp expects exactly this layout and size.
    std::vector<uint8_t> rgba(static_cast<size_t>(kSize) * kSize * 4);
    for (int py = 0; py < kSize; ++py)
        for (int px = 0; px < kSize; ++px) {
            // Sums over the pixel's 16 samples; the colour sums are weighted by alpha.
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    // Takes the middle of each sixteenth of the pixel, at offsets 0.125, 0.375,
                    // 0.625 and 0.875. The outermost samples of the icon fall at about 0.002 and
                    // 0.998, so a box from 0 to 1 covers them all.
                    double x = (px + (sx + 0.5) / 4) / kSize, y = (py + (sy + 0.5) / 4) / kSize;
                    // Each sample starts transparent and goes through the complete layer list by
                    // itself. Averaging comes afterwards, so a fill that hides its outline at a
                    // sample leaves no trace of the outline there.
                    Rgba c;
                    for (const Layer& l : icon.layers)
                        if (l.inside(x, y)) Blend(c, l.colour);
                    // Weighting by alpha keeps empty samples, which are black, from darkening the
                    // edges. If 4 of 16 samples are opaque white, both sums are 4, so the colour
                    // stays 255 and only the alpha falls to 64.
                    r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                }
            uint8_t* p = &rgba[(static_cast<size_t>(py) * kSize + px) * 4];
            // Rounds to the nearest step instead of cutting off, and clamps first so that a slight
            // overshoot in the sums cannot wrap around in the byte.
            auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
            // The colour is divided by the summed alpha, the alpha by the number of samples. The
            // 16 must follow the 4x4 grid if that changes. A pixel with no coverage gets zero
            // colour, which avoids dividing zero by zero.
            p[0] = byte(a > 0 ? r / a : 0), p[1] = byte(a > 0 ? g / a : 0), p[2] = byte(a > 0 ? b / a : 0), p[3] = byte(a / 16);
        }
    return rgba;
}

// Writes the low byte first, as the BMP format requires on every machine. Bits above the lowest 16
// are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v & 0xFF), out.push_back((v >> 8) & 0xFF);
}
// Also low byte first: 0x00FF0000 goes out as 00 00 FF 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xFF);
}

// A 32-bit BMP with a version 4 header carrying the alpha mask, rows bottom-up.
bool WriteBmp(const std::string& path, const std::vector<uint8_t>& rgba) {
    // A 14-byte file header and a 108-byte info header come before the pixels, so the pixels start
    // at byte 122 and a 64-pixel icon takes 122 + 16384 = 16506 bytes. The fields below must add
    // up to this, or readers would look for the pixels in the wrong place.
    const uint32_t headerSize = 14 + 108, pixelBytes = kSize * kSize * 4;
    // The complete file is assembled in memory first, so nothing on disk is touched until the
    // bytes are ready and one write result covers them all.
    std::vector<uint8_t> out;
    out.push_back('B'), out.push_back('M');
    // Total file size, a reserved zero, and the offset at which the pixels begin.
    Put32(out, headerSize + pixelBytes), Put32(out, 0), Put32(out, headerSize);
    // Info header size, width, height, one plane and 32 bits per pixel. The positive height
    // declares the rows bottom-up, which the pixel loop below has to match.
    Put32(out, 108), Put32(out, kSize), Put32(out, kSize), Put16(out, 1), Put16(out, 32);
    // After the pixel size come the horizontal and vertical resolution, 2835 pixels per metre or
    // about 72 per inch, and two zeros because there is no palette.
    Put32(out, 3 /* bit fields */), Put32(out, pixelBytes), Put32(out, 2835), Put32(out, 2835), Put32(out, 0), Put32(out, 0);
    // Masks for red, green, blue and alpha. Read as a little-endian number, they place the bytes
    // in the order blue, green, red, alpha, which is how the pixels are pushed below.
    Put32(out, 0x00FF0000), Put32(out, 0x0000FF00), Put32(out, 0x000000FF), Put32(out, 0xFF000000);
    Put32(out, 0x73524742 /* sRGB */);
    // These 48 bytes complete the info header: 16 + 24 + 16 + 4 bytes come before them, and 60 +
    // 48 = 108.
    for (int i = 0; i < 12; ++i) Put32(out, 0);  // colour space end points and gamma
    // Paint stores the top row first, so the rows are walked from the last to the first; counting
    // upwards would turn the icon upside down. A row is a multiple of 4 bytes, so it needs no
    // padding.
    for (int y = kSize - 1; y >= 0; --y)
        for (int x = 0; x < kSize; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * kSize + x) * 4];
            // Swaps red and blue to go from Paint's order to the one the masks describe.
            out.push_back(p[2]), out.push_back(p[1]), out.push_back(p[0]), out.push_back(p[3]);
        }
    // fopen does not create folders, so the output folder must already exist; otherwise the icon
    // fails here and main stops. An existing file is overwritten.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, because buffered bytes may not reach the disk until then.
    return std::fclose(f) == 0 && ok;
}

// The settings popup's row icons and the gear of the buttons that open it.
std::vector<Icon> SettingsIcons() {
    const Rgba outline = Hex(0x2B2B35);
    const Rgba light = Hex(0xF1EFE6);
    // Intersection of two shapes, both copied into the new function. SettingsSound uses it to cut
    // arcs from rings: Ring(0.5, 0.5, 0.22, 0.29) limited to x >= 0.67 leaves a curve from y of
    // about 0.27 to 0.73, a sound wave to the right of the speaker.
    auto And = [](Inside a, Inside b) { return Inside([=](double x, double y) { return a(x, y) && b(x, y); }); };
    std::vector<Layer> gear;
    // All dark parts are laid down before a single light one. If rim and fill alternated tooth by
    // tooth, the next tooth's rim would cut into the fill of the one before.
    for (int i = 0; i < 8; ++i) {
        // Eight teeth, 45 degrees apart, each a stroke from the centre outwards.
        const double a = kPi * i / 4;
        // The round tip reaches 0.4 + 0.1 = 0.5, exactly the icon's edge, so a longer or thicker
        // tooth would be cut off.
        gear.push_back({Stroke(0.5, 0.5, 0.5 + 0.4 * std::cos(a), 0.5 + 0.4 * std::sin(a), 0.1), outline});
    }
    gear.push_back({Circle(0.5, 0.5, 0.32), outline});
    for (int i = 0; i < 8; ++i) {
        const double a = kPi * i / 4;
        // Thinner and shorter than the dark stroke, which leaves a rim of 0.035 along the sides
        // and 0.065 at the tip.
        gear.push_back({Stroke(0.5, 0.5, 0.5 + 0.37 * std::cos(a), 0.5 + 0.37 * std::sin(a), 0.065), Hex(0xB8C2CE)});
    }
    // Joins the inner ends of the light teeth into one disc. At 0.28 against the dark 0.32 it
    // leaves the rim visible between the teeth.
    gear.push_back({Circle(0.5, 0.5, 0.28), Hex(0xB8C2CE)});
    // The hole is painted in the rim colour, so it looks dark but is not transparent.
    gear.push_back({Circle(0.5, 0.5, 0.13), outline});
    // The globe's curved meridians come from a shape written in place, an ellipse band with half
    // axes 0.2 and 0.39. The limit 0.72 applies to squared distance, so the inner edge lies at
    // about 0.85 of the outer one, which gives a line about 0.03 wide at the equator.
    return {
        {"SettingsGear", gear},
        {"SettingsSound", {{Box(0.1, 0.34, 0.36, 0.66), outline}, {Polygon({{0.3, 0.34}, {0.6, 0.1}, {0.6, 0.9}, {0.3, 0.66}}), outline},
                           {Box(0.15, 0.39, 0.34, 0.61), light}, {Polygon({{0.33, 0.38}, {0.55, 0.2}, {0.55, 0.8}, {0.33, 0.62}}), light},
                           {And(Ring(0.5, 0.5, 0.22, 0.29), Box(0.67, 0, 1, 1)), light},
                           {And(Ring(0.5, 0.5, 0.36, 0.43), Box(0.77, 0, 1, 1)), light}}},
        {"SettingsMusic", {{Circle(0.33, 0.74, 0.17), outline}, {Circle(0.33, 0.74, 0.12), light},
                           {Box(0.4, 0.14, 0.52, 0.74), outline}, {Box(0.43, 0.18, 0.49, 0.74), light},
                           {Polygon({{0.43, 0.12}, {0.86, 0.26}, {0.86, 0.46}, {0.49, 0.34}}), outline},
                           {Polygon({{0.47, 0.18}, {0.81, 0.3}, {0.81, 0.4}, {0.49, 0.29}}), light}}},
        {"SettingsVibration", {{RoundBox(0.3, 0.12, 0.7, 0.88, 0.08), outline}, {RoundBox(0.35, 0.17, 0.65, 0.83, 0.05), light},
                               {Box(0.4, 0.24, 0.6, 0.7), Hex(0x5AA9E6)},
                               {Stroke(0.18, 0.35, 0.18, 0.65, 0.035), light}, {Stroke(0.08, 0.42, 0.08, 0.58, 0.035), light},
                               {Stroke(0.82, 0.35, 0.82, 0.65, 0.035), light}, {Stroke(0.92, 0.42, 0.92, 0.58, 0.035), light}}},
        {"SettingsBell", {{Circle(0.5, 0.86, 0.1), outline}, {Circle(0.5, 0.86, 0.06), Hex(0xE8C547)},
                          {Circle(0.5, 0.44, 0.32), outline}, {Box(0.18, 0.44, 0.82, 0.8), outline}, {Box(0.08, 0.7, 0.92, 0.82), outline},
                          {Circle(0.5, 0.44, 0.27), Hex(0xE8C547)}, {Box(0.23, 0.44, 0.77, 0.75), Hex(0xE8C547)},
                          {Box(0.13, 0.72, 0.87, 0.78), Hex(0xE8C547)}, {Circle(0.5, 0.1, 0.06), outline}}},
        {"SettingsGlobe", {{Circle(0.5, 0.5, 0.44), outline}, {Circle(0.5, 0.5, 0.39), Hex(0x4FA3E0)},
                           {Stroke(0.5, 0.12, 0.5, 0.88, 0.03), light}, {Stroke(0.12, 0.5, 0.88, 0.5, 0.03), light},
                           {Ring(0.5, 0.5, 0.33, 0.39), light},
                           {[](double x, double y) { double u = (x - 0.5) / 0.2, v = (y - 0.5) / 0.39, d = u * u + v * v; return d <= 1 && d >= 0.72; }, light},
                           {Stroke(0.2, 0.3, 0.8, 0.3, 0.025), light}, {Stroke(0.2, 0.7, 0.8, 0.7, 0.025), light}}},
    };
}

}  // namespace

// Gathers the lists into one vector, then paints and writes icon by icon. Stops with exit code 1
// at the first file that cannot be written; files written before that stay in the folder.
int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "data/sprites";
    int written = 0;
    std::vector<Icon> icons = Icons();
    // The returned list lives until the loop ends, so its icons can be moved out instead of copied
    // with their layers.
    for (Icon& icon : AwardIcons()) icons.push_back(std::move(icon));
    // Has to come after Icons(), whose HeroMedal and Gem it looks up for the extra names. The call
    // returns before the loop begins to append, so the vector does not grow while it is being
    // searched.
    for (Icon& icon : MetaIcons(icons)) icons.push_back(std::move(icon));
    for (Icon& icon : SecondaryIcons()) icons.push_back(std::move(icon));
    for (Icon& icon : LiveIcons()) icons.push_back(std::move(icon));
    for (Icon& icon : PetIcons()) icons.push_back(std::move(icon));
    for (Icon& icon : SettingsIcons()) icons.push_back(std::move(icon));
    for (const Icon& icon : icons) {
        std::string path = dir + "/" + icon.name + ".bmp";
        // The pixels are a temporary that lasts for one icon, so memory use does not grow with the
        // number of icons.
        if (!WriteBmp(path, Paint(icon))) {
            std::fprintf(stderr, "arena-icongen: cannot write %s\n", path.c_str());
            return 1;
        }
        ++written;
    }
    // Reached only when the whole list has been written, so the count equals the number of icons.
    std::printf("arena-icongen: %d icons written to %s\n", written, dir.c_str());
    return 0;
}
