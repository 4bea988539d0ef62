// The language list: the text form saved and sent for a locale, the label rule, choosing a
// language (saved, list closed, analytics, labels and number marks follow), restoring the choice
// at launch, the device's language on a first launch, and a saved text no locale matches.

#include "tests/game/services/SettingsFixture.h"

using settingstest::SettingsTest;

namespace {

TEST_F(SettingsTest, ALocaleIsSavedAsItsCultureNameAndCodeAndLabelledByItsNativeName) {
    Start();
    // The saved form joins the culture's English name and the code; the label uses the native name
    // without the region, so fr and fr-FR read the same. A code with no known culture is saved as
    // Custom and labelled with the code itself.
    struct Case {
        const char* code;
        const char* textForm;
        const char* label;
    } cases[] = {
        {"en", "English(en)", "English"},
        {"fr", "French(fr)", "français"},
        {"fr-FR", "French (France)(fr-FR)", "français"},
        {"en-US", "English (United States)(en-US)", "English"},
        {"tlh", "Custom(tlh)", "tlh"},
        {"", "undefined", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageSelectPopup::LocaleTextForm(c.code), c.textForm) << c.code;
        EXPECT_EQ(SettingsPopup::LanguageLabel(c.code), c.label) << c.code;
    }
}

TEST_F(SettingsTest, ChoosingALanguageSwitchesTheGameAndRemembersIt) {
    Start();
    // Records sent before the back end starts are dropped, so without this wait the
    // language_select line checked below could be missing.
    rt.RunUntil([&] { return AnalyticsManager::Instance && AnalyticsManager::Instance->IsBackEndInitialized(); });
    ASSERT_NE(Slot("en"), nullptr);
    ASSERT_NE(Slot("fr"), nullptr);
    EXPECT_EQ(Slot("fr")->text->text, "français");
    // The selected row is marked by an indicator alpha of 0.2; the others have 0.
    EXPECT_FLOAT_EQ(Slot("en")->selectionIndicator->color.a, 0.2f);
    EXPECT_FLOAT_EQ(Slot("fr")->selectionIndicator->color.a, 0.0f);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("langSetting")) << "English on an English device saves nothing";

    List()->Open();
    rt.Frames(1);
    ASSERT_TRUE(List()->myUIEG->IsVisible());
    // No frame runs between this press and the checks below, so the whole switch has to happen
    // within the button's callback.
    Slot("fr")->button->Press();
    EXPECT_EQ(Loc().SelectedLocale(), "fr");
    EXPECT_EQ(Loc().Get("T", "Hello"), "Bonjour");
    EXPECT_EQ(engine::PlayerPrefs::GetString("langSetting"), "French(fr)");
    EXPECT_FALSE(List()->myUIEG->IsVisible()) << "the list closes";
    EXPECT_FLOAT_EQ(Slot("fr")->selectionIndicator->color.a, 0.2f);
    EXPECT_FLOAT_EQ(Slot("en")->selectionIndicator->color.a, 0.0f);
    EXPECT_EQ(Popup()->currentLanguageTxt->text, "français");
    EXPECT_EQ(engine::Format(engine::Culture::Device, "{0:N1}", 1234.5), "1 234,5") << "numbers follow the language";
    const auto sent = LinesWith("analytics.jsonl", "event", "language_select");
    // The size is asserted because the next line reads the first element; it also shows that one
    // choice sends one record.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("\"Language\":\"French(fr)\""), std::string::npos) << sent[0];
}

TEST_F(SettingsTest, TheSavedChoiceIsRestoredAtLaunchAndAnUnmatchedOneChangesNothing) {
    // The choice is stored before Start because the list restores it when the popup is created.
    engine::PlayerPrefs::SetString("langSetting", "French(fr)");
    Start();
    EXPECT_EQ(Loc().SelectedLocale(), "fr") << "the list's first enabling, at the popup's creation";
    EXPECT_EQ(Popup()->currentLanguageTxt->text, "français");

    Loc().SelectLocale("en");
    engine::PlayerPrefs::SetString("langSetting", "Klingon(tlh)");
    // A second popup runs the restore again, now with a text that matches no locale the game has.
    MakePopup();
    EXPECT_EQ(Loc().SelectedLocale(), "en");
    EXPECT_EQ(engine::PlayerPrefs::GetString("langSetting"), "Klingon(tlh)") << "nothing written";
}

TEST_F(SettingsTest, AFirstLaunchTakesTheDevicesLanguageWhenTheGameShipsIt) {
    // The variable has to be set before Start, where the device's language is read.
    setenv("LANG", "fr_CA.UTF-8", 1);
    Start();
    EXPECT_EQ(Loc().SelectedLocale(), "fr") << "fr-CA is not shipped; its language is";
    // The language found this way is saved like a choice, unlike English on an English device,
    // which saves nothing.
    EXPECT_EQ(engine::PlayerPrefs::GetString("langSetting"), "French(fr)");
}

}  // namespace
