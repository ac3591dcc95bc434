// SaveDataFunctions: the save file's paths, writing and reading. A save is one MS-NRBF object
// graph, written whole to a temporary file and renamed over the old one, so a crash mid-save
// leaves the previous file; reading refuses anything malformed, and a file that did not read can
// be kept aside before a save replaces it. Failures are quiet by design.
#pragma once

#include "helpers/serialization/NrbfGraph.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace helpers {

class SaveDataFunctions {
public:
    SaveDataFunctions() = delete;

    /// Files larger than this are not save files and are not read.
    static constexpr size_t kMaxFileBytes = 1024 * 1024;

    /// folderPath = the persistent data folder; filePath = that folder joined with
    /// saveFileName + ".dat". A saveFileName that is not a plain file name (a folder separator,
    /// "..") would put the file elsewhere: filePath is then empty, so nothing is saved or loaded,
    /// and an error is logged.
    static void MakePaths(const std::string& saveFileName, std::string& folderPath, std::string& filePath);
    /// Creates the folder if missing and replaces the file with the graph's stream. False on any
    /// failure (nothing is logged); the previous file, if any, is then left as it was.
    static bool Save(const NrbfGraph& saveData, const std::string& folderPath, const std::string& filePath);
    /// Save, with the stream written into bytes (its capacity reused from one save to the next).
    static bool Save(const NrbfGraph& saveData, const std::string& folderPath, const std::string& filePath,
                     std::vector<uint8_t>& bytes);
    /// The graph of the file, or nothing when the file is missing, unreadable, too large or does
    /// not start with one well-formed stream. Bytes after the stream's end record are ignored, as
    /// the .NET reader ignores them.
    static std::optional<NrbfGraph> Load(const std::string& filePath);

    /// Whether a regular file is at filePath (directly or through a link), readable or not.
    static bool FileExists(const std::string& filePath);
    /// Where KeepAside puts the file: filePath + ".bad".
    static std::string KeptAsidePath(const std::string& filePath);
    /// Moves the file at filePath to KeptAsidePath, replacing an older one there (the newest file
    /// that could not be read is the one kept), so that a following save cannot overwrite it. True
    /// when it was moved or nothing is there any more.
    static bool KeepAside(const std::string& filePath);
};

} // namespace helpers
