// The cell chain: cell sizes on both axes, a cell asked for before set-up, the order of the
// chain's events, deselection, the lock note and unlocking by the player's level.

#include <vector>

#include "engine/core/GameObject.h"
#include "kit/ui/widgets/game/HighlighterCellChain.h"
#include "meta/presentation/NoteSystem.h"
#include "tests/game/meta/MetaFixture.h"

using NorvoKit::ChainCell;
using NorvoKit::HighlighterCellChain;

namespace {

// Builds a highlighter chain from JSON under a horizontal or vertical layout group and follows
// what it does through its two events. MakeChain records each highlight and dim in events, in the
// order they arrive, so a test compares the whole sequence. The chain sets itself up in the first
// frame after it is built; what is asked before that frame is remembered, and sizes and indexes
// can be read after it. Tests then touch cells with CellAction or HighlightCell, or change the
// player's level to open a locked cell.
class CellChainTest : public MetaFixture {
protected:
    // The text and the two numbers are written before a chain is built, because the cells name the
    // numbers by their paths and the lock note takes its words from the table.
    CellChainTest() {
        rt.WriteData("loc/en.json", R"({"Meta": {"CellLock": "Unlocks at level"}})");
        level = Number("PlayerLevel", 2);
        Number("Unlock5", 5);
    }
    // A chain of `cells` children (a JSON list) on a 1000 x 200 rect with padding 20 each side.
    HighlighterCellChain* MakeChain(const std::string& group, const std::string& cells, const std::string& chainFields = "") {
        // The extra chain fields are pasted in behind cellLockString, so they have to begin with a
        // comma. The note objects are part of the same screen because a locked cell answers
        // through NoteSystem.
        ui = Build(Canvas(R"([{"name": "Note", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
              {"type": "UI.UIElement", "useUnscaledTime": true}, {"type": "UI.UIElementGroup", "elements": ["Note"], "startVisible": false}],
              "children": [{"name": "Text", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]},
            {"name": "Notes", "components": [{"type": "NoteSystem", "uieg": "Note", "noteTxt": "Note/Text"}]},
            {"name": "Chain", "components": [{"type": "UI.RectTransform", "sizeDelta": [1000, 200]},
              {"type": ")" + group + R"(", "padding": {"left": 20, "right": 20, "top": 10, "bottom": 10}},
              {"type": "NorvoKit.HighlighterCellChain", "cellLockString": {"table": "Meta", "key": "CellLock"})" + chainFields +
                          R"(}], "children": )" + cells + "}]"));
        chain = At<HighlighterCellChain>(ui, "Chain");
        // Added before the first frame, so the default cell's highlight during set-up is recorded
        // too; tests that don't want it clear events first.
        chain->OnCellHighlighted.AddListener([this](int i) { events.push_back("highlight " + std::to_string(i)); });
        chain->OnCellDimmed.AddListener([this](int i) { events.push_back("dim " + std::to_string(i)); });
        return chain;
    }
    // Makes the JSON of one cell. Like the chain's fields, extra goes inside the component's
    // braces and must begin with a comma.
    static std::string Cell(const std::string& name, const std::string& extra = "") {
        return R"({"name": ")" + name + R"(", "components": [{"type": "UI.RectTransform"}, {"type": "UI.LayoutElement"},
                 {"type": "NorvoKit.ChainCell")" + extra + "}]}";
    }
    // Works after MakeChain has set ui.
    ChainCell* CellAt(const std::string& name) { return At<ChainCell>(ui, "Chain/" + name); }
    NorvoKit::ScriptableFloat* level = nullptr;
    engine::GameObject* ui = nullptr;
    HighlighterCellChain* chain = nullptr;
    std::vector<std::string> events;
};

TEST_F(CellChainTest, CellsShareTheRectLessItsPaddingOnEitherAxisAndAChildWithoutACellKeepsItsShare) {
    // Four children share 1000 - 40 = 960 units of width, 240 each, though one of them has no
    // cell. The height is 200 - 20 = 180 for all. A highlighted cell is 1.1 times as large: 264 by
    // 198.
    MakeChain("UI.HorizontalLayoutGroup", "[" + Cell("A") + "," + Cell("B") + R"(, {"name": "Spacer", "components": [{"type": "UI.RectTransform"}]},)" +
                                               Cell("D") + "]");
    rt.Frames(1);
    ASSERT_TRUE(chain->isInitialized);
    EXPECT_FLOAT_EQ(chain->cellNormalWidth, 240);
    EXPECT_FLOAT_EQ(chain->cellHighlightWidth, 264);
    EXPECT_FLOAT_EQ(chain->cellNormalHeight, 180);
    // The list holds the three real cells while D keeps index 3, its place among all the children,
    // so a cell's index is not its position in this list.
    ASSERT_EQ(chain->cells.size(), 3u);
    EXPECT_EQ(CellAt("D")->myIndex, 3) << "the spacer still counts in the indexes";
    EXPECT_FLOAT_EQ(CellAt("A")->Width(), 240);
    // Along the chain the size goes into the preferred width, so a cell can grow; across it goes
    // into the minimum height.
    EXPECT_FLOAT_EQ(At<engine::LayoutElement>(ui, "Chain/A")->preferredWidth, 240);
    EXPECT_FLOAT_EQ(At<engine::LayoutElement>(ui, "Chain/A")->minHeight, 180);

    chain->HighlightCell(0);
    // 50 frames are 0.83 s; read earlier, the elastic growth could still be above or below its
    // final size.
    rt.Frames(50);  // past the 0.75 s elastic growth
    EXPECT_FLOAT_EQ(CellAt("A")->Width(), 264);
    EXPECT_FLOAT_EQ(CellAt("A")->Height(), 198);
}

