// Shared between the content loaders: which templates are being loaded right now (a template that
// places itself must be reported, not recursed into), and the JSON document loader.
#pragma once

#include "engine/content/Json.h"

#include <string>
#include <string_view>

namespace engine::content {

bool IsPrefabLoading(std::string_view path);
/// Reads and parses a content file; reports (and returns false) when it is missing or not JSON.
bool LoadDocument(const std::string& path, JsonDocument& doc);
/// Checks a content path: relative, without "..", '\' or empty parts. The normalised path, or "" if invalid.
std::string NormalisePath(std::string_view path);

} // namespace engine::content
