/*
 * Turns SDK events into JSON, one object per line, and appends them to log files in the persistent
 * data folder. AppendSdkLogLine builds the line for every route. The social SDK writes each event
 * at once through SdkLogFile::AppendEvent, while the analytics SDK gathers finished lines in a
 * buffer and hands them over as one text when it is sent or destroyed. Both routes end in
 * SdkLogFile::Write, which drops what it cannot write. The social SDK also needs PollEvents to be
 * called, since that is where its initialization completes.
 */
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Time.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/SocialSdk.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine {

namespace {

/// Appends the current UTC time as "YYYY-MM-DDTHH:MM:SS.mmmZ".
void AppendUtcNow(std::string& out) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps just the part below a second: 1234567 ms since the epoch gives 567.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    // gmtime_r fills the caller's struct, whereas gmtime returns a shared one that another thread
    // could overwrite.
    gmtime_r(&seconds, &utc);
    char buf[64]; // wide enough for any int the fields could hold
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                                static_cast<int>(millis));
    // snprintf returns the length it wanted to write, or a negative number on error, so the clamp
    // to 0..63 keeps the append inside buf. A normal timestamp is 24 characters long.
    out.append(buf, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1)));
}

/// Appends text as a JSON string, as nlohmann's dump writes it. Plain ASCII (the keys, names and
/// values of this game's events) is copied as it stands; anything else (escapes, UTF-8, which
/// the JSON library also validates) goes through the library, so the bytes stay its own.
void AppendJsonString(std::string& out, std::string_view text) {
    // Where char is signed, UTF-8 bytes are negative; the cast makes the range test work on 128 to
    // 255 instead.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
    });
    if (!plain) {
        // With its default settings dump throws on invalid UTF-8, so names, keys and text values
        // have to be valid.
        out += nlohmann::ordered_json(std::string(text)).dump();
        return;
    }
    out += '"';
    out.append(text);
    out += '"';
}

void AppendJsonValue(std::string& out, const SdkValue& value) {
    if (const int64_t* number = std::get_if<int64_t>(&value)) {
        // The longest int64_t, -9223372036854775808, takes 20 characters, so the conversion fits.
        char buf[24];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *number);
        out.append(buf, ec == std::errc() ? end : buf);
    } else if (const bool* flag = std::get_if<bool>(&value)) {
        out += *flag ? "true" : "false";
    } else {
        AppendJsonString(out, std::get<std::string>(value));
    }
}

} // namespace

// An empty result means that the file name was refused; Write treats it as a failure.
std::string SdkLogFile::Path() const {
    if (!FileSystem::IsPlainFileName(m_fileName)) {
        return {};
    }
    return FileSystem::Join(Application::PersistentDataPath(), m_fileName);
}

// The path is rebuilt only when the persistent data folder changes. A refused name is cached as an
// empty path too, which is why m_pathMade, and not an empty m_path, tells whether it has been
// built.
const std::string& SdkLogFile::CachedPath() {
    const std::string& folder = Application::PersistentDataPath();
    if (!m_pathMade || folder != m_pathFolder) {
        m_pathFolder = folder;
        m_path = Path();
        m_pathMade = true;
    }
    return m_path;
}

void SdkLogFile::AppendEvent(std::string_view sdk, std::string_view name, const SdkParameters& parameters,
                             const float* valueToSum) {
    m_text.clear();
    AppendSdkLogLine(m_text, sdk, name, parameters, valueToSum);
    // The newline goes into the same append as its event, so the line is not written in two
    // pieces.
    m_text += '\n';
    Write(m_text);
}

void SdkLogFile::AppendText(const std::string& text) {
    Write(text);
}

// Text that fails to be written is neither kept nor retried, but the next call tries the file
// again. Only the first failure of this object is logged, so a lasting problem does not repeat the
// warning for each event.
void SdkLogFile::Write(const std::string& text) {
    const std::string& path = CachedPath();
    const Status appended = path.empty() ? Status::Failure("'" + m_fileName + "' is not a plain file name")
                                         : FileSystem::AppendToRegularFile(path, text);
    if (appended) {
        return;
    }
    if (!m_refusalReported) {
        m_refusalReported = true;
        Debug::LogWarning("Cannot write the SDK log (" + appended.ErrorText() + "); its events are dropped");
    }
}

