// What the rendering tests need to know of the machine: a test that gets no OpenGL context fails,
// unless the machine cannot give it a virtual display either (no xvfb-run installed), when it skips.
#pragma once

#include <cstdlib>

namespace render_test {

inline bool XvfbRunInstalled() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

} // namespace render_test
