#pragma once
// QHelper: the kit's toolbox. Compact number texts for counters ("1.5K"), ordinal suffixes, the
// pointer-over-UI and tablet tests, the clipboard, list shuffling, the nearest object, integer-list texts, circle tangents,
// remapping and the device id. Randomness comes from the game's seeded source.

#include <limits>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/math/Vector.h"

namespace NorvoKit {

class QHelper {
public:
    // The preferences key of the device id.
    static constexpr const char* kDeviceIdKey = "NORVO_KIT_QHELPER_DEVICE_ID";

    // "999", "1.23K", "1.5M", "2.5B": floored to the hundredth below; under 1000 in the device's
    // culture, the rest with a decimal point.
    static std::string CompactNumberString(float number);
    // "1st", "2nd", "11th", "21st", "112nd"; negative numbers get no suffix.
    static std::string NumberToPosition(int number);
    // Whether the mouse or a touch that began this frame is over a UI element.
    static bool IsPointerOverSceneObject();
    // Shuffles in place (forward Fisher-Yates).
    template <class T>
    static void ShuffleList(std::vector<T>& ts);
    // Among the first numberOfElementsToUse components (all for 0 or less), the nearest to
    // point; the earlier on a tie; null when there is none.
    template <class T>
    static T* GetClosesetObject(const std::vector<T*>& components, const engine::Transform* point,
                                int numberOfElementsToUse);
    // `outputCount` distinct numbers of [minNumber, maxNumber) in random order (all for 0).
    static std::vector<int> RandomizeWithoutRepeat(int minNumber, int maxNumber, int outputCount);
    // "1,2,3" -> [1, 2, 3]; a piece that is not a whole number is skipped with a warning, and
    // an empty last piece ("1,2,") is dropped silently.
    static std::vector<int> ConverStringToIntList(const std::string& s, const std::string& separator);
    static std::string ConvertIntListToString(const std::vector<int>& intList, const std::string& separator);
    // The two points where lines from `point` touch the circle; found false (and both zero) when
    // the point is inside.
    static void TangentPointsToCircle(engine::Vector2 circlePosition, float circleRadius, engine::Vector2 point,
                                      engine::Vector2& tangentPointA, engine::Vector2& tangentPointB, bool& found);
    // Maps value from [from1, to1] onto [from2, to2], not clamped.
    static float Remap(float value, float from1, float to1, float from2, float to2) {
        return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
    }
    // Whether the screen's diagonal is over 6.5 inches.
    static bool IsTablet();
    // Puts the text on the system clipboard.
    static void CopyToClipboard(const std::string& s);
    // The id kept under kDeviceIdKey; with dontUseSaved, or when none is kept, a new one is made
    // and kept. This platform has no per-device identifier, so the id is random.
    static std::string GetDeviceId(bool dontUseSaved);
};

template <class T>
void QHelper::ShuffleList(std::vector<T>& ts) {
    const int count = static_cast<int>(ts.size());
    for (int i = 0; i < count - 1; ++i) {
        const int j = engine::Random::Range(i, count);
        std::swap(ts[static_cast<size_t>(i)], ts[static_cast<size_t>(j)]);
    }
}

template <class T>
T* QHelper::GetClosesetObject(const std::vector<T*>& components, const engine::Transform* point,
                              int numberOfElementsToUse) {
    int k = numberOfElementsToUse <= 0 ? static_cast<int>(components.size()) : numberOfElementsToUse;
    if (k > static_cast<int>(components.size())) k = static_cast<int>(components.size());
    if (k == 0 || !point) return nullptr;
    const engine::Vector3 from = point->Position();
    T* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (int i = 0; i < k; ++i) {
        T* c = components[static_cast<size_t>(i)];
        if (!c) continue;
        const float d = (c->GetTransform()->Position() - from).SqrMagnitude();
        if (!best || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace NorvoKit
