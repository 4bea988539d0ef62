/*
 * Keeps the table of registered types, answers lookups by name or C++ type, and checks that the
 * declarations fit together. NewType adds an entry and marks the name index stale; the next lookup
 * by name rebuilds it. Base links are set by the check, so code that climbs a base chain relies on
 * Validate having run. The result of a check is kept until the number of types changes. A TypeSet
 * has its own table and uses the registry's as a fallback for bases and field types.
 */
#include "engine/data/Registry.h"

#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace detail {

// One set of registered types: the game's registry, or a small set a test checks on its own.
struct TypeTable {
    // Owns the entries. The other containers here, and the base links, hold plain pointers to
    // them, so an entry must stay at its address.
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType;
    std::vector<TypeInfo*> order;  // registration order
    // The transparent comparison lets lookups take a string_view without building a string.
    std::map<std::string, TypeInfo*, std::less<>> byName;
    // True while byName reflects the order list; NewType clears it.
    bool linked = false;
    // The last check: how many types it saw, its answer and its faults.
    size_t checkedCount = 0;
    bool checked = false;
    bool ok = true;
    std::vector<std::string> faults;

    // Asking twice for one C++ type returns the same entry and adds it to the order once. The
    // index is marked stale even then, because the caller may go on to set the name.
    TypeInfo& NewType(std::type_index type) {
        auto& slot = byType[type];
        if (!slot) {
            slot = std::make_unique<TypeInfo>();
            order.push_back(slot.get());
        }
        linked = false;
        return *slot;
    }
};

}  // namespace detail

namespace {

struct RegistryState {
    detail::TypeTable table;
    std::unordered_map<std::type_index, std::vector<std::pair<std::string, int>>> enums;
    std::map<std::string, std::type_index> enumNames;
};

// Created on first use, so it is ready for registrations that run before main.
RegistryState& State() {
    static RegistryState state;
    return state;
}

}  // namespace

const char* ValueTypeName(ValueType type) {
    switch (type) {
        case ValueType::None: return "none";
        case ValueType::Int: return "int";
        case ValueType::Float: return "float";
        case ValueType::String: return "string";
        case ValueType::Bool: return "bool";
        case ValueType::Object: return "object";
    }
    return "?";
}

// A type counts as being itself. Past that, the answer depends on the base links set by
// CheckTable.
bool TypeInfo::IsA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        if (t == other) return true;
    return false;
}

std::unique_ptr<Object> TypeInfo::Create() const { return factory_ ? factory_() : nullptr; }

// Searches from this type towards its root, so the lowest type's field is found first. The pointer
// leads into the type's own list; FindMethod and FindEvent work the same way.
const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        for (auto& f : t->fields_)
            if (f.name == name) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        for (auto& m : t->methods_)
            if (m.name == name) return &m;
    return nullptr;
}

const EventInfo* TypeInfo::FindEvent(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        for (auto& e : t->events_)
            if (e.name == name) return &e;
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base_) chain.push_back(t);
    std::vector<const FieldInfo*> out;
    // Walked backwards so base fields come first: for C derived from B derived from A, the chain
    // is C, B, A and the result lists A's fields, then B's, then C's.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& f : (*it)->fields_) out.push_back(&f);
    return out;
}

TypeInfo& Registry::NewType(std::type_index type) { return State().table.NewType(type); }

static void Link(detail::TypeTable& table) {
    if (table.linked) return;
    table.byName.clear();
    for (TypeInfo* t : table.order) {
        // emplace keeps the entry already there, so of two types with one name the first
        // registered is found. Unnamed types cannot be found by name.
        if (!t->Name().empty()) table.byName.emplace(t->Name(), t);
    }
    table.linked = true;
}

const TypeInfo* Registry::Find(std::string_view name) {
    detail::TypeTable& table = State().table;
    Link(table);
    auto it = table.byName.find(name);
    return it == table.byName.end() ? nullptr : it->second;
}

// Validates first, so the type returned has its base chain linked. CheckTable must not call this:
// the check is not yet marked done, and the two would call each other without end.
const TypeInfo* Registry::Find(std::type_index type) {
    Validate();
    auto& m = State().table.byType;
    auto it = m.find(type);
    return it == m.end() ? nullptr : it->second.get();
}

// In registration order, unnamed types included.
std::vector<const TypeInfo*> Registry::All() {
    detail::TypeTable& table = State().table;
    Link(table);
    return {table.order.begin(), table.order.end()};
}

void Registry::AddEnum(std::type_index type, std::string name, std::vector<std::pair<std::string, int>> values) {
    State().enums[type] = std::move(values);
    // insert_or_assign, because a type_index has no default value for operator[] to create. Adding
    // the same enum again replaces its values.
    State().enumNames.insert_or_assign(std::move(name), type);
}

