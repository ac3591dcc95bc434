// HelperFunctions' byte-array serialisation: a graph written to bytes reads back equal, the bytes
// are exactly what the MS-NRBF writer produces, and both directions report failures instead of
// returning data.
#include "helpers/HelperFunctions.h"
#include "helpers/serialization/NrbfGraph.h"
#include "helpers/serialization/NrbfWriter.h"

#include <gtest/gtest.h>

using helpers::HelperFunctions;
using helpers::NrbfGraph;
using helpers::NrbfMemberType;
using helpers::NrbfObject;
using helpers::NrbfObjectRef;
using helpers::NrbfPrimitiveType;

namespace {

// Builds a small graph of two linked objects, sends it through the byte-array helpers and compares
// what comes back. The root refers to the options by their index in the object list, so one graph
// covers numbers, a string, a boolean and a reference. The success test also compares the bytes
// with the writer's own output. The failure test breaks the reference or cuts the bytes short, and
// expects an empty result with a message.
NrbfGraph TwoObjects() {
    NrbfGraph graph;
    NrbfObject root{
        "Game.Progress", "Assembly-Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null", {}};
    root.Add("m_level", NrbfMemberType::Primitive(NrbfPrimitiveType::Int32), int32_t{7})
        .Add("m_name", NrbfMemberType::String(), std::string("desert"))
        .Add("m_options", NrbfMemberType::Class("Game.Options", root.libraryName), NrbfObjectRef{1});
    NrbfObject options{"Game.Options", root.libraryName, {}};
    options.Add("m_volume", NrbfMemberType::Primitive(NrbfPrimitiveType::Single), 0.25f)
        .Add("m_muted", NrbfMemberType::Primitive(NrbfPrimitiveType::Boolean), true);
    // The order matters: m_options holds reference 1, which is the place of options in this list.
    graph.objects = {root, options};
    return graph;
}

TEST(HelperFunctionsSerialization, AGraphSurvivesTheRoundTripThroughBytes) {
    const NrbfGraph graph = TwoObjects();
    std::string error;
    const auto bytes = HelperFunctions::ObjectToByteArray(graph, &error);
    ASSERT_TRUE(bytes.has_value()) << error;
    std::vector<uint8_t> direct;
    ASSERT_TRUE(helpers::NrbfWriter::Write(graph, direct));
    EXPECT_EQ(*bytes, direct);
    const auto back = HelperFunctions::ByteArrayToObject(*bytes, &error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(*back, graph);

    // One graph is read from the start; what follows its end record is not part of it.
    std::vector<uint8_t> followed = *bytes;
    followed.insert(followed.end(), {0xDE, 0xAD});
    const auto first = HelperFunctions::ByteArrayToObject(followed);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, graph);
}

TEST(HelperFunctionsSerialization, FailuresReachTheCallerWithTheirReason) {
    NrbfGraph dangling = TwoObjects();
    // Member 2 is m_options. Reference 5 names no object in a graph of two.
    dangling.objects[0].members[2].value = NrbfObjectRef{5};
    std::string error;
    EXPECT_FALSE(HelperFunctions::ObjectToByteArray(dangling, &error).has_value());
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(HelperFunctions::ObjectToByteArray(NrbfGraph{}).has_value()) << "no root";

    const auto bytes = HelperFunctions::ObjectToByteArray(TwoObjects());
    ASSERT_TRUE(bytes.has_value());
    // The cuts run from no bytes at all to a single byte missing at the end, so even a nearly
    // complete graph must be refused.
    for (size_t cut : {size_t{0}, size_t{1}, bytes->size() / 2, bytes->size() - 1}) {
        // Without this, the message from the previous cut would satisfy the check below.
        error.clear();
        const std::span<const uint8_t> prefix(bytes->data(), cut);
        EXPECT_FALSE(HelperFunctions::ByteArrayToObject(prefix, &error).has_value()) << "cut at " << cut;
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
