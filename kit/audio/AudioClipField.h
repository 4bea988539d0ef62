#pragma once
// How an AudioClip field reads from data: the sound file's path under the data folder, or null
// for none. Include it (after the registry) in every source that registers an AudioClip field.

#include "engine/data/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/data/LoadContext.h"
#include "kit/audio/AudioClip.h"

namespace engine {

// A clip reads as its path under the data folder, or null for none.
template <>
struct FieldCodec<NorvoKit::AudioClip> {
    static void Read(const Json& j, NorvoKit::AudioClip& v, LoadContext& ctx) {
        if (j.is_null()) v.path.clear();
        else if (j.is_string()) v.path = j.get<std::string>();
        else ctx.Error("expected the path of a sound file, found " + DescribeJsonType(j));
    }
    static Json Write(const NorvoKit::AudioClip& v, SaveContext&) {
        return v.IsSet() ? Json(v.path) : Json(nullptr);
    }
};

}  // namespace engine
