/*
 * Fills a panel with one text line per remote-config entry and shows or hides that panel on
 * request. Start either reads the handler's tables at once or subscribes to its fetched event, so
 * both routes end in OnConfigsFetched, which clones the line template. Open and Close touch only
 * the panel group and read no config.
 */
#include "services/remoteconfig/RemoteConfigVisualizer.h"

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "engine/ui/Text.h"
#include "services/remoteconfig/RemoteConfigHandler.h"

engine::Handle<RemoteConfigVisualizer> RemoteConfigVisualizer::Instance;

void RemoteConfigVisualizer::Awake() { Instance = this; }

void RemoteConfigVisualizer::OnDestroy() {
    // When a newer panel has already taken over Instance, destroying the older one leaves that
    // registration alone.
    if (Instance.Get() == this) Instance = nullptr;
}

void RemoteConfigVisualizer::Start() {
    RemoteConfigHandler* handler = RemoteConfigHandler::Instance.Get();
    if (!handler) {
        engine::Log::Warning("Remote config panel: no remote-config handler; the list stays empty.");
        return;
    }
    // The fetched event is raised once: a panel made after it reads the tables at once.
    if (handler->configsInitialized) OnConfigsFetched();
    else handler->OnRemoteConfigsFetched.AddListener(this, &RemoteConfigVisualizer::OnConfigsFetched);
}

void RemoteConfigVisualizer::Open() {
    if (engine::UIElementGroup* group = myUIEG.Get()) group->Show();
}

void RemoteConfigVisualizer::Close() {
    if (engine::UIElementGroup* group = myUIEG.Get()) group->Hide();
}

void RemoteConfigVisualizer::OnConfigsFetched() {
    RemoteConfigHandler* handler = RemoteConfigHandler::Instance.Get();
    engine::GameObject* line = slot.Get();
    if (!handler || !line) return;
    engine::Transform* parent = line->GetTransform()->Parent();
    // Each run appends a full set of lines beside those already there, so the list holds one line
    // per key as long as this runs once per panel.
    for (const auto& [key, value] : handler->GetAllConfigs()) {
        engine::GameObject* copy = engine::Instantiate(line, parent);
        if (!copy) continue;
        // The text is written before the copy is activated, so a line is not shown with the
        // template's own text.
        if (engine::Text* text = copy->GetComponentInChildren<engine::Text>(true)) text->SetText(key + "\t" + value);
        copy->SetActive(true);
    }
}

ENGINE_REGISTER(RemoteConfigVisualizer) {
    type.Name("RemoteConfigVisualizer")
        .Base<engine::Component>()
        .Field("myUIEG", &RemoteConfigVisualizer::myUIEG, "the panel shown and hidden")
        .Field("slot", &RemoteConfigVisualizer::slot, "inactive text line copied once per key")
        .Method("Open", &RemoteConfigVisualizer::Open)
        .Method("Close", &RemoteConfigVisualizer::Close)
        .Method("OnConfigsFetched", &RemoteConfigVisualizer::OnConfigsFetched);
}
