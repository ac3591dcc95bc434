// A platform that records the addresses Application::OpenURL hands to it, in place of a browser.
#pragma once

#include "engine/core/Application.h"

#include <string>
#include <vector>

namespace testing_support {

class RecordingPlatform final : public engine::IPlatformServices {
public:
    bool OpenURL(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

} // namespace testing_support
