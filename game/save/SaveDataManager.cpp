// SaveDataManager: the record's life cycle over SaveDataFunctions and SaveDataFormat.
#include "game/save/SaveDataManager.h"

#include "game/save/SaveDataFormat.h"
#include "helpers/SaveDataFunctions.h"

#include "engine/core/Application.h"

namespace game {

void SaveDataManager::Create() {
    helpers::SaveDataFunctions::MakePaths(engine::Application::productName(), m_folderPath, m_filePath);
    ResetSaveData();
}

void SaveDataManager::Load() {
    const std::optional<helpers::NrbfGraph> graph = helpers::SaveDataFunctions::Load(m_filePath);
    std::optional<SaveData> loaded = graph ? SaveDataFormat::FromGraph(*graph) : std::nullopt;
    if (loaded) {
        m_saveData = *loaded;
    } else {
        ResetSaveData();
    }
}

void SaveDataManager::Save() {
    // Failed saves are silent: the game goes on with the record in memory.
    (void)helpers::SaveDataFunctions::Save(SaveDataFormat::ToGraph(m_saveData), m_folderPath, m_filePath);
}

void SaveDataManager::ResetSaveData() {
    m_saveData = SaveData{};
}

} // namespace game