std::vector<std::pair<std::string, const std::vector<std::pair<std::string, int>>*>> Registry::EnumsByName() {
    std::vector<std::pair<std::string, const std::vector<std::pair<std::string, int>>*>> out;
    // Names come out sorted by the map. The pointers lead into the stored lists, and the lookup
    // finds an entry because AddEnum fills both maps.
    for (auto& [name, type] : State().enumNames) out.emplace_back(name, &State().enums[type]);
    return out;
}

const std::vector<std::pair<std::string, int>>* Registry::EnumValues(std::type_index type) {
    auto& m = State().enums;
    auto it = m.find(type);
    return it == m.end() ? nullptr : &it->second;
}

namespace {

enum class MemberKind { Field, Event, Method };

const char* KindWord(MemberKind k) {
    switch (k) {
        case MemberKind::Field: return "field";
        case MemberKind::Event: return "event";
        case MemberKind::Method: return "method";
    }
    return "member";
}

// One member of a type as the check sees it.
struct Member {
    const TypeInfo* owner;
    MemberKind kind;
    // Points at the name inside the type's own list, so a Member is valid only while that list is
    // unchanged.
    const std::string* name;
    bool ofEvent;  // a field declared by .Event
};

// Events are listed before fields on purpose: when the two clash within one type, the field is the
// later member, and ClashMessage can then advise dropping the .Field.
std::vector<Member> OwnMembers(const TypeInfo* t) {
    std::vector<Member> out;
    for (auto& e : t->OwnEvents()) out.push_back({t, MemberKind::Event, &e.name, false});
    for (auto& f : t->OwnFields()) out.push_back({t, MemberKind::Field, &f.name, f.ofEvent});
    for (auto& m : t->OwnMethods()) out.push_back({t, MemberKind::Method, &m.name, false});
    return out;
}

// Whether two members of one chain with the same name clash: the same kind twice, or an event and
// a field other than the event's own listener field.
bool Clash(const Member& a, const Member& b) {
    if (a.kind == b.kind) return true;
    // Methods are looked up apart from fields and events, so sharing a name with either does no
    // harm.
    if (a.kind == MemberKind::Method || b.kind == MemberKind::Method) return false;
    const Member& field = a.kind == MemberKind::Field ? a : b;
    const Member& event = a.kind == MemberKind::Event ? a : b;
    // An .Event named "onHit" also brings a field "onHit" in the same type, which is allowed. A
    // plain field "onHit" in a derived type clashes with it.
    return !(field.ofEvent && field.owner == event.owner);
}

// Picks the wording by where the other member sits. A method "open" of Door that its base Panel
// also has gives "Door.open: the method is also declared by Panel."
std::string ClashMessage(const TypeInfo* t, const Member& own, const Member& other) {
    std::string m = t->Name() + "." + *own.name + ": ";
    if (own.owner == other.owner) {
        m += std::string("the ") + KindWord(own.kind) + " is declared twice in " + t->Name();
        if (own.kind == MemberKind::Field && (own.ofEvent || other.ofEvent || other.kind == MemberKind::Event))
            m += "; .Event(\"" + *own.name + "\", ...) registers the event's designer-wired listeners itself, so "
                 "drop its .Field";
    } else if (own.kind == other.kind) {
        m += std::string("the ") + KindWord(own.kind) + " is also declared by " + other.owner->Name();
    } else {
        m += std::string("the ") + KindWord(own.kind) + " clashes with the " + KindWord(other.kind) + " " +
             other.owner->Name() + "." + *other.name;
    }
    return m + ".";
}

// Links bases (in the table, then in `fallback`) and checks every type of the table.
bool CheckTable(detail::TypeTable& table, const detail::TypeTable* fallback, std::vector<std::string>& faults) {
    // Emptied first, so a repeated check does not list old faults again.
    faults.clear();
    // Faults are collected and the check goes on, so one run reports as many as it can.
    auto fault = [&](std::string message) {
        Log::Error(message);
        faults.push_back(std::move(message));
    };
    // All bases are linked before any members are compared, because the second loop climbs the
    // chains and a base may be registered after the types derived from it.
    for (TypeInfo* t : table.order) {
        TypeInfoAccess::SetBase(*t, nullptr);
        std::type_index base = TypeInfoAccess::BaseCppType(*t);
        // void stands for no declared base, so the type is a root.
        if (base == std::type_index(typeid(void))) continue;
        const TypeInfo* found = nullptr;
        if (auto it = table.byType.find(base); it != table.byType.end()) found = it->second.get();
        else if (fallback)
            if (auto fit = fallback->byType.find(base); fit != fallback->byType.end()) found = fit->second.get();
        if (!found) fault(t->Name() + ": its base type is not registered.");
        // A base that was not found leaves null here, and the type is then checked as a root.
        TypeInfoAccess::SetBase(*t, found);
    }
    std::set<std::string, std::less<>> names;
    for (TypeInfo* t : table.order) {
        if (t->Name().empty()) {
            fault(std::string("A type registered without a name (") + TypeInfoAccess::CppType(*t).name() + ").");
            continue;
        }
        if (!names.insert(t->Name()).second) fault(t->Name() + ": the type name is registered twice.");
        // Every own member against the members before it in this type and every member of every
        // ancestor: a clash anywhere along the chain is reported once, on the lower type.
        std::vector<Member> own = OwnMembers(t);
        std::set<std::string_view> reportedNames;  // one fault per name and type
        for (size_t i = 0; i < own.size(); ++i) {
            // With one name declared three times as a field, the second declaration reports the
            // fault and the third starts out as reported.
            bool reported = reportedNames.count(*own[i].name) > 0;
            // Looks only at earlier members, so each pair within the type is compared once.
            for (size_t k = 0; k < i && !reported; ++k)
                if (*own[k].name == *own[i].name && Clash(own[i], own[k])) {
                    fault(ClashMessage(t, own[i], own[k]));
                    reported = true;
                    reportedNames.insert(*own[i].name);
                }
            // The break inside leaves just the member loop; the test on reported is what stops the
            // climb.
            for (const TypeInfo* c = t->Base(); c && !reported; c = c->Base())
                for (const Member& other : OwnMembers(c))
                    if (*other.name == *own[i].name && Clash(own[i], other)) {
                        fault(ClashMessage(t, own[i], other));
                        reported = true;
                        reportedNames.insert(*own[i].name);
                        break;
                    }
        }
        if (t->Kind() == TypeKind::Struct && (!t->OwnMethods().empty() || !t->OwnEvents().empty()))
            fault(t->Name() + ": a plain data type cannot have methods or events by name.");
        // A field the loader cannot read: a class type that is neither registered nor has its own form.
        for (auto& f : t->OwnFields()) {
            // The ops pointer may be read as StructOps for this kind alone, so the test has to
            // come before the cast.
            if (!f.type || f.type->kind != FieldTypeKind::Struct) continue;
            std::type_index ft = static_cast<const StructOps*>(f.type->ops)->type;
            if (!table.byType.count(ft) && !(fallback && fallback->byType.count(ft)))
                fault(t->Name() + "." + f.name + ": the field's type (" + ft.name() +
                      ") is not registered, so the loader cannot read it.");
        }
        // Catches an event declared with .Field and no .Event beside it. Names already reported
        // are skipped, which keeps to one fault for each name.
        if (t->Kind() != TypeKind::Struct)
            for (auto& f : t->OwnFields())
                if (f.eventType && !f.ofEvent && !reportedNames.count(f.name))
                    fault(t->Name() + "." + f.name + ": an event is declared with .Event(\"" + f.name +
                          "\", ...), which also registers its designer-wired listeners; not with .Field.");
    }
    // Forces a rebuild: an index made while a type was still unnamed would lack it.
    table.linked = false;
    Link(table);
    return faults.empty();
}

// Repeats the check only when the number of types has changed. A later change to an existing entry
// does not show in that count, so finish declaring a type before the first check.
bool CheckOnce(detail::TypeTable& table, const detail::TypeTable* fallback) {
    if (table.checked && table.checkedCount == table.order.size()) return table.ok;
    table.ok = CheckTable(table, fallback, table.faults);
    table.checked = true;
    table.checkedCount = table.order.size();
    return table.ok;
}

}  // namespace

