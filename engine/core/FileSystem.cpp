#include "engine/core/FileSystem.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine::FileSystem {

namespace {

/// "what: <system reason>", as the reason of a failure.
std::string Reason(const std::string& what, int code) {
    return what + ": " + std::strerror(code);
}

} // namespace

Result<std::string> ReadText(const std::string& path) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Result<std::string>::Failure(Reason("cannot read " + path, errno ? errno : ENOENT));
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        return Result<std::string>::Failure(Reason("cannot read " + path, errno ? errno : EIO));
    }
    return ss.str();
}

Result<std::vector<uint8_t>> ReadBytes(const std::string& path) {
    Result<std::string> text = ReadText(path);
    if (!text) {
        return Result<std::vector<uint8_t>>::Failure(text.Errors());
    }
    return std::vector<uint8_t>(text.Value().begin(), text.Value().end());
}

namespace {

/// Tries with fresh names when a name is taken; more than a few in a row means something is wrong.
constexpr int kTemporaryNameAttempts = 32;

Status Fail(const std::string& what, int code) {
    return Status::Failure(Reason(what, code));
}

/// Eight letters and digits that another process cannot guess from the name of the file.
std::string RandomSuffix() {
    static thread_local std::mt19937_64 rng = [] {
        uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                        (static_cast<uint64_t>(::getpid()) << 32);
        try {
            std::random_device device;
            seed ^= (static_cast<uint64_t>(device()) << 32) | device();
        } catch (...) {
            // No system entropy source: the clock and the process id still make names unique
            // enough, and exclusive creation keeps a guessed name harmless.
        }
        return std::mt19937_64(seed);
    }();
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(8, '0');
    for (char& c : suffix) {
        c = kChars[rng() % (sizeof kChars - 1)];
    }
    return suffix;
}

/// A new file ".<name>.<random>.tmp" in folder, created exclusively and never through a link: an
/// existing entry of that name makes it try another name. -1 with errno set on failure.
int CreateTemporaryFile(const std::filesystem::path& folder, const std::string& name, std::string& tempPath) {
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        tempPath = (folder / ("." + name + "." + RandomSuffix() + ".tmp")).string();
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

/// Every byte, or false with errno set.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            errno = EIO; // no progress and no error: give up rather than spin
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

std::filesystem::path FolderOf(const std::string& path) {
    const std::filesystem::path p(path);
    return p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
}

/// Makes a rename in the folder durable. Best effort: the rename itself has already happened.
void SyncFolder(const std::filesystem::path& folder) {
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace

Status WriteAtomically(const std::string& path, std::span<const uint8_t> bytes) {
    const std::filesystem::path target(path);
    if (!target.has_filename()) {
        return Status::Failure("cannot write '" + path + "': no file name");
    }
    const std::filesystem::path folder = FolderOf(path);
    std::string temp;
    const int fd = CreateTemporaryFile(folder, target.filename().string(), temp);
    if (fd < 0) {
        return Fail("cannot create a temporary file in " + folder.string(), errno);
    }
    // Any failure from here removes the temporary file; errno is taken before the clean-up.
    auto abandon = [&](const std::string& what, int code) {
        ::unlink(temp.c_str());
        return Fail(what, code);
    };
    if (!WriteAll(fd, bytes.data(), bytes.size())) {
        const int code = errno;
        ::close(fd);
        return abandon("cannot write " + temp, code);
    }
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        return abandon("cannot flush " + temp, code);
    }
    if (::close(fd) != 0) {
        return abandon("cannot close " + temp, errno);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        return abandon("cannot replace " + path, errno);
    }
    SyncFolder(folder);
    return {};
}

Status WriteAtomically(const std::string& path, const std::string& text) {
    return WriteAtomically(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

Status AppendToRegularFile(const std::string& path, std::string_view bytes) {
    // O_NONBLOCK: a pipe planted under the name must not hang the game until someone reads it.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == ELOOP) {
            return Status::Failure(path + " is a symbolic link");
        }
        return Fail("cannot open " + path, errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        return Fail("cannot examine " + path, code);
    }
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1) {
        ::close(fd);
        return Status::Failure(
            path + (S_ISREG(info.st_mode) ? " has other names (hard links)" : " is not a regular file"));
    }
    const bool written = WriteAll(fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const int code = errno;
    if (::close(fd) != 0 && written) {
        return Fail("cannot close " + path, errno);
    }
    if (!written) {
        return Fail("cannot write " + path, code);
    }
    return {};
}

Status Rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return Fail("cannot rename " + from + " to " + to, errno);
    }
    SyncFolder(FolderOf(to));
    return {};
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) {
            return false;
        }
    }
    return true;
}

bool CreateDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return !ec && std::filesystem::is_directory(path, ec);
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::string Join(const std::string& a, const std::string& b) {
    if (a.empty()) {
        return b;
    }
    return (std::filesystem::path(a) / b).string();
}

std::string BareName(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return std::string(file.substr(0, file.find('.')));
}

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) {
        base = "/tmp";
    }
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (const char* made = mkdtemp(pattern.data())) {
        m_path = made;
    }
}

TemporaryFolder::~TemporaryFolder() {
    if (!m_path.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
}

} // namespace engine::FileSystem
