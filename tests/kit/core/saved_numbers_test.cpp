/*
 * Checks how a ScriptableFloat takes its value from the preference store, writes it back and
 * announces changes. Load writes a JSON asset and loads it as a resource, which also reads the
 * stored value, so a test fills the store before calling it. Recorder listens to one number and
 * turns its events into strings, so that their order and arguments can be compared at once. It is
 * attached after the starting value is set, which keeps that first change out of the list.
 */
#include "engine/data/Resources.h"
#include "kit/core/ScriptableFloat.h"
#include "tests/kit/core/KitFixture.h"

using namespace NorvoKit;
using engine::PlayerPrefs;

namespace {

// Every event a saved number raised, in order.
struct Recorder {
    std::vector<std::string> events;
    // The listeners hold this and are not removed here, so the recorder must stay in place,
    // uncopied, for as long as the number can raise events.
    explicit Recorder(ScriptableFloat& sf) {
        sf.OnChange.AddListener([this](bool hidden) { events.push_back(hidden ? "change(hidden)" : "change"); });
        sf.OnAdd.AddListener([this](int v) { events.push_back(engine::Format("add {0}", v)); });
        sf.OnAddFloat.AddListener([this](float v) { events.push_back(engine::Format("addf {0}", v)); });
        sf.OnDeduct.AddListener([this](int v) { events.push_back(engine::Format("deduct {0}", v)); });
        sf.OnDeductFloat.AddListener([this](float v) { events.push_back(engine::Format("deductf {0}", v)); });
        sf.OnSavedDataReset.AddListener([this] { events.push_back("reset"); });
    }
};

class SavedNumbers : public kittest::KitTest {
protected:
    // The fields are pasted straight after the type entry, so the text must begin with a comma or
    // be empty.
    ScriptableFloat* Load(const std::string& name, const std::string& fields) {
        rt.WriteResource("Floats/" + name + ".asset.json", R"({"type": "NorvoKit.ScriptableFloat")" + fields + "}");
        return engine::Resources::Load<ScriptableFloat>("Floats/" + name);
    }
};

}  // namespace

TEST_F(SavedNumbers, StorageKeyIsTheIdOrTheAssetNameAndLoadingHappensOnce) {
    // Stored before Load because the value is read then; the stored 12 must win over the default
    // of 3.
    PlayerPrefs::SetFloat("Gems_VALUE", 12);
    PlayerPrefs::SetFloat("coins_VALUE", 7);
    ScriptableFloat* gems = Load("Gems", R"(, "defaultValue": 3)");
    ScriptableFloat* coins = Load("Gold", R"(, "id": "coins")");
    ScriptableFloat* fresh = Load("Fresh", R"(, "defaultValue": 4)");
    ASSERT_TRUE(gems && coins && fresh);
    EXPECT_EQ(gems->PrefsKey(), "Gems_VALUE");
    EXPECT_EQ(coins->PrefsKey(), "coins_VALUE");
    EXPECT_TRUE(gems->loaded) << "loaded when the asset loads";
    EXPECT_FLOAT_EQ(gems->GetValue(), 12);
    EXPECT_FLOAT_EQ(coins->GetValue(), 7);
    EXPECT_FLOAT_EQ(fresh->GetValue(), 4) << "a missing key reads as the default";
    PlayerPrefs::SetFloat("Gems_VALUE", 99);
    EXPECT_FLOAT_EQ(gems->GetValue(), 12) << "read from the store once per process";

    gems->Set(20);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Gems_VALUE"), 20);
    // With autoSave off, Set changes only the value in memory, and the key appears in the store
    // once Save is called.
    fresh->autoSave = false;
    fresh->Set(8);
    EXPECT_FALSE(PlayerPrefs::HasKey("Fresh_VALUE"));
    fresh->Save();
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Fresh_VALUE"), 8);

    // Saves after the storage id changed go under the new key, also one that starts like the old.
    gems->id = "Gems_VALUE";
    gems->Set(21);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Gems_VALUE_VALUE"), 21);
    gems->id = "Gem";
    gems->Set(22);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Gem_VALUE"), 22);
    // An empty id falls back to the asset name, so the key is Gems_VALUE again and the 99 stored
    // there is replaced.
    gems->id.clear();
    gems->Set(23);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Gems_VALUE"), 23);
}

TEST_F(SavedNumbers, SetAddAndDeductRaiseTheirEvents) {
    // One row per operation: start is set on a new number, op runs, then its return value, the
    // resulting number and the full event list are compared. A refused deduction (3 - 5 with
    // negatives off) changes nothing and raises nothing. With negatives allowed the same step
    // gives -2 and raises only a plain change, even though the hidden flag was passed.
    struct Case {
        const char* name;
        float start;
        bool negatives;
        // Set rows return true themselves, so for them the result column tests nothing.
        std::function<bool(ScriptableFloat&)> op;
        bool result;
        float value;
        std::vector<std::string> events;
    } cases[] = {
        {"add truncates the int event", 0, false, [](ScriptableFloat& s) { return s.Add(2.7f, true); }, true, 2.7f,
         {"change(hidden)", "add 2", "addf 2.7"}},
        {"deduct refused", 3, false, [](ScriptableFloat& s) { return s.Deduct(5); }, false, 3, {}},
        {"deduct into debt", 3, true, [](ScriptableFloat& s) { return s.Deduct(5, true); }, true, -2, {"change"}},
        {"deduct all", 3, false, [](ScriptableFloat& s) { return s.Deduct(3, true); }, true, 0,
         {"change(hidden)", "deduct 3", "deductf 3"}},
        {"negative set clamps", 5, false, [](ScriptableFloat& s) { s.Set(-1); return true; }, true, 0, {"change"}},
        {"same value still raises", 5, false, [](ScriptableFloat& s) { s.Set(5); return true; }, true, 5, {"change"}},
        {"cap only informs", 0, false, [](ScriptableFloat& s) { return s.Add(500); }, true, 500,
         {"change", "add 500", "addf 500"}},
    };
    for (const Case& c : cases) {
        ScriptableFloat sf;
        sf.SetName("Number");
        sf.allowNegativeValues = c.negatives;
        // The cap is on in every row, and adding 500 still gives 500: it does not limit the value.
        sf.capped = true;
        sf.cap = 100;
        // This also saves the start value under the key that all rows share, so a refused
        // operation must find it there unchanged instead of the previous row's number.
        sf.Set(c.start);
        Recorder r(sf);
        EXPECT_EQ(c.op(sf), c.result) << c.name;
        EXPECT_FLOAT_EQ(sf.GetValue(), c.value) << c.name;
        EXPECT_EQ(r.events, c.events) << c.name;
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Number_VALUE"), c.value) << c.name;
    }
}

TEST_F(SavedNumbers, ResetRestoresTheDefaultSavesItAndRaisesOnlyTheResetEvent) {
    ScriptableFloat* sf = Load("Level", R"(, "defaultValue": 10)");
    sf->Set(40);
    Recorder r(*sf);
    sf->ResetData();
    EXPECT_FLOAT_EQ(sf->GetValue(), 10);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Level_VALUE"), 10);
    // No change event comes with a reset, so a listener that must follow the value has to
    // subscribe to OnSavedDataReset as well.
    EXPECT_EQ(r.events, (std::vector<std::string>{"reset"}));
    EXPECT_EQ(sf->GetCap(), 0) << "not capped";
}
