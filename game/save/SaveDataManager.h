// SaveDataManager: owns the live SaveData and the save file's paths; loads the record at start,
// saves it when asked, and serves the consent flow's flags. Owned by the game manager; main thread.
#pragma once

#include <optional>

#include "game/save/SaveData.h"
#include "helpers/serialization/NrbfGraph.h"
#include "helpers/ui/IPrivacyPolicySaveData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class SaveDataManager final : public helpers::IPrivacyPolicySaveData {
public:
    /// Paths from the product name in the persistent data folder, then fresh defaults.
    void Create();
    /// The file's record when it reads as a SaveData; fresh defaults otherwise (silently). A file
    /// that is there but does not read is kept aside as "<file>.bad" by the next Save, with one
    /// warning, before the new file replaces it.
    void Load();
    /// The live record becomes a fresh one; the file is not touched.
    void ResetSaveData();

    /// The live record; change its fields directly and call Save to keep them.
    SaveData& Data() { return m_saveData; }
    const SaveData& Data() const { return m_saveData; }
    const std::string& FolderPath() const { return m_folderPath; }
    const std::string& FilePath() const { return m_filePath; }

    // The consent flags; the setters change memory only.
    bool HasUserConsentAdvertising() override { return m_saveData.m_hasConsentAdvertising; }
    bool HasUserConsentAnalytics() override { return m_saveData.m_hasConsentAnalytics; }
    void SetHasUserConsentAdvertising(bool on) override { m_saveData.m_hasConsentAdvertising = on; }
    void SetHasUserConsentAnalytics(bool on) override { m_saveData.m_hasConsentAnalytics = on; }
    bool HasSeenPrivacyPolicy() override { return m_saveData.m_hasSeenPrivacyPolicy; }
    void SetHasSeenPrivacyPolicy(bool on) override { m_saveData.m_hasSeenPrivacyPolicy = on; }
    /// Writes the live record; a failed save is not reported to the game and leaves the previous
    /// file.
    void Save() override;
    /// While set, every save writes this level count in place of the live record's, which stays as
    /// it is: after a win the file already resumes at the next level with that level's count, while
    /// the run still numbers the won level on screen until Continue. Unset with nullopt.
    void SetLevelCountToSave(std::optional<int32_t> count) { m_levelCountToSave = count; }
    /// Whether the last Save wrote nothing (the folder or the file could not be written, or an
    /// unreadable file could not be kept aside). For tools such as the headless game; false before
    /// the first Save.
    bool LastSaveFailed() const { return m_lastSaveFailed; }

private:
    /// Writes the given record (the live one, or a copy with the level count to save).
    void Write(const SaveData& record);

    SaveData m_saveData;
    std::string m_folderPath;
    std::string m_filePath;
    /// The last Load found a file it could not read, and it has not been kept aside yet.
    bool m_keepFileAsideBeforeSave = false;
    bool m_lastSaveFailed = false;
    std::optional<int32_t> m_levelCountToSave;
    helpers::NrbfGraph m_graph;   ///< the last record written, as a graph
    std::vector<uint8_t> m_bytes; ///< the last stream written
};

} // namespace game
