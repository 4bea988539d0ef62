#pragma once
// The cross-promotion ad view: started once, then shown in a box given in screen percentages
// with a rotation, and hidden. The window draws it as a framed box (PlatformOverlay).
// The local stand-in is LocalCrossPromo.

#include <string>

namespace engine {

// What the window draws for the cross-promotion view.
struct CrossPromoViewState {
    bool started = false;
    bool visible = false;
    float xPercent = 0, yPercent = 0, wPercent = 0, hPercent = 0;  // of the screen, from the top left
    float rotationDegrees = 0;
    std::string title;  // the promoted game
};

class CrossPromoView {
public:
    virtual ~CrossPromoView() = default;

    // The installed view; the local stand-in of the current run when none was installed.
    static CrossPromoView* Current();
    static void Install(CrossPromoView* view);
    // The installed instance, without making the run's stand-ins; null when none.
    static CrossPromoView* Installed();

    virtual void Start() = 0;
    virtual bool IsStarted() const = 0;
    virtual void Show(float xPercent, float yPercent, float wPercent, float hPercent, float rotationDegrees) = 0;
    virtual void Hide() = 0;
    // The state as it stands (read every frame by the overlay, so a reference: no copy of the title).
    virtual const CrossPromoViewState& View() const = 0;
};

}  // namespace engine
