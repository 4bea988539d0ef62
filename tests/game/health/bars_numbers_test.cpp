/*
 * Drives the health bar and the floating damage numbers through real hits and heals on a spawned
 * character, then reads back image fills, visibility and text objects. The fixture builds the text
 * pools and colour asset before a test body runs and clears the static state afterwards. A hit
 * changes the bar's fill inside TakeDamage; the trailing image, the hide delay and the numbers'
 * motion need time, which rt.Frames steps at 60 frames a second.
 */
#include <gmock/gmock.h>

#include "combat/health/DamageTextUIHandler.h"
#include "engine/core/GameObject.h"
#include "kit/pools/GlobalPools.h"
#include "tests/game/health/HealthFixture.h"

using NorvoKit::Healthbar;
using NorvoKit::Healthy;

namespace {

// The shared pools with two ordinary and one critical damage text (critical larger, orange).
constexpr const char* kPools = R"({"root": {"name": "Pools", "components": [{"type": "GlobalPools",
  "DamageTxtPool": {"poolHolders": [
    {"id": "damageText", "pool": {"pool": ["Texts/T1", "Texts/T2"], "poolHolder": "Texts", "flexibleSize": false}},
    {"id": "criticalDamageText", "pool": {"pool": ["Crits/C1"], "poolHolder": "Crits", "flexibleSize": false}}]}}],
  "children": [
    {"name": "Texts", "children": [{"name": "T1", "components": [{"type": "Engine.WorldText"}]},
                                   {"name": "T2", "components": [{"type": "Engine.WorldText"}]}]},
    {"name": "Crits", "children": [{"name": "C1", "components": [
      {"type": "Engine.WorldText", "color": "#FF8C00", "fontSize": 1.6}]}]}]}})";

// A bar as a child of the character, fed by the character's health.
constexpr const char* kBar = R"({"name": "Bar", "components": [
  {"type": "UI.UIElementGroup"},
  {"type": "NorvoKit.Healthbar", "healthy": "", "myUIEG": "Bar", "bar": "Bar/Fill", "barCatcher": "Bar/Catcher",
   "catcherEasing": {"Easing": "Linear"} %s}],
  "children": [{"name": "Fill", "components": [{"type": "UI.Image"}]},
               {"name": "Catcher", "components": [{"type": "UI.Image"}]}]})";

class BarsAndNumbers : public gametest::HealthTest {
protected:
    // Both resources are written before anything loads them, and the pool objects exist before
    // DamageTextUIHandler::Initialize runs.
    BarsAndNumbers() {
        GlobalPools::Instance.Reset();
        DamageTextUIHandler::globalPool.Reset();
        rt.WriteResource("Pools.template.json", kPools);
        rt.WriteResource("DamageText/DamageTextUIColors.asset.json",
                         R"({"type": "DamageTextUIColors", "enemyDamageColors": ["#FFFFFF"], "playerDamageColors": ["#FF0000"]})");
        engine::Instantiate(engine::Resources::LoadTemplate("Pools"));
        DamageTextUIHandler::Initialize();
    }
    // These three are static and outlive the fixture, so without the resets the next test in the
    // process would begin with what this one left in them.
    ~BarsAndNumbers() override {
        GlobalPools::Instance.Reset();
        DamageTextUIHandler::globalPool.Reset();
        DamageTextUIHandler::data.Reset();
    }
    // A character whose health feeds a bar (bar fields appended after a comma).
    Healthy* WithBar(const std::string& barFields = "") {
        // barFields replaces the %s inside the Healthbar component, so it must be empty or begin
        // with a comma. The finished JSON has to fit in 1023 characters plus the terminator, as
        // snprintf cuts off the rest.
        char bar[1024];
        std::snprintf(bar, sizeof bar, kBar, barFields.c_str());
        return Spawn(R"({"type": "NorvoKit.Healthy", "healthbar": "Bar"})", bar);
    }
    static float Fill(Healthbar* b) { return b->bar->fillAmount; }
    static float Catcher(Healthbar* b) { return b->barCatcher->fillAmount; }
    static std::vector<engine::WorldText*> ShownTexts() {
        std::vector<engine::WorldText*> out;
        // The order of the paths is the order of the result: ordinary texts come before the
        // critical one, whichever was shown first. A pooled text counts as shown while its object
        // is active, and a path that finds nothing is skipped.
        for (const char* path : {"Pools/Texts/T1", "Pools/Texts/T2", "Pools/Crits/C1"})
            if (engine::GameObject* o = engine::World::Current()->Find(path); o && o->ActiveSelf())
                out.push_back(o->GetComponent<engine::WorldText>());
        return out;
    }
};

}  // namespace

