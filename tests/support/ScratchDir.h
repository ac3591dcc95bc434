// A folder of its own for one test: unique to the process and the moment, so tests that run
// side by side (CTest starts each case as a process of its own) never share or delete each
// other's files. Removed with everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

class ScratchDir {
public:
    /// Creates a new empty folder named after prefix in the system's temporary folder.
    explicit ScratchDir(const std::string& prefix = "holdrun-test");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string string() const { return m_path.string(); }
    std::filesystem::path operator/(const std::filesystem::path& child) const { return m_path / child; }

private:
    std::filesystem::path m_path;
};

} // namespace testing_support
