#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <system_error>

namespace testing_support {

ScratchDir::ScratchDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (const char* made = mkdtemp(pattern.data())) {
        m_path = made;
    }
    // Every test that asks for one writes into it: without it the test cannot mean anything.
    if (m_path.empty()) {
        ADD_FAILURE() << "could not create a scratch folder from " << pattern;
    }
}

ScratchDir::~ScratchDir() {
    if (!m_path.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
}

} // namespace testing_support
