/*
 * Checks the visual data holders: lines, trails, fan meshes, per-material colours and fog. Most
 * holders are filled by a FieldCodec from parsed JSON, with a LoadContext supplying the file name
 * that prefixes each problem. A LogCapture must exist before the call whose message is checked,
 * because the tests read the log back through it. The last test takes the longer route, from a
 * template file through instantiation to the component's own data.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/FieldCodecs.h"
#include "engine/data/Resources.h"
#include "engine/fx/DynamicMesh.h"
#include "engine/fx/LineRendererData.h"
#include "engine/fx/RendererColors.h"
#include "engine/fx/SceneTints.h"
#include "engine/fx/TrailData.h"
#include "engine/fx/TrailRenderer.h"
#include "support/TestRuntime.h"

using namespace engine;

TEST(LineRendererData, KeepsPointsWidthsAndColours) {
    LogCapture log;
    LineRendererData line;
    LoadContext ctx("laser.json");
    FieldCodec<LineRendererData>::Read(
        nlohmann::json::parse(R"({"startWidth": 0.5, "endWidth": 0.1, "endColor": [1, 0, 0, 1], "points": [[0, 1, 0], [0, 1, 8]]})"),
        line, ctx);
    EXPECT_EQ(line.PositionCount(), 2);
    EXPECT_EQ(line.GetPosition(1), (Vector3{0, 1, 8}));
    // Width is blended linearly along the line: 0.5 + (0.1 - 0.5) * 0.5 = 0.3.
    EXPECT_FLOAT_EQ(line.WidthAt(0.5f), 0.3f);
    EXPECT_EQ(line.ColorAt(1), Color::Red());
    // Two points make 0 and 1 the valid indices. Writing past the end logs a message; it does not
    // grow the line.
    line.SetPosition(2, {});
    EXPECT_EQ(log.Entries().back().message, "Line renderer: point 2 is out of range (count 2)");
}

TEST(TrailData, RecordsWhileEmittingAndDropsExpiredPoints) {
    TrailData trail;
    trail.time = 0.5f;
    // Each step moves 0.2 units, more than the default minVertexDistance of 0.1, so every update
    // leaves a point.
    for (int i = 0; i < 30; ++i) trail.Update(1.0f / 60, {i * 0.2f, 0, 0});
    EXPECT_EQ(trail.Points().size(), 30u);  // all younger than 0.5 s
    trail.SetEmitting(false);
    // The oldest points are nearly 0.5 s old, so another 0.3 s expires them while the newest
    // survive. With emitting off, the jump to x = 100 must not be recorded.
    trail.Update(0.3f, {100, 0, 0});
    EXPECT_LT(trail.Points().size(), 30u);
    EXPECT_NE(trail.Points().back().position.x, 100);
    // By now the newest point is 0.6 s old, past the 0.5 s lifetime, so the trail empties without
    // any call to clear it.
    trail.Update(0.3f, {100, 0, 0});
    EXPECT_TRUE(trail.Points().empty());
}

TEST(DynamicMesh, BuildsAFanAndRejectsBadTriangles) {
    DynamicMesh mesh;
    std::vector<Vector3> rim{{-1, 0, 1}, {0, 0, 1.5f}, {1, 0, 1}};
    mesh.BuildFan({}, rim);
    EXPECT_EQ(mesh.Vertices().size(), 4u);
    // The centre is vertex 0 and the rim follows as 1 to 3. Three rim points give two triangles,
    // because the fan stays open between the last and the first.
    EXPECT_EQ(mesh.Triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(mesh.UVs().size(), 4u);
    uint64_t v = mesh.Version();
    LogCapture log;
    // Index 4 is one past the last of the 4 vertices. The whole list is dropped, and the version
    // still rises, so a holder of the old version can tell that the triangles changed.
    mesh.SetTriangles({0, 1, 4});
    EXPECT_TRUE(mesh.Triangles().empty());
    EXPECT_GT(mesh.Version(), v);
    EXPECT_EQ(log.Entries().back().message, "Dynamic mesh: triangle list of 3 indices does not fit 4 vertices; cleared");
}

TEST(RendererColors, KeepsBaseAndNamedColoursPerMaterial) {
    RendererColors rc;
    LoadContext ctx("enemy.json");
    LogCapture log;
    // The second entry holds nothing but an unknown field, yet it still counts as a material.
    // Colour names are refused here, although Color::TryParseHtml accepts "red".
    FieldCodec<RendererColors>::Read(nlohmann::json::parse(R"({"materials": [
        {"baseColor": [0.2, 0.2, 0.2, 1], "colors": {"_OverlayColor": [0, 0, 0, 0], "_Rim": "red"}}, {"shine": 1}]})"),
        rc, ctx);
    ASSERT_EQ(rc.MaterialCount(), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "enemy.json: materials[0]/colors/_Rim: expected a colour like \"#RRGGBB\", found \"red\""));
    EXPECT_FALSE(rc.HasColor(RendererColors::PropertyToId("_Rim"), 0)) << "a bad colour sets nothing";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "enemy.json: materials[1]/shine: unknown field of a renderer material"));
    EXPECT_EQ(rc.BaseColor(0), (Color{0.2f, 0.2f, 0.2f, 1}));
    const int overlay2 = RendererColors::PropertyToId("_OverlayColor2");
    // Material index -1 addresses every material at once. The value can then be read back by name
    // or by id.
    rc.SetColor(overlay2, Color{0, 1, 1, 1}, -1);  // freeze tint on every material
    EXPECT_EQ(rc.GetColor("_OverlayColor2", 1), (Color{0, 1, 1, 1}));
    EXPECT_EQ(rc.GetColor(overlay2, 0), (Color{0, 1, 1, 1}));
    EXPECT_TRUE(rc.HasColor(RendererColors::PropertyToId("_OverlayColor"), 0));
    // Named colours belong to one material: the file set this one on material 0 alone.
    EXPECT_FALSE(rc.HasColor(RendererColors::PropertyToId("_OverlayColor"), 1));
    EXPECT_EQ(rc.GetColor("_Missing", 0, Color::Red()), Color::Red());
}

TEST(RenderHolders, FogLoadsFromJson) {
    SceneFog fog;
    LoadContext ctx("s.json");
    FieldCodec<SceneFog>::Read(nlohmann::json::parse(R"({"enabled": true, "color": [0.1, 0.2, 0.3]})"), fog, ctx);
    EXPECT_TRUE(fog.enabled);
    // Three components are enough for a colour; alpha then becomes 1.
    EXPECT_EQ(fog.color, (Color{0.1f, 0.2f, 0.3f, 1}));
}

// A trail read by the loader: data sets only the keys it names (the rest keep the template's
// values), and each bad value is reported with the file, the object, the component and the field.
TEST(TrailData, LoadsThroughTheRegistryAndNamesFileObjectAndField) {
    test::TestRuntime rt;
    rt.WriteResource("Missile.template.json", R"({"root": {"name": "Missile", "components": [
        {"type": "Engine.TrailRenderer", "trail": {"time": 2, "endColor": "#FF000080", "emitting": false,
                                                   "startWidth": "wide", "glow": 1}}]}})");
    LogCapture log;
    GameObject* missile = Instantiate(Resources::LoadTemplate("Missile"));
    ASSERT_NE(missile, nullptr);
    const TrailData& trail = missile->GetComponent<TrailRenderer>()->trail;
    EXPECT_EQ(trail.time, 2);
    // The last hex pair is alpha: 0x80 is 128 of 255.
    EXPECT_NEAR(trail.endColor.a, 128 / 255.0f, 1e-6f);
    EXPECT_FALSE(trail.Emitting());
    EXPECT_EQ(trail.startWidth, 1) << "a bad value keeps the default";
    // A key absent from the data leaves the default in place without a message.
    EXPECT_EQ(trail.minVertexDistance, 0.1f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Missile.template.json: Missile/components[Engine.TrailRenderer]/trail/"
                                              "startWidth: expected a number, found text \"wide\""));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Missile.template.json: Missile/components[Engine.TrailRenderer]/trail/"
                                                "glow: unknown field of Engine.TrailData; it is ignored"));
}
