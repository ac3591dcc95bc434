// The headless game: `holdrun sim`.
#pragma once

#include <string>
#include <vector>

namespace app {

/// Runs `holdrun sim` with the arguments after "sim"; returns the process exit code.
int SimCommand(const std::vector<std::string>& args);

} // namespace app
