#include "ScratchDir.h"

#include <gtest/gtest.h>

namespace testing_support {

ScratchDir::ScratchDir(const std::string& prefix) : m_folder(prefix) {
    // Every test that asks for one writes into it: without it the test cannot mean anything.
    if (m_folder.Path().empty()) {
        ADD_FAILURE() << "could not create a scratch folder named " << prefix << "-XXXXXX";
    }
}

} // namespace testing_support
