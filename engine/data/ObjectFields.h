#pragma once
// The loader's own field walk over an object's whole type chain (each field read through its
// declaring type). Shared by the resource store and the object-tree builder; not for game code.

#include <initializer_list>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class LoadContext;
class Object;
class SaveContext;
class TypeInfo;

void ReadObjectFields(const TypeInfo& type, Object* object, const nlohmann::json& j, LoadContext& ctx,
                      std::initializer_list<std::string_view> reserved);
nlohmann::json WriteObjectFields(const TypeInfo& type, const Object* object, SaveContext& ctx);

}  // namespace engine
