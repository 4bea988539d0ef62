#pragma once
// Typewriter: types a text letter by letter into the text on its object (a world text when it has
// one, else an interface text), with a click for each letter, on game time so a paused game stops
// the typing. A letter is one character as the player reads it: a multi-byte character of a
// localized text is typed whole.
//
// The click goes through the kit's sound-effect player at volume 1 and pitch 1, without fade,
// delay or loop; SetClickPlayer puts another player in its place (null restores it).
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class Text;
class WorldText;
}  // namespace engine

namespace QCasualGameKit {

class Typewriter : public engine::Component {
public:
    // Plays one click of the given clip (a path under data/audio).
    using ClickPlayer = std::function<void(const std::string& clip)>;

    std::string textToType;
    bool playOnStart = true;
    float startAfter = 0;                 // seconds of game time before the first letter
    float durationBetweenLetters = 0.025f;  // seconds of game time after each letter
    std::string clickSFX;                 // the click's clip
    engine::Handle<engine::WorldText> textMesh;
    engine::Handle<engine::Text> typedText;
    bool normalTextMesh = true;  // the world text is used
    std::string curText;
    engine::RoutineHandle typingEnum;

    void Start() override;
    // Stops a running typing and types textToType from the start.
    void StartTyping();

    // The sound-effect player's click; null plays no sound.
    static void SetClickPlayer(ClickPlayer player);

private:
    void PickText();
    void Write();
    engine::Routine Typing();
    bool picked_ = false;
};

}  // namespace QCasualGameKit
