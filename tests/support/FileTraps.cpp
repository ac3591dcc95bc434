/*
 * Writes a decoy file and later compares it with freshly built content, and swaps the process's
 * file size limit and SIGXFSZ handler for the lifetime of an object.
 */
#include "FileTraps.h"

#include "engine/core/FileSystem.h"

#include <gtest/gtest.h>

#include <csignal>
#include <utility>

namespace testing_support {

namespace {
// Longer than any file the game writes, so a write through a link shows as changed content.
std::string DecoyContent() {
    std::string text = "decoy: the game must never write this file\n";
    // Whole 16-byte blocks follow the 43-byte first line, so the text ends at 43 + 74 * 16 = 1227
    // bytes.
    while (text.size() < 1221) {
        text += "0123456789abcdef";
    }
    return text;
}
} // namespace

Decoy::Decoy(std::filesystem::path path) : m_path(std::move(path)) {
    EXPECT_TRUE(engine::FileSystem::WriteAtomically(m_path.string(), DecoyContent())) << m_path;
}

bool Decoy::Untouched() const {
    const engine::Result<std::string> text = engine::FileSystem::ReadText(m_path.string());
    // A failed read counts as touched, so a deleted decoy also gives false.
    return text && text.Value() == DecoyContent();
}

void Decoy::PlantSymlink(const std::filesystem::path& linkPath) const {
    std::error_code ec;
    std::filesystem::create_symlink(m_path, linkPath, ec);
    EXPECT_FALSE(ec) << "cannot plant a link at " << linkPath << ": " << ec.message();
}

FileSizeLimit::FileSizeLimit(rlim_t maxBytes) {
    getrlimit(RLIMIT_FSIZE, &m_previous);
    // Ignored before the limit drops, because the signal's default action ends the process.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_previous;
    // Only the soft limit changes, so the destructor can raise it again without privileges.
    limit.rlim_cur = maxBytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0) << "cannot limit file sizes";
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_previousHandler);
}

} // namespace testing_support
