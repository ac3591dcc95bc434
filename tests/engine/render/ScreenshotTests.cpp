// Screenshots as files, headless: the PNG writer and the names of screenshots in their folder.
#include "ScratchDir.h"

#include "engine/render/Screenshot.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <fstream>
#include <regex>

using namespace engine;

namespace {

/// Two by two: red, green on the top row; blue, white below.
FrameImage SmallImage() {
    // Four RGBA pixels, 2 × 2 × 4 = 16 bytes, all opaque.
    return {2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}};
}

TEST(ScreenshotTest, SavedIntoItsFolderUnderTheTimeAndFrameAsThePngOfTheImage) {
    const testing_support::ScratchDir dir{"holdrun_screenshot_files"};
    // Neither folder exists yet, so saving has to create both levels.
    const std::string folder = (dir / "Screenshots" / "deeper").string();
    Result<std::string> saved = SaveScreenshotInto(folder, SmallImage(), 42);
    ASSERT_TRUE(saved.Ok()) << saved.ErrorText();
    const std::filesystem::path path = saved.Value();
    EXPECT_EQ(path.parent_path(), std::filesystem::path(folder));
    // Eight digits, six digits, then the frame number passed in. Only the count of digits is
    // checked for the first two, as they change with the clock.
    EXPECT_TRUE(std::regex_match(path.filename().string(), std::regex(R"(HoldRun-\d{8}-\d{6}-42\.png)")))
        << path;
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 16), SmallImage().rgba) << "top row first, as given";
    stbi_image_free(data);
}

TEST(ScreenshotTest, FailuresNameWhatCouldNotBeWritten) {
    const testing_support::ScratchDir dir{"holdrun_screenshot_files"};
    const std::string blocker = (dir / "a-file").string();
    // The temporary stream closes at the end of this statement, so a regular file stands where the
    // calls below need a folder.
    std::ofstream(blocker) << "not a folder";

    Result<std::string> inFile = SaveScreenshotInto(blocker + "/Screenshots", SmallImage(), 1);
    ASSERT_FALSE(inFile.Ok());
    EXPECT_EQ(inFile.ErrorText(), "cannot create the screenshot folder " + blocker + "/Screenshots");

    const Status notWritten = WritePng(blocker + "/x.png", SmallImage());
    ASSERT_FALSE(notWritten.Ok());
    // Only this part of the message is required; more text may surround it.
    EXPECT_NE(notWritten.ErrorText().find("cannot write the screenshot " + blocker + "/x.png"),
              std::string::npos);

    FrameImage truncated = SmallImage();
    // Eight bytes cover two of the four pixels. The writer must refuse before it creates the file,
    // as the last check shows.
    truncated.rgba.resize(8);
    EXPECT_FALSE(WritePng((dir / "short.png").string(), truncated).Ok()) << "fewer bytes than pixels";
    EXPECT_FALSE(std::filesystem::exists(dir / "short.png"));
}

} // namespace
