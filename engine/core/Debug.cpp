/*
 * Sends each log message to stderr, unless the console is off, and then to the registered sinks.
 * LogCapture is a sink that registers itself for its lifetime and keeps what it receives for
 * counting. The sink list holds plain pointers and owns none of them, so a sink must be removed
 * before it is destroyed.
 */
#include "engine/core/Debug.h"

#include <algorithm>
#include <cstdio>

namespace engine {

const char* ToString(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

namespace {
std::vector<ILogSink*>& Sinks() {
    // Built on first use, so logging works even during the static initialization of other source
    // files.
    static std::vector<ILogSink*> sinks;
    return sinks;
}
bool s_consoleEnabled = true;
} // namespace

namespace Debug {

void Write(LogLevel level, std::string_view message) {
    if (s_consoleEnabled) {
        // The precision argument bounds the read, because a string_view need not end in a null
        // character.
        std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(message.size()),
                     message.data());
    }
    // A sink may remove itself while writing: the size is read again at every step.
    auto& sinks = Sinks();
    for (size_t i = 0; i < sinks.size(); ++i) {
        sinks[i]->Write(level, message);
    }
}

void Log(std::string_view message) {
    Write(LogLevel::Info, message);
}
void LogWarning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void LogError(std::string_view message) {
    Write(LogLevel::Error, message);
}

void AddSink(ILogSink* sink) {
    Sinks().push_back(sink);
}

void RemoveSink(ILogSink* sink) {
    auto& sinks = Sinks();
    // Drops every registration of this sink; one that was never added changes nothing.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void SetConsoleEnabled(bool enabled) {
    s_consoleEnabled = enabled;
}
bool IsConsoleEnabled() {
    return s_consoleEnabled;
}

} // namespace Debug

// The console state is saved before muting, so nested captures restore it correctly when destroyed
// in reverse order.
LogCapture::LogCapture(bool muteConsole) : m_restoreConsole(Debug::IsConsoleEnabled()) {
    if (muteConsole) {
        Debug::SetConsoleEnabled(false);
    }
    Debug::AddSink(this);
}

LogCapture::~LogCapture() {
    Debug::RemoveSink(this);
    Debug::SetConsoleEnabled(m_restoreConsole);
}

void LogCapture::Write(LogLevel level, std::string_view message) {
    m_entries.push_back({level, std::string(message)});
}

int LogCapture::Count(LogLevel level, std::string_view fragment) const {
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.level == level && e.message.find(fragment) != std::string::npos;
    }));
}

} // namespace engine
