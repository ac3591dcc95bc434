// The engine log: info, warning and error lines through one replaceable set of sinks, so tests
// can read what was logged and the game can route it elsewhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* ToString(LogLevel level);

class ILogSink {
public:
    virtual ~ILogSink() = default;
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

namespace Debug {
void Log(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
void Write(LogLevel level, std::string_view message);

/// Sinks are not owned; remove a sink before it dies. Main thread only.
void AddSink(ILogSink* sink);
void RemoveSink(ILogSink* sink);
/// The console sink (stderr) is on by default.
void SetConsoleEnabled(bool enabled);
bool IsConsoleEnabled();
} // namespace Debug

/// Collects log lines while it lives, and keeps them off the console. For tests and tools.
class LogCapture final : public ILogSink {
public:
    struct Entry {
        LogLevel level;
        std::string message;
    };

    explicit LogCapture(bool muteConsole = true);
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(LogLevel level, std::string_view message) override;

    const std::vector<Entry>& Entries() const { return m_entries; }
    /// Number of entries of the level whose text contains the fragment.
    int Count(LogLevel level, std::string_view fragment = {}) const;
    bool Contains(LogLevel level, std::string_view fragment) const { return Count(level, fragment) > 0; }
    void Clear() { m_entries.clear(); }

private:
    std::vector<Entry> m_entries;
    bool m_restoreConsole;
};

} // namespace engine
