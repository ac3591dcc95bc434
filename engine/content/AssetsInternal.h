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
/// Reads and parses a content file into doc; reports (and fails with the same reason) when it is
/// missing or not JSON. Repeated keys are reported but do not fail the load.
Status LoadDocument(const std::string& path, JsonDocument& doc);
/// Checks a content path: relative, without "..", '\' or empty parts. The normalised path, or "" if invalid.
std::string NormalisePath(std::string_view path);
/// Reports error (Assets::Report); its text ("file:line:column: message"), as a failure gives it.
std::string Report(ContentError error);
/// Reports every error (Assets::Report) and empties the list; their texts, in order.
std::vector<std::string> ReportAll(std::vector<ContentError>& errors);
/// The template or data asset of a parsed content file, cached under path (never null); a failure
/// (after reporting) when the document holds neither.
Result<std::shared_ptr<Asset>> LoadJsonAsset(const std::string& path, const JsonDocument& doc);
/// Builds the roots of a parsed scene file; a failure (after reporting) when it is not a scene. The
/// problems of its objects are reported and do not fail it.
Status BuildScene(const JsonDocument& doc, std::vector<std::unique_ptr<GameObject>>& roots);

} // namespace engine::content
