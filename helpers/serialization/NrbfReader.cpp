// NrbfReader: a bounds-checked cursor over the bytes, one function per record, references
// resolved once the end record has been read, and the root moved to the front of the graph.
#include "helpers/serialization/NrbfReader.h"

#include "helpers/serialization/NrbfGraph.h"
#include "helpers/serialization/NrbfRecordType.h"

#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace helpers {

namespace {

/// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const uint8_t* p, size_t n) {
    // Each turn takes one code point: the lead byte gives the number of continuation bytes
    // (extra), the lowest value that length may encode (min) and the first bits of cp. E2 82 AC
    // gives 0x02, then 0x82, then 0x20AC, which is above 0x800 and so accepted. An empty string is
    // valid.
    size_t i = 0;
    while (i < n) {
        const uint8_t c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra = 0;
        uint32_t min = 0;
        uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            min = 0x80;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            min = 0x800;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            min = 0x10000;
            cp = c & 0x07;
        } else {
            // Reached by a stray continuation byte (80 to BF) and by F8 to FF, which start no
            // sequence.
            return false;
        }
        // A sequence needs extra + 1 bytes: with 2 left, an E2 lead (extra 2) is cut short, and
        // the loop below would read past the end.
        if (n - i <= extra) {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // min catches overlong forms: C0 80 decodes to 0, below 0x80. The upper bound is needed
        // because leads F5 to F7 pass the mask above, and F5 already gives at least 0x140000.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

// Holds the state of one parse, which has two phases: Run walks the records, filling m_objects,
// m_strings and the id maps and parking references in m_refs; Finish then resolves those and
// builds the graph. A failing step writes the error and returns false, and its callers pass that
// straight up, so the first failure ends the parse.
class Parser {
public:
    // The budget grows with the stream: 1000 bytes allow 64 * 1000 + 65536 = 129536 bytes of
    // copied strings.
    Parser(std::span<const uint8_t> bytes, std::string* error)
        : m_bytes(bytes), m_error(error),
          m_stringBudget(kStringBytesPerStreamByte * bytes.size() + kStringBytesFloor) {}

    // Succeeds only by way of the end record; running out of bytes before it is a failure. Bytes
    // after it stay unread, and consumed tells where they begin.
    bool Run(NrbfGraph& out, size_t& consumed) {
        if (!ReadHeader()) {
            return false;
        }
        for (;;) {
            uint8_t type = 0;
            if (!ReadByte(type)) {
                return false;
            }
            // The place of a top-level object is not needed here, since references find it through
            // m_ids.
            size_t unused = 0;
            switch (static_cast<NrbfRecordType>(type)) {
            case NrbfRecordType::BinaryLibrary:
                if (!ReadLibrary()) {
                    return false;
                }
                break;
            case NrbfRecordType::ClassWithId:
            case NrbfRecordType::SystemClassWithMembersAndTypes:
            case NrbfRecordType::ClassWithMembersAndTypes:
                if (!ReadClass(static_cast<NrbfRecordType>(type), 0, unused)) {
                    return false;
                }
                break;
            // The local copy is dropped: ReadStringObject has also stored the text in m_strings
            // under its id, where Finish looks it up for references.
            case NrbfRecordType::BinaryObjectString: {
                std::string value;
                if (!ReadStringObject(value)) {
                    return false;
                }
                break;
            }
            case NrbfRecordType::MessageEnd:
                consumed = m_pos;
                return Finish(out);
            default:
                // The type byte has been consumed, so the offset steps back one to point at it.
                return FailAt(m_pos - 1, "unsupported record type " + std::to_string(type));
            }
        }
    }

private:
    /// A repeated class layout or a string reached through several references is copied into
    /// every object that uses it; the copies together may hold at most this many string bytes per
    /// byte of stream, so a small hostile stream cannot make the model huge.
    static constexpr size_t kStringBytesPerStreamByte = 64;
    // Granted whatever the stream's size, so that a short stream repeating a long layout still has
    // room.
    static constexpr size_t kStringBytesFloor = 64 * 1024;

    enum class Kind { Object, String };
    // What an object id stands for: index is a place in m_objects for Kind::Object and in
    // m_strings for Kind::String.
    struct Target {
        Kind kind;
        size_t index;
    };
    // A reference met while parsing: the member of the object that is to receive whatever id
    // names. It holds indices rather than pointers because m_objects reallocates as it grows.
    struct PendingRef {
        size_t object;
        size_t member;
        int32_t id;
    };

    // Returns false so that a check can fail in one return statement. With a null m_error the
    // message is dropped.
    bool FailAt(size_t offset, const std::string& what) {
        if (m_error) {
            *m_error = "byte " + std::to_string(offset) + ": " + what;
        }
        return false;
    }
    bool Fail(const std::string& what) { return FailAt(m_pos, what); }

    // Cannot wrap below zero, because each read checks the length before advancing m_pos.
    size_t Remaining() const { return m_bytes.size() - m_pos; }

    bool ReadByte(uint8_t& b) {
        if (Remaining() < 1) {
            return Fail("truncated stream");
        }
        b = m_bytes[m_pos++];
        return true;
    }

    // Builds the number from little-endian bytes whatever the host's byte order: 2C 01 gives
    // 0x012C = 300. The memcpy carries the bits over unchanged, so float and double work the same
    // way.
    template <class T> bool ReadRaw(T& value) {
        static_assert(std::is_arithmetic_v<T>);
        if (Remaining() < sizeof(T)) {
            return Fail("truncated stream");
        }
        using Bits = NrbfBitsOf<T>;
        Bits bits = 0;
        for (size_t i = 0; i < sizeof(T); ++i) {
            bits |= static_cast<Bits>(static_cast<Bits>(m_bytes[m_pos + i]) << (8 * i));
        }
        m_pos += sizeof(T);
        std::memcpy(&value, &bits, sizeof(T));
        return true;
    }

    bool ReadInt32(int32_t& v) { return ReadRaw(v); }

    /// A length-prefixed UTF-8 string; the length must fit in what is left of the stream.
    bool ReadString(std::string& s) {
        // Kept so that length and encoding errors name the beginning of the string.
        const size_t start = m_pos;
        uint32_t length = 0;
        for (int i = 0;; ++i) {
            uint8_t b = 0;
            if (!ReadByte(b)) {
                return false;
            }
            // The fifth byte holds the top 3 bits of a 31-bit length and never continues.
            if (i == 4 && (b & 0xF8) != 0) {
                return FailAt(start, "string length out of range");
            }
            // Each byte adds 7 bits, lowest group first, and its top bit says whether another
            // follows: AC 02 gives 0x2C + (2 << 7) = 300.
            length |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) {
                break;
            }
        }
        // Checked before the text is touched, so a wrong length can neither read past the end nor
        // cause a huge allocation.
        if (length > Remaining()) {
            return FailAt(start, "string length " + std::to_string(length) + " exceeds the " +
                                     std::to_string(Remaining()) + " bytes left");
        }
        const uint8_t* p = m_bytes.data() + m_pos;
        if (!IsValidUtf8(p, length)) {
            return FailAt(start, "string is not valid UTF-8");
        }
        s.assign(reinterpret_cast<const char*>(p), length);
        m_pos += length;
        return true;
    }

    // Compares before subtracting, as the unsigned budget would wrap. Library names, reused
    // layouts and referenced strings are charged; text read straight from the stream is not, since
    // the stream's length already bounds it.
    bool Charge(size_t stringBytes) {
        if (stringBytes > m_stringBudget) {
            return Fail("the graph's repeated strings exceed what the stream's size allows");
        }
        m_stringBudget -= stringBytes;
        return true;
    }

    bool ReadHeader() {
        uint8_t type = 0;
        if (!ReadByte(type)) {
            return false;
        }
        if (type != static_cast<uint8_t>(NrbfRecordType::SerializedStreamHeader)) {
            return FailAt(0, "not an MS-NRBF stream");
        }
        int32_t headerId = 0;
        int32_t major = 0;
        int32_t minor = 0;
        if (!ReadInt32(m_rootId) || !ReadInt32(headerId) || !ReadInt32(major) || !ReadInt32(minor)) {
            return false;
        }
        if (major != 1 || minor != 0) {
            // Offset 9 is where the major version starts: one type byte, the 4-byte root id and
            // the 4-byte header id come before it.
            return FailAt(9, "unsupported format version " + std::to_string(major) + "." +
                                 std::to_string(minor));
        }
        return true;
    }

    bool ReadLibrary() {
        int32_t id = 0;
        std::string name;
        if (!ReadInt32(id) || !ReadString(name)) {
            return false;
        }
        // Library ids have a map of their own, so one may equal an object id without a clash.
        if (!m_libraries.emplace(id, std::move(name)).second) {
            return Fail("library id " + std::to_string(id) + " declared twice");
        }
        return true;
    }

    // Objects and strings share one id space, so a clash between the two is refused as well. index
    // is the place the entry is about to take, which is why callers pass the vector's size before
    // appending.
    bool RegisterId(int32_t id, Kind kind, size_t index) {
        if (id == 0) {
            return Fail("object id 0");
        }
        if (!m_ids.emplace(id, Target{kind, index}).second) {
            return Fail("object id " + std::to_string(id) + " used twice");
        }
        return true;
    }

    bool ReadStringObject(std::string& value) {
        int32_t id = 0;
        if (!ReadInt32(id) || !ReadString(value)) {
            return false;
        }
        if (!RegisterId(id, Kind::String, m_strings.size())) {
            return false;
        }
        m_strings.push_back(value);
        return true;
    }

    bool ReadPrimitiveType(NrbfPrimitiveType& type) {
        uint8_t b = 0;
        if (!ReadByte(b)) {
            return false;
        }
        // Rejecting types without a value here guarantees that ReadPrimitive finds an alternative
        // for each type it is later given.
        if (!IsSupportedPrimitive(static_cast<NrbfPrimitiveType>(b))) {
            return FailAt(m_pos - 1, "unsupported primitive type " + std::to_string(b));
        }
        type = static_cast<NrbfPrimitiveType>(b);
        return true;
    }

    // bool has its own branch because copying an arbitrary byte such as 2 into a bool would not
    // make a valid bool; comparing with 0 does.
    template <class T> bool ReadInto(NrbfValue& value) {
        if constexpr (std::is_same_v<T, bool>) {
            uint8_t b = 0;
            if (!ReadByte(b)) {
                return false;
            }
            // Any byte but 0 is true, as the .NET reader takes it.
            value = b != 0;
        } else {
            T v{};
            if (!ReadRaw(v)) {
                return false;
            }
            value = v;
        }
        return true;
    }

    /// A value of the given primitive type, stored as the NrbfValue alternative of that type.
    template <size_t I = 0> bool ReadPrimitive(NrbfPrimitiveType type, NrbfValue& value) {
        // The template calls itself with I = 0, 1, 2 and so on until an alternative maps to type:
        // Int32 stops at I = 6, int32_t. This branch ends the recursion at compile time and fails
        // if nothing matched.
        if constexpr (I == std::variant_size_v<NrbfValue>) {
            return Fail("unsupported primitive type");
        } else {
            using T = std::variant_alternative_t<I, NrbfValue>;
            // Passes over null, strings and references, which map to None and have no raw form to
            // read.
            if constexpr (kNrbfPrimitiveTypeOf<T> != NrbfPrimitiveType::None) {
                if (type == kNrbfPrimitiveTypeOf<T>) {
                    return ReadInto<T>(value);
                }
            }
            return ReadPrimitive<I + 1>(type, value);
        }
    }

    /// Class name, member names and member types of a full class record (object id already read).
    bool ReadLayout(NrbfRecordType record, NrbfObject& object) {
        int32_t count = 0;
        if (!ReadString(object.className) || !ReadInt32(count)) {
            return false;
        }
        if (object.className.empty()) {
            return Fail("class without a name");
        }
        // Each member takes at least a name length byte and a type byte.
        if (count < 0 || static_cast<size_t>(count) > Remaining() / 2) {
            // The count was read last, so it starts 4 bytes back. The limit applies before any
            // member is appended: with 10 bytes left, at most 5 are accepted.
            return FailAt(m_pos - 4, "member count " + std::to_string(count) + " does not fit the " +
                                         std::to_string(Remaining()) + " bytes left");
        }
        // The record is stored by column: all names, then all type bytes, then the details of
        // those types that have some. Three loops follow that order; merging them would misread
        // the stream.
        for (int32_t i = 0; i < count; ++i) {
            NrbfMember& m = object.members.emplace_back();
            if (!ReadString(m.name)) {
                return false;
            }
        }
        for (NrbfMember& m : object.members) {
            uint8_t b = 0;
            if (!ReadByte(b)) {
                return false;
            }
            if (b > static_cast<uint8_t>(NrbfBinaryType::PrimitiveArray)) {
                return FailAt(m_pos - 1, "unknown member type " + std::to_string(b));
            }
            m.type.binaryType = static_cast<NrbfBinaryType>(b);
        }
        for (NrbfMember& m : object.members) {
            switch (m.type.binaryType) {
            case NrbfBinaryType::Primitive:
            case NrbfBinaryType::PrimitiveArray:
                if (!ReadPrimitiveType(m.type.primitiveType)) {
                    return false;
                }
                break;
            case NrbfBinaryType::SystemClass:
                if (!ReadString(m.type.className)) {
                    return false;
                }
                break;
            case NrbfBinaryType::Class: {
                int32_t libraryId = 0;
                if (!ReadString(m.type.className) || !ReadInt32(libraryId) ||
                    !LibraryName(libraryId, m.type.libraryName)) {
                    return false;
                }
                break;
            }
            // String, Object, ObjectArray and StringArray carry no further details.
            default:
                break;
            }
        }
        // The library id follows the member types in this record kind only; a system class leaves
        // libraryName empty.
        if (record == NrbfRecordType::ClassWithMembersAndTypes) {
            int32_t libraryId = 0;
            if (!ReadInt32(libraryId) || !LibraryName(libraryId, object.libraryName)) {
                return false;
            }
        }
        return true;
    }

    // Call it right after reading the id, since the error offset assumes the id is the last 4
    // bytes read. The lookup is immediate, so a library must be declared before its first use.
    bool LibraryName(int32_t id, std::string& name) {
        const auto it = m_libraries.find(id);
        if (it == m_libraries.end()) {
            return FailAt(m_pos - 4, "undeclared library id " + std::to_string(id));
        }
        if (!Charge(it->second.size())) {
            return false;
        }
        name = it->second;
        return true;
    }

    // Counts the text that copying a layout duplicates. Values are left out because a stored
    // layout is taken before its values are read.
    static size_t LayoutStringBytes(const NrbfObject& layout) {
        size_t bytes = layout.className.size() + layout.libraryName.size();
        for (const NrbfMember& m : layout.members) {
            bytes += m.name.size() + m.type.className.size() + m.type.libraryName.size();
        }
        return bytes;
    }

    /// One class record (its type byte already read) and its member values; index receives the
    /// object's place in m_objects.
    bool ReadClass(NrbfRecordType record, int depth, size_t& index) {
        // Nested records recurse through ReadValue, so this limit bounds the stack; a top-level
        // record has depth 0.
        if (depth > NrbfReader::kMaxNesting) {
            return Fail("class records nested too deeply");
        }
        int32_t id = 0;
        if (!ReadInt32(id)) {
            return false;
        }
        NrbfObject object;
        if (record == NrbfRecordType::ClassWithId) {
            int32_t metadataId = 0;
            if (!ReadInt32(metadataId)) {
                return false;
            }
            // The key is the id of the object that carried the full layout, not a class name, and
            // that record must come earlier in the stream.
            const auto it = m_layoutOf.find(metadataId);
            if (it == m_layoutOf.end()) {
                return FailAt(m_pos - 4, "class metadata of unknown object " + std::to_string(metadataId));
            }
            const NrbfObject& layout = m_layouts[it->second];
            if (!Charge(LayoutStringBytes(layout))) {
                return false;
            }
            object = layout;
        } else {
            if (!ReadLayout(record, object)) {
                return false;
            }
            // Stored before the member values are read, so a nested object of the same class can
            // already use this id for its layout. A repeated id would keep the older entry here,
            // but RegisterId below then fails the parse.
            m_layoutOf.emplace(id, m_layouts.size());
            m_layouts.push_back(object);
        }
        if (!RegisterId(id, Kind::Object, m_objects.size())) {
            return false;
        }
        // A slot now, filled at the end: nested records append their own objects meanwhile.
        index = m_objects.size();
        m_objects.emplace_back();
        for (size_t i = 0; i < object.members.size(); ++i) {
            if (!ReadValue(object, i, index, depth)) {
                return false;
            }
        }
        m_objects[index] = std::move(object);
        return true;
    }

    bool ReadValue(NrbfObject& object, size_t member, size_t objectIndex, int depth) {
        NrbfMember& m = object.members[member];
        const NrbfBinaryType declared = m.type.binaryType;
        // A declared primitive is stored bare; the other values start with a record type byte.
        if (declared == NrbfBinaryType::Primitive) {
            return ReadPrimitive(m.type.primitiveType, m.value);
        }
        uint8_t type = 0;
        if (!ReadByte(type)) {
            return false;
        }
        // A library can be declared just before the inline record of a class that uses it.
        while (type == static_cast<uint8_t>(NrbfRecordType::BinaryLibrary)) {
            if (!ReadLibrary() || !ReadByte(type)) {
                return false;
            }
        }
        const size_t at = m_pos - 1;
        const bool holdsObjects = declared == NrbfBinaryType::Object ||
                                  declared == NrbfBinaryType::SystemClass ||
                                  declared == NrbfBinaryType::Class;
        const bool holdsStrings = declared == NrbfBinaryType::Object || declared == NrbfBinaryType::String;
        // Null and references are accepted for each declared type that gets here, the other
        // records only where that type admits them; a break leads to the error after the switch.
        // Members of the array types can therefore only be null or a reference.
        switch (static_cast<NrbfRecordType>(type)) {
        case NrbfRecordType::ObjectNull:
            m.value = NrbfNull{};
            return true;
        case NrbfRecordType::MemberReference: {
            int32_t id = 0;
            if (!ReadInt32(id)) {
                return false;
            }
            // The target may come later in the stream, so the member stays null until Finish.
            m_refs.push_back({objectIndex, member, id});
            return true;
        }
        case NrbfRecordType::BinaryObjectString: {
            if (!holdsStrings) {
                break;
            }
            std::string value;
            if (!ReadStringObject(value)) {
                return false;
            }
            m.value = std::move(value);
            return true;
        }
        case NrbfRecordType::MemberPrimitiveTyped: {
            if (declared != NrbfBinaryType::Object) {
                break;
            }
            NrbfPrimitiveType primitive = NrbfPrimitiveType::None;
            // Here the value brings its own type byte. m.type stays Object, so the primitive type
            // is known only from the alternative held in m.value.
            return ReadPrimitiveType(primitive) && ReadPrimitive(primitive, m.value);
        }
        case NrbfRecordType::ClassWithId:
        case NrbfRecordType::SystemClassWithMembersAndTypes:
        case NrbfRecordType::ClassWithMembersAndTypes: {
            if (!holdsObjects) {
                break;
            }
            size_t nested = 0;
            if (!ReadClass(static_cast<NrbfRecordType>(type), depth + 1, nested)) {
                return false;
            }
            // This index is in stream order; Finish renumbers it.
            m.value = NrbfObjectRef{nested};
            return true;
        }
        default:
            break;
        }
        return FailAt(at, "record type " + std::to_string(type) + " cannot be the value of " +
                              object.className + "." + m.name);
    }

    // The order matters: references are resolved first, so that the renumbering reaches them
    // together with the ones set by inline records, and only then are the objects moved out.
    bool Finish(NrbfGraph& out) {
        for (const PendingRef& ref : m_refs) {
            const auto it = m_ids.find(ref.id);
            if (it == m_ids.end()) {
                return Fail("reference to undefined object id " + std::to_string(ref.id));
            }
            NrbfValue& value = m_objects[ref.object].members[ref.member].value;
            if (it->second.kind == Kind::String) {
                const std::string& s = m_strings[it->second.index];
                // Each reference makes its own copy: a 1000-byte string referenced 50 times costs
                // 50000 bytes of the budget.
                if (!Charge(s.size())) {
                    return false;
                }
                value = s;
            } else {
                value = NrbfObjectRef{it->second.index};
            }
        }
        const auto root = m_ids.find(m_rootId);
        if (root == m_ids.end() || root->second.kind != Kind::Object) {
            return Fail("the root id " + std::to_string(m_rootId) + " names no class object");
        }
        // Root first, the others in stream order.
        const size_t rootIndex = root->second.index;
        // Objects ahead of the root move back by one and later ones stay: with the root at 2 of
        // four objects, 0, 1, 2, 3 become 1, 2, 0, 3.
        auto newIndex = [rootIndex](size_t i) {
            return i == rootIndex ? 0 : (i < rootIndex ? i + 1 : i);
        };
        out.objects.clear();
        out.objects.resize(m_objects.size());
        for (size_t i = 0; i < m_objects.size(); ++i) {
            for (NrbfMember& m : m_objects[i].members) {
                if (auto* ref = std::get_if<NrbfObjectRef>(&m.value)) {
                    ref->index = newIndex(ref->index);
                }
            }
            out.objects[newIndex(i)] = std::move(m_objects[i]);
        }
        return true;
    }

    // Only a view, so the caller's bytes must outlive the parser; the graph itself holds copies.
    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
    std::string* m_error;
    size_t m_stringBudget;
    int32_t m_rootId = 0;
    std::vector<NrbfObject> m_objects;
    std::vector<std::string> m_strings;
    std::unordered_map<int32_t, Target> m_ids;
    std::unordered_map<int32_t, std::string> m_libraries;
    std::unordered_map<int32_t, size_t> m_layoutOf; ///< object id of a full class record -> m_layouts
    // Class layouts with null values, copied for each ClassWithId record.
    std::vector<NrbfObject> m_layouts;
    std::vector<PendingRef> m_refs;
};

} // namespace

// Go by the return value: success leaves error untouched, while failure empties out, even of
// earlier content, and leaves bytesRead untouched.
bool NrbfReader::Read(std::span<const uint8_t> bytes, NrbfGraph& out, std::string* error, size_t* bytesRead) {
    size_t consumed = 0;
    if (!Parser(bytes, error).Run(out, consumed)) {
        out.objects.clear();
        return false;
    }
    if (bytesRead) {
        *bytesRead = consumed;
    }
    return true;
}

} // namespace helpers