TEST_F(BarsAndNumbers, TheFillDropsAtOnceAndTheCatcherEasesAfterItRestartingFromWhereItStood) {
    Healthy* h = WithBar();
    Healthbar* bar = h->healthbar.Get();
    EXPECT_FLOAT_EQ(Fill(bar), 1);
    EXPECT_FALSE(bar->IsShown());

    // Full health here is 100, so 40 damage leaves 60 / 100 = 0.6, and the fill has that value
    // before a frame has run.
    h->TakeDamage(40, false, false);
    EXPECT_FLOAT_EQ(Fill(bar), 0.6f);
    EXPECT_TRUE(bar->IsShown());
    // Six frames are 0.1 s: the catcher has left 1 but not yet reached 0.6, so the next hit
    // interrupts an ease in progress.
    rt.Frames(6);
    const float midway = Catcher(bar);
    EXPECT_GT(midway, 0.7f);
    EXPECT_LT(midway, 0.95f);
    h->TakeDamage(20, false, false);
    rt.Frames(1);
    EXPECT_LE(Catcher(bar), midway) << "the second ease starts where the first stood";
    EXPECT_GT(Catcher(bar), 0.5f);
    // The second ease aims at 0.4. The tracked percentage lands there exactly, while the image is
    // drawn 0.01 lower.
    rt.Frames(16);
    EXPECT_FLOAT_EQ(bar->curCatcherPercent, 0.4f);
    EXPECT_FLOAT_EQ(Catcher(bar), 0.39f) << "a sliver of the trailing colour stays";

    h->Heal(30, true);
    rt.Frames(6);
    EXPECT_GT(Fill(bar), 0.4f);
    EXPECT_LT(Fill(bar), 0.7f) << "the heal refills smoothly";
    EXPECT_FLOAT_EQ(Catcher(bar), Fill(bar)) << "the catcher follows the refill";
    rt.Frames(12);
    EXPECT_FLOAT_EQ(Fill(bar), 0.7f);
    EXPECT_FLOAT_EQ(Catcher(bar), 0.7f);
}

TEST_F(BarsAndNumbers, TheBarShowsOnChangeAndHidesAfterItsDelayOnDeathOrWhenFull) {
    Healthy* h = WithBar();
    Healthbar* bar = h->healthbar.Get();
    // These calls go straight to the bar, bypassing Healthy, so it is the bar itself that must
    // ignore such amounts.
    bar->Damage(0);
    bar->Heal(0, true);
    bar->Heal(-5, true);
    EXPECT_FALSE(bar->IsShown()) << "nothing to show for 0 or less";
    EXPECT_FLOAT_EQ(Fill(bar), 1);

    h->TakeDamage(10, false, false);
    // 110 frames are 1.83 s and the 15 after them bring it to 2.08 s, which brackets the 2 s
    // delay.
    rt.Frames(110);
    EXPECT_TRUE(bar->IsShown());
    rt.Frames(15);
    EXPECT_FALSE(bar->IsShown()) << "hidden 2 s after the last change";

    h->TakeDamage(10, false, false);
    h->Heal(50, false);
    rt.Frames(125);
    EXPECT_FALSE(bar->IsShown()) << "a heal that fills the bar hides it after the delay";

    h->TakeDamage(500, false, false);
    rt.Frames(10);
    EXPECT_TRUE(bar->IsShown());
    rt.Frames(4);
    EXPECT_FALSE(bar->IsShown()) << "0.2 s after its health dies";

    // Initialising again (each revive of a pooled enemy does) keeps one death listener.
    const size_t listeners = h->OnDeath.ListenerCount();
    h->Respawn();
    bar->Initialize(h, 100, 100);
    bar->Initialize(h, 100, 100);
    EXPECT_EQ(h->OnDeath.ListenerCount(), listeners);
}

TEST_F(BarsAndNumbers, ABarLeftWithoutItsHealthFollowsTheOneThatFeedsIt) {
    // The bar names no health: the health that feeds it is the one whose heals it follows.
    Healthy* h = Spawn(R"({"type": "NorvoKit.Healthy", "healthbar": "Bar"})", R"({"name": "Bar", "components": [
      {"type": "UI.UIElementGroup"}, {"type": "NorvoKit.Healthbar", "myUIEG": "Bar", "bar": "Bar/Fill"}],
      "children": [{"name": "Fill", "components": [{"type": "UI.Image"}]}]})");
    Healthbar* bar = h->healthbar.Get();
    EXPECT_EQ(bar->healthy.Get(), h);
    // This bar also names no catcher image, so the heal has to work on the fill alone: 100 - 50 +
    // 20 = 70.
    h->TakeDamage(50, false, false);
    h->Heal(20, true);
    rt.Frames(20);
    EXPECT_FLOAT_EQ(Fill(bar), 0.7f) << "the heal reached the bar";
}

