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
constexpr size_t kRandomSuffixLength = 8;

Status Fail(const std::string& what, int code) {
    return Status::Failure(Reason(what, code));
}

/// Eight letters and digits that another process cannot guess from the name of the file.
/// Writes 8 random characters of a temporary file's name at out (no terminator).
void RandomSuffix(char* out) {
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
    for (size_t i = 0; i < kRandomSuffixLength; ++i) {
        out[i] = kChars[rng() % (sizeof kChars - 1)];
    }
}

/// A new file ".<name>.<random>.tmp" in folder, created exclusively and never through a link: an
/// existing entry of that name makes it try another name. -1 with errno set on failure. tempPath
/// keeps its capacity between saves, so a save allocates nothing for its names once warmed.
int CreateTemporaryFile(std::string_view folder, std::string_view name, std::string& tempPath) {
    tempPath.assign(folder);
    if (tempPath.back() != '/') {
        tempPath += '/';
    }
    tempPath += '.';
    tempPath.append(name);
    tempPath += '.';
    const size_t suffixAt = tempPath.size();
    tempPath.append(kRandomSuffixLength, '0');
    tempPath += ".tmp";
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        RandomSuffix(tempPath.data() + suffixAt);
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

/// The folder part of path as std::filesystem::path::parent_path gives it on POSIX ("." for a bare
/// name, "/" for a file at the root), without building a path object.
std::string_view FolderOf(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    // Separators before the file name belong to neither part; only the root keeps its own.
    const size_t end = path.find_last_not_of('/', slash);
    return end == std::string_view::npos ? path.substr(0, 1) : path.substr(0, end + 1);
}

/// The file name part of path: what follows its last separator (empty when it ends with one).
std::string_view FileNameOf(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

/// Makes a rename in the folder durable. Best effort: the rename itself has already happened.
void SyncFolder(const char* folder) {
    const int dirFd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace

Status WriteAtomically(const std::string& path, std::span<const uint8_t> bytes) {
    const std::string_view name = FileNameOf(path);
    if (name.empty()) {
        return Status::Failure("cannot write '" + path + "': no file name");
    }
    // Kept between calls: the save on every win builds its names without allocating.
    static thread_local std::string folder;
    static thread_local std::string temp;
    folder.assign(FolderOf(path));
    const int fd = CreateTemporaryFile(folder, name, temp);
    if (fd < 0) {
        return Fail("cannot create a temporary file in " + folder, errno);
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
    SyncFolder(folder.c_str());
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
    SyncFolder(std::string(FolderOf(to)).c_str());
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
