/*
 * Reveals a text one character at a time on a world text or an interface text. StartTyping
 * replaces any running routine with a new one, which adds a character to curText, writes it out,
 * plays the click and waits. The click player is one slot shared by all typewriters.
 */
#include "kit/tutorial/Typewriter.h"

#include <algorithm>

#include "engine/data/Registry.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/ui/Text.h"
#include "kit/audio/SFXPlayer.h"

namespace QCasualGameKit {

namespace {

// The kit's sound-effect player at volume 1 and pitch 1, without fade, delay or loop.
void PlayThroughSfxPlayer(const std::string& clip) {
    // An empty clip name types silently.
    if (!clip.empty()) NorvoKit::SFXPlayer::Play(NorvoKit::AudioClip(clip), 1, 1, 0, 0, false);
}

// A static inside the function is created on first use, so the player can be set before any
// typewriter exists.
Typewriter::ClickPlayer& ClickPlayerSlot() {
    static Typewriter::ClickPlayer player = PlayThroughSfxPlayer;
    return player;
}

// The byte length of the UTF-8 character that starts with `lead`.
size_t CharacterLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // The lead byte's high bits give the length: 0xC3 masked with 0xE0 is 0xC0, so the character
    // takes two bytes.
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;  // a stray continuation byte stands alone
}

}  // namespace

void Typewriter::SetClickPlayer(ClickPlayer player) { ClickPlayerSlot() = player ? std::move(player) : PlayThroughSfxPlayer; }

// The choice is made once; a text component added later is not noticed.
void Typewriter::PickText() {
    if (picked_) return;
    picked_ = true;
    if (!textMesh.Get()) textMesh = GetComponent<engine::WorldText>();
    if (!textMesh.Get()) {
        normalTextMesh = false;
        if (!typedText.Get()) typedText = GetComponent<engine::Text>();
    }
}

void Typewriter::Start() {
    PickText();
    if (playOnStart) StartTyping();
}

// Code may call this before Start, so the target is picked here too. Stopping the old routine
// keeps two from writing to curText.
void Typewriter::StartTyping() {
    PickText();
    StopRoutine(typingEnum);
    typingEnum = StartRoutine(Typing());
}

void Typewriter::Write() {
    if (normalTextMesh) {
        if (engine::WorldText* t = textMesh.Get()) t->text = curText;
    } else if (engine::Text* t = typedText.Get()) {
        t->text = curText;
    }
}

engine::Routine Typewriter::Typing() {
    curText.clear();
    if (startAfter > 0) co_await engine::WaitForSeconds(startAfter);
    // Copied after the initial wait: a change to textToType during the wait still counts, a later
    // one does not disturb the loop.
    const std::string text = textToType;
    for (size_t i = 0; i < text.size();) {
        // A character cut off at the end of the text takes only the bytes left, so i never passes
        // the end.
        const size_t n = std::min(CharacterLength(static_cast<unsigned char>(text[i])), text.size() - i);
        curText.append(text, i, n);
        i += n;
        Write();
        if (const ClickPlayer& play = ClickPlayerSlot()) play(clickSFX);
        co_await engine::WaitForSeconds(durationBetweenLetters);
    }
}

}  // namespace QCasualGameKit

ENGINE_REGISTER(QCasualGameKit::Typewriter) {
    using T = QCasualGameKit::Typewriter;
    type.Name("QCasualGameKit.Typewriter")
        .Base<engine::Component>()
        .Field("textToType", &T::textToType, "the text typed letter by letter")
        .Field("playOnStart", &T::playOnStart, "types when it first runs")
        .Field("startAfter", &T::startAfter, "seconds of game time before the first letter")
        .Field("durationBetweenLetters", &T::durationBetweenLetters, "seconds of game time after each letter")
        .Field("clickSFX", &T::clickSFX, "the click's clip under data/audio")
        .Method("StartTyping", &T::StartTyping);
}
