// Small file helpers: whole-file reads, writes that never leave a half-written file behind, and
// folders of a run's own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::FileSystem {

bool ReadText(const std::string& path, std::string& out);
bool ReadBytes(const std::string& path, std::vector<uint8_t>& out);
/// Writes the bytes to a temporary file in the same folder, flushes it to disk, renames it over
/// path and syncs the folder: readers see the old file or the new one, never a mixture.
bool WriteAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string* error = nullptr);
bool WriteAtomically(const std::string& path, const std::string& text, std::string* error = nullptr);
bool CreateDirectories(const std::string& path);
bool Exists(const std::string& path);
std::string Join(const std::string& a, const std::string& b);
/// The file name without its folders and everything from its first dot ("levels/Level1.prefab.json"
/// gives "Level1").
std::string BareName(std::string_view path);

/// A new empty folder in the system's temporary folder, unique to this process and moment, removed
/// with everything in it when the object goes.
class TemporaryFolder {
public:
    /// The folder's name is prefix followed by a unique suffix.
    explicit TemporaryFolder(const std::string& prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    /// Empty when the folder could not be made.
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace engine::FileSystem
