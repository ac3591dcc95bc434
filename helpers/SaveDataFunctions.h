// SaveDataFunctions: the save file's paths, writing and reading. A save is one MS-NRBF object
// graph, written whole to a temporary file and renamed over the old one, so a crash mid-save
// leaves the previous file; reading refuses anything malformed. Failures are quiet by design.
#pragma once

#include "helpers/serialization/NrbfGraph.h"

#include <cstddef>
#include <optional>
#include <string>

namespace helpers {

class SaveDataFunctions {
public:
    SaveDataFunctions() = delete;

    /// Files larger than this are not save files and are not read.
    static constexpr size_t kMaxFileBytes = 1024 * 1024;

    /// folderPath = the persistent data folder; filePath = that folder joined with
    /// saveFileName + ".dat".
    static void MakePaths(const std::string& saveFileName, std::string& folderPath, std::string& filePath);
    /// Creates the folder if missing and replaces the file with the graph's stream. False on any
    /// failure (nothing is logged); the previous file, if any, is then left as it was.
    static bool Save(const NrbfGraph& saveData, const std::string& folderPath, const std::string& filePath);
    /// The graph of the file, or nothing when the file is missing, unreadable, too large or not
    /// exactly one well-formed stream.
    static std::optional<NrbfGraph> Load(const std::string& filePath);
};

} // namespace helpers
