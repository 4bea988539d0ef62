/*
 * Checks that wiping the saved data also refreshes what is already in memory: loaded saved
 * numbers, level progress and the mute flags. Each test first moves the state away from its
 * defaults, calls ResetAllSavedData and then reads the live objects without loading them again.
 * Order is part of the contract: the store is emptied, the loaded numbers reread it and announce
 * themselves, and the reset event comes last.
 */
#include "kit/audio/MusicPlayer.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/core/GameReset.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/notifications/NotificationsManager.h"
#include "tests/kit/progression/ProgressionFixture.h"

using namespace NorvoKit;
using engine::PlayerPrefs;
using NorvoKit::MobileNotifications::NotificationsManager;

namespace {

class GameResetTest : public kittest::ProgressionTest {
protected:
    // The event is static, and the listener added below captures locals of the test by reference,
    // so it must not outlive the test.
    ~GameResetTest() override { GameReset::OnGameReset.RemoveAllListeners(); }
    ScriptableFloat* Number(const std::string& name, float defaultValue) {
        rt.WriteResource("Floats/" + name + ".asset.json",
                         R"({"type": "NorvoKit.ScriptableFloat", "defaultValue": )" + std::to_string(defaultValue) + "}");
        return engine::Resources::Load<ScriptableFloat>("Floats/" + name);
    }
};

TEST_F(GameResetTest, LoadedSavedNumbersReadTheEmptiedStoreBeforeTheResetIsAnnounced) {
    // Stored before the asset is loaded, so the number starts at 250 and not at its default 3.
    PlayerPrefs::SetFloat("Coins_VALUE", 250);
    PlayerPrefs::SetString("Tour_state", "2");
    ScriptableFloat* coins = Number("Coins", 3);
    ScriptableFloat* level = Number("PlayerLevel", 1);
    ASSERT_TRUE(coins && level);
    EXPECT_FLOAT_EQ(coins->GetValue(), 250);
    level->Set(12);

    std::vector<std::string> seen;
    coins->OnChange.AddListener([&](bool hidden) { seen.push_back(hidden ? "coins hidden" : "coins"); });
    level->OnChange.AddListener([&](bool) { seen.push_back("level"); });
    GameReset::OnGameReset.AddListener([&] {
        // Reading the number inside the listener shows that it is already back at 3 when the event
        // arrives.
        seen.push_back("reset at " + std::to_string(static_cast<int>(coins->GetValue())) + " coins");
    });

    GameReset::ResetAllSavedData();
    EXPECT_EQ(seen, (std::vector<std::string>{"coins", "level", "reset at 3 coins"}))
        << "each loaded number announces its new value, not hidden, before the reset event";
    EXPECT_FLOAT_EQ(coins->GetValue(), 3);
    EXPECT_FLOAT_EQ(level->GetValue(), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("Tour_state"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Coins_VALUE")) << "reading the defaults writes nothing";

    // 3 + 2 = 5; a stale value in memory would have written 252.
    coins->Add(2);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Coins_VALUE"), 5) << "the next change builds on the default, not the old 250";
}

TEST_F(GameResetTest, ProgressionAndTheMuteFlagsReadTheirKeysAgain) {
    Build(5);
    // The keys have to be in the preferences before Launch, which reads them into the static level
    // numbers.
    PlayerPrefs::SetInt(ProgressManager::kLatestLevelKey, 4);
    PlayerPrefs::SetInt(ProgressManager::kOpenedLevelKey, 3);
    PlayerPrefs::SetInt(ProgressManager::kLastOpenedLevelKey, 3);
    rt.WriteResource("Norvo Settings/SFX Player.asset.json", R"({"type": "NorvoKit.SFXPlayerSettings"})");
    rt.WriteResource("Norvo Settings/Music Player.asset.json", R"({"type": "NorvoKit.MusicPlayerSettings"})");
    rt.WriteResource("Norvo Settings/Mobile Notifications.asset.json",
                     R"({"type": "NorvoKit.MobileNotifications.MobileNotificationsSettings", "Enabled": true})");
    Launch(R"("Level1IndexInBuild": 2)");
    SFXPlayer::Initialize();
    MusicPlayer::Initialize();
    NotificationsManager::Initialize();
    SFXPlayer::SetIsMuted(true);
    MusicPlayer::SetIsMuted(true);
    NotificationsManager::IsMuted(true);
    // Makes sure the stored 4 was picked up; otherwise the 1 expected after the reset could be a
    // value that never changed.
    ASSERT_EQ(ProgressManager::latestLevelNumber, 4);

    GameReset::ResetAllSavedData();
    EXPECT_EQ(ProgressManager::latestLevelNumber, 1);
    EXPECT_EQ(ProgressManager::openedLevelNumber, 1);
    EXPECT_EQ(ProgressManager::lastOpenedLevelNumber, 1);
    EXPECT_FALSE(SFXPlayer::IsMuted());
    EXPECT_FALSE(MusicPlayer::IsMuted());
    EXPECT_FALSE(NotificationsManager::IsMuted());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