TEST_F(CellChainTest, AVerticalChainSplitsItsHeight) {
    // The axes change places: the width is the full 1000 - 40 = 960 and the height is shared, (200
    // - 20) / 2 = 90. The layout element now gets its minimum across the width and its preferred
    // size along the height.
    MakeChain("UI.VerticalLayoutGroup", "[" + Cell("A") + "," + Cell("B") + "]");
    rt.Frames(1);
    EXPECT_FLOAT_EQ(chain->cellNormalWidth, 960);
    EXPECT_FLOAT_EQ(chain->cellNormalHeight, 90);
    EXPECT_FLOAT_EQ(At<engine::LayoutElement>(ui, "Chain/A")->minWidth, 960);
    EXPECT_FLOAT_EQ(At<engine::LayoutElement>(ui, "Chain/A")->preferredHeight, 90);
}

TEST_F(CellChainTest, ACellAskedForBeforeSetUpWinsOverTheDefaultAndSwitchingDimsFirst) {
    MakeChain("UI.HorizontalLayoutGroup", "[" + Cell("A") + "," + Cell("B") + "," + Cell("C") + "]", R"(, "defaultCell": 0)");
    // Called before the first frame, so the chain has no set-up cells to highlight yet.
    chain->HighlightCell(2);
    EXPECT_TRUE(events.empty()) << "before set-up the index is only remembered";
    rt.Frames(1);
    // A single event: the default cell 0 is replaced by the request and is not highlighted and
    // dimmed on the way.
    EXPECT_EQ(events, (std::vector<std::string>{"highlight 2"}));
    EXPECT_TRUE(CellAt("C")->IsHighlighted);

    events.clear();
    // CellAction is a touch and toggles, while HighlightCell on the cell already lit changes
    // nothing. The old cell is dimmed before the new one is lit, so listeners don't see two lit
    // cells.
    chain->CellAction(1);
    EXPECT_EQ(events, (std::vector<std::string>{"dim 2", "highlight 1"}));
    events.clear();
    chain->HighlightCell(1);
    EXPECT_TRUE(events.empty()) << "the highlighted cell itself: nothing";
    chain->CellAction(1);
    EXPECT_EQ(events, (std::vector<std::string>{"dim 1"})) << "deselection allowed";
    // -1 stands for no highlighted cell.
    EXPECT_EQ(chain->lastHighlightedCellIndex, -1);
}

TEST_F(CellChainTest, WithoutDeselectionTouchingTheHighlightedCellDoesNothing) {
    MakeChain("UI.HorizontalLayoutGroup", "[" + Cell("A") + "," + Cell("B") + "]", R"(, "defaultCell": 1, "allowCellDeselection": false)");
    rt.Frames(1);
    // Removes the default cell's highlight from the record, so an empty list afterwards speaks for
    // the touch alone.
    events.clear();
    chain->CellAction(1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(chain->lastHighlightedCellIndex, 1);
}

TEST_F(CellChainTest, ALockedCellShowsTheNoteAndUnlocksWhenThePlayerReachesItsLevel) {
    // The cell compares the player's level, 2 at first, with the unlock number 5, and shows the
    // child named in lockBG as long as it is locked.
    const std::string lock = R"(, "lockCell": true, "playerLvlSF": "Test/PlayerLevel", "unlockLvl": "Test/Unlock5", "lockBG": "Chain/B/Lock")";
    MakeChain("UI.HorizontalLayoutGroup",
              "[" + Cell("A") + R"(, {"name": "B", "components": [{"type": "UI.RectTransform"}, {"type": "UI.LayoutElement"},
                  {"type": "NorvoKit.ChainCell")" + lock + R"(}], "children": [{"name": "Lock", "components": [{"type": "UI.RectTransform"}]}]}])",
              R"(, "defaultCell": 0)");
    rt.Frames(1);
    ChainCell* b = CellAt("B");
    EXPECT_TRUE(b->IsLocked());
    EXPECT_TRUE(ui->GetTransform()->Find("Chain/B/Lock")->GetGameObject()->ActiveSelf());
    events.clear();
    // The touch shows the note and leaves cell 0 lit. The note is the table's text followed by the
    // number: "Unlocks at level" and 5.
    chain->CellAction(1);
    EXPECT_TRUE(events.empty()) << "no chain event for a locked cell";
    EXPECT_EQ(chain->lastHighlightedCellIndex, 0);
    EXPECT_EQ(At<engine::Text>(ui, "Note/Text")->text, "Unlocks at level 5");
    EXPECT_TRUE(NoteSystem::Instance->IsShowing());
    // 185 frames are 3.08 s, just past the time the note stays.
    rt.Frames(185);
    EXPECT_FALSE(NoteSystem::Instance->IsShowing()) << "3 seconds";

    // 3 is still below 5. At 5 the cell opens, so reaching the level is enough, and it does so as
    // the number changes, with no frame in between.
    level->Set(3);
    EXPECT_TRUE(b->IsLocked());
    level->Set(5);
    EXPECT_FALSE(b->IsLocked());
    EXPECT_FALSE(ui->GetTransform()->Find("Chain/B/Lock")->GetGameObject()->ActiveSelf());
    // The same touch that was refused before now dims cell 0 and lights cell 1.
    chain->CellAction(1);
    EXPECT_EQ(events, (std::vector<std::string>{"dim 0", "highlight 1"}));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
