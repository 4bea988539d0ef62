/*
 * Keeps one wait object per distinct duration, making it at the first request and returning the
 * same one afterwards.
 */
#include "kit/core/Yielders.h"

namespace NorvoKit {

const engine::EndOfFrame Yielders::endOfFrame{};
const engine::NextPhysicsStep Yielders::nextPhysicsStep{};

std::unordered_map<float, engine::WaitForSeconds>& Yielders::timeInterval() {
    static std::unordered_map<float, engine::WaitForSeconds> waits = [] {
        std::unordered_map<float, engine::WaitForSeconds> m;
        m.reserve(100);
        return m;
    }();
    return waits;
}

const engine::WaitForSeconds& Yielders::GetWaitForSeconds(float seconds) {
    auto& waits = timeInterval();
    auto it = waits.find(seconds);
    if (it == waits.end()) it = waits.emplace(seconds, engine::WaitForSeconds(seconds)).first;
    // References to unordered_map elements survive a rehash, so earlier callers' references stay
    // valid as long as nothing is erased.
    return it->second;
}

}  // namespace NorvoKit
