// GameProgressManager: the record's file and the coins' arithmetic. The file is a small JSON
// object, {"version":1,"coins":N}, replaced atomically on every save like the save file; one that
// is there but does not read is kept aside before the next save replaces it.
#include "game/save/GameProgress.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FileSystem.h"
#include "helpers/SaveDataFunctions.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <limits>
#include <optional>

namespace game {

namespace {

constexpr int kVersion = 1;

/// The record in text, or why the text is not one.
std::optional<GameProgressData> Parse(const std::string& text, std::string& why) {
    // The parser keeps its own stack, so deep nesting cannot overflow ours.
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        why = "it is not a JSON object";
        return std::nullopt;
    }
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer() || version->get<int64_t>() != kVersion) {
        why = "its \"version\" is not 1";
        return std::nullopt;
    }
    // JSON reads a count without a sign as unsigned; a negative one, a fraction or one beyond
    // 2^63 - 1 is not a count of coins.
    const auto coins = root.find("coins");
    if (coins == root.end() || !coins->is_number_unsigned() ||
        coins->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        why = "its \"coins\" is not a whole number from 0 to 2^63 - 1";
        return std::nullopt;
    }
    GameProgressData data;
    data.m_coins = static_cast<int64_t>(coins->get<uint64_t>());
    return data;
}

} // namespace

void GameProgressManager::Create() {
    m_folderPath = engine::Application::PersistentDataPath();
    m_filePath = engine::FileSystem::Join(m_folderPath, "GameProgress.json");
    m_data = GameProgressData{};
    m_keepFileAsideBeforeSave = false;
}

void GameProgressManager::Load() {
    m_data = GameProgressData{};
    m_keepFileAsideBeforeSave = false;
    if (!helpers::SaveDataFunctions::FileExists(m_filePath)) {
        return; // a first start
    }
    std::string why;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(m_filePath, ec);
    if (ec || size > helpers::SaveDataFunctions::kMaxFileBytes) {
        why = "it is too large";
    } else if (engine::Result<std::string> text = engine::FileSystem::ReadText(m_filePath); !text) {
        why = text.ErrorText();
    } else if (std::optional<GameProgressData> data = Parse(text.Value(), why)) {
        m_data = *data;
        return;
    }
    // The file may still hold the player's coins (damaged, or written by a newer build): the next
    // save keeps it aside instead of overwriting it.
    m_keepFileAsideBeforeSave = true;
    engine::Debug::LogWarning("GameProgress: " + m_filePath + " could not be read (" + why +
                              "); the game starts with no coins and keeps the file as " +
                              helpers::SaveDataFunctions::KeptAsidePath(m_filePath));
}

void GameProgressManager::Save() {
    m_lastSaveFailed = true;
    if (m_filePath.empty()) {
        return;
    }
    if (m_keepFileAsideBeforeSave) {
        if (!helpers::SaveDataFunctions::KeepAside(m_filePath)) {
            return; // rather no save than the unreadable file overwritten
        }
        m_keepFileAsideBeforeSave = false;
    }
    m_text = "{\"version\":";
    m_text += std::to_string(kVersion);
    m_text += ",\"coins\":";
    m_text += std::to_string(m_data.m_coins);
    m_text += "}\n";
    // The folder is made only when a write finds it missing (the first save of a first start), so
    // the saves of a run cost no more than the write.
    m_lastSaveFailed = !engine::FileSystem::WriteAtomically(m_filePath, m_text).Ok();
    if (m_lastSaveFailed && !engine::FileSystem::Exists(m_folderPath) &&
        engine::FileSystem::CreateDirectories(m_folderPath)) {
        m_lastSaveFailed = !engine::FileSystem::WriteAtomically(m_filePath, m_text).Ok();
    }
}

void GameProgressManager::AddCoins(int64_t amount) {
    if (amount <= 0) {
        return;
    }
    const int64_t room = std::numeric_limits<int64_t>::max() - m_data.m_coins;
    const int64_t added = amount < room ? amount : room;
    m_data.m_coins += added;
    Save();
    OnCoinsChanged.Invoke(m_data.m_coins, added);
}

bool GameProgressManager::SpendCoins(int64_t amount) {
    if (amount <= 0 || amount > m_data.m_coins) {
        return false;
    }
    m_data.m_coins -= amount;
    Save();
    OnCoinsChanged.Invoke(m_data.m_coins, -amount);
    return true;
}

} // namespace game