bool Registry::Validate() { return CheckOnce(State().table, nullptr); }

// The faults of the last check; this does not run one, so the list is empty before Validate.
const std::vector<std::string>& Registry::Faults() { return State().table.faults; }

TypeSet::TypeSet() : table_(std::make_unique<detail::TypeTable>()) {}
// Defaulted here, where TypeTable is a complete type, as the unique_ptr needs that to delete it.
TypeSet::~TypeSet() = default;

TypeInfo& TypeSet::NewType(std::type_index type) { return table_->NewType(type); }

bool TypeSet::Validate() {
    // The registry goes first because types of this set may derive from its types, whose own base
    // links must be in place before the chains are climbed.
    Registry::Validate();
    return CheckOnce(*table_, &State().table);
}

const std::vector<std::string>& TypeSet::Faults() const { return table_->faults; }

// Searches this set's own types and does not fall back to the registry.
const TypeInfo* TypeSet::Find(std::string_view name) const {
    Link(*table_);
    auto it = table_->byName.find(name);
    return it == table_->byName.end() ? nullptr : it->second;
}

}  // namespace engine

// The engine's own base types.
ENGINE_REGISTER(engine::Object) { type.Name("Engine.Object"); }
// Bases are given as C++ types and linked later by the check, so the order of these registrations
// does not matter.
ENGINE_REGISTER(engine::Component) { type.Name("Engine.Component").Base<engine::Object>(); }
ENGINE_REGISTER(engine::Transform) { type.Name("Engine.Transform").Base<engine::Component>(); }
ENGINE_REGISTER(engine::GameObject) { type.Name("Engine.GameObject").Base<engine::Object>(); }
ENGINE_REGISTER(engine::Asset) { type.Name("Engine.Asset").Base<engine::Object>(); }
