// NrbfReader: reads an MS-NRBF stream into an NrbfGraph. It returns data only: class names are
// compared, never looked up or instantiated. It understands the records NrbfWriter writes (and
// inline class records for value-type members); anything else, truncated, inconsistent or
// claiming more bytes than remain, is malformed. Like the .NET reader, it takes any boolean byte
// but 0 as true. Nesting is bounded; no size read from the
// stream is allocated before the bytes that would fill it are known to be there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace helpers {

struct NrbfGraph;

class NrbfReader {
public:
    NrbfReader() = delete;

    /// Deepest chain of class records written inline inside one another that is accepted.
    static constexpr int kMaxNesting = 32;

    /// Reads one stream from the start of bytes, up to and including its end record, into out
    /// (root first, then the other objects in stream order). bytesRead, when given, receives the
    /// stream's length; bytes after it are left to the caller. False, with the reason and byte
    /// offset in error and out emptied, when the stream is malformed.
    [[nodiscard]] static bool Read(std::span<const uint8_t> bytes, NrbfGraph& out,
                                   std::string* error = nullptr, size_t* bytesRead = nullptr);
};

} // namespace helpers
