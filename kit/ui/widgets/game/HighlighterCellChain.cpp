/*
 * Measures the chain once, hands the sizes to the cells, then routes highlight requests to them. A
 * touch enters at CellAction, goes through SwitchCell to either DimCell or HighlightCell, and
 * after the checks for set-up, repetition and lock reaches HighlightCellImmediate, which resizes
 * the cells and raises the chain's event. lastHighlightedCellIndex ties these methods together,
 * with -1 for none. Each cell works out its own lock from the player level and runs its own resize
 * routine.
 */
#include "kit/ui/widgets/game/HighlighterCellChain.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/time/Time.h"
#include "kit/core/NorvoDebugger.h"
#include "kit/tween/MotionEquations.h"
#include "meta/presentation/NoteSystem.h"

namespace NorvoKit {

// The listener is bound to this cell, so it has to be removed before the cell is gone.
ChainCell::~ChainCell() { StopListening(); }

// Along the chain's direction the preferred size is used, across it the minimum size. The three
// accessors below make the same choice, so reading and writing hit the same layout field.
float ChainCell::Width() const {
    const engine::LayoutElement* e = layoutElement.Get();
    return e ? (isHorizontal ? e->preferredWidth : e->minWidth) : 0;
}
float ChainCell::Height() const {
    const engine::LayoutElement* e = layoutElement.Get();
    return e ? (isHorizontal ? e->minHeight : e->preferredHeight) : 0;
}
void ChainCell::SetWidth(float w) {
    if (engine::LayoutElement* e = layoutElement.Get()) (isHorizontal ? e->preferredWidth : e->minWidth) = w;
}
void ChainCell::SetHeight(float h) {
    if (engine::LayoutElement* e = layoutElement.Get()) (isHorizontal ? e->minHeight : e->preferredHeight) = h;
}

int ChainCell::TargetPlayerLvl() const {
    ScriptableFloat* lvl = unlockLvl.Get();
    return lvl ? engine::Mathf::RoundHalfEven(lvl->GetValue()) : 0;
}

void ChainCell::StopListening() {
    if (ScriptableFloat* sf = listened_.Get()) sf->OnChange.RemoveListener(listener_);
    listened_ = {};
    listener_ = 0;
}

void ChainCell::OnEnable() {
    ScriptableFloat* level = playerLvlSF.Get();
    // A cell without a level variable, or with lockCell off, counts as unlocked. The lock is
    // worked out anew at each enable.
    if (lockCell && level && level->GetValue() < static_cast<float>(TargetPlayerLvl())) {
        SetLockState(true);
        // Drops any earlier listener first, because only one id is kept and a second subscription
        // would lose the first.
        StopListening();
        listened_ = playerLvlSF;
        listener_ = level->OnChange.AddListener(this, &ChainCell::OnRequirementSFValueChanged);
    } else {
        SetLockState(false);
    }
}

void ChainCell::OnDisable() { StopListening(); }

// Unlocks once the level reaches the target: with a target of 5, a change to 4 does nothing and a
// change to 5 opens the cell. Listening then ends, so a later fall in level does not lock it again
// until the next enable.
void ChainCell::OnRequirementSFValueChanged(bool) {
    ScriptableFloat* level = playerLvlSF.Get();
    if (level && level->GetValue() >= static_cast<float>(TargetPlayerLvl())) {
        SetLockState(false);
        StopListening();
    }
}

void ChainCell::SetLockState(bool lockState) {
    locked = lockState;
    if (engine::GameObject* bg = lockBG.Get()) bg->SetActive(lockState);
    if (ObjectMotion* icon = lockIcon.Get()) icon->GetGameObject()->SetActive(lockState);
}

void ChainCell::Initialize(HighlighterCellChain* owner, bool horizontal, int index, float nWidth, float nHeight, float hWidth,
                           float hHeight) {
    chain = engine::Handle<HighlighterCellChain>(owner);
    isHorizontal = horizontal;
    myIndex = index;
    normalWidth = nWidth;
    normalHeight = nHeight;
    highlightWidth = hWidth;
    highlightHeight = hHeight;
    layoutElement = engine::Handle<engine::LayoutElement>(GetGameObject()->GetComponent<engine::LayoutElement>());
    if (!layoutElement.Get()) NorvoDebugger::Log("Chain Cell", "The cell has no layout element to size.", NorvoDebugger::LogType::Error, GetGameObject());
    // The normal size is applied at once, without the animation, so the chain starts out evenly
    // divided.
    SetWidth(normalWidth);
    SetHeight(normalHeight);
}

void ChainCell::Highlight() {
    ChangeSize(highlightWidth, highlightHeight);
    IsHighlighted = true;
    OnHighlight.Invoke();
}

void ChainCell::Dim() {
    ChangeSize(normalWidth, normalHeight);
    IsHighlighted = false;
    OnDim.Invoke();
}

void ChainCell::AnimateLockIcon() {
    if (ObjectMotion* icon = lockIcon.Get()) icon->Play();
}

void ChainCell::AddLevel_Test() {
    if (ScriptableFloat* level = playerLvlSF.Get()) level->Add(1);
}

void ChainCell::ChangeSize(float width, float height) {
    // Two routines writing the same layout fields would fight each other, so a running one is
    // stopped before the next begins.
    if (changingSizeEnum.IsValid()) StopRoutine(changingSizeEnum);
    changingSizeEnum = StartRoutine(ChangingSize(width, height));
}

engine::Routine ChainCell::ChangingSize(float width, float height) {
    // Starts from the size the cell has now, so a change that interrupts another continues without
    // a jump.
    const float fromW = Width(), fromH = Height();
    const float start = engine::Time::TimeSinceStart();
    constexpr float duration = HighlighterCellChain::kSizeSeconds;
    while (engine::Time::TimeSinceStart() < start + duration) {
        const float t = (engine::Time::TimeSinceStart() - start) / duration;
        const float e = MotionEquations::EaseOutElastic(t, 0.5f);
        // The eased fraction blends start and target: from 100 to 110, a fraction of 0.5 gives
        // 105.
        SetWidth(fromW + (width - fromW) * e);
        SetHeight(fromH + (height - fromH) * e);
        co_await engine::NextFrame{};
    }
    // The loop ends before the fraction reaches 1, so the exact target is written here.
    SetWidth(width);
    SetHeight(height);
    // Cleared so that the next size change does not try to stop a finished routine.
    changingSizeEnum = {};
}

void HighlighterCellChain::Start() { StartRoutine(SetUp()); }

engine::Routine HighlighterCellChain::SetUp() {
    co_await engine::EndOfFrame{};
    myRT = engine::Handle<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(GetTransform()));
    auto* group = GetGameObject()->GetComponent<engine::LayoutGroup>();
    layoutController = engine::Handle<engine::LayoutGroup>(group);
    // Anything but a horizontal group, including no group at all, is laid out as a column.
    isHorizontal = dynamic_cast<engine::HorizontalLayoutGroup*>(group) != nullptr;
    engine::RectTransform* rt = myRT.Get();
    const size_t n = GetTransform()->ChildCount();
    if (!rt || n == 0) {
        NorvoDebugger::Log("Cell Chain", "No rect or no cells to lay out.", NorvoDebugger::LogType::Error, GetGameObject());
        co_return;
    }
    const engine::RectOffset pad = group ? group->padding : engine::RectOffset{};
    const float W = rt->Width(), H = rt->Height();
    if (isHorizontal) {
        // A chain 1000 wide with 20 of padding on each side and 4 children gives cells of 240; a
        // width multiplier of 1.1 makes the highlighted one 264.
        cellNormalWidth = (W - pad.left - pad.right) / static_cast<float>(n);
        cellNormalHeight = H - pad.top - pad.bottom;
    } else {
        cellNormalWidth = W - pad.left - pad.right;
        cellNormalHeight = (H - pad.top - pad.bottom) / static_cast<float>(n);
    }
    cellHighlightWidth = cellNormalWidth * highlightWidthMultiplier;
    cellHighlightHeight = cellNormalHeight * highlightHeightMultiplier;
    cells.clear();
    for (size_t i = 0; i < n; ++i) {
        auto* cell = GetTransform()->GetChild(i)->GetGameObject()->GetComponent<ChainCell>();
        if (!cell) continue;
        // The cell gets its child index, not its place in the list; the two differ once a child
        // without a cell is skipped.
        cell->Initialize(this, isHorizontal, static_cast<int>(i), cellNormalWidth, cellNormalHeight, cellHighlightWidth,
                         cellHighlightHeight);
        cells.emplace_back(cell);
    }
    // Must be set before the calls below, or HighlightCell would merely store the request again.
    isInitialized = true;
    // A request made before set-up wins over defaultCell. Both go through HighlightCell, so a
    // locked cell is refused here too.
    if (defaultOverrideCellIndex >= 0) {
        const int index = defaultOverrideCellIndex;
        defaultOverrideCellIndex = -1;
        HighlightCell(index);
    } else if (defaultCell >= 0) {
        HighlightCell(defaultCell);
    }
}

