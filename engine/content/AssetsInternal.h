// Shared between the content loaders: which templates are being loaded right now (a template that
// places itself must be reported, not recursed into), the JSON document loader, and what is built
// from a parsed document (so that a document read once is not read again).
#pragma once

#include "engine/content/Json.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}

namespace engine::content {

bool IsPrefabLoading(std::string_view path);
/// Reads and parses a content file; reports (and returns false) when it is missing or not JSON.
bool LoadDocument(const std::string& path, JsonDocument& doc);
/// Checks a content path: relative, without "..", '\' or empty parts. The normalised path, or "" if invalid.
std::string NormalisePath(std::string_view path);
/// Reports every error (Assets::Report) and empties the list.
void ReportAll(std::vector<ContentError>& errors);
/// The template or data asset of a parsed content file, cached under path; null (after reporting)
/// when the document holds neither.
std::shared_ptr<Asset> LoadJsonAsset(const std::string& path, const JsonDocument& doc);
/// Builds the roots of a parsed scene file; false (after reporting) when it is not a scene.
bool BuildScene(const JsonDocument& doc, std::vector<std::unique_ptr<GameObject>>& roots);

} // namespace engine::content
