// The record types of the MS-NRBF stream that NrbfWriter writes and NrbfReader understands, with
// their byte values. Every other record type (arrays, method calls, untyped class records) is
// outside this model and malformed to the reader.
#pragma once

#include <cstdint>

namespace helpers {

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
