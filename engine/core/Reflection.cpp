/*
 * Looks up reflection data: enum entries by linear scan, fields and methods from a type up through
 * its bases, and whole types in one process-wide map. The map holds plain pointers, so a
 * registered TypeInfo must stay alive; those from TypeInfoOf are never deleted. A failed lookup
 * returns null.
 */
#include "engine/core/Reflection.h"

#include <map>

namespace engine {

const EnumEntry* EnumType::FindByName(std::string_view name) const {
    for (const EnumEntry& e : Entries()) {
        if (name == e.name) {
            return &e;
        }
    }
    return nullptr;
}

// When two names share a value, the one listed first is returned.
const EnumEntry* EnumType::FindByValue(int64_t value) const {
    for (const EnumEntry& e : Entries()) {
        if (e.value == value) {
            return &e;
        }
    }
    return nullptr;
}

// Compares addresses, which relies on TypeInfoOf keeping one TypeInfo per type. A type counts as
// itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        if (t == &other) {
            return true;
        }
    }
    return false;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName, const TypeInfo** owner) const {
    // The search starts at the derived type, so its field hides a base field of the same name.
    for (const TypeInfo* t = this; t; t = t->base) {
        for (const FieldInfo& f : t->fields) {
            if (f.name == fieldName) {
                if (owner) {
                    *owner = t;
                }
                return &f;
            }
        }
    }
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName, const TypeInfo** owner) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        for (const MethodInfo& m : t->methods) {
            if (m.name == methodName) {
                if (owner) {
                    *owner = t;
                }
                return &m;
            }
        }
    }
    return nullptr;
}

namespace {
std::map<std::string, const TypeInfo*, std::less<>>& Registry() {
    // Built on first call, so registering during static initialisation works.
    static std::map<std::string, const TypeInfo*, std::less<>> registry;
    return registry;
}
} // namespace

void TypeRegistry::Register(const TypeInfo& info) {
    Registry()[info.name] = &info;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& registry = Registry();
    auto it = registry.find(name);
    return it == registry.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> all;
    for (auto& [name, info] : Registry()) {
        all.push_back(info);
    }
    return all;
}

} // namespace engine
