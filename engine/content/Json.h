// Content files are JSON read with nlohmann/json, keeping where each value sits in the file so that
// every error can name a line and column. Internal to engine/content (nlohmann/json is costly to
// compile: keep this header out of other folders).
#pragma once

#include "engine/content/Assets.h"

#include <nlohmann/json.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace engine::content {

/// Keys keep their order in the file.
using Json = nlohmann::ordered_json;

class JsonDocument {
public:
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
    void LineColumn(size_t offset, int& line, int& column) const;

    std::string m_file;
    std::string m_text;
    Json m_root;
    std::unordered_map<const Json*, size_t> m_offsets;
    std::vector<ContentError> m_duplicates;
};

/// Kind of a JSON value for messages: "a number", "a string"...
std::string DescribeKind(const Json& value);

} // namespace engine::content
