// NrbfWriter: writes an NrbfGraph as an MS-NRBF stream, in the order and with the object ids the
// .NET binary formatter uses (root 1, libraries and further objects numbered as first needed,
// objects in breadth-first order), so a graph read from such a stream is written back unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace helpers {

struct NrbfGraph;

class NrbfWriter {
public:
    NrbfWriter() = delete;

    /// Replaces out's contents with the stream (reusing its capacity). False, with the reason in
    /// error and out emptied, when the graph cannot be written: no root, a reference out of range,
    /// a value that does not fit its member's declared type, an empty class name.
    [[nodiscard]] static bool Write(const NrbfGraph& graph, std::vector<uint8_t>& out,
                                    std::string* error = nullptr);
};

} // namespace helpers
