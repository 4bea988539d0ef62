#pragma once
// JsonBlob: a field whose JSON is kept as the designer wrote it, for data a module's own loader
// reads once the whole asset is in (an animator controller's layers and clips). The copy is
// shared: copying a component or cloning an asset does not copy the JSON.

#include "engine/data/FieldType.h"
#include <memory>
#include <nlohmann/json_fwd.hpp>

namespace engine {

class LoadContext;
class SaveContext;
template <class T, class Enable> struct FieldCodec;

struct JsonBlob {
    std::shared_ptr<const nlohmann::json> json;

    // Whether the field was given in the data.
    bool IsSet() const { return json != nullptr; }
};

// Any JSON value is accepted and kept; writing gives it back unchanged (null when unset).
template <>
struct FieldCodec<JsonBlob, void> {
    static void Read(const nlohmann::json& j, JsonBlob& v, LoadContext& ctx);
    static nlohmann::json Write(const JsonBlob& v, SaveContext& ctx);
};

}  // namespace engine

ENGINE_FIELD_TYPE(engine::JsonBlob)
