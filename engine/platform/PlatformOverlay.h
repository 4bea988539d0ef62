#pragma once
// The window side of the outside services' stand-ins: what a real SDK would draw over the game.
// One canvas that survives every scene load, on top of the game's interface, holds four panels,
// each a component that reads its stand-in's state every frame and shows or hides itself to match:
// - TestAdPanel: the full-screen test ad with its format, placement, countdown and, once the
//   countdown has run out, the close button (which calls CloseFullScreenAd); a tap on the ad is
//   the ad's click.
// - BannerStrip: the test banner at the bottom centre (320 x 50, 728 x 90 on tablets).
// - CrossPromoBox: the cross-promotion view, a framed box naming the promoted game.
// - ConsentDialog: the consent dialog with its accept and decline buttons; the backdrop behind it
//   takes every press, so the game cannot be played around it.
// - ReviewPanel: the small store-review panel with its close button.
// The panels only mirror the stand-ins and call their buttons' methods: the stand-ins keep the
// state and decide what happens. Headless runs have the overlay too (tests press its buttons by
// path, "PlatformOverlay/Consent/Panel/Dialog/Accept"), but there the stand-ins answer and close
// by themselves as their settings say. The overlay is made by a launch hook after the first scene
// has loaded and reads the services through Installed(), so it never makes them itself.

#include "engine/core/Component.h"

namespace engine {

class GameObject;
class Text;

class TestAdPanel : public Component {
public:
    Handle<GameObject> panel;
    Handle<Text> title;
    Handle<Text> countdown;
    Handle<GameObject> closeButton;

    void Update() override;
    // The close button.
    void Close();
    // A tap on the ad itself.
    void Click();
};

class BannerStrip : public Component {
public:
    Handle<GameObject> panel;

    void Update() override;
};

// The cross-promotion view: a framed box at the screen percentages it was shown with.
class CrossPromoBox : public Component {
public:
    Handle<GameObject> panel;
    Handle<Text> label;

    void Update() override;
};

// The consent dialog speaks the player's language, as a device's own dialog does: while it is open
// its texts follow the game's locale from the "Consent" table (English where the table has none).
class ConsentDialog : public Component {
public:
    Handle<GameObject> panel;
    Handle<Text> title;
    Handle<Text> body;
    Handle<Text> acceptLabel;
    Handle<Text> declineLabel;

    void Update() override;
    void Accept();
    void Decline();
};

class ReviewPanel : public Component {
public:
    Handle<GameObject> panel;

    void Update() override;
    void Close();
};

class PlatformOverlay {
public:
    static constexpr const char* kName = "PlatformOverlay";
    static constexpr int kSortingOrder = 1000;  // above every canvas of the game

    // Makes the overlay (once per run: a second call returns the one there is).
    static GameObject* Create();
};

}  // namespace engine
