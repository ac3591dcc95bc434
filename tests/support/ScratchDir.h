// A folder of its own for one test: unique to the process and the moment, so tests that run
// side by side (CTest starts each case as a process of its own) never share or delete each
// other's files. Removed with everything in it when the object goes.
#pragma once

#include "engine/core/FileSystem.h"

#include <filesystem>
#include <string>

namespace testing_support {

class ScratchDir {
public:
    /// Creates a new empty folder named after prefix in the system's temporary folder; a test that
    /// cannot have one fails.
    explicit ScratchDir(const std::string& prefix = "holdrun-test");

    std::filesystem::path path() const { return m_folder.Path(); }
    const std::string& string() const { return m_folder.Path(); }
    std::filesystem::path operator/(const std::filesystem::path& child) const { return path() / child; }

private:
    engine::FileSystem::TemporaryFolder m_folder;
};

} // namespace testing_support
