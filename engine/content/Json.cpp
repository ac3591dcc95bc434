#include "engine/content/Json.h"

#include <iterator>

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

/// Builds the document (like nlohmann's DOM parser) and records where each value starts, keyed by
/// its JSON pointer; after parsing, the offsets are attached to the values themselves.
class PositionRecorder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    PositionRecorder(JsonDocument& doc, const size_t& consumed) : m_doc(doc), m_consumed(consumed) {}

    bool null() { return Scalar(nullptr, false); }
    bool boolean(bool v) { return Scalar(v, false); }
    bool number_integer(number_integer_t v) { return Scalar(v, false); }
    bool number_unsigned(number_unsigned_t v) { return Scalar(v, false); }
    bool number_float(number_float_t v, const string_t&) { return Scalar(v, false); }
    bool string(string_t& v) { return Scalar(v, true); }
    bool binary(binary_t& v) { return Scalar(Json::binary(v), false); }

    bool start_object(std::size_t) { return Open(Json::object()); }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_array() { return Close(); }
    bool key(string_t& k) {
        Frame& frame = m_stack.back();
        if (frame.container->contains(k)) {
            ContentError e;
            e.file = m_doc.m_file;
            m_doc.LineColumn(StringStart(m_consumed), e.line, e.column);
            e.message = "the key \"" + k + "\" appears twice in this object (the later value is used)";
            m_doc.m_duplicates.push_back(e);
        }
        frame.key = k;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        m_errorPosition = position;
        m_errorMessage = ex.what();
        return false;
    }

    /// After parsing: attaches the recorded starts to the values.
    void AssignOffsets() {
        std::string path;
        Assign(m_doc.m_root, path);
    }

    size_t m_errorPosition = 0;
    std::string m_errorMessage;

private:
    struct Frame {
        Json* container;
        std::string key;
        size_t nextIndex = 0;
        size_t pathLength; ///< length of m_path before this container's own segment was added
    };

    static void AppendSegment(std::string& path, const std::string& segment) {
        path += '/';
        for (char c : segment) {
            if (c == '~') {
                path += "~0";
            } else if (c == '/') {
                path += "~1";
            } else {
                path += c;
            }
        }
    }

    /// Adds the value to its parent, records its start, and returns it with its path in m_path.
    Json* Place(Json value, size_t start) {
        if (m_stack.empty()) {
            m_path.clear();
            m_doc.m_root = std::move(value);
            m_starts[m_path] = start;
            return &m_doc.m_root;
        }
        Frame& parent = m_stack.back();
        m_path.resize(parent.pathLength);
        if (parent.container->is_array()) {
            AppendSegment(m_path, std::to_string(parent.nextIndex++));
            parent.container->push_back(std::move(value));
            m_starts[m_path] = start;
            return &parent.container->back();
        }
        AppendSegment(m_path, parent.key);
        (*parent.container)[parent.key] = std::move(value);
        m_starts[m_path] = start;
        return &(*parent.container)[parent.key];
    }

    template <class V> bool Scalar(V&& v, bool isString) {
        Place(Json(std::forward<V>(v)), isString ? StringStart(m_consumed) : ScalarStart(m_consumed));
        return true;
    }

    bool Open(Json container) {
        Json* value = Place(std::move(container), m_consumed - 1);
        m_stack.push_back({value, {}, 0, m_path.size()});
        return true;
    }

    bool Close() {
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

    void Assign(const Json& value, std::string& path) {
        auto it = m_starts.find(path);
        if (it != m_starts.end()) {
            m_doc.m_offsets[&value] = it->second;
        }
        const size_t length = path.size();
        if (value.is_object()) {
            for (auto item = value.begin(); item != value.end(); ++item) {
                AppendSegment(path, item.key());
                Assign(item.value(), path);
                path.resize(length);
            }
        } else if (value.is_array()) {
            for (size_t i = 0; i < value.size(); ++i) {
                AppendSegment(path, std::to_string(i));
                Assign(value[i], path);
                path.resize(length);
            }
        }
    }

    JsonDocument& m_doc;
    const size_t& m_consumed;
    std::vector<Frame> m_stack;
    std::string m_path;
    std::unordered_map<std::string, size_t> m_starts;
};

bool JsonDocument::Parse(std::string file, std::string text, ContentError& error) {
    m_file = std::move(file);
    m_text = std::move(text);
    m_root = Json();
    m_offsets.clear();
    m_duplicates.clear();
    size_t consumed = 0;
    PositionRecorder recorder(*this, consumed);
    const char* begin = m_text.data();
    CountingIterator first(begin, begin, &consumed);
    CountingIterator last(begin + m_text.size(), begin, nullptr);
    const bool ok =
        Json::sax_parse(first, last, &recorder, nlohmann::detail::input_format_t::json, true, true);
    if (!ok) {
        error.file = m_file;
        LineColumn(recorder.m_errorPosition > 0 ? recorder.m_errorPosition - 1 : 0, error.line, error.column);
        std::string message = recorder.m_errorMessage;
        // nlohmann's text starts with "[json.exception.parse_error.101] parse error at line 1, column 2: ".
        const size_t colon = message.find(": ");
        error.message = "invalid JSON: " + (colon == std::string::npos ? message : message.substr(colon + 2));
        m_root = Json();
        return false;
    }
    recorder.AssignOffsets();
    return true;
}

void JsonDocument::LineColumn(size_t offset, int& line, int& column) const {
    line = 1;
    column = 1;
    const size_t end = std::min(offset, m_text.size());
    for (size_t i = 0; i < end; ++i) {
        if (m_text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

void JsonDocument::Position(const Json& value, int& line, int& column) const {
    auto it = m_offsets.find(&value);
    if (it == m_offsets.end()) {
        line = 0;
        column = 0;
        return;
    }
    LineColumn(it->second, line, column);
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

} // namespace engine::content
