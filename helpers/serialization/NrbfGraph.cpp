// NrbfGraph: member type constructors, member lookup and the primitive type of a value.
#include "helpers/serialization/NrbfGraph.h"

#include <type_traits>
#include <utility>

namespace helpers {

NrbfMemberType NrbfMemberType::Primitive(NrbfPrimitiveType type) {
    NrbfMemberType t;
    t.binaryType = NrbfBinaryType::Primitive;
    t.primitiveType = type;
    return t;
}

NrbfMemberType NrbfMemberType::String() {
    NrbfMemberType t;
    t.binaryType = NrbfBinaryType::String;
    return t;
}

// A default-constructed type is already Object with no primitive type or names.
NrbfMemberType NrbfMemberType::Object() {
    return NrbfMemberType{};
}

NrbfMemberType NrbfMemberType::SystemClass(std::string className) {
    NrbfMemberType t;
    t.binaryType = NrbfBinaryType::SystemClass;
    t.className = std::move(className);
    return t;
}

NrbfMemberType NrbfMemberType::Class(std::string className, std::string libraryName) {
    NrbfMemberType t;
    t.binaryType = NrbfBinaryType::Class;
    t.className = std::move(className);
    t.libraryName = std::move(libraryName);
    return t;
}

// The decay strips const and the reference from v; without it the lookup would miss the
// specializations and give None for each value.
NrbfPrimitiveType PrimitiveTypeOf(const NrbfValue& value) {
    return std::visit([](const auto& v) { return kNrbfPrimitiveTypeOf<std::decay_t<decltype(v)>>; }, value);
}

// The pointer leads into members, so a later Add may invalidate it.
const NrbfMember* NrbfObject::FindMemberOrNull(std::string_view name) const {
    for (const NrbfMember& m : members) {
        if (m.name == name) {
            return &m;
        }
    }
    return nullptr;
}

// Appends without looking for a duplicate name; of two equal names, FindMemberOrNull sees the
// first. Returns the object itself so that calls can be chained.
NrbfObject& NrbfObject::Add(std::string name, NrbfMemberType type, NrbfValue value) {
    members.push_back(NrbfMember{std::move(name), std::move(type), std::move(value)});
    return *this;
}

} // namespace helpers
