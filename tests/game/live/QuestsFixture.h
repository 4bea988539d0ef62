#pragma once
// Quests built from small inline assets: saved numbers under Test/, quests under Quests/Test/,
// categories copied and initialised as the manager does, and the launch clock moved by hand.

#include <chrono>
#include <memory>
#include <string>

#include "engine/data/Resources.h"
#include "kit/core/ScriptableFloat.h"
#include "live/quests/QuestKinds.h"
#include "live/quests/QuestsCategory.h"
#include "services/clock/DateTimeManager.h"
#include "tests/kit/core/KitFixture.h"

class QuestsTest : public kittest::KitTest {
protected:
    QuestsTest() {
        now = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 57);
        DateTimeManager::clock = [this] { return now; };
        DateTimeManager::pauseDuration = DateTimeManager::TimeSpan(0);
    }
    ~QuestsTest() override {
        DateTimeManager::clock = nullptr;
        DateTimeManager::pauseDuration = DateTimeManager::TimeSpan(0);
    }

    // A saved number Test/<name> (negatives allowed) set to `value`.
    NorvoKit::ScriptableFloat* Number(const std::string& name, float value = 0) {
        rt.WriteResource("Test/" + name + ".asset.json", R"({"type": "NorvoKit.ScriptableFloat", "allowNegativeValues": true})");
        auto* sf = engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/" + name);
        sf->Set(value);
        return sf;
    }
    // A quest asset Quests/Test/<id> of `type` with the given extra fields.
    void WriteQuest(const std::string& id, const std::string& type, const std::string& fields) {
        rt.WriteResource("Quests/Test/" + id + ".asset.json", R"({"type": "NorvoKit.Quests.)" + type + R"(", "questID": ")" + id +
                                                                 "\"" + (fields.empty() ? "" : ", " + fields) + "}");
    }
    // A change quest on Test/<number> needing `amount`, tracking `track`, awarding 5 Test/Gems.
    void ChangeQuest(const std::string& id, const std::string& number, float amount, const std::string& track = "Increase",
                     const std::string& extra = "") {
        WriteQuest(id, "QuestSFChange",
                   R"("floatChange": {"type": "Test/)" + number + R"(", "amount": )" + std::to_string(amount) + R"(}, "track": ")" +
                       track + R"(", "awards": [{"type": "Test/Gems", "amount": 5}])" + (extra.empty() ? "" : ", " + extra));
    }
    // A category asset Quests/Test/<id> of `type` over the listed quest ids.
    void WriteCategory(const std::string& id, const std::string& type, const std::vector<std::string>& questIds,
                       const std::string& fields = "") {
        std::string list;
        for (const std::string& q : questIds) list += (list.empty() ? "\"" : ", \"") + std::string("Quests/Test/") + q + "\"";
        rt.WriteResource("Quests/Test/" + id + ".asset.json", R"({"type": "NorvoKit.Quests.)" + type + R"(", "categoryID": ")" + id +
                                                                 R"(", "quests": [)" + list + "]" +
                                                                 (fields.empty() ? "" : ", " + fields) + "}");
    }
    // A fresh copy of the category, initialised and enabled, as one launch of the game makes it.
    template <class C = NorvoKit::Quests::QuestsCategory>
    std::unique_ptr<C> Launch(const std::string& id, bool enable = true) {
        auto copy = engine::Resources::Load<NorvoKit::Quests::QuestsCategory>("Quests/Test/" + id)->CloneAs<C>();
        copy->Initialize(nullptr);
        if (enable) copy->Enable();
        return copy;
    }
    // A fresh initialised copy of one quest in category "cat".
    template <class Q>
    std::unique_ptr<Q> QuestCopy(const std::string& id) {
        auto copy = engine::Resources::Load<NorvoKit::Quests::Quest>("Quests/Test/" + id)->CloneAs<Q>();
        copy->Initialize("cat", nullptr);
        return copy;
    }
    static NorvoKit::Quests::Quest* Find(NorvoKit::Quests::QuestsCategory& c, const std::string& id) {
        auto it = c.questsDic.find(id);
        return it == c.questsDic.end() ? nullptr : it->second;
    }
    static std::vector<std::string> ActiveIds(const NorvoKit::Quests::QuestsCategory& c) {
        std::vector<std::string> out;
        for (const auto* q : c.GetActiveQuests()) out.push_back(q->ID());
        return out;
    }

    std::chrono::system_clock::time_point now;
};
