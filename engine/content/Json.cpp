#include "engine/content/Json.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <unordered_map>

namespace engine::content {

namespace {

/// A character iterator that publishes how many characters the parser has consumed, so that the
/// parse events can be given positions.
class CountingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator() = default;
    CountingIterator(const char* p, const char* begin, size_t* consumed)
        : m_p(p), m_begin(begin), m_consumed(consumed) {}
    reference operator*() const { return *m_p; }
    CountingIterator& operator++() {
        ++m_p;
        if (m_consumed) {
            *m_consumed = static_cast<size_t>(m_p - m_begin);
        }
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const CountingIterator& o) const { return m_p == o.m_p; }
    bool operator!=(const CountingIterator& o) const { return m_p != o.m_p; }

private:
    const char* m_p = nullptr;
    const char* m_begin = nullptr;
    size_t* m_consumed = nullptr;
};

bool IsTokenChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '-' || c == '+';
}

} // namespace

/// Builds the document (like nlohmann's DOM parser) and records where each value starts. A value's
/// address is final once the array or object holding it is closed (nothing is added to it after),
/// so the starts of a container's elements wait on a stack until then and are recorded by address
/// at its close: memory in proportion to the number of values, whatever their nesting. An object's
/// members wait beside it until it closes: an ordered_map grows by copying its members (their key is
/// const), which would give every value below them a new address, where a vector of plain pairs
/// moves them and leaves what they hold in place.
class PositionRecorder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    PositionRecorder(JsonDocument& doc, const size_t& consumed) : m_doc(doc), m_consumed(consumed) {
        // The open containers are held by address in the frames below them: the stack never grows
        // past the nesting limit, so it is never moved.
        m_stack.reserve(JsonDocument::kMaxNesting);
    }

    bool null() { return Scalar(nullptr, false); }
    bool boolean(bool v) { return Scalar(v, false); }
    bool number_integer(number_integer_t v) { return Scalar(v, false); }
    bool number_unsigned(number_unsigned_t v) { return Scalar(v, false); }
    bool number_float(number_float_t v, const string_t&) { return Scalar(v, false); }
    bool string(string_t& v) { return Scalar(std::move(v), true); }
    bool binary(binary_t& v) { return Scalar(Json::binary(v), false); }

    bool start_object(std::size_t) { return Open(Json::object()); }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_array() { return Close(); }
    bool key(string_t& k) {
        Frame& frame = m_stack.back();
        frame.key = std::move(k);
        frame.repeatedSlot = FindSlot(frame);
        if (frame.repeatedSlot != kNoSlot) {
            ContentError e;
            e.file = m_doc.m_file;
            m_doc.LineColumn(StringStart(m_consumed), e.line, e.column);
            e.message =
                "the key \"" + frame.key + "\" appears twice in this object (the later value is used)";
            m_doc.m_duplicates.push_back(e);
        }
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        m_errorOffset = position > 0 ? position - 1 : 0;
        // nlohmann's text starts with "[json.exception.parse_error.101] parse error at line 1, column 2: ".
        const std::string message = ex.what();
        const size_t colon = message.find(": ");
        m_errorMessage =
            "invalid JSON: " + (colon == std::string::npos ? message : message.substr(colon + 2));
        return false;
    }

    /// After parsing: sorts the recorded starts for lookups by address.
    void Finish() {
        std::sort(m_doc.m_offsets.begin(), m_doc.m_offsets.end(),
                  [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
    }

    size_t m_errorOffset = 0;
    std::string m_errorMessage;

private:
    using Member = std::pair<std::string, Json>;
    static constexpr size_t kNoSlot = static_cast<size_t>(-1);
    /// Objects with more keys than this find repeated keys through a hash index instead of a scan.
    static constexpr size_t kScannedKeys = 16;

    struct Frame {
        Json* container;               ///< the open array or object (in place until it is closed)
        size_t firstStart;             ///< where its elements' starts begin in m_starts
        std::vector<Member> members;   ///< objects: the members read so far
        std::string key;               ///< objects: the key just read
        size_t repeatedSlot = kNoSlot; ///< objects: the member that key already has
        std::unordered_map<std::string, size_t> index; ///< objects with many keys: key to member
    };

    size_t FindSlot(Frame& frame) {
        const std::vector<Member>& members = frame.members;
        if (frame.index.empty()) {
            if (members.size() <= kScannedKeys) {
                for (size_t i = 0; i < members.size(); ++i) {
                    if (members[i].first == frame.key) {
                        return i;
                    }
                }
                return kNoSlot;
            }
            for (size_t i = 0; i < members.size(); ++i) {
                frame.index.emplace(members[i].first, i);
            }
        }
        auto it = frame.index.find(frame.key);
        return it == frame.index.end() ? kNoSlot : it->second;
    }

    /// Adds the value to its parent with its start and returns where it sits while the parent is open.
    Json* Place(Json value, size_t start) {
        if (m_stack.empty()) {
            m_doc.m_root = std::move(value);
            m_doc.m_rootOffset = start;
            return &m_doc.m_root;
        }
        Frame& parent = m_stack.back();
        if (parent.container->is_array()) {
            auto& array = parent.container->get_ref<Json::array_t&>();
            array.push_back(std::move(value));
            m_starts.push_back(start);
            return &array.back();
        }
        std::vector<Member>& members = parent.members;
        if (parent.repeatedSlot != kNoSlot) {
            // The later value of a repeated key takes the earlier one's place; the earlier one is kept,
            // so that no address recorded for what it holds is ever reused.
            const size_t slot = std::exchange(parent.repeatedSlot, kNoSlot);
            m_doc.m_replaced.push_back(std::move(members[slot].second));
            members[slot].second = std::move(value);
            m_starts[parent.firstStart + slot] = start;
            return &members[slot].second;
        }
        members.emplace_back(std::move(parent.key), std::move(value));
        if (!parent.index.empty()) {
            parent.index.emplace(members.back().first, members.size() - 1);
        }
        m_starts.push_back(start);
        return &members.back().second;
    }

    template <class V> bool Scalar(V&& v, bool isString) {
        Place(Json(std::forward<V>(v)), isString ? StringStart(m_consumed) : ScalarStart(m_consumed));
        return true;
    }

    bool Open(Json container) {
        const size_t start = m_consumed - 1;
        if (m_stack.size() >= JsonDocument::kMaxNesting) {
            m_errorOffset = start;
            m_errorMessage = "arrays and objects nest deeper than " +
                             std::to_string(JsonDocument::kMaxNesting) + " levels here";
            return false;
        }
        Json* value = Place(std::move(container), start);
        m_stack.push_back({value, m_starts.size()});
        return true;
    }

    bool Close() {
        Frame& frame = m_stack.back();
        auto& offsets = m_doc.m_offsets;
        const size_t* start = m_starts.data() + frame.firstStart;
        if (frame.container->is_array()) {
            for (Json& element : frame.container->get_ref<Json::array_t&>()) {
                offsets.emplace_back(&element, *start++);
            }
        } else {
            // Reserved, the slots never grow: each member moves once, to its final place (straight onto
            // the slots: ordered_map would search for each key again).
            Json::object_t::Container& slots = frame.container->get_ref<Json::object_t&>();
            slots.reserve(frame.members.size());
            for (Member& member : frame.members) {
                slots.emplace_back(std::move(member.first), std::move(member.second));
                offsets.emplace_back(&slots.back().second, *start++);
            }
        }
        m_starts.resize(frame.firstStart);
        m_stack.pop_back();
        return true;
    }

    // The parser has read past the closing quote: step back to the opening one.
    size_t StringStart(size_t consumed) const {
        const std::string& t = m_doc.m_text;
        size_t i = consumed >= 2 ? consumed - 2 : 0;
        while (i > 0) {
            if (t[i] == '"') {
                size_t backslashes = 0;
                for (size_t j = i; j > 0 && t[j - 1] == '\\'; --j) {
                    ++backslashes;
                }
                if (backslashes % 2 == 0) {
                    break;
                }
            }
            --i;
        }
        return i;
    }

    // Numbers and literals are read one character past their end.
    size_t ScalarStart(size_t consumed) const {
        const std::string& t = m_doc.m_text;
        size_t i = consumed > 0 ? consumed - 1 : 0;
        while (i > 0 && !IsTokenChar(t[i])) {
            --i;
        }
        while (i > 0 && IsTokenChar(t[i - 1])) {
            --i;
        }
        return i;
    }

    JsonDocument& m_doc;
    const size_t& m_consumed;
    std::vector<Frame> m_stack;
    /// Starts of the elements of the open containers, innermost last.
    std::vector<size_t> m_starts;
};

bool JsonDocument::Parse(std::string file, std::string text, ContentError& error) {
    m_file = std::move(file);
    m_text = std::move(text);
    m_root = Json();
    m_rootOffset = 0;
    m_offsets.clear();
    m_replaced.clear();
    m_duplicates.clear();
    MarkLines();
    size_t consumed = 0;
    PositionRecorder recorder(*this, consumed);
    const char* begin = m_text.data();
    CountingIterator first(begin, begin, &consumed);
    CountingIterator last(begin + m_text.size(), begin, nullptr);
    const bool ok =
        Json::sax_parse(first, last, &recorder, nlohmann::detail::input_format_t::json, true, true);
    if (!ok) {
        error.file = m_file;
        LineColumn(recorder.m_errorOffset, error.line, error.column);
        error.message = recorder.m_errorMessage.empty() ? "invalid JSON" : recorder.m_errorMessage;
        m_root = Json();
        m_offsets.clear();
        m_replaced.clear();
        return false;
    }
    recorder.Finish();
    return true;
}

void JsonDocument::MarkLines() {
    m_lineMarks.clear();
    int line = 1;
    size_t lineStart = 0;
    for (size_t blockStart = 0;; blockStart += kLineBlock) {
        m_lineMarks.push_back({line, lineStart});
        if (blockStart >= m_text.size()) {
            break;
        }
        const size_t end = std::min(m_text.size(), blockStart + kLineBlock);
        for (size_t i = blockStart; i < end; ++i) {
            if (m_text[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        }
    }
}

void JsonDocument::LineColumn(size_t offset, int& line, int& column) const {
    offset = std::min(offset, m_text.size());
    const size_t block = offset / kLineBlock;
    const LineMark& mark = m_lineMarks[std::min(block, m_lineMarks.size() - 1)];
    line = mark.line;
    size_t lineStart = mark.lineStart;
    for (size_t i = block * kLineBlock; i < offset; ++i) {
        if (m_text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    column = static_cast<int>(offset - lineStart) + 1;
}

void JsonDocument::Position(const Json& value, int& line, int& column) const {
    size_t offset = m_rootOffset;
    if (&value != &m_root) {
        auto it =
            std::lower_bound(m_offsets.begin(), m_offsets.end(), &value,
                             [](const auto& entry, const Json* v) { return std::less<>()(entry.first, v); });
        if (it == m_offsets.end() || it->first != &value) {
            line = 0;
            column = 0;
            return;
        }
        offset = it->second;
    }
    LineColumn(offset, line, column);
}

ContentError JsonDocument::ErrorAt(const Json& value, std::string message) const {
    ContentError e;
    e.file = m_file;
    Position(value, e.line, e.column);
    e.message = std::move(message);
    return e;
}

std::string DescribeKind(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "an integer";
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "an object";
    default:
        return "a value";
    }
}

std::string FileKind(const Json& root) {
    if (!root.is_object()) {
        return {};
    }
    const auto kind = root.find("kind");
    return kind != root.end() && kind->is_string() ? kind->get<std::string>() : std::string();
}

} // namespace engine::content
