#pragma once
// The home economy's fixture: a 540 x 960 screen, the shipped info bubble in a small global
// pools group, English strings, and helpers to write currencies and saved numbers inline.

#include <fstream>
#include <sstream>
#include <string>

#include "engine/data/Resources.h"
#include "kit/core/ScriptableFloat.h"
#include "meta/items/Currency.h"
#include "tests/kit/widgets/WidgetFixture.h"

class MetaFixture : public WidgetFixture {
protected:
    MetaFixture() { engine::Screen::SetSize(540, 960); }

    // Copies a file of the game's data folder into the test's data folder.
    void CopyGameData(const std::string& relative) {
        std::ifstream in(std::string(ARENA_SOURCE_DATA_DIR) + "/" + relative);
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty()) << relative;
        rt.WriteData(relative, text.str());
    }
    // A saved number under Test/<name>.
    NorvoKit::ScriptableFloat* Number(const std::string& name, float value = 0, const std::string& extra = "") {
        rt.WriteResource("Test/" + name + ".asset.json",
                         R"({"type": "NorvoKit.ScriptableFloat")" + (extra.empty() ? "" : ", " + extra) + "}");
        auto* sf = engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/" + name);
        if (sf) sf->Set(value);
        return sf;
    }
    // A currency under Test/<name> with item data Test/<name>Item named `shownName`.
    Currency* MakeCurrency(const std::string& name, float value = 0, const std::string& extra = "",
                           const std::string& shownName = "") {
        rt.WriteResource("Test/" + name + "Item.asset.json",
                         R"({"type": "ItemData", "itemIcon": ")" + name + R"(Icon", "slotBackground": ")" + name +
                             R"(Bg", "itemName": ")" + (shownName.empty() ? name : shownName) +
                             R"(", "itemDescription": "About )" + name + R"("})");
        rt.WriteResource("Test/" + name + ".asset.json", R"({"type": "Currency", "itemData": "Test/)" + name + R"(Item")" +
                                                             (extra.empty() ? "" : ", " + extra) + "}");
        auto* c = engine::Resources::Load<Currency>("Test/" + name);
        if (c) c->Set(value);
        return c;
    }
    // The global pools with the shipped info bubble, as the managers group holds them.
    engine::GameObject* BubblePools() {
        CopyGameData("resources/Widgets/ItemInfoBubble.template.json");
        return Build(R"({"name": "GlobalPools", "components": [{"type": "GlobalPools", "infoBubblePool": {"poolHolders": [
            {"id": "itemInfoBubble", "pool": {"pool": ["InfoBubbles/ItemInfoBubble"], "poolHolder": "InfoBubbles",
             "flexibleSize": true, "sizeLimit": 4}}]}}],
          "children": [{"name": "InfoBubbles", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas", "sortingOrder": 60}],
            "children": [{"template": "Widgets/ItemInfoBubble"}]}]})");
    }
};
