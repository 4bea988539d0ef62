#pragma once
// PagedScrollRect: sits beside a scroll view and snaps it to whole pages after each drag (hero
// and shop carousels). A drag that passes pageChangePercentage of a page turns one page in its
// direction; a longer fling turns as many whole pages as it covered, plus one more when the
// remainder passes the same share. The snap eases out over changingPageDuration seconds of game
// time. Pages are counted from 0; the scroll position of page i is pageWidth * i in the scroll
// view's normalised units.

#include "engine/core/Component.h"
#include "engine/ui/ScrollRect.h"
#include "kit/core/KitEvents.h"

namespace QUtilities {

class PagedScrollRect : public engine::Component {
public:
    enum class ScrollDirection { Horizontal = 0, Vertical = 1 };

    int pagesCount = 5;
    ScrollDirection scrollDirection = ScrollDirection::Horizontal;
    // The share of a page a drag must pass to change page.
    float pageChangePercentage = 0.25f;
    float changingPageDuration = 0.25f;  // seconds of game time
    bool forceStartPage = false;
    int startPageNumber = 1;  // counted from 1
    NorvoKit::IntEvent OnPageChanged;

    bool initialized = false;
    engine::Handle<engine::ScrollRect> scrollRect;
    float pageWidth = 0;
    int curPageIndex = 0;
    engine::RoutineHandle movingToCurPageEnum;

    // Set-up: finds the scroll view, measures the page width and applies the start page.
    void Awake() override;
    void OnDestroy() override;

    // The scroll view's normalised position along the paging direction.
    float scrollValue() const;
    void scrollValue(float value);

    // Makes a page current; animated unless `immediate`. Out-of-range indices log an error.
    void GoToPage(int pageIndex, bool immediate);
    void GoToNextPage();
    void GoToPreviousPage();
    // Drag callbacks from the scroll view.
    void OnBeginDrag();
    void OnEndDrag();

private:
    void Initialize();
    void StopSnap();
    engine::Routine MovingToCurrentPage();
    engine::ListenerId beginListener_ = 0;
    engine::ListenerId endListener_ = 0;
};

}  // namespace QUtilities
