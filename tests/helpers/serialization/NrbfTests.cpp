// MS-NRBF writer and reader: the .NET record order and ids, graphs read back unchanged, records
// only other writers produce, and every kind of malformed or hostile stream refused safely.
#include "helpers/serialization/NrbfGraph.h"
#include "helpers/serialization/NrbfReader.h"
#include "helpers/serialization/NrbfWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using helpers::NrbfGraph;
using helpers::NrbfMemberType;
using helpers::NrbfNull;
using helpers::NrbfObject;
using helpers::NrbfObjectRef;
using helpers::NrbfPrimitiveType;
using helpers::NrbfReader;
using helpers::NrbfWriter;

namespace {

/// Builds streams byte by byte, independently of the writer.
class Stream {
public:
    // Like the other appenders it returns the stream, so a record can be written as one chain in
    // byte order.
    Stream& U8(uint8_t b) {
        m_bytes.push_back(b);
        return *this;
    }
    Stream& I32(int32_t v) {
        // Little-endian, as the format stores integers: 5 becomes 05 00 00 00 and -1 becomes FF FF
        // FF FF. The cast to unsigned keeps the shifts free of sign extension.
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) {
            m_bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
        }
        return *this;
    }
    /// A length-prefixed string (7-bit length).
    Stream& Str(std::string_view s) {
        size_t n = s.size();
        // Seven bits go out per byte, lowest first, with the high bit set while more follow. The
        // cast drops everything above the low byte. 60000 becomes E0 D4 03: 96 + 84 × 128 + 3 ×
        // 16384.
        while (n >= 0x80) {
            m_bytes.push_back(static_cast<uint8_t>(n | 0x80));
            n >>= 7;
        }
        m_bytes.push_back(static_cast<uint8_t>(n));
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    // Appends bytes with no length or type in front, for type lists and for values that are broken
    // on purpose.
    Stream& Raw(std::initializer_list<uint8_t> bytes) {
        m_bytes.insert(m_bytes.end(), bytes);
        return *this;
    }
    // Record type 0, then the root id, the header id -1 and the version 1.0 as major and minor: 17
    // bytes in all.
    Stream& Header(int32_t rootId = 1) { return U8(0).I32(rootId).I32(-1).I32(1).I32(0); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

constexpr std::string_view kDemoLib = "DemoLib, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::string_view kChildLib = "ChildLib";

/// Every kind of value the model holds: all primitives, strings (UTF-8), nulls, a cycle, a
/// repeated class, a system class, and primitives and strings in object-typed members. Objects
/// are listed in the order the writer visits them, so reading gives the same graph back.
NrbfGraph RichGraph() {
    const auto child = NrbfMemberType::Class("Demo.Child", std::string(kChildLib));
    const auto root = NrbfMemberType::Class("Demo.Root", std::string(kDemoLib));
    auto prim = [](NrbfPrimitiveType t) {
        return NrbfMemberType::Primitive(t);
    };
    NrbfGraph g;
    // r refers to an element of the list, and adding objects can move the elements. All members of
    // the root are therefore added before the next object is pushed.
    NrbfObject& r = g.objects.emplace_back(NrbfObject{"Demo.Root", std::string(kDemoLib), {}});
    // The name holds an é as two UTF-8 bytes, so its byte length (6) differs from its character
    // count (5). The numbers are picked to show a wrong width or sign: 4000000000 does not fit a
    // signed 32-bit value, -(2^40) needs more than 32 bits, and 2^63 sets the top bit. The
    // references are indices into the object list, not stream ids.
    r.Add("name", NrbfMemberType::String(), std::string("h\xC3\xA9llo"))
        .Add("nothing", NrbfMemberType::String(), NrbfNull{})
        .Add("flag", prim(NrbfPrimitiveType::Boolean), true)
        .Add("u8", prim(NrbfPrimitiveType::Byte), uint8_t{200})
        .Add("s8", prim(NrbfPrimitiveType::SByte), int8_t{-5})
        .Add("s16", prim(NrbfPrimitiveType::Int16), int16_t{-300})
        .Add("u16", prim(NrbfPrimitiveType::UInt16), uint16_t{60000})
        .Add("s32", prim(NrbfPrimitiveType::Int32), int32_t{-7})
        .Add("u32", prim(NrbfPrimitiveType::UInt32), uint32_t{4000000000u})
        .Add("s64", prim(NrbfPrimitiveType::Int64), int64_t{-(int64_t{1} << 40)})
        .Add("u64", prim(NrbfPrimitiveType::UInt64), uint64_t{1} << 63)
        .Add("f", prim(NrbfPrimitiveType::Single), 1.5f)
        .Add("d", prim(NrbfPrimitiveType::Double), -2.25)
        .Add("child", child, NrbfObjectRef{1})
        .Add("other", child, NrbfObjectRef{2})
        .Add("boxed", NrbfMemberType::Object(), int32_t{42})
        .Add("text", NrbfMemberType::Object(), std::string("x"))
        .Add("version", NrbfMemberType::SystemClass("System.Version"), NrbfObjectRef{3})
        .Add("missing", child, NrbfNull{});
    g.objects.push_back(NrbfObject{"Demo.Child", std::string(kChildLib), {}});
    // Reference 0 points back to the root and closes the cycle. The second child has null there,
    // so the same layout is used with both kinds of value.
    g.objects.back()
        .Add("back", root, NrbfObjectRef{0})
        .Add("label", NrbfMemberType::String(), std::string("first"));
    g.objects.push_back(NrbfObject{"Demo.Child", std::string(kChildLib), {}});
    g.objects.back()
        .Add("back", root, NrbfNull{})
        .Add("label", NrbfMemberType::String(), std::string("second"));
    // The empty library name goes with the SystemClass member type in the root, where no library
    // is given either.
    g.objects.push_back(NrbfObject{"System.Version", "", {}});
    g.objects.back()
        .Add("_Major", prim(NrbfPrimitiveType::Int32), int32_t{1})
        .Add("_Minor", prim(NrbfPrimitiveType::Int32), int32_t{2});
    return g;
}

// A failed write is recorded but does not stop the caller, which goes on with whatever the buffer
// holds.
std::vector<uint8_t> WriteOrFail(const NrbfGraph& g) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(NrbfWriter::Write(g, bytes, &error)) << error;
    return bytes;
}

// For tests that care only about acceptance and the message; the graph is dropped.
bool Reads(const std::vector<uint8_t>& bytes, std::string* error = nullptr) {
    NrbfGraph g;
    return NrbfReader::Read(bytes, g, error);
}

TEST(Nrbf, WritesRecordsInDotNetOrderWithDotNetIds) {
    const std::vector<uint8_t> bytes = WriteOrFail(RichGraph());
    // Root 1, its library 2, the member class's library 3, then ids as values need them.
    Stream head;
    // Both libraries come before the root's class record (type 5), because its member types refer
    // to them by id.
    head.Header(1).U8(12).I32(2).Str(kDemoLib).U8(12).I32(3).Str(kChildLib).U8(5).I32(1).Str("Demo.Root");
    // Must stop the test when it fails: the comparison below reads as many bytes from the output
    // as the expected head has.
    ASSERT_GE(bytes.size(), head.Bytes().size());
    EXPECT_TRUE(std::equal(head.Bytes().begin(), head.Bytes().end(), bytes.begin()));

    // The second Demo.Child reuses the first one's class record: ClassWithId(6, metadata 5).
    Stream classWithId;
    // The root's members take their ids in order: name 4, child 5, other 6, text 7, version 8. The
    // labels of the children follow with 9 and 10. So this record is object 6 with the layout of
    // object 5, a null (10) for back and string record 10 for label. No names or types are
    // repeated.
    classWithId.U8(1).I32(6).I32(5).U8(10).U8(6).I32(10).Str("second");
    const auto& needle = classWithId.Bytes();
    // Searched for anywhere in the output, since its offset depends on the length of all that
    // comes before it.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()), bytes.end());
    // The system class carries no library id.
    Stream systemClass;
    // Type 4 is the class record for system classes. After the names, the raw bytes say twice
    // "primitive" (0) and twice "Int32" (8). The last two integers are the values 1 and 2, which
    // stand without a record type since the layout already fixes it.
    systemClass.U8(4)
        .I32(8)
        .Str("System.Version")
        .I32(2)
        .Str("_Major")
        .Str("_Minor")
        .Raw({0, 0, 8, 8})
        .I32(1)
        .I32(2);
    const auto& sys = systemClass.Bytes();
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), sys.begin(), sys.end()), bytes.end());
    // The end record closes the stream.
    EXPECT_EQ(bytes.back(), 11);
}

