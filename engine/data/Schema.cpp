// The registry as the designers' reference: every type with its base, its fields (type, default,
// help), its events (argument types) and its methods, printed by `arena-heroes --schema [TYPE]`.

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/data/FieldCodecs.h"
#include "engine/data/Registry.h"

namespace engine {

namespace {

const char* KindName(TypeKind kind) {
    switch (kind) {
        case TypeKind::Object: return "object";
        case TypeKind::Component: return "component";
        case TypeKind::Asset: return "asset";
        case TypeKind::Struct: return "plain data";
    }
    return "type";
}

// A default instance of a type, to read its fields' defaults from; empty for abstract types.
class DefaultInstance {
public:
    explicit DefaultInstance(const TypeInfo& type) : type_(type) {
        if (type.Kind() == TypeKind::Struct) data_ = type.NewStruct();
        else object_ = type.Create();
    }
    ~DefaultInstance() {
        if (data_) type_.DeleteStruct(data_);
    }
    DefaultInstance(const DefaultInstance&) = delete;
    DefaultInstance& operator=(const DefaultInstance&) = delete;

    // The instance as `owner` (the type or one of its bases) sees it; null when none was made.
    const void* As(const TypeInfo& owner) const {
        if (data_) return data_;
        return object_ && owner.fromObjectConst ? owner.fromObjectConst(object_.get()) : nullptr;
    }

private:
    const TypeInfo& type_;
    void* data_ = nullptr;
    std::unique_ptr<Object> object_;
};

// JSON as the reference prints it: numbers as the float a field holds (0.78, not 0.7799999713897705).
std::string Compact(const Json& j) {
    switch (j.type()) {
        case Json::value_t::number_float: {
            char buffer[32];
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(j.get<double>()));
            return ec == std::errc() ? std::string(buffer, end) : j.dump();
        }
        case Json::value_t::array: {
            std::string out = "[";
            for (size_t i = 0; i < j.size(); ++i) out += (i ? "," : "") + Compact(j[i]);
            return out + "]";
        }
        case Json::value_t::object: {
            std::string out = "{";
            bool first = true;
            for (auto it = j.begin(); it != j.end(); ++it) {
                out += (first ? "" : ",") + Json(it.key()).dump() + ":" + Compact(it.value());
                first = false;
            }
            return out + "}";
        }
        default: return j.dump();
    }
}

std::string Shorten(std::string text) {
    constexpr size_t kMax = 72;
    if (text.size() > kMax) text = text.substr(0, kMax - 3) + "...";
    return text;
}

std::string Arguments(const std::vector<ValueType>& types) {
    std::string out = "(";
    for (size_t i = 0; i < types.size(); ++i) out += (i ? ", " : "") + std::string(ValueTypeName(types[i]));
    return out + ")";
}

// The members `owner` declares, with defaults read from `instance` (a default object of the type
// being described, which is `owner` or derives from it).
void DescribeMembers(const TypeInfo& owner, const DefaultInstance& instance, std::string& out) {
    const void* self = instance.As(owner);
    for (const FieldInfo& f : owner.OwnFields()) {
        out += "  field " + f.name + ": " + f.type->Describe();
        if (self) {
            SaveContext save;
            out += " = " + Shorten(Compact(f.Write(self, save)));
        }
        if (!f.help.empty()) out += "  -- " + f.help;
        out += '\n';
    }
    for (const EventInfo& e : owner.OwnEvents()) out += "  event " + e.name + Arguments(e.argumentTypes) + '\n';
    for (const MethodInfo& m : owner.OwnMethods()) {
        std::vector<ValueType> args;
        if (m.argumentType != ValueType::None) args.push_back(m.argumentType);
        out += "  method " + m.name + Arguments(args) + '\n';
    }
}

void DescribeType(const TypeInfo& type, bool withAncestors, std::string& out) {
    out += type.Name() + " (" + KindName(type.Kind()) + (type.IsAbstract() && type.Kind() != TypeKind::Struct ? ", abstract" : "") + ")";
    if (type.Base()) out += " : " + type.Base()->Name();
    out += '\n';
    DefaultInstance instance(type);
    DescribeMembers(type, instance, out);
    if (!withAncestors) return;
    for (const TypeInfo* base = type.Base(); base; base = base->Base()) {
        if (base->OwnFields().empty() && base->OwnEvents().empty() && base->OwnMethods().empty()) continue;
        out += " inherited from " + base->Name() + ":\n";
        DescribeMembers(*base, instance, out);
    }
}

}  // namespace

bool Registry::Schema(std::string_view typeName, std::string& out) {
    Validate();
    out.clear();
    if (!typeName.empty()) {
        const TypeInfo* type = Find(typeName);
        if (!type) {
            out = "no registered type is named \"" + std::string(typeName) + "\"";
            return false;
        }
        DescribeType(*type, true, out);
        return true;
    }
    std::vector<const TypeInfo*> types = All();
    std::sort(types.begin(), types.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->Name() < b->Name(); });
    for (const TypeInfo* t : types) {
        DescribeType(*t, false, out);
        out += '\n';
    }
    for (auto& [name, values] : EnumsByName()) {
        out += name + " (enum):";
        for (size_t i = 0; i < values->size(); ++i)
            out += (i ? ", " : " ") + (*values)[i].first + " = " + std::to_string((*values)[i].second);
        out += "\n";
    }
    return true;
}

}  // namespace engine
