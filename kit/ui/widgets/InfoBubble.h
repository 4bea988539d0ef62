#pragma once
// InfoBubble: the speech bubble with an item's name and description that opens over (or, with
// no room above, under) the slot the player tapped. It is a unit of the global pools (scene
// object pool "itemInfoBubble"): a caller requests one, calls ShowInfo, and the bubble closes
// on the next touch anywhere and gives itself back to the pool once its hide animation ends.
// The bubble is held on screen sideways; its arrow then moves off-centre to keep pointing at
// the slot. Positions are screen pixels, origin bottom-left.
//
// The object carrying InfoBubble is the rect that is placed; its show and hide animation
// (infoBubbleUIE) sits on a child that fills it, because an element's animation owns its own
// anchored position.

#include <functional>
#include <string>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"

class InfoBubble : public engine::Component {
public:
    // The pool id callers request bubbles under.
    static constexpr const char* kPoolId = "itemInfoBubble";

    engine::Handle<engine::UIElement> infoBubbleUIE;
    engine::Handle<engine::RectTransform> arrowRT;  // a child of the bubble; placed from the middle of the edge it stands on
    engine::Handle<engine::Text> itemNameTxt;
    engine::Handle<engine::Text> itemDescriptionTxt;
    float arrowYOffset = 0;  // local units between the bubble's edge and the arrow

    engine::Handle<engine::RectTransform> infoRt;
    float pixelWidth = 0;   // the bubble's size in screen pixels, measured at set-up
    float pixelHeight = 0;
    bool isInitialized = false;
    std::function<void()> OnClose;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    // Closes the bubble when the player touches the screen.
    void Update() override;

    // Fills, places and shows the bubble at a slot; `OnHide` runs once it has closed.
    void ShowInfo(engine::RectTransform* slotRt, const std::string& itemName, const std::string& itemDescription,
                  std::function<void()> OnHide = {});

private:
    void Setup();
    void OnHideComplete();
    engine::ListenerId hiddenListener_ = 0;
};
