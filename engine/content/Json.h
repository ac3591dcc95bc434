// Content files are JSON read with nlohmann/json, keeping where each value sits in the file so that
// every error can name a line and column. Internal to engine/content (nlohmann/json is costly to
// compile: keep this header out of other folders).
#pragma once

#include "engine/content/Assets.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace engine::content {

/// Keys keep their order in the file.
using Json = nlohmann::ordered_json;

class JsonDocument {
public:
    /// Arrays and objects nest at most this deep; a deeper file is a parse error. The shipped content
    /// nests at most 18 deep. The bound keeps the loaders that descend into a document (object nodes,
    /// records within records) far from the end of the stack.
    static constexpr size_t kMaxNesting = 256;

    /// Parses text; on a syntax error returns false with the error (position included).
    bool Parse(std::string file, std::string text, ContentError& error);

    const Json& Root() const { return m_root; }
    const std::string& File() const { return m_file; }
    /// Line and column (1-based) of a value of this document, or 0/0 when unknown.
    void Position(const Json& value, int& line, int& column) const;
    ContentError ErrorAt(const Json& value, std::string message) const;
    /// Duplicate keys found while parsing (the later value wins); reported as errors by the loaders.
    const std::vector<ContentError>& Warnings() const { return m_duplicates; }

private:
    friend class PositionRecorder;
    /// Line and column are found from a mark every kLineBlock bytes: lookups cost at most a block's
    /// scan, and the marks a small fraction of the text.
    static constexpr size_t kLineBlock = 1024;
    struct LineMark {
        int line;         ///< the line of the block's first byte
        size_t lineStart; ///< where that line starts
    };
    void MarkLines();
    void LineColumn(size_t offset, int& line, int& column) const;

    std::string m_file;
    std::string m_text;
    Json m_root;
    size_t m_rootOffset = 0;
    /// Where each value below the root starts in the text, sorted by the value's address. Values never
    /// move once the document is parsed.
    std::vector<std::pair<const Json*, size_t>> m_offsets;
    /// Earlier values of repeated keys: their contents keep the addresses recorded for them, so no
    /// value of the document can be given one of those addresses.
    std::vector<Json> m_replaced;
    std::vector<LineMark> m_lineMarks{{1, 0}}; ///< the first one even before any text is parsed
    std::vector<ContentError> m_duplicates;
};

/// Kind of a JSON value for messages: "a number", "a string"...
std::string DescribeKind(const Json& value);

/// What a content file says it holds: its root's "kind" when that is a string, else "".
std::string FileKind(const Json& root);

} // namespace engine::content
