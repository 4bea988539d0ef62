#pragma once
// QTweenPlayer: the component that runs tweens. It keeps the list of tweens playing on it and
// steps each once a frame in its Update, on the clock each tween chose. Disabling or destroying
// it drops every run silently (no event; the tweens keep IsPlaying set until stopped or
// replayed), as a host's routines end with it. The process-wide host lives on the object
// "QTweenPlayer" that survives scene loads; any other component's object can carry one.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"

namespace NorvoKit::QTweeners {

class QTween;

class QTweenPlayer : public engine::Component {
public:
    ~QTweenPlayer() override;
    void Update() override;
    void OnDisable() override;

    // Tweens currently running or delaying on this host.
    size_t RunningCount() const { return running_.size() - holes_; }
    // Makes room for `tweens` running at once, so starting them allocates nothing.
    void Reserve(size_t tweens) { running_.reserve(tweens); }

private:
    friend class QTween;
    void Link(QTween* tween);
    void Unlink(QTween* tween);
    void DropAll();
    void Compact();

    std::vector<QTween*> running_;
    size_t holes_ = 0;
    int iterating_ = 0;
};

}  // namespace NorvoKit::QTweeners
