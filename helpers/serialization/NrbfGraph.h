// NrbfGraph: a plain-data model of an MS-NRBF object graph (the .NET binary formatter's format):
// class objects with named, typed members whose values are primitives, strings, null or references
// to other objects of the graph. NrbfWriter turns it into bytes, NrbfReader back; nothing here
// knows any concrete class, and nothing is ever instantiated by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace helpers {

/// The format's member type kinds (BinaryTypeEnumeration), with their byte values.
enum class NrbfBinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

/// The format's primitive types (PrimitiveTypeEnumeration), with their byte values. Char, Decimal,
/// TimeSpan and DateTime exist in the format but have no value here: readers reject them.
enum class NrbfPrimitiveType : uint8_t {
    None = 0, ///< not a primitive member
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

/// The primitive type whose values a C++ type holds: the one list of the primitives with a value
/// here. Every other type, the other alternatives of NrbfValue included, maps to None.
template <class T> inline constexpr NrbfPrimitiveType kNrbfPrimitiveTypeOf = NrbfPrimitiveType::None;
template <> inline constexpr NrbfPrimitiveType kNrbfPrimitiveTypeOf<bool> = NrbfPrimitiveType::Boolean;
template <> inline constexpr NrbfPrimitiveType kNrbfPrimitiveTypeOf<uint8_t> = NrbfPrimitiveType::Byte;
template <> inline constexpr NrbfPrimitiveType kNrbfPrimitiveTypeOf<int8_t> = NrbfPrimitiveType::SByte;
template <> inline constexpr NrbfPrimitiveType kNrbfPrimitiveTypeOf<int16_t> = NrbfPrimitiveType::Int16;
template <> inline constexpr NrbfPrimitiveType kNrbfPrimitiveTypeOf<uint16_t> = NrbfPrimitiveType::UInt16;
template <> inline constexpr NrbfPrimitiveType kNrbfPrimitiveTypeOf<int32_t> = NrbfPrimitiveType::Int32;
template <> inline constexpr NrbfPrimitiveType kNrbfPrimitiveTypeOf<uint32_t> = NrbfPrimitiveType::UInt32;
template <> inline constexpr NrbfPrimitiveType kNrbfPrimitiveTypeOf<int64_t> = NrbfPrimitiveType::Int64;
template <> inline constexpr NrbfPrimitiveType kNrbfPrimitiveTypeOf<uint64_t> = NrbfPrimitiveType::UInt64;
template <> inline constexpr NrbfPrimitiveType kNrbfPrimitiveTypeOf<float> = NrbfPrimitiveType::Single;
template <> inline constexpr NrbfPrimitiveType kNrbfPrimitiveTypeOf<double> = NrbfPrimitiveType::Double;

/// The declared type of a member, as the class record states it.
struct NrbfMemberType {
    NrbfBinaryType binaryType = NrbfBinaryType::Object;
    NrbfPrimitiveType primitiveType = NrbfPrimitiveType::None; ///< Primitive and PrimitiveArray only
    std::string className;                                     ///< SystemClass and Class only
    std::string libraryName;                                   ///< Class only

    static NrbfMemberType Primitive(NrbfPrimitiveType type);
    static NrbfMemberType String();
    static NrbfMemberType Object();
    static NrbfMemberType SystemClass(std::string className);
    static NrbfMemberType Class(std::string className, std::string libraryName);

    bool operator==(const NrbfMemberType&) const = default;
};

struct NrbfNull {
    bool operator==(const NrbfNull&) const = default;
};

/// Another object of the same graph, by its index in NrbfGraph::objects.
struct NrbfObjectRef {
    size_t index = 0;
    bool operator==(const NrbfObjectRef&) const = default;
};

/// A member's value. The alternative of a primitive value is its primitive type (bool Boolean,
/// int32_t Int32, float Single, ...).
using NrbfValue = std::variant<NrbfNull, bool, uint8_t, int8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t,
                               uint64_t, float, double, std::string, NrbfObjectRef>;

/// The primitive type of a primitive value; None for null, strings and references.
NrbfPrimitiveType PrimitiveTypeOf(const NrbfValue& value);

namespace detail {
template <size_t... I>
constexpr bool IsPrimitiveOfAlternative(NrbfPrimitiveType type, std::index_sequence<I...>) {
    return ((kNrbfPrimitiveTypeOf<std::variant_alternative_t<I, NrbfValue>> == type) || ...);
}
} // namespace detail

/// The primitive types with a value here (those of NrbfValue's alternatives), the ones the reader
/// accepts and the writer writes.
constexpr bool IsSupportedPrimitive(NrbfPrimitiveType type) {
    return type != NrbfPrimitiveType::None &&
           detail::IsPrimitiveOfAlternative(type, std::make_index_sequence<std::variant_size_v<NrbfValue>>{});
}

struct NrbfMember {
    std::string name;
    NrbfMemberType type;
    NrbfValue value;

    bool operator==(const NrbfMember&) const = default;
};

/// One class instance: its full class name, its library's display name (empty for the system
/// library, whose classes carry no library) and its members in declaration order.
struct NrbfObject {
    std::string className;
    std::string libraryName;
    std::vector<NrbfMember> members;

    /// The first member of that name, or null.
    const NrbfMember* FindMemberOrNull(std::string_view name) const;
    NrbfObject& Add(std::string name, NrbfMemberType type, NrbfValue value);

    bool operator==(const NrbfObject&) const = default;
};

/// A whole graph; objects[0] is the root. Objects that the root does not reach are not written.
struct NrbfGraph {
    std::vector<NrbfObject> objects;

    bool operator==(const NrbfGraph&) const = default;
};

} // namespace helpers
