// Small file helpers: whole-file reads, writes that never leave a half-written file behind, and
// folders of a run's own.
#pragma once

#include "engine/core/Result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::FileSystem {

/// The whole file, or why it cannot be read ("cannot read <path>: <system reason>").
Result<std::string> ReadText(const std::string& path);
Result<std::vector<uint8_t>> ReadBytes(const std::string& path);
/// Writes the bytes to a new temporary file in the same folder, flushes it to disk, renames it over
/// path and syncs the folder: readers see the old file or the new one, never a mixture. The
/// temporary file has a unique name (".<name>.<random>.tmp") and is created exclusively, so a file
/// or link already there, left over or planted, is never written through and never blocks the
/// save. A link at path itself is replaced, not followed. On failure the temporary file is removed,
/// path is left as it was and the result says why.
Status WriteAtomically(const std::string& path, std::span<const uint8_t> bytes);
Status WriteAtomically(const std::string& path, const std::string& text);
/// Appends the bytes to the file at path, creating it if missing, in one write. Only a regular
/// file with a single name is written: a symbolic link (followed nowhere), a hard-linked file, a
/// folder, a pipe or a device is refused, with the reason in the result.
Status AppendToRegularFile(const std::string& path, std::string_view bytes);
/// Renames from to to, replacing what is at to (a link there is replaced itself, its target is
/// untouched), and syncs the folder.
Status Rename(const std::string& from, const std::string& to);
/// Whether name names an entry directly inside a folder: not empty, not "." or "..", no '/', '\\'
/// or control characters, at most 255 bytes. Names that come from content or input are checked
/// with it before a file is written under them.
bool IsPlainFileName(std::string_view name);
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
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace engine::FileSystem
