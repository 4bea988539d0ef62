// Pieces of the quests screen and button that need no game around them: the countdown text past
// a day and below zero, and a button whose first category has no timer.

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "live/quests/QuestsManager.h"
#include "live/quests/QuestsPanelButton.h"
#include "live/quests/ui/QuestsPanel.h"
#include "tests/game/live/QuestsFixture.h"

using namespace NorvoKit::Quests;

namespace {

TEST(QuestsCountdown, WholeHoursPastADayAndSignedPartsBelowZero) {
    // Hours are not folded into days and have no leading zero; minutes and seconds have two
    // digits. Fractions are cut, not rounded (59.9 gives 59). Below zero, each part that isn't
    // zero carries its own minus: -65 is 0 hours, -1 minute and -5 seconds.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {47 * 3600 + 5 * 60 + 9, "47 : 05 : 09"}, {0, "0 : 00 : 00"}, {59.9, "0 : 00 : 59"},
        {-65, "0 : -01 : -05"},                   {-(26 * 3600 + 7), "-26 : 00 : -07"},
    };
    for (const auto& c : cases) EXPECT_EQ(UI::QuestsPanel::CountdownText(c.seconds), c.text) << c.seconds;
}

class QuestsButtonAlone : public QuestsTest {};

TEST_F(QuestsButtonAlone, AFirstCategoryWithoutATimerLeavesOnlyTheHighlight) {
    Number("Kills");
    Number("Gems");
    ChangeQuest("a", "Kills", 1);
    WriteCategory("plain", "QuestsCategory", {"a"}, R"("maxActiveQuestsCount": 1)");
    rt.WriteResource("Sys.template.json", R"({"root": {"name": "Sys", "components": [
        {"type": "NorvoKit.Quests.QuestsManager", "keepThroughSceneLoads": false, "categories": ["Quests/Test/plain"]}]}})");
    // The button is given its two texts by the names of its children, Timer and Claim. Its type is
    // spelled Norvokit and the manager's NorvoKit, as their C++ namespaces are, so the two
    // spellings must not be made alike.
    rt.WriteResource("Btn.template.json", R"({"root": {"name": "Btn", "components": [{"type": "UI.RectTransform"},
        {"type": "NorvoKit.Timer", "countdown": true, "useUnscaledTime": true},
        {"type": "Norvokit.Quests.QuestsPanelButton", "timerTxtGO": "Timer", "claimTxtGO": "Claim"}],
        "children": [{"name": "Timer", "components": [{"type": "UI.RectTransform"}]}, {"name": "Claim", "components": [{"type": "UI.RectTransform"}]}]}})");
    // The manager comes first, since the button reads its first category. The log is cleared after
    // it, so the single error counted below is the button's.
    engine::Instantiate(engine::Resources::LoadTemplate("Sys"));
    log.Clear();
    engine::GameObject* b = engine::Instantiate(engine::Resources::LoadTemplate("Btn"));
    // At 60 frames a second this is 1.5 seconds, time enough for a wrong countdown to start or for
    // the error to repeat from frame to frame.
    rt.Frames(90);
    auto* button = b->GetComponent<Norvokit::Quests::QuestsPanelButton>();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "<Color=cyan>Quests System : </color>the quests button counts down the first "
                                                      "category, which is not a timed one; it shows only its highlight."));
    EXPECT_FALSE(button->timer->IsActive());
    EXPECT_FALSE(b->GetTransform()->Find("Timer")->GetGameObject()->ActiveSelf()) << "no countdown to show";
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/Kills")->Add(1);
    EXPECT_TRUE(button->IsHighlighted());
    EXPECT_TRUE(b->GetTransform()->Find("Claim")->GetGameObject()->ActiveSelf());
    QuestsManager::Instance.Reset();
}

}  // namespace