TEST(Nrbf, GraphAndBytesSurviveARoundTrip) {
    const NrbfGraph original = RichGraph();
    const std::vector<uint8_t> bytes = WriteOrFail(original);
    std::vector<uint8_t> withTrailer = bytes;
    withTrailer.push_back(0xAB);

    NrbfGraph read;
    std::string error;
    size_t consumed = 0;
    ASSERT_TRUE(NrbfReader::Read(withTrailer, read, &error, &consumed)) << error;
    // The count covers the end record but not the extra byte, so a caller can carry on with its
    // own data from there.
    EXPECT_EQ(consumed, bytes.size()); // trailing bytes are left to the caller
    // Holds only because RichGraph lists its objects in the writer's order; the reader numbers
    // them as it meets them.
    EXPECT_EQ(read, original);
    // Writing the read graph again also covers what the comparison of graphs cannot see, such as
    // the ids and the record order.
    EXPECT_EQ(WriteOrFail(read), bytes);
}

TEST(Nrbf, ReadsInlineValueTypesLateLibrariesAndSharedStrings) {
    Stream s;
    s.Header(1).U8(12).I32(2).Str("L");
    // The bytes 4, 1, 1 are the member types: class, string, string. "S" and the first 2 complete
    // the class type with its name and library; the second 2 is the library of R itself.
    s.U8(5).I32(1).Str("R").I32(3).Str("a").Str("s1").Str("s2").Raw({4, 1, 1}).Str("S").I32(2).I32(2);
    // a: a library declared in the value position, then an inline class record.
    s.U8(12).I32(3).Str("M").U8(5).I32(5).Str("S").I32(1).Str("v").U8(0).U8(8).I32(3).I32(9);
    s.U8(6).I32(6).Str("dup"); // s1
    // A reference to string id 6 must come back as the text itself, because strings are plain
    // values in the graph and not objects.
    s.U8(9).I32(6);            // s2: the same string again
    s.U8(11);

    NrbfGraph g;
    std::string error;
    ASSERT_TRUE(NrbfReader::Read(s.Bytes(), g, &error)) << error;
    ASSERT_EQ(g.objects.size(), 2u);
    const NrbfObject& root = g.objects[0];
    EXPECT_EQ(root.className, "R");
    EXPECT_EQ(root.libraryName, "L");
    // The inline object has stream id 5 but is the second in the list, so the reference reads as
    // index 1.
    EXPECT_EQ(root.members[0].value, helpers::NrbfValue(NrbfObjectRef{1}));
    EXPECT_EQ(root.members[1].value, helpers::NrbfValue(std::string("dup")));
    EXPECT_EQ(root.members[2].value, helpers::NrbfValue(std::string("dup")));
    // The member was declared with library 2 ("L"), while the inline record names library 3. The
    // object's own record decides.
    EXPECT_EQ(g.objects[1].libraryName, "M");
    EXPECT_EQ(g.objects[1].members[0].value, helpers::NrbfValue(int32_t{9}));
}

