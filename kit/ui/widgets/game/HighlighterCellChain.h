#pragma once
// A cell chain: a row or column of UI cells of which one at a time is enlarged (highlighted)
// while the others shrink back with an elastic animation; a cell can be locked behind a player
// level, and touching a locked cell shows the toast note with the level that unlocks it. The
// home's navigation bar is one. The chain measures its cells at the end of its first frame, once
// the layout group has placed them; a cell asked for earlier is remembered and highlighted then.
// Sizes split the chain's rect, less its padding, evenly among all its children (spacing is not
// taken off, and a child without a cell still takes its share and its index).

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "kit/core/KitEvents.h"
#include "kit/core/LocalizedString.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/tween/ObjectMotion.h"

namespace NorvoKit {

class HighlighterCellChain;

class ChainCell : public engine::Component {
public:
    bool lockCell = false;
    engine::Handle<ScriptableFloat> playerLvlSF;
    engine::Handle<ScriptableFloat> unlockLvl;
    engine::Handle<engine::GameObject> lockBG;
    engine::Handle<ObjectMotion> lockIcon;
    engine::Event<> OnHighlight;
    engine::Event<> OnDim;

    bool locked = false;
    engine::Handle<HighlighterCellChain> chain;
    engine::Handle<engine::LayoutElement> layoutElement;
    int myIndex = -1;
    bool isHorizontal = true;
    float normalWidth = 0, normalHeight = 0, highlightWidth = 0, highlightHeight = 0;
    bool IsHighlighted = false;

    ~ChainCell() override;
    void OnEnable() override;
    void OnDisable() override;

    float Width() const;
    float Height() const;
    void SetWidth(float w);
    void SetHeight(float h);
    bool IsLocked() const { return locked; }
    // The unlock level brought to the nearest whole number.
    int TargetPlayerLvl() const;

    void Initialize(HighlighterCellChain* owner, bool horizontal, int index, float nWidth, float nHeight, float hWidth,
                    float hHeight);
    void Highlight();
    void Dim();
    void AnimateLockIcon();
    // Developer action: one more player level.
    void AddLevel_Test();
    void SetLockState(bool lockState);
    void OnRequirementSFValueChanged(bool hidden);

private:
    void ChangeSize(float width, float height);
    engine::Routine ChangingSize(float width, float height);
    void StopListening();
    engine::RoutineHandle changingSizeEnum;
    engine::Handle<ScriptableFloat> listened_;
    engine::ListenerId listener_ = 0;
};

class HighlighterCellChain : public engine::Component {
public:
    // How long the lock note stays up.
    static constexpr float kLockNoteSeconds = 3;
    // How long a size change takes, in game seconds.
    static constexpr float kSizeSeconds = 0.75f;

    float highlightHeightMultiplier = 1.1f;
    float highlightWidthMultiplier = 1.1f;
    bool allowCellDeselection = true;
    bool oneCellAtATime = true;
    int defaultCell = -1;
    LocalizedString cellLockString;
    IntEvent OnCellHighlighted;
    IntEvent OnCellDimmed;

    bool isInitialized = false;
    engine::Handle<engine::LayoutGroup> layoutController;
    engine::Handle<engine::RectTransform> myRT;
    std::vector<engine::Handle<ChainCell>> cells;
    float cellNormalWidth = 0, cellNormalHeight = 0, cellHighlightWidth = 0, cellHighlightHeight = 0;
    bool isHorizontal = true;
    int lastHighlightedCellIndex = -1;
    int defaultOverrideCellIndex = -1;

    void Start() override;

    void HighlightCell(int cellIndex);
    void HighlightCellImmediate(int cellIndex);
    void HighlightCellDelayed(int cellIndex);
    void DimCell(int cellIndex);
    void SwitchCell(int cellIndex);
    void CellAction(int cellIndex);
    void DimLastHighlighted();
    // The cell at a child index, or null.
    ChainCell* GetCell(int cellIndex) const;

private:
    engine::Routine SetUp();
    engine::Routine Delayed(int cellIndex);
};

}  // namespace NorvoKit
