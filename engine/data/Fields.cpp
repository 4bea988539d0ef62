// Reading and writing a registered type's fields, and the small value helpers the field codecs share.

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/FieldCodecs.h"
#include "engine/data/ObjectFields.h"
#include "engine/data/Registry.h"

namespace engine {

// In() turns the instance address into the address of this field, and the descriptor is passed to
// its own function because the readers are plain functions that find their operations through it.
// The instance must be of the type that declares the field.
void FieldInfo::Read(void* instance, const Json& value, LoadContext& ctx) const {
    type->read(*type, value, In(instance), ctx);
}

Json FieldInfo::Write(const void* instance, SaveContext& ctx) const { return type->write(*type, In(instance), ctx); }

// Makes the "found ..." half of error messages. Text and numbers include the value itself, such as
// the number 2.5, while arrays and objects are just named so that a message stays short.
std::string DescribeJsonType(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a true/false value";
        case Json::value_t::string: return "text \"" + j.get<std::string>() + "\"";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "the number " + j.dump();
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        default: return "an unreadable value";
    }
}

// Accepts '#' followed by six or eight hex digits in either case. On failure out is untouched,
// because channels are collected in ch first.
bool ParseHexColor(std::string_view text, Color& out) {
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return false;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Alpha starts at 1, so the six-digit form is opaque.
    float ch[4] = {0, 0, 0, 1};
    // i steps over digit pairs, and i / 2 is the channel. "#FF8000" gives 255/255 = 1 at i = 0,
    // 128/255 (about 0.502) at i = 2 and 0 at i = 4, then stops at i = 6 with alpha still 1.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = hex(text[i + 1]), lo = text.size() > i + 2 ? hex(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) return false;
        ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

// Malformed ids give null without a message: the value must be an array of exactly two whole
// numbers that fit in 32 bits, index first. WriteObjectRef writes the same order.
Object* ReadObjectId(const Json& j) {
    const auto it = j.find("id");
    if (it == j.end() || !it->is_array() || it->size() != 2) return nullptr;
    uint32_t index = 0, generation = 0;
    if (!detail::WholeNumber((*it)[0], index) || !detail::WholeNumber((*it)[1], generation)) return nullptr;
    return Object::Resolve(ObjectId{index, generation});
}

// The object must not be null. An asset with a path is written as that path, a scene object as a
// path relative to the saved tree, and the rest by id, including an asset whose path is empty.
Json WriteObjectRef(const Object* object, SaveContext& ctx) {
    if (auto* a = dynamic_cast<const Asset*>(object); a && !a->Path().empty()) return a->Path();
    const GameObject* go = dynamic_cast<const GameObject*>(object);
    // A component is written as the path of the game object it sits on; the component itself is
    // not named.
    if (auto* c = dynamic_cast<const Component*>(object)) go = c->GetGameObject();
    if (go) {
        bool inside = false;
        std::string path = ctx.RelativePath(go, inside);
        // A relative path is used just when RelativePath reports the object as inside; otherwise
        // control falls through to the id form.
        if (inside) return path;
    }
    return Json{{"id", Json::array({object->Id().index, object->Id().generation})}};
}

// ---- fields ----------------------------------------------------------------------------------

void ReadFields(const TypeInfo& type, void* instance, const Json& object, LoadContext& ctx,
                std::initializer_list<std::string_view> reservedKeys) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        // Reserved keys are skipped before the lookup, so keys the caller handles itself don't
        // cause an unknown-field warning.
        if (std::find(reservedKeys.begin(), reservedKeys.end(), key) != reservedKeys.end()) continue;
        LoadContext::Scope s(ctx, key);
        const FieldInfo* f = nullptr;
        for (auto& own : type.OwnFields())
            if (own.name == key) f = &own;
        if (!f) {
            ctx.Warning("unknown field of " + type.Name() + "; it is ignored");
            continue;
        }
        f->Read(instance, it.value(), ctx);
    }
}

// Reads the fields of an object's whole type chain, each through its declaring type.
void ReadObjectFields(const TypeInfo& type, Object* object, const Json& j, LoadContext& ctx,
                             std::initializer_list<std::string_view> reserved) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) continue;
        LoadContext::Scope s(ctx, key);
        const FieldInfo* f = nullptr;
        const TypeInfo* owner = nullptr;
        // Walks from the concrete type towards its bases and stops at the first type that declares
        // the key. That type is kept as owner because the field can be located just relative to
        // it.
        for (const TypeInfo* t = &type; t && !f; t = t->Base())
            for (auto& own : t->OwnFields())
                if (own.name == key) {
                    f = &own;
                    owner = t;
                    break;
                }
        if (!f) {
            ctx.Warning("unknown field of " + type.Name() + "; it is ignored");
            continue;
        }
        // fromObject converts the Object pointer to the declaring type before the field address is
        // taken, since the two addresses can differ under multiple inheritance.
        f->Read(owner->fromObject(object), it.value(), ctx);
    }
}

Json WriteFields(const TypeInfo& type, const void* instance, SaveContext& ctx) {
    // Starting from an empty object means a type without fields is written as {} and not as null.
    Json out = Json::object();
    for (auto& f : type.OwnFields()) out[f.name] = f.Write(instance, ctx);
    return out;
}

Json WriteObjectFields(const TypeInfo& type, const Object* object, SaveContext& ctx) {
    Json out = Json::object();
    for (const TypeInfo* t = &type; t; t = t->Base())
        for (auto& f : t->OwnFields()) out[f.name] = f.Write(t->fromObjectConst(object), ctx);
    return out;
}

}  // namespace engine
