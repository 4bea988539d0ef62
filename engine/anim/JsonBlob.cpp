/*
 * Reading deep-copies the value into a new shared, immutable document, so an explicit JSON null
 * still counts as set; writing returns a copy of it.
 */
#include "engine/data/FieldCodecs.h"
#include "engine/anim/JsonBlob.h"

#include <nlohmann/json.hpp>

#include "engine/data/LoadContext.h"

namespace engine {

void FieldCodec<JsonBlob, void>::Read(const nlohmann::json& j, JsonBlob& v, LoadContext&) {
    v.json = std::make_shared<const nlohmann::json>(j);
}

nlohmann::json FieldCodec<JsonBlob, void>::Write(const JsonBlob& v, SaveContext&) {
    return v.json ? *v.json : nlohmann::json();
}

}  // namespace engine

ENGINE_FIELD_TYPE_FROM_CODEC(engine::JsonBlob, "any JSON")
