// The headless game as a command: a run whose saves could not be written fails, with one line
// saying so.
#include "ScratchDir.h"
#include "app/Sim.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

TEST(Sim, ARunThatCouldNotWriteItsSaveExitsWithAnError) {
    testing_support::ScratchDir scratch{"holdrun-sim"};
    // A file stands where the data folder should be: nothing can be saved in it.
    const std::string dataDir = (scratch / "data").string();
    std::ofstream(dataDir) << "not a folder";

    // The careful bot wins a level within three attempts, and a win saves.
    testing::internal::CaptureStderr();
    const int exitCode = app::SimCommand({"--levels", "3", "--bot", "careful", "--data-dir", dataDir});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(err.find("holdrun sim: the game could not write its save file in " + dataDir + "\n"),
              std::string::npos)
        << err;
}

} // namespace
