// How an AudioClip field reads from data: the sound file's path under the data folder, or null
// for none.

#include "engine/data/FieldCodecs.h"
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

ENGINE_FIELD_TYPE_FROM_CODEC(NorvoKit::AudioClip, "sound file path")
