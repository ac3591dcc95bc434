// SaveDataFunctions: paths from the application's persistent folder, the atomic write, a bounded
// read of the save file and the move that keeps an unreadable one.
#include "helpers/SaveDataFunctions.h"

#include "helpers/serialization/NrbfGraph.h"
#include "helpers/serialization/NrbfReader.h"
#include "helpers/serialization/NrbfWriter.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FileSystem.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/stat.h>

namespace helpers {

void SaveDataFunctions::MakePaths(const std::string& saveFileName, std::string& folderPath,
                                  std::string& filePath) {
    folderPath = engine::Application::PersistentDataPath();
    const std::string fileName = saveFileName + ".dat";
    if (saveFileName.empty() || !engine::FileSystem::IsPlainFileName(fileName)) {
        engine::Debug::LogError("SaveDataFunctions: the save file name '" + fileName +
                                "' is not a plain file name; the game is not saved");
        filePath.clear();
        return;
    }
    filePath = engine::FileSystem::Join(folderPath, fileName);
}

bool SaveDataFunctions::Save(const NrbfGraph& saveData, const std::string& folderPath,
                             const std::string& filePath) {
    std::vector<uint8_t> bytes;
    return Save(saveData, folderPath, filePath, bytes);
}

bool SaveDataFunctions::Save(const NrbfGraph& saveData, const std::string& folderPath,
                             const std::string& filePath, std::vector<uint8_t>& bytes) {
    if (!NrbfWriter::Write(saveData, bytes)) {
        return false;
    }
    // A folder that is there already (every save after the first) is not made again: making it
    // builds paths for every level of it.
    struct stat folder {};
    const bool folderThere =
        !folderPath.empty() && ::stat(folderPath.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
    if (!folderThere && !engine::FileSystem::CreateDirectories(folderPath)) {
        return false;
    }
    // Saving answers only whether it saved: a failed save is silent to the game, which keeps the
    // record in memory (see SaveDataManager).
    return engine::FileSystem::WriteAtomically(filePath, bytes).Ok();
}

std::optional<NrbfGraph> SaveDataFunctions::Load(const std::string& filePath) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(filePath, ec)) {
        return std::nullopt;
    }
    const uintmax_t size = std::filesystem::file_size(filePath, ec);
    if (ec || size > kMaxFileBytes) {
        return std::nullopt;
    }
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // One byte more than expected, to notice a file that grew since its size was taken.
    std::vector<uint8_t> bytes(static_cast<size_t>(size) + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad() || static_cast<uintmax_t>(in.gcount()) != size) {
        return std::nullopt;
    }
    bytes.resize(static_cast<size_t>(size));

    NrbfGraph graph;
    if (!NrbfReader::Read(bytes, graph)) {
        return std::nullopt;
    }
    return graph;
}

bool SaveDataFunctions::FileExists(const std::string& filePath) {
    std::error_code ec;
    return std::filesystem::is_regular_file(filePath, ec);
}

std::string SaveDataFunctions::KeptAsidePath(const std::string& filePath) {
    return filePath + ".bad";
}

bool SaveDataFunctions::KeepAside(const std::string& filePath) {
    if (!FileExists(filePath)) {
        return true;
    }
    return engine::FileSystem::Rename(filePath, KeptAsidePath(filePath)).Ok();
}

} // namespace helpers
