// SaveDataFormat: SaveData and its Settings as an MS-NRBF object graph, under the class and
// library names the save file has always used. Reading accepts only those two classes with
// exactly the members, types and order that writing produces.
#pragma once

#include "game/save/SaveData.h"
#include "helpers/serialization/NrbfGraph.h"

#include <optional>
#include <string_view>

namespace game {

class SaveDataFormat {
public:
    SaveDataFormat() = delete;

    static constexpr std::string_view kLibraryName =
        "Assembly-Corvane, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    static constexpr std::string_view kSaveDataClass = "Assets.Scripts.Game.SaveData";
    static constexpr std::string_view kSettingsClass = "Assets.Scripts.Game.Settings";

    /// Two objects: the record (root) and its settings.
    /// Makes graph ToGraph(data): a graph already of that shape (from an earlier call) only has
    /// its values replaced, so saving again allocates nothing.
    static void FillGraph(const SaveData& data, helpers::NrbfGraph& graph);
    static helpers::NrbfGraph ToGraph(const SaveData& data);
    /// The record, or nothing when the root is not a SaveData of this layout or its m_settings
    /// is not a Settings of this layout (null included).
    static std::optional<SaveData> FromGraph(const helpers::NrbfGraph& graph);
};

} // namespace game
