// HelperFunctions' byte-array serialisation over the MS-NRBF writer and reader.
#include "helpers/HelperFunctions.h"

#include "helpers/serialization/NrbfGraph.h"
#include "helpers/serialization/NrbfReader.h"
#include "helpers/serialization/NrbfWriter.h"

namespace helpers {

// Turns the writer's success flag into an optional: when Write fails, whatever bytes it had
// produced are dropped and error carries the writer's message.
std::optional<std::vector<uint8_t>> HelperFunctions::ObjectToByteArray(const NrbfGraph& graph,
                                                                       std::string* error) {
    std::vector<uint8_t> bytes;
    if (!NrbfWriter::Write(graph, bytes, error)) {
        return std::nullopt;
    }
    return bytes;
}

// The reverse of ObjectToByteArray. A graph that was only partly filled when Read failed is
// discarded, so callers see a complete graph or nullopt.
std::optional<NrbfGraph> HelperFunctions::ByteArrayToObject(std::span<const uint8_t> bytes,
                                                            std::string* error) {
    NrbfGraph graph;
    if (!NrbfReader::Read(bytes, graph, error)) {
        return std::nullopt;
    }
    return graph;
}

} // namespace helpers
