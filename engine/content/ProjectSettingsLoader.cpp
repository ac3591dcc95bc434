/*
 * Loads a settings document into a ProjectSettings one key at a time, so a field whose key is
 * absent keeps the value it had. Plain fields go through ReadKey to content::ReadValue, while
 * layers, collision pairs and quality levels are unpacked by hand because they need checks of
 * their own. Problems gather in one error list shared through ctx, and reading carries on past
 * them. CheckRunnable looks at the values after they are read, and its verdict, not the number of
 * errors, decides between success and failure. The order of reads is fixed by the code and not by
 * the file, since some keys depend on earlier ones.
 */
#include "engine/content/ProjectSettingsLoader.h"

#include "AssetsInternal.h"
#include "engine/content/ObjectTree.h"
#include "engine/content/ValueIO.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Format.h"
#include "engine/core/StartupTimings.h"
#include "engine/core/TypeBuilder.h"

#include <algorithm>

namespace engine {

namespace {

using content::Json;

// V selects the type descriptor, and the descriptor tells ReadValue how to treat the untyped &out,
// so both must come from the same V. A scalar of the wrong kind is reported under the name key and
// leaves out unchanged.
template <class V> void ReadKey(const Json& root, const char* key, V& out, content::ReadContext& ctx) {
    if (root.contains(key)) {
        content::ReadValue(TypeOf<V>(), &out, root[key], ctx, key);
    }
}

/// The value of key, or root itself when the key is absent (to place an error).
const Json& ValueAt(const Json& root, const char* key) {
    return root.contains(key) ? root[key] : root;
}

/// The settings that would hang or misdirect the game: each is reported, set back to its default,
/// and makes the settings refused. Only keys present can be wrong (the defaults are sound).
bool CheckRunnable(const Json& root, ProjectSettings& settings, content::ReadContext& ctx) {
    // Fresh defaults to fall back on. A value of the wrong JSON kind never reached settings, so it
    // does not refuse the file here: "fixedTimestep": "fast" is only an error from the reading,
    // while 0.5 was stored and fails the range test below.
    const ProjectSettings defaults;
    bool runnable = true;
    if (settings.fixedTimestep < ProjectSettings::kMinFixedTimestep ||
        settings.fixedTimestep > ProjectSettings::kMaxFixedTimestep) {
        const Json& at = ValueAt(root, "fixedTimestep");
        ctx.Error(at,
                  Format("fixedTimestep must be from {0} to {1} seconds, not {2}",
                         ProjectSettings::kMinFixedTimestep, ProjectSettings::kMaxFixedTimestep, at.dump()));
        settings.fixedTimestep = defaults.fixedTimestep;
        runnable = false;
    }
    if (!FileSystem::IsPlainFileName(settings.productName)) {
        const Json& at = ValueAt(root, "productName");
        ctx.Error(at, "productName names the save folder: it must be a plain file name (not empty, \".\" or "
                      "\"..\", without '/', '\\' or control characters), not " +
                          at.dump());
        settings.productName = defaults.productName;
        runnable = false;
    }
    // Without the key this is root, which is an object, so the loop does not run and the default
    // scenes go unchecked. With an array, ReadValue has sized settings.scenes to match, so entry i
    // of the file and settings.scenes[i] belong together; the second bound guards the indexing.
    const Json& scenes = ValueAt(root, "scenes");
    for (size_t i = 0; scenes.is_array() && i < scenes.size() && i < settings.scenes.size(); ++i) {
        if (!scenes[i].is_string()) {
            runnable = false; // reported by the reading
            continue;
        }
        std::string& path = settings.scenes[i];
        // An empty result means the path was rejected. The entry then keeps its text as written
        // and the existence test is skipped, as there is no usable path to look up.
        const std::string normal = content::NormalisePath(path);
        if (normal.empty()) {
            ctx.Error(scenes[i], "a scene path is relative to the content folder and never leaves it");
            runnable = false;
            continue;
        }
        if (!FileSystem::Exists(Assets::FullPath(normal))) {
            ctx.Error(scenes[i], "the scene '" + path + "' does not exist");
            runnable = false;
        }
        // Stored after the existence test so that its message can quote the path as the file has
        // it. A missing scene is normalised too.
        path = normal;
    }
    return runnable;
}

} // namespace

// The names contactPairsMode accepts in the file, each with the number stored in the field. The
// numbers have to agree with the enumerators of ContactPairsMode.
ENGINE_ENUM_NAMES(ContactPairsMode, {{0, "DefaultContactPairs"},
                                     {1, "EnableKinematicKinematicPairs"},
                                     {2, "EnableKinematicStaticPairs"},
                                     {3, "EnableAllContactPairs"}})

Status LoadProjectSettings(const std::string& path, ProjectSettings& settings) {
    StartupTimings::Scope timing(StartupPhase::Content);
    content::JsonDocument doc;
    // A document that cannot be read returns here, before settings is touched.
    if (Status read = content::LoadDocument(path, doc); !read) {
        return read;
    }
    std::vector<ContentError> errors;
    content::NoIdContext ctx(doc, errors);
    const Json& root = doc.Root();
    bool runnable = true;
    if (content::FileKind(root) != "projectSettings") {
        ctx.Error(root, "the project settings file is an object with \"kind\": \"projectSettings\"");
    } else {
        // Each key read below needs an entry here. One left out would still be loaded but also be
        // reported as unknown.
        static constexpr const char* kKeys[] = {"kind",
                                                "productName",
                                                "tags",
                                                "layers",
                                                "ignoreCollisions",
                                                "queriesHitTriggers",
                                                "gravity",
                                                "contactPairsMode",
                                                "fixedTimestep",
                                                "maximumDeltaTime",
                                                "qualityLevels",
                                                "defaultQualityLevel",
                                                "scenes"};
        for (auto item = root.begin(); item != root.end(); ++item) {
            if (std::find_if(std::begin(kKeys), std::end(kKeys),
                             [&](const char* k) { return item.key() == k; }) == std::end(kKeys)) {
                ctx.Error(item.value(), "unknown project setting '" + item.key() + "'");
            }
        }
        ReadKey(root, "productName", settings.productName, ctx);
        ReadKey(root, "tags", settings.tags, ctx);
        if (root.contains("layers")) {
            const Json& layers = root["layers"];
            if (!layers.is_object()) {
                ctx.Error(layers, "layers is an object from layer number to name");
            } else {
                for (auto item = layers.begin(); item != layers.end(); ++item) {
                    int index = -1;
                    try {
                        size_t used = 0;
                        // The key must be a number from end to end. "8" uses its one character and
                        // gives 8; "8a" also parses as 8 but uses one character of two, so it is
                        // turned down. "abc" and numbers too large for an int throw, which leaves
                        // index at -1 for the range test.
                        index = std::stoi(item.key(), &used);
                        if (used != item.key().size()) {
                            index = -1;
                        }
                    } catch (...) {
                    }
                    if (index < 0 || index >= ProjectSettings::kLayerCount || !item.value().is_string()) {
                        ctx.Error(item.value(), "a layer entry is \"<0 to 31>\": \"name\"");
                        continue;
                    }
                    settings.layers[static_cast<size_t>(index)] = item.value().get<std::string>();
                }
            }
        }
        // Read after the layers, because the pairs are looked up in this settings object and may
        // name layers that the same file defines.
        if (root.contains("ignoreCollisions")) {
            const Json& pairs = root["ignoreCollisions"];
            if (!pairs.is_array()) {
                ctx.Error(pairs, "ignoreCollisions is an array of [layer, layer] pairs");
            } else {
                for (const Json& pair : pairs) {
                    if (!pair.is_array() || pair.size() != 2) {
                        ctx.Error(pair, "a pair of layers is [\"name\", \"name\"]");
                        continue;
                    }
                    // Both halves are read before either is tested, so a pair with two bad names
                    // reports both. ReadLayerIn has already reported a -1, and such a pair changes
                    // nothing.
                    const int a = content::ReadLayerIn(settings, pair[0], ctx);
                    const int b = content::ReadLayerIn(settings, pair[1], ctx);
                    if (a >= 0 && b >= 0) {
                        settings.SetLayerCollision(a, b, false);
                    }
                }
            }
        }
        ReadKey(root, "queriesHitTriggers", settings.queriesHitTriggers, ctx);
        ReadKey(root, "gravity", settings.gravity, ctx);
        ReadKey(root, "contactPairsMode", settings.contactPairsMode, ctx);
        ReadKey(root, "fixedTimestep", settings.fixedTimestep, ctx);
        ReadKey(root, "maximumDeltaTime", settings.maximumDeltaTime, ctx);
        if (root.contains("qualityLevels")) {
            const Json& levels = root["qualityLevels"];
            if (!levels.is_array() || levels.empty()) {
                ctx.Error(levels, "qualityLevels is a non-empty array");
            } else {
                // The file's list replaces the levels held so far instead of adding to them.
                settings.qualityLevels.clear();
                for (const Json& entry : levels) {
                    // A new level for each entry, so keys left out take QualityLevel's own
                    // defaults and not the values of the entry before.
                    QualityLevel level;
                    if (!entry.is_object() || !entry.contains("name")) {
                        ctx.Error(entry, "a quality level is an object with a \"name\"");
                        continue;
                    }
                    ReadKey(entry, "name", level.name, ctx);
                    ReadKey(entry, "shadowResolution", level.shadowResolution, ctx);
                    ReadKey(entry, "shadowDistance", level.shadowDistance, ctx);
                    ReadKey(entry, "antiAliasing", level.antiAliasing, ctx);
                    settings.qualityLevels.push_back(level);
                }
            }
        }
        ReadKey(root, "defaultQualityLevel", settings.defaultQualityLevel, ctx);
        // Checked once the levels are in place, against the entries that were kept: with three
        // kept, 0 to 2 are valid and 3 is reported and becomes 0. This does not make the settings
        // refused.
        if (settings.defaultQualityLevel < 0 ||
            settings.defaultQualityLevel >= static_cast<int>(settings.qualityLevels.size())) {
            ctx.Error(root, "defaultQualityLevel must index qualityLevels");
            settings.defaultQualityLevel = 0;
        }
        ReadKey(root, "scenes", settings.scenes, ctx);
        runnable = CheckRunnable(root, settings, ctx);
    }
    // Reported before the verdict is looked at, so the problems of an accepted file come out as
    // well.
    std::vector<std::string> problems = content::ReportAll(errors);
    if (runnable) {
        return {};
    }
    return Status::Failure(std::move(problems));
}

} // namespace engine