void AppendSdkLogLine(std::string& out, std::string_view sdk, std::string_view name,
                      const SdkParameters& parameters, const float* valueToSum) {
    // The same bytes as an ordered nlohmann object dumped compactly, written straight into out.
    out += "{\"time\":\"";
    AppendUtcNow(out);
    out += "\",\"sdk\":";
    AppendJsonString(out, sdk);
    out += ",\"name\":";
    AppendJsonString(out, name);
    // A null pointer leaves the key out altogether. Widening to double shows in the output: 0.1f
    // is written as 0.10000000149011612, and NaN becomes null.
    if (valueToSum) {
        // The library writes the number (stored as a double), NaN and infinities as it does.
        out += ",\"valueToSum\":";
        out += nlohmann::ordered_json(*valueToSum).dump();
    }
    out += ",\"parameters\":{";
    bool first = true;
    for (const auto& [key, value] : parameters.Entries()) {
        if (!first) {
            out += ',';
        }
        first = false;
        AppendJsonString(out, key);
        out += ':';
        AppendJsonValue(out, value);
    }
    out += "}}";
}

std::string SdkLogLine(const std::string& sdk, const std::string& name, const SdkParameters& parameters,
                       const float* valueToSum) {
    std::string line;
    AppendSdkLogLine(line, sdk, name, parameters, valueToSum);
    return line;
}

LocalSocialSdk::LocalSocialSdk(std::string fileName) : m_log(std::move(fileName)) {}

LocalSocialSdk::~LocalSocialSdk() {
    if (ISocialSdk::Get() == this) {
        ISocialSdk::Install(nullptr);
    }
}

std::string LocalSocialSdk::FilePath() const {
    return m_log.Path();
}

void LocalSocialSdk::Append(std::string_view name, const SdkParameters& parameters, const float* valueToSum) {
    m_log.AppendEvent("social", name, parameters, valueToSum);
}

void LocalSocialSdk::Init(std::function<void()> onInitComplete) {
    m_onInitComplete = std::move(onInitComplete);
    m_initRequested = true;
    m_requestFrame = Time::FrameCount();
    Append("init", {});
}

// Completion needs a later frame than the request: after Init in frame 10 the callback runs in
// frame 11 at the earliest, never inside Init itself.
void LocalSocialSdk::PollEvents() {
    if (!m_initRequested || m_initialized || Time::FrameCount() <= m_requestFrame) {
        return;
    }
    m_initialized = true;
    m_initRequested = false;
    // The callback is moved to a local first, so it can safely replace m_onInitComplete while it
    // is running.
    if (auto done = std::move(m_onInitComplete)) {
        done();
    }
}

void LocalSocialSdk::ActivateApp() {
    Append("activate_app", {});
}

void LocalSocialSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                                 const SdkParameters& parameters) {
    // The pointer refers to this call's own parameter, so it must not be kept after Append
    // returns.
    Append(name, parameters, valueToSum ? &*valueToSum : nullptr);
}

LocalAnalyticsSdk::LocalAnalyticsSdk(std::string fileName) : m_log(std::move(fileName)) {}

// Sends what was reported since the last SendBuffer, which would otherwise be lost with the
// buffer.
LocalAnalyticsSdk::~LocalAnalyticsSdk() {
    SendBuffer();
    if (IAnalyticsSdk::Get() == this) {
        IAnalyticsSdk::Install(nullptr);
    }
}

std::string LocalAnalyticsSdk::FilePath() const {
    return m_log.Path();
}

// The line is built here and not on sending, so its time is that of the report.
void LocalAnalyticsSdk::ReportEvent(const std::string& name, const SdkParameters& parameters) {
    AppendSdkLogLine(m_buffer, "analytics", name, parameters);
    m_buffer += '\n';
    ++m_bufferedCount;
}

// The buffer is emptied whether or not the write succeeded, so events that could not be written
// are not sent again.
void LocalAnalyticsSdk::SendBuffer() {
    if (m_buffer.empty()) {
        return;
    }
    m_log.AppendText(m_buffer);
    m_buffer.clear();
    m_bufferedCount = 0;
}

} // namespace engine
