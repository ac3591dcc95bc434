// SaveDataManager: the record's life cycle over SaveDataFunctions and SaveDataFormat.
#include "game/save/SaveDataManager.h"

#include "game/save/SaveDataFormat.h"
#include "helpers/SaveDataFunctions.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"

namespace game {

void SaveDataManager::Create() {
    helpers::SaveDataFunctions::MakePaths(engine::Application::ProductName(), m_folderPath, m_filePath);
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
    // A file that does not read may still hold the player's progress (damaged, or written by
    // another version): it must not be overwritten by the next save.
    m_keepFileAsideBeforeSave = !loaded && helpers::SaveDataFunctions::FileExists(m_filePath);
}

void SaveDataManager::Save() {
    if (m_levelCountToSave) {
        SaveData record = m_saveData;
        record.m_levelCount = *m_levelCountToSave;
        Write(record);
    } else {
        Write(m_saveData);
    }
}

void SaveDataManager::Write(const SaveData& record) {
    // Failed saves are silent to the game, which goes on with the record in memory; tools read
    // LastSaveFailed.
    if (m_keepFileAsideBeforeSave) {
        if (!helpers::SaveDataFunctions::KeepAside(m_filePath)) {
            m_lastSaveFailed = true; // rather no save than the unreadable file overwritten
            return;
        }
        m_keepFileAsideBeforeSave = false;
        engine::Debug::LogWarning("SaveData: " + m_filePath + " could not be read; it is kept as " +
                                  helpers::SaveDataFunctions::KeptAsidePath(m_filePath) +
                                  " and the game saves afresh");
    }
    // The graph and the stream's bytes are kept between saves: a save on every win allocates
    // nothing for them once the first one has been written.
    SaveDataFormat::FillGraph(record, m_graph);
    m_lastSaveFailed = !helpers::SaveDataFunctions::Save(m_graph, m_folderPath, m_filePath, m_bytes);
}

void SaveDataManager::ResetSaveData() {
    m_saveData = SaveData{};
}

} // namespace game
