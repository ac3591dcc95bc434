// NrbfWriter: the stream header, one library record per library before its first use, one class
// record per object (a short class-with-id record for a repeated class layout), the member values
// and the end record.
#include "helpers/serialization/NrbfWriter.h"

#include "helpers/serialization/NrbfGraph.h"
#include "helpers/serialization/NrbfRecordType.h"

#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace helpers {

namespace {

// Turns an object graph into one byte stream by working through a growing queue of object indices
// that starts with the root. Each queued object is written as a class record followed by its
// member values. A value that refers to another object writes only that object's id and queues the
// object on first sight. Objects, strings and libraries draw ids from one counter, so the order of
// emission decides the numbering. A failure travels back as false through the calls, and the
// output is then emptied.
struct WrittenClass {
    // Index into the graph's objects of the first object written with this layout; later objects
    // are compared against it.
    size_t objectIndex;
    // Id that a short class-with-id record quotes to point back at the full record.
    int32_t objectId;
};

/// The writer's tables, kept between writes (one set per thread) so that saving again allocates
/// nothing once they have grown to the graph's size.
struct EmitterTables {
    std::vector<int32_t> ids; ///< per object index; 0 until the object is first referenced
    // Object indices in writing order. Entries are read by position and never removed, and an
    // index enters only while its id is still 0, so no object is written twice.
    std::vector<size_t> queue;
    /// Library names point into the graph being written, which outlives the write.
    std::vector<std::pair<const std::string*, int32_t>> libraries;
    // One entry per distinct layout, added when its full class record is written.
    std::vector<WrittenClass> classes;

    // The ids must go back to 0 here: an id left from the previous graph would make an object look
    // already queued, and it would be referenced but never written. Clearing the other tables
    // keeps their capacity.
    void Reset(size_t objectCount) {
        ids.assign(objectCount, 0);
        queue.clear();
        libraries.clear();
        classes.clear();
    }
};

// Serves a single Run: the tables are reset and the id counter starts at 1 only on construction.
// It holds references to the graph, output and tables, which must outlive it.
class Emitter {
public:
    Emitter(const NrbfGraph& graph, std::vector<uint8_t>& out, std::string* error, EmitterTables& tables)
        : m_graph(graph), m_out(out), m_error(error), m_ids(tables.ids), m_queue(tables.queue),
          m_libraries(tables.libraries), m_classes(tables.classes) {
        tables.Reset(graph.objects.size());
    }

    bool Run() {
        if (m_graph.objects.empty()) {
            return Fail("the graph has no root object");
        }
        // The counter starts at 1, so the root gets id 1. Being nonzero, that id also keeps a
        // reference back to the root from queueing it again.
        m_ids[0] = NextId();
        m_queue.push_back(0);

        Record(NrbfRecordType::SerializedStreamHeader);
        Int32(m_ids[0]);
        Int32(-1); // header id: no headers
        Int32(1);  // major version
        Int32(0);  // minor version
        // m_queue grows while objects are written: referenced objects go after their referrer.
        for (size_t next = 0; next < m_queue.size(); ++next) {
            // The index is passed by value, so growth of the queue during the call does no harm.
            // Objects that no chain of references links to the root never enter the queue and are
            // left out of the stream.
            if (!WriteObject(m_queue[next])) {
                return false;
            }
        }
        Record(NrbfRecordType::MessageEnd);
        return true;
    }

private:
    // Ids start at 1, which leaves 0 free to mean "not referenced yet" in the id table and "no
    // library" in WriteObject.
    int32_t NextId() { return m_nextId++; }

    // Always returns false, so a caller can report and leave in one statement.
    bool Fail(std::string what) {
        if (m_error) {
            *m_error = std::move(what);
        }
        return false;
    }

    void Record(NrbfRecordType type) { m_out.push_back(static_cast<uint8_t>(type)); }
    void Byte(uint8_t b) { m_out.push_back(b); }

    // Copies the value's bits into an unsigned integer of the same size and emits them by
    // shifting, so the byte order does not depend on the machine. The int32 value 258 (0x102)
    // becomes 02 01 00 00.
    template <class T> void Raw(T value) {
        static_assert(std::is_trivially_copyable_v<T>);
        using Bits = NrbfBitsOf<T>;
        Bits bits;
        std::memcpy(&bits, &value, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i) {
            m_out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        }
    }
    void Int32(int32_t v) { Raw(v); }