// Searches by myIndex because list positions can differ: with cells on children 0 and 2,
// GetCell(2) returns the second entry.
ChainCell* HighlighterCellChain::GetCell(int cellIndex) const {
    for (const auto& c : cells)
        if (ChainCell* cell = c.Get(); cell && cell->myIndex == cellIndex) return cell;
    return nullptr;
}

void HighlighterCellChain::HighlightCell(int cellIndex) {
    if (!isInitialized) {
        // A single request is kept, so the latest one made before set-up replaces the earlier
        // ones.
        defaultOverrideCellIndex = cellIndex;
        return;
    }
    if (cellIndex == lastHighlightedCellIndex) return;
    ChainCell* cell = GetCell(cellIndex);
    if (!cell) {
        NorvoDebugger::Log("Cell Chain", "No cell at index " + std::to_string(cellIndex) + ".", NorvoDebugger::LogType::Error, GetGameObject());
        return;
    }
    // The lock is checked here alone; calling HighlightCellImmediate directly highlights a locked
    // cell as well.
    if (cell->IsLocked()) {
        if (NoteSystem* note = NoteSystem::Instance.Get())
            note->Display(cellLockString.GetLocalizedString() + " " + std::to_string(cell->TargetPlayerLvl()), kLockNoteSeconds);
        cell->AnimateLockIcon();
        return;
    }
    HighlightCellImmediate(cellIndex);
}

