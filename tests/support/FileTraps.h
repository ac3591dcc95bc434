// Traps for code that writes files: a decoy file that planted links point at (its content tells
// whether anything wrote through a link), and a limit on file sizes that makes writes fail part
// way, as on a full disk.
#pragma once

#include <filesystem>
#include <string>

#include <sys/resource.h>

namespace testing_support {

/// A file with known content, standing for a file of the system or the user that the game must
/// never write. Tests plant links to it under the names the game writes.
class Decoy {
public:
    explicit Decoy(std::filesystem::path path);

    const std::filesystem::path& path() const { return m_path; }
    /// Whether it still holds exactly what it was created with.
    bool Untouched() const;
    /// A symbolic link to it at linkPath.
    void PlantSymlink(const std::filesystem::path& linkPath) const;

private:
    std::filesystem::path m_path;
};

/// While it lives, writing a regular file beyond maxBytes fails (EFBIG), and the signal the
/// kernel sends for it is ignored. Keep the scope to the write under test: the limit applies to
/// every file of the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t maxBytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace testing_support