    bool String(const std::string& s) {
        if (s.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
            return Fail("a string is too long");
        }
        // 7 bits at a time, low bits first; the high bit says that another byte follows.
        auto length = static_cast<uint32_t>(s.size());
        while (length >= 0x80) {
            // The cast keeps the low eight bits. Length 300 (0x12C) gives AC here, then 300 >> 7
            // leaves 2, so the prefix is AC 02. An empty string writes a single 0 byte.
            Byte(static_cast<uint8_t>(length | 0x80));
            length >>= 7;
        }
        Byte(static_cast<uint8_t>(length));
        m_out.insert(m_out.end(), s.begin(), s.end());
        return true;
    }

    // Returns the library's id, and on first use also writes its record into the output. A call
    // that may meet a new name must therefore come before a class record is begun.
    int32_t LibraryId(const std::string& name) {
        for (const auto& [libraryName, id] : m_libraries) {
            if (*libraryName == name) {
                return id;
            }
        }
        const int32_t id = NextId();
        m_libraries.emplace_back(&name, id);
        Record(NrbfRecordType::BinaryLibrary);
        Int32(id);
        String(name);
        return id;
    }

    // Values play no part. Member order counts, because a short record carries neither names nor
    // types and its values are matched by position to the earlier full record.
    static bool SameLayout(const NrbfObject& a, const NrbfObject& b) {
        if (a.className != b.className || a.libraryName != b.libraryName ||
            a.members.size() != b.members.size()) {
            return false;
        }
        for (size_t i = 0; i < a.members.size(); ++i) {
            if (a.members[i].name != b.members[i].name || a.members[i].type != b.members[i].type) {
                return false;
            }
        }
        return true;
    }

    bool CheckType(const NrbfObject& object, const NrbfMember& m) {
        const NrbfMemberType& t = m.type;
        switch (t.binaryType) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray:
            if (!IsSupportedPrimitive(t.primitiveType)) {
                return Fail(object.className + "." + m.name + ": no supported primitive type");
            }
            return true;
        case NrbfBinaryType::SystemClass:
        case NrbfBinaryType::Class:
            if (t.className.empty() || (t.binaryType == NrbfBinaryType::Class && t.libraryName.empty())) {
                return Fail(object.className + "." + m.name + ": a class member needs its class and library");
            }
            return true;
        case NrbfBinaryType::String:
        case NrbfBinaryType::Object:
        case NrbfBinaryType::ObjectArray:
        case NrbfBinaryType::StringArray:
            return true;
        }
        return Fail(object.className + "." + m.name + ": unknown member type");
    }

    bool WriteObject(size_t index) {
        const NrbfObject& object = m_graph.objects[index];
        const int32_t id = m_ids[index];
        if (object.className.empty()) {
            return Fail("an object has no class name");
        }
        for (const WrittenClass& written : m_classes) {
            if (SameLayout(m_graph.objects[written.objectIndex], object)) {
                // The member types need no CheckType here: an equal layout passed it before it was
                // entered in the table.
                Record(NrbfRecordType::ClassWithId);
                Int32(id);
                Int32(written.objectId);
                return WriteValues(object);
            }
        }
        for (const NrbfMember& m : object.members) {
            if (!CheckType(object, m)) {
                return false;
            }
        }
        // Libraries are declared before the record that names them: the object's own first, then
        // those of its class-typed members in member order.
        const int32_t libraryId = object.libraryName.empty() ? 0 : LibraryId(object.libraryName);
        // After this loop every library is known, so the LibraryId call among the type details
        // below only looks up an id and cannot put a library record in the middle of the class
        // record.
        for (const NrbfMember& m : object.members) {
            if (m.type.binaryType == NrbfBinaryType::Class) {
                LibraryId(m.type.libraryName);
            }
        }
        m_classes.push_back({index, id});

        Record(libraryId != 0 ? NrbfRecordType::ClassWithMembersAndTypes
                              : NrbfRecordType::SystemClassWithMembersAndTypes);
        Int32(id);
        String(object.className);
        Int32(static_cast<int32_t>(object.members.size()));
        // The layout is stored in columns: all names, then all type bytes, then extra details for
        // the types that have them. For an int member a and a string member b that is "a", "b",
        // two type bytes, and one primitive type byte for a.
        for (const NrbfMember& m : object.members) {
            if (!String(m.name)) {
                return false;
            }
        }
        for (const NrbfMember& m : object.members) {
            Byte(static_cast<uint8_t>(m.type.binaryType));
        }
        for (const NrbfMember& m : object.members) {
            switch (m.type.binaryType) {
            case NrbfBinaryType::Primitive:
            case NrbfBinaryType::PrimitiveArray:
                Byte(static_cast<uint8_t>(m.type.primitiveType));
                break;
            case NrbfBinaryType::SystemClass:
                String(m.type.className);
                break;
            case NrbfBinaryType::Class:
                String(m.type.className);
                Int32(LibraryId(m.type.libraryName));
                break;
            // Strings, objects, and object and string arrays are fully described by their type
            // byte.
            default:
                break;
            }
        }
        if (libraryId != 0) {
            Int32(libraryId);
        }
        return WriteValues(object);
    }

