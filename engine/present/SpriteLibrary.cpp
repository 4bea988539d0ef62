/*
 * Keeps named images in a vector of slots and hands out ids made of a slot index and a generation.
 * Load and LoadFolder decode BMP files through SDL and pass the pixels to Create, which fills a
 * slot. Lookups by id go through Slot, which turns away ids of destroyed sprites, while Find scans
 * the live names. Slots are reused but not removed, so an index once given out stays in range.
 */
#include "engine/present/SpriteLibrary.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

// An id resolves only while its slot is live and the generations match. The pointer leads into
// entries_, so a Create that grows the vector invalidates it.
const SpriteLibrary::Entry* SpriteLibrary::Slot(SpriteId id) const {
    if (id.index == 0 || id.index >= entries_.size()) return nullptr;
    const Entry& e = entries_[id.index];
    return e.live && e.generation == id.generation ? &e : nullptr;
}

SpriteId SpriteLibrary::Find(const std::string& name) const {
    for (uint32_t i = 1; i < entries_.size(); ++i) {
        if (entries_[i].live && entries_[i].name == name) return {i, entries_[i].generation};
    }
    return {};
}

namespace {
// Reads a BMP file into RGBA pixels; false (with a logged reason) when it cannot.
bool ReadBmp(const std::string& path, Image& out) {
    // SDL's BMP reader works without the video subsystem.
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    if (!loaded) {
        Log::Warning("Sprite: cannot load " + path + ": " + SDL_GetError());
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        Log::Warning("Sprite: cannot convert " + path + ": " + SDL_GetError());
        return false;
    }
    Image image(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are copied one by one because SDL may pad them: pitch is the surface's row length
        // in bytes, while the Image's rows are packed at width * 4.
        std::memcpy(image.Data() + static_cast<size_t>(y) * rgba->w * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    out = std::move(image);
    return true;
}
}  // namespace

SpriteId SpriteLibrary::Load(const std::string& path) {
    if (SpriteId existing = Find(path); existing.IsValid()) return existing;
    Image image;
    if (!ReadBmp(path, image)) return {};
    return Create(path, std::move(image));
}

int SpriteLibrary::LoadFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && entry.path().extension() == ".bmp") files.push_back(entry.path());
    // Directory iteration has no set order; sorting makes the sprites take their slots in a
    // repeatable one.
    std::sort(files.begin(), files.end());
    int loaded = 0;
    for (const fs::path& file : files) {
        Image image;
        if (!ReadBmp(file.string(), image)) continue;
        Create(file.stem().string(), std::move(image));
        ++loaded;
    }
    return loaded;
}

SpriteId SpriteLibrary::Create(const std::string& name, Image image) {
    uint32_t index = Find(name).index;
    if (index == 0) {
        for (uint32_t i = 1; i < entries_.size() && index == 0; ++i) {
            if (!entries_[i].live) index = i;
        }
        if (index == 0) {
            index = static_cast<uint32_t>(entries_.size());
            entries_.emplace_back();
        }
        Entry& fresh = entries_[index];
        // A new generation keeps old ids dead: when {3, 1} is destroyed and slot 3 is reused, the
        // new id is {3, 2} and Slot refuses {3, 1}.
        ++fresh.generation;
        fresh.live = true;
        fresh.name = name;
    }
    Entry& e = entries_[index];
    e.image = std::move(image);
    ++e.version;
    return {index, e.generation};
}

void SpriteLibrary::Destroy(SpriteId sprite) {
    if (!Slot(sprite)) return;
    Entry& e = entries_[sprite.index];
    e.live = false;
    e.name.clear();
    e.image = Image();
    // The version carries on through destroy and reuse: created at 1, destroyed at 2, the slot's
    // next sprite has 3, so the number does not repeat.
    ++e.version;
}

const Image* SpriteLibrary::GetImage(SpriteId sprite) const {
    const Entry* e = Slot(sprite);
    return e ? &e->image : nullptr;
}

Vector2 SpriteLibrary::Size(SpriteId sprite) const {
    const Entry* e = Slot(sprite);
    return e ? Vector2{static_cast<float>(e->image.Width()), static_cast<float>(e->image.Height())}
             : Vector2{};
}

uint32_t SpriteLibrary::Version(SpriteId sprite) const {
    const Entry* e = Slot(sprite);
    return e ? e->version : 0;
}

}  // namespace engine
