/*
 * Snaps a scroll view to whole pages by converting its normalised position to page units. The
 * start of a drag stops a running snap; its end picks a target from the distance to the current
 * page and hands it to GoToPage, which the next and previous calls use too. GoToPage updates
 * curPageIndex, jumps or starts the snap routine, and reports a change of page. Drag distance and
 * snap target are both computed from curPageIndex, so it changes when the page is chosen, not when
 * the scroll arrives.
 */
#include "kit/ui/widgets/PagedScrollRect.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"
#include "kit/tween/MotionEquations.h"

namespace QUtilities {

ENGINE_REGISTER(QUtilities::PagedScrollRect) {
    engine::Registry::DefineEnum<PagedScrollRect::ScrollDirection>("QUtilities.PagedScrollRect.ScrollDirection",
                                                                   {{"Horizontal", 0}, {"Vertical", 1}});
    type.Name("QUtilities.PagedScrollRect")
        .Base<engine::Component>()
        .Field("pagesCount", &PagedScrollRect::pagesCount, "at least 2")
        .Field("scrollDirection", &PagedScrollRect::scrollDirection, "Horizontal or Vertical")
        .Field("pageChangePercentage", &PagedScrollRect::pageChangePercentage, "share of a page a drag must pass")
        .Field("changingPageDuration", &PagedScrollRect::changingPageDuration, "snap seconds of game time")
        .Field("forceStartPage", &PagedScrollRect::forceStartPage, "go to startPageNumber at set-up")
        .Field("startPageNumber", &PagedScrollRect::startPageNumber, "counted from 1")
        .Event("OnPageChanged", &PagedScrollRect::OnPageChanged)
        .Method("GoToNextPage", &PagedScrollRect::GoToNextPage)
        .Method("GoToPreviousPage", &PagedScrollRect::GoToPreviousPage);
}

namespace {
// The object's path from its root, for messages designers can follow.
std::string PathOf(const engine::GameObject* o) {
    std::string path = o->Name();
    // Each parent goes in front, so an object Pages under Shop under Canvas reads
    // Canvas/Shop/Pages.
    for (engine::Transform* t = o->GetTransform()->Parent(); t; t = t->Parent()) path = t->GetGameObject()->Name() + "/" + path;
    return path;
}
}  // namespace

void PagedScrollRect::Awake() {
    if (!initialized) Initialize();
}

void PagedScrollRect::OnDestroy() {
    if (engine::ScrollRect* sr = scrollRect.Get()) {
        sr->OnBeginDragEvent.RemoveListener(beginListener_);
        sr->OnEndDragEvent.RemoveListener(endListener_);
    }
}

void PagedScrollRect::Initialize() {
    // Set-up starts from a fresh event, so listeners have to be added after it has run.
    OnPageChanged = NorvoKit::IntEvent{};
    scrollRect = GetComponent<engine::ScrollRect>();
    if (engine::ScrollRect* sr = scrollRect.Get()) {
        engine::Handle<PagedScrollRect> self(this);
        // Both listeners hold a handle, so a drag event that comes after this component is gone is
        // ignored.
        beginListener_ = sr->OnBeginDragEvent.AddListener([self] { if (auto* p = self.Get()) p->OnBeginDrag(); });
        endListener_ = sr->OnEndDragEvent.AddListener([self] { if (auto* p = self.Get()) p->OnEndDrag(); });
    }
    // One page (or none) has no width between pages; the scroll would divide by zero.
    if (pagesCount < 2) {
        engine::Log::Warning("PagedScrollRect on " + PathOf(GetGameObject()) + ": pagesCount " + std::to_string(pagesCount) +
                             " gives no page width; a paged scroll needs at least 2 pages, the page width is clamped to 1.");
        if (pagesCount < 1) pagesCount = 1;
    }
    // The distance between neighbouring pages: 5 pages have 4 gaps, so pageWidth is 0.25 and page
    // index 3 sits at 0.75.
    pageWidth = 1.0f / static_cast<float>(std::max(pagesCount - 1, 1));
    if (forceStartPage) {
        // startPageNumber counts from 1 and curPageIndex from 0. A number out of range is logged
        // and the index stays as it was.
        if (startPageNumber > pagesCount || startPageNumber <= 0) {
            engine::Log::Error(
                "The start page number is out of range. Make sure it's greater than zero and less than or equal to the total pages count.");
        } else {
            curPageIndex = startPageNumber - 1;
        }
        // Written directly instead of through GoToPage, so the start page raises no OnPageChanged.
        scrollValue(pageWidth * static_cast<float>(curPageIndex));
    }
    initialized = true;
}

float PagedScrollRect::scrollValue() const {
    engine::ScrollRect* sr = scrollRect.Get();
    if (!sr) return 0;
    return scrollDirection == ScrollDirection::Horizontal ? sr->HorizontalNormalizedPosition() : sr->VerticalNormalizedPosition();
}

void PagedScrollRect::scrollValue(float value) {
    engine::ScrollRect* sr = scrollRect.Get();
    if (!sr) return;
    if (scrollDirection == ScrollDirection::Horizontal) sr->SetHorizontalNormalizedPosition(value);
    else sr->SetVerticalNormalizedPosition(value);
}

void PagedScrollRect::StopSnap() {
    if (movingToCurPageEnum.IsValid()) StopRoutine(movingToCurPageEnum);
    movingToCurPageEnum = {};
}

// The player now moves the content; a snap left running would keep writing its own position
// against the drag.
void PagedScrollRect::OnBeginDrag() { StopSnap(); }

void PagedScrollRect::OnEndDrag() {
    // The signed distance from the current page, in pages. With 5 pages, current index 1 and a
    // scroll position of 0.4, it is 0.4 / 0.25 - 1 = 0.6.
    const float offset = scrollValue() / pageWidth - static_cast<float>(curPageIndex);
    const float a = std::abs(offset);
    const int direction = offset > 0 ? 1 : (offset < 0 ? -1 : 0);
    int target = curPageIndex;
    // A drag below the share keeps the current page as target, and GoToPage still runs to slide
    // the content back to it.
    if (a < pageChangePercentage) {
        target = curPageIndex;
    } else if (a <= 1) {
        target = curPageIndex + direction;
    } else {
        // With a share of 0.25, a distance of 2.3 has a remainder of 0.3 and turns 3 pages, while
        // 2.1 turns 2.
        const float whole = std::floor(a);
        int pages = static_cast<int>(whole);
        if (a - whole >= pageChangePercentage) ++pages;
        target = curPageIndex + direction * pages;
    }
    // A long fling can count past the first or last page; GoToPage would reject such an index and
    // leave the view between pages. The range needs at least one page, which Initialize sees to.
    target = std::clamp(target, 0, pagesCount - 1);
    GoToPage(target, false);
}

void PagedScrollRect::GoToPage(int pageIndex, bool immediate) {
    if (pageIndex < 0 || pageIndex >= pagesCount) {
        engine::Log::Error(
            "The page index is out of range. Make sure it's greater than or equal to zero and less than the total pages count.");
        return;
    }
    // Kept to tell a real change from a return to the same page, which snaps but raises no event.
    const int previous = curPageIndex;
    curPageIndex = pageIndex;
    // The old snap must end before a new one starts, or two routines would write the position in
    // the same frames.
    StopSnap();
    // The snap owns the position from here: the scroll view's own glide would fight it.
    if (engine::ScrollRect* sr = scrollRect.Get()) sr->StopMovement();
    if (immediate) scrollValue(pageWidth * static_cast<float>(curPageIndex));
    else movingToCurPageEnum = StartRoutine(MovingToCurrentPage());
    // Raised without waiting for an animated snap to arrive, so listeners may run while the
    // content is still moving.
    if (pageIndex != previous) OnPageChanged.Invoke(curPageIndex);
}

void PagedScrollRect::GoToNextPage() {
    // On the last page the call does nothing; passing the index on would make GoToPage log an
    // error. GoToPreviousPage does the same on the first page.
    if (curPageIndex + 1 < pagesCount) GoToPage(curPageIndex + 1, false);
}

void PagedScrollRect::GoToPreviousPage() {
    if (curPageIndex - 1 >= 0) GoToPage(curPageIndex - 1, false);
}

engine::Routine PagedScrollRect::MovingToCurrentPage() {
    const float start = engine::Time::TimeSinceStart();
    const float end = start + changingPageDuration;
    const float from = scrollValue();
    // The target is read once, so curPageIndex must already hold the new page when the routine
    // starts.
    const float to = pageWidth * static_cast<float>(curPageIndex);
    while (engine::Time::TimeSinceStart() < end) {
        // The share of the duration that has passed, before easing: 0.1 s into a 0.25 s snap gives
        // 0.4.
        const float e = NorvoKit::MotionEquations::EaseOut((engine::Time::TimeSinceStart() - start) / changingPageDuration, 2);
        scrollValue(from + (to - from) * e);
        co_await engine::NextFrame{};
    }
    movingToCurPageEnum = {};
}

}  // namespace QUtilities
