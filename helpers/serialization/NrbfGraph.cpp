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

NrbfPrimitiveType PrimitiveTypeOf(const NrbfValue& value) {
    return std::visit(
        [](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                return NrbfPrimitiveType::Boolean;
            } else if constexpr (std::is_same_v<T, uint8_t>) {
                return NrbfPrimitiveType::Byte;
            } else if constexpr (std::is_same_v<T, int8_t>) {
                return NrbfPrimitiveType::SByte;
            } else if constexpr (std::is_same_v<T, int16_t>) {
                return NrbfPrimitiveType::Int16;
            } else if constexpr (std::is_same_v<T, uint16_t>) {
                return NrbfPrimitiveType::UInt16;
            } else if constexpr (std::is_same_v<T, int32_t>) {
                return NrbfPrimitiveType::Int32;
            } else if constexpr (std::is_same_v<T, uint32_t>) {
                return NrbfPrimitiveType::UInt32;
            } else if constexpr (std::is_same_v<T, int64_t>) {
                return NrbfPrimitiveType::Int64;
            } else if constexpr (std::is_same_v<T, uint64_t>) {
                return NrbfPrimitiveType::UInt64;
            } else if constexpr (std::is_same_v<T, float>) {
                return NrbfPrimitiveType::Single;
            } else if constexpr (std::is_same_v<T, double>) {
                return NrbfPrimitiveType::Double;
            } else {
                return NrbfPrimitiveType::None;
            }
        },
        value);
}

const NrbfMember* NrbfObject::FindMemberOrNull(std::string_view name) const {
    for (const NrbfMember& m : members) {
        if (m.name == name) {
            return &m;
        }
    }
    return nullptr;
}

NrbfObject& NrbfObject::Add(std::string name, NrbfMemberType type, NrbfValue value) {
    members.push_back(NrbfMember{std::move(name), std::move(type), std::move(value)});
    return *this;
}

} // namespace helpers
