/*
 * Loads each level in two asynchronous steps, first opening its archive and then fetching the
 * template inside it. StartLoad creates the entry and issues the first request, and Update polls
 * the requests and moves the entry from Creating to Loading to Loaded. The getters only read that
 * state, so nothing progresses unless Update keeps being called. Entries are indexed by level
 * number and stay for the loader's lifetime, so a level is requested once.
 */
#include "helpers/LevelPrefabLoader.h"

#include "engine/core/Application.h"
#include "engine/core/FileSystem.h"

#include <cstdlib>

namespace helpers {

LevelPrefabLoader::LevelPrefabLoader(std::string levelPathFormat, int levelIndexOffsetInPath)
    : m_levelPathFormat(std::move(levelPathFormat)), m_levelIndexOffsetInPath(levelIndexOffsetInPath) {
    // Capacity only: the list stays empty until StartLoad resizes it.
    m_levels.reserve(100);
}

// Scans left to right, copying text and replacing each braced item with value:
// "level_{0:00}.bundle" with 7 gives "level_07.bundle". The argument number is not read, so {1}
// gives the same as {0}.
std::string LevelPrefabLoader::FormatIndex(const std::string& format, int value) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A doubled brace is tested before an item is opened, otherwise "{{" would be read as the
        // start of one.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        const size_t close = format.find('}', i);
        // An item that is never closed is copied as it stands, which ends the scan.
        if (close == std::string::npos) {
            out += format.substr(i);
            break;
        }
        const std::string item = format.substr(i + 1, close - i - 1);
        const size_t colon = item.find(':');
        const std::string spec = colon == std::string::npos ? "" : item.substr(colon + 1);
        size_t width = 0;
        if (!spec.empty() && (spec[0] == 'D' || spec[0] == 'd')) {
            // "D3" gives a width of 3; a bare "D" gives 0, meaning no padding.
            width = static_cast<size_t>(std::atoi(spec.c_str() + 1));
        } else if (!spec.empty() && spec.find_first_not_of('0') == std::string::npos) {
            width = spec.size();
        }
        // Widening before negating keeps the smallest int from overflowing.
        std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
        if (digits.size() < width) {
            digits.insert(0, width - digits.size(), '0');
        }
        // The sign is added after padding and does not count towards the width: -5 with "00" gives
        // "-05".
        out += (value < 0 ? "-" : "") + digits;
        i = close;
    }
    return out;
}

void LevelPrefabLoader::StartLoad(int levelIndex) {
    if (levelIndex < 0) {
        return;
    }
    // Growing leaves null entries for the levels in between, which Update skips and Find reports
    // as not started.
    if (m_levels.size() <= static_cast<size_t>(levelIndex)) {
        m_levels.resize(static_cast<size_t>(levelIndex) + 1);
    }
    std::unique_ptr<LevelData>& entry = m_levels[static_cast<size_t>(levelIndex)];
    if (entry) {
        return; // loading or loaded already
    }
    entry = std::make_unique<LevelData>();
    entry->m_state = State::Creating;
    const std::string file = FormatIndex(m_levelPathFormat, levelIndex + m_levelIndexOffsetInPath);
    const std::string folder =
        engine::FileSystem::Join(engine::Application::StreamingAssetsPath(), "Android");
    entry->m_createRequest = engine::LoadAssetBundleFromFileAsync(engine::FileSystem::Join(folder, file));
}

void LevelPrefabLoader::Update() {
    for (size_t i = 0; i < m_levels.size(); ++i) {
        LevelData* level = m_levels[i].get();
        if (!level) {
            continue;
        }
        if (level->m_state == State::Loading) {
            if (level->m_loadRequest->IsDone()) {
                level->m_prefab = level->m_loadRequest->GetAsset();
                level->m_state = State::Loaded;
            }
        } else if (level->m_state == State::Creating) {
            if (level->m_createRequest->IsDone()) {
                level->m_assetBundle = level->m_createRequest->GetAssetBundle();
                // The template's own name counts from 1 whatever the path offset says.
                level->m_loadRequest = engine::LoadAssetAsync(
                    level->m_assetBundle, FormatIndex("Level_{0:00}", static_cast<int>(i) + 1));
                level->m_state = State::Loading;
            }
        }
    }
}

const LevelPrefabLoader::LevelData* LevelPrefabLoader::Find(int levelIndex) const {
    if (levelIndex < 0 || static_cast<size_t>(levelIndex) >= m_levels.size()) {
        return nullptr;
    }
    return m_levels[static_cast<size_t>(levelIndex)].get();
}

engine::AssetRef<engine::Prefab> LevelPrefabLoader::GetLoadedLevel(int levelIndex) const {
    const LevelData* level = Find(levelIndex);
    return level ? level->m_prefab : nullptr;
}

// True once the template request is done, whatever asset it returned, so check GetLoadedLevel for
// null as well.
bool LevelPrefabLoader::IsLoadingFinished(int levelIndex) const {
    const LevelData* level = Find(levelIndex);
    return level && level->m_state == State::Loaded;
}

} // namespace helpers
