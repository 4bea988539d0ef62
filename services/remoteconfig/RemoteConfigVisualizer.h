#pragma once
// RemoteConfigVisualizer: a developer panel listing every remote-config key with its current
// value, one text line per key copied from a line template. The developer options open and close
// it; the list is filled once remote config has arrived (or failed, with the defaults).

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/panels/UIElement.h"

class RemoteConfigVisualizer : public engine::Component {
public:
    // The shared instance: the latest one created.
    static engine::Handle<RemoteConfigVisualizer> Instance;

    // The panel shown and hidden.
    engine::Handle<engine::UIElementGroup> myUIEG;
    // The line template (inactive); each key gets a copy under the same parent.
    engine::Handle<engine::GameObject> slot;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Open();
    void Close();
    // Adds one line "key<TAB>value" per entry of the remote-config table.
    void OnConfigsFetched();
};
