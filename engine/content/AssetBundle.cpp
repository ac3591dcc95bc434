/*
 * Opens bundle files on a worker thread and builds prefabs from them on the thread that polls. The
 * parsed document passes from the worker to AssetBundleCreateRequest through a future, and the
 * bundle then owns it. An AssetBundleRequest holds the bundle and builds its prefab straight from
 * that document. Nothing completes by itself: both requests advance only when IsDone() is called,
 * and their results stay null until then.
 */
#include "engine/content/AssetBundle.h"

#include "engine/content/Assets.h"
#include "AssetsInternal.h"
#include "engine/content/ObjectTree.h"
#include "engine/core/FileSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include <chrono>

namespace engine {

// Defined here because destroying the unique_ptr needs the full JsonDocument type, which the
// header only declares.
AssetBundle::~AssetBundle() = default;

bool AssetBundle::Contains(const std::string& name) const {
    const content::Json& root = m_document->Root();
    return root.contains("prefabs") && root["prefabs"].is_object() && root["prefabs"].contains(name);
}

std::shared_ptr<AssetBundleCreateRequest> LoadAssetBundleFromFileAsync(const std::string& fullPath) {
    auto request = std::make_shared<AssetBundleCreateRequest>();
    request->m_path = fullPath;
    request->m_parsing =
        std::async(std::launch::async, [fullPath]() -> std::unique_ptr<content::JsonDocument> {
            // A bundle that cannot be read or parsed opens as none (GetAssetBundle() stays null),
            // which is all the request tells its caller; the reasons are not kept.
            Result<std::string> text = FileSystem::ReadText(fullPath);
            if (!text) {
                return nullptr;
            }
            auto doc = std::make_unique<content::JsonDocument>();
            ContentError error;
            if (!doc->Parse(fullPath, std::move(text).Value(), error)) {
                return nullptr;
            }
            return doc;
        });
    return request;
}

bool AssetBundleCreateRequest::IsDone() {
    if (m_done) {
        return true;
    }
    // A zero wait only asks for the state, so polling never stalls the frame.
    if (m_parsing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return false;
    }
    // get() may be called only once on a future; the flag sends later calls out at the top.
    m_done = true;
    std::unique_ptr<content::JsonDocument> doc = m_parsing.get();
    if (!doc || content::FileKind(doc->Root()) != "bundle") {
        return true; // missing or broken: no bundle
    }
    m_bundle = std::make_shared<AssetBundle>();
    m_bundle->m_document = std::move(doc);
    return true;
}

std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const AssetRef<AssetBundle>& bundle,
                                                   const std::string& name) {
    auto request = std::make_shared<AssetBundleRequest>();
    request->m_bundle = bundle;
    request->m_name = name;
    request->m_requestFrame = Time::FrameCount();
    return request;
}

bool AssetBundleRequest::IsDone() {
    if (m_done) {
        return true;
    }
    // A request made in frame 10 stays pending for all of frame 10 and builds at the first poll
    // from frame 11 on.
    if (Time::FrameCount() <= m_requestFrame) {
        return false;
    }
    // Set before the outcome is known, so a missing name or a failed build also counts as done,
    // with a null asset, and is not tried again.
    m_done = true;
    if (!m_bundle || !m_bundle->Contains(m_name)) {
        return true;
    }
    const content::JsonDocument& doc = *m_bundle->m_document;
    std::vector<ContentError> errors;
    content::ObjectTreeBuilder builder(doc, errors);
    std::unique_ptr<GameObject> root = builder.Build(doc.Root()["prefabs"][m_name]);
    builder.ApplyFields();
    content::ReportAll(errors);
    if (root) {
        m_asset = std::make_shared<Prefab>();
        m_asset->SetPath(m_name);
        // The ids are read from the tree, so this must come before root is moved away.
        m_asset->LocalIds() = builder.LocalIdsOf(*root);
        m_asset->SetRoot(std::move(root));
    }
    return true;
}

} // namespace engine