    bool WriteValues(const NrbfObject& object) {
        for (const NrbfMember& m : object.members) {
            if (!WriteValue(object, m)) {
                return false;
            }
        }
        return true;
    }

    void WritePrimitive(const NrbfValue& value) {
        std::visit(
            [this](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // Bool must be caught first, since it also counts as arithmetic. Alternatives that
                // are not arithmetic write nothing.
                if constexpr (std::is_same_v<T, bool>) {
                    Byte(v ? 1 : 0);
                } else if constexpr (std::is_arithmetic_v<T>) {
                    Raw(v);
                }
            },
            value);
    }

    // The declared type decides whether a record byte is needed: a primitive member is written as
    // bare bytes, while other members start with a record type chosen by the value they hold.
    bool WriteValue(const NrbfObject& object, const NrbfMember& m) {
        const NrbfBinaryType declared = m.type.binaryType;
        const NrbfPrimitiveType primitive = PrimitiveTypeOf(m.value);
        if (declared == NrbfBinaryType::Primitive) {
            if (primitive != m.type.primitiveType) {
                return Fail(object.className + "." + m.name +
                            ": the value is not of the member's primitive type");
            }
            WritePrimitive(m.value);
            return true;
        }
        // Null fits every member not declared primitive. For the array types it is the only value
        // accepted, as the branches below refuse them.
        if (std::holds_alternative<NrbfNull>(m.value)) {
            Record(NrbfRecordType::ObjectNull);
            return true;
        }
        if (const auto* s = std::get_if<std::string>(&m.value)) {
            if (declared != NrbfBinaryType::String && declared != NrbfBinaryType::Object) {
                return Fail(object.className + "." + m.name + ": a string in a member that holds no string");
            }
            Record(NrbfRecordType::BinaryObjectString);
            // Each string takes a fresh id, even when its text equals one already written.
            Int32(NextId());
            return String(*s);
        }
        if (const auto* ref = std::get_if<NrbfObjectRef>(&m.value)) {
            if (declared != NrbfBinaryType::Object && declared != NrbfBinaryType::SystemClass &&
                declared != NrbfBinaryType::Class) {
                return Fail(object.className + "." + m.name + ": an object in a member that holds no object");
            }
            if (ref->index >= m_graph.objects.size()) {
                return Fail(object.className + "." + m.name + ": reference to a missing object");
            }
            // The id is given out at the first reference, before the object itself is written.
            // Later references find it nonzero and just repeat it, so shared objects stay shared
            // and cycles come to an end.
            if (m_ids[ref->index] == 0) {
                m_ids[ref->index] = NextId();
                m_queue.push_back(ref->index);
            }
            Record(NrbfRecordType::MemberReference);
            Int32(m_ids[ref->index]);
            return true;
        }
        // A primitive in an object-typed member carries its own type.
        if (declared != NrbfBinaryType::Object) {
            return Fail(object.className + "." + m.name +
                        ": a primitive in a member that holds no primitive");
        }
        Record(NrbfRecordType::MemberPrimitiveTyped);
        Byte(static_cast<uint8_t>(primitive));
        WritePrimitive(m.value);
        return true;
    }

    const NrbfGraph& m_graph;
    std::vector<uint8_t>& m_out;
    std::string* m_error;
    std::vector<int32_t>& m_ids;
    std::vector<size_t>& m_queue;
    std::vector<std::pair<const std::string*, int32_t>>& m_libraries;
    std::vector<WrittenClass>& m_classes;
    int32_t m_nextId = 1;
};

} // namespace

bool NrbfWriter::Write(const NrbfGraph& graph, std::vector<uint8_t>& out, std::string* error) {
    out.clear();
    // The tables still hold pointers into the graph after returning, but the next Emitter clears
    // them before reading.
    static thread_local EmitterTables tables;
    if (!Emitter(graph, out, error, tables).Run()) {
        // Drops the part of the stream written before the failure.
        out.clear();
        return false;
    }
    return true;
}

} // namespace helpers