void HighlighterCellChain::HighlightCellImmediate(int cellIndex) {
    ChainCell* cell = GetCell(cellIndex);
    if (!cell) return;
    cell->Highlight();
    const int previous = lastHighlightedCellIndex;
    // Going from cell 1 to cell 2 raises cell 2's OnHighlight, cell 1's OnDim, OnCellDimmed(1) and
    // then OnCellHighlighted(2). With oneCellAtATime off, earlier cells stay enlarged and just the
    // newest index is remembered.
    if (oneCellAtATime && previous >= 0 && previous != cellIndex) DimCell(previous);
    lastHighlightedCellIndex = cellIndex;
    OnCellHighlighted.Invoke(cellIndex);
}

engine::Routine HighlighterCellChain::Delayed(int cellIndex) {
    // The checks in HighlightCell run after the wait, against the state at that time. A second
    // delayed request does not cancel the first.
    co_await engine::WaitForSeconds(0.2f);
    HighlightCell(cellIndex);
}

void HighlighterCellChain::HighlightCellDelayed(int cellIndex) { StartRoutine(Delayed(cellIndex)); }

void HighlighterCellChain::DimCell(int cellIndex) {
    ChainCell* cell = GetCell(cellIndex);
    if (!cell) return;
    cell->Dim();
    // Cleared before the event, so a listener already reads -1, and the same cell can be
    // highlighted again.
    if (cellIndex == lastHighlightedCellIndex) lastHighlightedCellIndex = -1;
    OnCellDimmed.Invoke(cellIndex);
}

// Acts as a toggle and ignores allowCellDeselection; CellAction is the entry that respects it.
void HighlighterCellChain::SwitchCell(int cellIndex) {
    if (cellIndex == lastHighlightedCellIndex) DimCell(cellIndex);
    else HighlightCell(cellIndex);
}

void HighlighterCellChain::CellAction(int cellIndex) {
    if (!allowCellDeselection && cellIndex == lastHighlightedCellIndex) return;
    SwitchCell(cellIndex);
}

void HighlighterCellChain::DimLastHighlighted() {
    if (lastHighlightedCellIndex >= 0) DimCell(lastHighlightedCellIndex);
}

}  // namespace NorvoKit

// The owner, index and sizes are not registered, since Initialize hands them to the cell at run
// time.
ENGINE_REGISTER(NorvoKit::ChainCell) {
    using T = NorvoKit::ChainCell;
    type.Name("NorvoKit.ChainCell")
        .Base<engine::Component>()
        .Field("lockCell", &T::lockCell, "the cell can be locked behind a player level")
        .Field("playerLvlSF", &T::playerLvlSF, "the player's level")
        .Field("unlockLvl", &T::unlockLvl, "the level that unlocks the cell")
        .Field("lockBG", &T::lockBG, "shown while locked")
        .Field("lockIcon", &T::lockIcon, "the lock icon's motion, shown while locked")
        .Event("OnHighlight", &T::OnHighlight)
        .Event("OnDim", &T::OnDim)
        .Method("Highlight", &T::Highlight)
        .Method("Dim", &T::Dim)
        .Method("AnimateLockIcon", &T::AnimateLockIcon)
        .Method("AddLevel_Test", &T::AddLevel_Test);
}

// The measured sizes, the cell list and the highlighted index are left out, as they are worked out
// at run time.
ENGINE_REGISTER(NorvoKit::HighlighterCellChain) {
    using T = NorvoKit::HighlighterCellChain;
    type.Name("NorvoKit.HighlighterCellChain")
        .Base<engine::Component>()
        .Field("highlightHeightMultiplier", &T::highlightHeightMultiplier, "highlighted height = normal x this")
        .Field("highlightWidthMultiplier", &T::highlightWidthMultiplier, "highlighted width = normal x this")
        .Field("allowCellDeselection", &T::allowCellDeselection, "touching the highlighted cell dims it")
        .Field("oneCellAtATime", &T::oneCellAtATime, "highlighting a cell dims the previous one")
        .Field("defaultCell", &T::defaultCell, "highlighted after set-up when 0 or more")
        .Field("cellLockString", &T::cellLockString, "the text before the level in the lock note")
        .Event("OnCellHighlighted", &T::OnCellHighlighted)
        .Event("OnCellDimmed", &T::OnCellDimmed)
        .Method("HighlightCell", &T::HighlightCell)
        .Method("HighlightCellImmediate", &T::HighlightCellImmediate)
        .Method("HighlightCellDelayed", &T::HighlightCellDelayed)
        .Method("DimCell", &T::DimCell)
        .Method("SwitchCell", &T::SwitchCell)
        .Method("CellAction", &T::CellAction)
        .Method("DimLastHighlighted", &T::DimLastHighlighted);
}