TEST_F(BarsAndNumbers, AnAlwaysShownBarNeverHidesAndAnInactiveBarTakesTheHealAtOnce) {
    Healthy* h = WithBar(R"(, "alwaysShow": true)");
    Healthbar* bar = h->healthbar.Get();
    EXPECT_TRUE(bar->IsShown());
    h->TakeDamage(50, false, false);
    h->Heal(50, false);
    rt.Frames(200);
    EXPECT_TRUE(bar->IsShown());

    h->TakeDamage(50, false, false);
    rt.Frames(20);
    // The heal is given to the bar itself, not to the character, and the fill is read before
    // another frame runs: 0.5 + 25 / 100 = 0.75 at once, with no easing.
    bar->GetGameObject()->SetActive(false);
    bar->Heal(25, true);
    EXPECT_FLOAT_EQ(Fill(bar), 0.75f);
}

TEST_F(BarsAndNumbers, NumbersRiseAndShrinkAwayInTheirColoursAndGoBackToTheirPool) {
    auto* enemy = Spawn<HealthyTarget>(R"({"type": "HealthyTarget", "renderers": [""]},
                                         {"type": "Engine.MaterialColors"})");
    auto* hero = Spawn<HealthyTarget>(R"({"type": "HealthyTarget"})", "", 8);
    const engine::Vector3 at = enemy->GetTransform()->Position();

    enemy->TakeDamage(12, true, false);
    auto shown = ShownTexts();
    ASSERT_EQ(shown.size(), 1u);
    engine::WorldText* number = shown[0];
    EXPECT_EQ(number->text, "12");
    EXPECT_EQ(number->color, engine::Color(1, 1, 1, 1)) << "an enemy's colour";
    const engine::Vector3 start = number->GetTransform()->Position();
    EXPECT_LE(std::abs(start.x - at.x), 0.5f);
    EXPECT_EQ(start.y, at.y);
    EXPECT_EQ(start.z, at.z) << "jitter along x only";

    // The flash peaks at half its 0.15 s on the overlay colour.
    auto* colors = enemy->GetComponent<engine::MaterialColors>();
    rt.Frames(4);
    EXPECT_NEAR(colors->materials.GetColor(engine::MaterialColors::kOverlayColor).a, 0.35f, 0.06f);
    // 23 frames since the hit are 0.38 s, about half of the 0.75 s life, so the number has covered
    // half of its one-unit rise.
    rt.Frames(19);
    EXPECT_NEAR(number->GetTransform()->Position().y, start.y + 0.5f, 0.05f) << "half way up at half time";
    EXPECT_LT(number->GetTransform()->LocalScale().x, 1);
    EXPECT_NEAR(colors->materials.GetColor(engine::MaterialColors::kOverlayColor).a, 0, 1e-4f) << "the flash is over";
    rt.Frames(24);
    EXPECT_TRUE(ShownTexts().empty()) << "back in its pool after 0.75 s";

    hero->TakeDamage(7, false, false);
    ASSERT_EQ(ShownTexts().size(), 1u);
    EXPECT_EQ(ShownTexts()[0]->color, engine::Color(1, 0, 0, 1)) << "the hero's colour (layer 8)";
    // No frames run between the hero's hits, so the red 7 is still out and the critical text, last
    // in ShownTexts, is at index 1.
    hero->TakeDamage(30, false, true);
    ASSERT_EQ(ShownTexts().size(), 2u);
    engine::WorldText* c = ShownTexts()[1];
    EXPECT_EQ(c->text, "30");
    // 8C in the pooled #FF8C00 is 140, hence 140 / 255 for green.
    EXPECT_EQ(c->color, engine::Color(1, 140.0f / 255.0f, 0, 1)) << "a critical number keeps its pooled colour, even on the hero";

    // An empty pool skips the number.
    hero->TakeDamage(1, false, true);
    // The critical pool holds one text and may not grow, and that text is still showing the 30.
    EXPECT_EQ(ShownTexts().size(), 2u);
}