TEST(Nrbf, RootIsFirstWhateverItsPlaceInTheStream) {
    // The root (id 7) comes after another object in the stream.
    Stream s;
    s.Header(7);
    s.U8(4).I32(3).Str("System.Other").I32(0);
    // Member o is typed as a system class (3) by name and holds a reference (9) to id 3, which has
    // already been read.
    s.U8(4).I32(7).Str("System.Root").I32(1).Str("o").U8(3).Str("System.Other").U8(9).I32(3);
    s.U8(11);
    NrbfGraph g;
    std::string error;
    ASSERT_TRUE(NrbfReader::Read(s.Bytes(), g, &error)) << error;
    ASSERT_EQ(g.objects.size(), 2u);
    EXPECT_EQ(g.objects[0].className, "System.Root");
    // The root takes index 0 although it was read second, so references have to be numbered to
    // match: id 3 is now index 1.
    EXPECT_EQ(g.objects[0].members[0].value, helpers::NrbfValue(NrbfObjectRef{1}));
    EXPECT_EQ(g.objects[1].className, "System.Other");
}

TEST(Nrbf, WriterRefusesGraphsItCannotExpress) {
    struct Case {
        const char* what;
        NrbfGraph graph;
    };
    // Builds a graph that is sound but for its one member, so a refusal can only come from that
    // type and value.
    auto one = [](NrbfMemberType type, helpers::NrbfValue value) {
        NrbfGraph g;
        g.objects.push_back(NrbfObject{"C", "L", {}});
        g.objects[0].Add("m", std::move(type), std::move(value));
        return g;
    };
    NrbfGraph noName;
    noName.objects.push_back(NrbfObject{"", "L", {}});
    // Mostly mismatches between the declared member type and the value held. Some are narrow: an
    // int32 is fine in an object-typed member, as in RichGraph, but not in a string member.
    // Reference 5 is out of range because the graph has a single object.
    const Case cases[] = {
        {"no root", NrbfGraph{}},
        {"class without a name", noName},
        {"reference out of range", one(NrbfMemberType::Object(), NrbfObjectRef{5})},
        {"Int32 member holding a bool", one(NrbfMemberType::Primitive(NrbfPrimitiveType::Int32), true)},
        {"Char member", one(NrbfMemberType::Primitive(NrbfPrimitiveType::Char), int32_t{1})},
        {"string in a class member", one(NrbfMemberType::Class("D", "L"), std::string("s"))},
        {"object in a string member", one(NrbfMemberType::String(), NrbfObjectRef{0})},
        {"primitive in a string member", one(NrbfMemberType::String(), int32_t{1})},
        {"class member without a library", one(NrbfMemberType::Class("D", ""), NrbfNull{})},
    };
    for (const Case& c : cases) {
        // Filled beforehand, so the last check shows that a failed write clears the buffer and
        // leaves no half-written stream behind.
        std::vector<uint8_t> out{1, 2, 3};
        std::string error;
        EXPECT_FALSE(NrbfWriter::Write(c.graph, out, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST(Nrbf, MalformedStreamsAreRefusedWithTheReason) {
    // A valid prefix: header, one library, and the start of a class record.
    auto prefix = [] {
        Stream s;
        s.Header().U8(12).I32(2).Str("L");
        return s;
    };
    auto oneMember = [&](uint8_t binaryType, std::initializer_list<uint8_t> info,
                         std::initializer_list<uint8_t> value) {
        Stream s = prefix();
        // One object C, id 1 and thus the root, with one member m. info is what follows the type
        // byte, such as a primitive type or a class name with its library id; value is the
        // member's record in raw bytes.
        s.U8(5).I32(1).Str("C").I32(1).Str("m").U8(binaryType).Raw(info).I32(2).Raw(value).U8(11);
        return s.Bytes();
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // The two length cases sit on either side of a limit. FF FF FF FF 07 is 2^31 - 1, a valid
    // length that the stream cannot hold, while a last byte of 0F needs 32 bits and is refused as
    // a number. The member count of 0x7FFFFFFF has to be refused before anything is allocated for
    // it. C0 80 is an overlong form of the zero character, which UTF-8 forbids.
    std::vector<Case> cases = {
        {"empty", {}, "truncated"},
        {"not a stream", Stream().U8(0x89).Str("PNG").Bytes(), "not an MS-NRBF stream"},
        {"version 2.0", Stream().U8(0).I32(1).I32(-1).I32(2).I32(0).U8(11).Bytes(), "version"},
        {"untyped class record", prefix().U8(3).I32(1).Str("C").I32(0).Bytes(), "unsupported record type 3"},
        {"array record", prefix().U8(16).I32(1).I32(0).U8(11).Bytes(), "unsupported record type 16"},
        {"string longer than the stream",
         prefix().U8(6).I32(1).Raw({0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a'}).Bytes(), "exceeds"},
        {"length of more than 31 bits",
         prefix().U8(6).I32(1).Raw({0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a'}).Bytes(), "out of range"},
        {"member count beyond the stream", prefix().U8(5).I32(1).Str("C").I32(0x7FFFFFFF).Str("m").Bytes(),
         "member count"},
        {"negative member count", prefix().U8(5).I32(1).Str("C").I32(-1).Bytes(), "member count"},
        {"Decimal member", oneMember(0, {5}, {0}), "unsupported primitive type 5"},
        {"unknown member type", oneMember(9, {}, {10}), "unknown member type 9"},
        {"undeclared library", prefix().U8(5).I32(1).Str("C").I32(0).I32(9).U8(11).Bytes(),
         "undeclared library"},
        {"undefined reference", oneMember(2, {}, {9, 4, 0, 0, 0}), "undefined object id 4"},
        {"string in a class member", oneMember(4, {1, 'D', 2, 0, 0, 0}, {6, 3, 0, 0, 0, 1, 's'}),
         "cannot be the value"},
        {"null-multiple record in a member", oneMember(2, {}, {13, 2}), "cannot be the value"},
        {"invalid UTF-8", prefix().U8(6).I32(1).Raw({2, 0xC0, 0x80}).U8(11).Bytes(), "UTF-8"},
        {"duplicate id", prefix().U8(6).I32(1).Str("a").U8(6).I32(1).Str("b").U8(11).Bytes(), "used twice"},
        {"duplicate library", prefix().U8(12).I32(2).Str("L2").U8(11).Bytes(), "declared twice"},
        {"class metadata of nothing", prefix().U8(1).I32(1).I32(5).U8(11).Bytes(), "class metadata"},
        {"root is a string", prefix().U8(6).I32(1).Str("s").U8(11).Bytes(), "root id"},
        {"root missing", prefix().U8(11).Bytes(), "root id"},
        {"second header", prefix().Header().Bytes(), "unsupported record type 0"},
        {"no end record", prefix().Bytes(), "truncated"},
    };
    for (const Case& c : cases) {
        std::string error;
        NrbfGraph g;
        // Starts with an object in the graph, so the emptiness check below shows that the reader
        // cleared it.
        g.objects.emplace_back();
        EXPECT_FALSE(NrbfReader::Read(c.bytes, g, &error)) << c.what;
        // Matches a part of the message, which ties each case to its own reason: being refused for
        // another fault does not count.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(g.objects.empty()) << c.what;
    }
}

TEST(Nrbf, AnyBooleanByteButZeroReadsAsTrueAsTheDotNetReaderTakesIt) {
    const std::pair<uint8_t, bool> cases[] = {{0, false}, {1, true}, {2, true}, {0xFF, true}};
    for (const auto& [byte, expected] : cases) {
        SCOPED_TRACE(int(byte));
        // A declared Boolean member, and a boxed one in an object-typed member.
        Stream s;
        // The type bytes 0 and 2 make m a primitive and o an object. The 1 after them is the
        // primitive type Boolean for m; an object type has no such detail.
        s.Header().U8(12).I32(2).Str("L").U8(5).I32(1).Str("C").I32(2).Str("m").Str("o").Raw({0, 2, 1});
        // m is the bare byte. o needs a typed primitive record: 8, then 1 for Boolean, then the
        // byte.
        s.I32(2).U8(byte).U8(8).U8(1).U8(byte).U8(11);
        NrbfGraph g;
        std::string error;
        ASSERT_TRUE(NrbfReader::Read(s.Bytes(), g, &error)) << error;
        // Compared as bool, so 2 and 0xFF must be turned into a plain true and not kept as raw
        // numbers.
        EXPECT_EQ(g.objects[0].members[0].value, helpers::NrbfValue(expected));
        EXPECT_EQ(g.objects[0].members[1].value, helpers::NrbfValue(expected));
    }
}

/// depth class records, each the inline value of the one before.
std::vector<uint8_t> NestedChain(int depth) {
    Stream s;
    s.Header();
    // Runs depth + 1 times, since the outermost record is not nested in anything. Each has one
    // object-typed member n, whose value is the record of the next round; the null after the loop
    // fills the innermost.
    for (int i = 0; i <= depth; ++i) {
        s.U8(4).I32(i + 1).Str("System.Node").I32(1).Str("n").U8(2);
    }
    s.U8(10).U8(11);
    return s.Bytes();
}

TEST(Nrbf, NestingIsBoundedSoHostileDepthCannotExhaustTheStack) {
    NrbfGraph g;
    std::string error;
    // Checks both sides of the limit: exactly kMaxNesting levels read, giving one object more than
    // that, and one level more is refused.
    ASSERT_TRUE(NrbfReader::Read(NestedChain(NrbfReader::kMaxNesting), g, &error)) << error;
    EXPECT_EQ(g.objects.size(), static_cast<size_t>(NrbfReader::kMaxNesting + 1));
    EXPECT_FALSE(NrbfReader::Read(NestedChain(NrbfReader::kMaxNesting + 1), g, &error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
    // Far beyond the limit: a reader that recursed first and checked later would run out of stack
    // here.
    EXPECT_FALSE(NrbfReader::Read(NestedChain(200000), g, &error));
}

TEST(Nrbf, SmallStreamsCannotBlowUpThroughRepeatedLayoutsOrStrings) {
    const std::string longName(60000, 'n');
    // One class with a huge member name, then thousands of 10-byte objects that copy its layout.
    Stream layouts;
    // The single member is a Byte (types 0 and 2) with value 0, so the layout costs 60000 bytes
    // once and each further object only ten.
    layouts.Header().U8(4).I32(1).Str("System.Big").I32(1).Str(longName).U8(0).U8(2).U8(0);
    for (int i = 0; i < 2000; ++i) {
        // Object ids start at 2, as 1 is the class whose layout is copied. Giving each object its
        // own copy of the name would turn about 80 KB of input into 2000 × 60000 bytes, or 120 MB.
        layouts.U8(1).I32(i + 2).I32(1).U8(0);
    }
    layouts.U8(11);
    // One huge string referenced by thousands of 5-byte member references.
    Stream strings;
    strings.Header().U8(4).I32(1).Str("System.Refs").I32(2000);
    for (int i = 0; i < 2000; ++i) {
        strings.Str("m" + std::to_string(i));
    }
    // One type byte for each member: all are strings, which need no further detail.
    for (int i = 0; i < 2000; ++i) {
        strings.U8(1);
    }
    strings.U8(6).I32(2).Str(longName);
    // Starts at 1 because the first member holds the string itself. The other 1999 point to it and
    // would again expand to about 120 MB.
    for (int i = 1; i < 2000; ++i) {
        strings.U8(9).I32(2);
    }
    strings.U8(11);
    for (const auto* bytes : {&layouts.Bytes(), &strings.Bytes()}) {
        std::string error;
        EXPECT_FALSE(Reads(*bytes, &error));
        // Both streams are well formed, so the refusal must come from the limit on repeated text
        // and not from a parse error.
        EXPECT_NE(error.find("repeated strings"), std::string::npos) << error;
    }
}

TEST(Nrbf, EveryTruncationOfAValidStreamIsRefused) {
    const std::vector<uint8_t> bytes = WriteOrFail(RichGraph());
    // Stops one short of the full length. The longest cut lacks only the end record and must still
    // be refused.
    for (size_t n = 0; n < bytes.size(); ++n) {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(Reads(cut)) << "length " << n;
    }
}

TEST(Nrbf, RandomMutationsNeverCrashAndWhatReadsWritesConsistently) {
    const std::vector<uint8_t> valid = WriteOrFail(RichGraph());
    // A fixed seed, with the generator's raw output reduced by modulo: the sequence of mt19937 is
    // set by the standard, while that of the distributions is not. A reported round can thus be
    // replayed on any platform.
    std::mt19937 rng(20240611);
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint8_t> bytes = valid;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // The size is never zero here: at most four bytes are removed from a much longer
            // stream.
            const size_t at = rng() % bytes.size();
            switch (rng() % 4) {
            case 0:
                bytes[at] = static_cast<uint8_t>(rng());
                break;
            case 1:
                // Flips exactly one bit, which reaches close neighbours of a valid id, length or
                // type that a random byte would seldom hit.
                bytes[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
                break;
            case 2:
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            default:
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(rng()));
                break;
            }
        }
        NrbfGraph g;
        if (!NrbfReader::Read(bytes, g)) {
            // A refusal may come after some objects were already read; none of them may be left in
            // the graph.
            EXPECT_TRUE(g.objects.empty());
            continue;
        }
        ++accepted;
        // What reads and can be written reads back to the same bytes.
        std::vector<uint8_t> first;
        // A graph that reads need not be writable, so a failed write is no error here.
        if (NrbfWriter::Write(g, first)) {
            NrbfGraph again;
            ASSERT_TRUE(NrbfReader::Read(first, again)) << "round " << round;
            std::vector<uint8_t> second;
            ASSERT_TRUE(NrbfWriter::Write(again, second));
            // The first output is compared with the second and not with the mutated input, which
            // may use ids or an order the writer would not choose.
            EXPECT_EQ(first, second) << "round " << round;
        }
    }
    // Value bytes change freely, so some mutations must still read.
    EXPECT_GT(accepted, 0);
}

} // namespace
