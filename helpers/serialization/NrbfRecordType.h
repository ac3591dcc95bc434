// The record types of the MS-NRBF stream that NrbfWriter writes and NrbfReader understands, with
// their byte values. Every other record type (arrays, method calls, untyped class records) is
// outside this model and malformed to the reader. Also the integer a primitive value's bytes are
// written from and read into.
#pragma once

#include <cstdint>
#include <type_traits>

namespace helpers {

/// The unsigned integer of T's size; a primitive value is its bytes, lowest first.
template <class T>
using NrbfBitsOf = std::conditional_t<
    sizeof(T) == 1, uint8_t,
    std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

enum class NrbfRecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
};

} // namespace helpers
