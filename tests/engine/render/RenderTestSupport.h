// What the rendering tests need to know of the machine: a test that gets no OpenGL context fails,
// unless the machine cannot give it a virtual display either (no xvfb-run installed), when it skips.
#pragma once

#include "engine/core/Debug.h"

#include <cstdlib>
#include <string>

namespace render_test {

inline bool XvfbRunInstalled() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

/// The captured log, one indented line per entry: why no context or window could be made.
inline std::string LoggedLines(const engine::LogCapture& log) {
    std::string lines;
    for (const engine::LogCapture::Entry& e : log.Entries()) {
        lines += "\n  " + e.message;
    }
    return lines;
}

} // namespace render_test
