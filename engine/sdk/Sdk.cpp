#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Time.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/SocialSdk.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine {

namespace {

std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buf[64]; // wide enough for any int the fields could hold
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return buf;
}

} // namespace

std::string SdkLogFile::Path() const {
    if (!FileSystem::IsPlainFileName(m_fileName)) {
        return {};
    }
    return FileSystem::Join(Application::PersistentDataPath(), m_fileName);
}

const std::string& SdkLogFile::CachedPath() {
    const std::string& folder = Application::PersistentDataPath();
    if (!m_pathMade || folder != m_pathFolder) {
        m_pathFolder = folder;
        m_path = Path();
        m_pathMade = true;
    }
    return m_path;
}

void SdkLogFile::Append(const std::vector<std::string>& lines) {
    m_text.clear();
    for (const std::string& line : lines) {
        m_text += line;
        m_text += '\n';
    }
    WriteText();
}

void SdkLogFile::AppendLine(const std::string& line) {
    m_text.assign(line);
    m_text += '\n';
    WriteText();
}

void SdkLogFile::WriteText() {
    const std::string& path = CachedPath();
    const Status appended = path.empty() ? Status::Failure("'" + m_fileName + "' is not a plain file name")
                                         : FileSystem::AppendToRegularFile(path, m_text);
    if (appended) {
        return;
    }
    if (!m_refusalReported) {
        m_refusalReported = true;
        Debug::LogWarning("Cannot write the SDK log (" + appended.ErrorText() + "); its events are dropped");
    }
}

std::string SdkLogLine(const std::string& sdk, const std::string& name, const SdkParameters& parameters,
                       const float* valueToSum) {
    nlohmann::ordered_json line;
    line["time"] = UtcNow();
    line["sdk"] = sdk;
    line["name"] = name;
    if (valueToSum) {
        line["valueToSum"] = *valueToSum;
    }
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& [key, value] : parameters.Entries()) {
        std::visit([&](const auto& v) { params[key] = v; }, value);
    }
    line["parameters"] = std::move(params);
    return line.dump();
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

void LocalSocialSdk::Append(const std::string& line) {
    m_log.AppendLine(line);
}

void LocalSocialSdk::Init(std::function<void()> onInitComplete) {
    m_onInitComplete = std::move(onInitComplete);
    m_initRequested = true;
    m_requestFrame = Time::FrameCount();
    Append(SdkLogLine("social", "init", {}));
}

void LocalSocialSdk::PollEvents() {
    if (!m_initRequested || m_initialized || Time::FrameCount() <= m_requestFrame) {
        return;
    }
    m_initialized = true;
    m_initRequested = false;
    if (auto done = std::move(m_onInitComplete)) {
        done();
    }
}

void LocalSocialSdk::ActivateApp() {
    Append(SdkLogLine("social", "activate_app", {}));
}

void LocalSocialSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                                 const SdkParameters& parameters) {
    Append(SdkLogLine("social", name, parameters, valueToSum ? &*valueToSum : nullptr));
}

LocalAnalyticsSdk::LocalAnalyticsSdk(std::string fileName) : m_log(std::move(fileName)) {}

LocalAnalyticsSdk::~LocalAnalyticsSdk() {
    SendBuffer();
    if (IAnalyticsSdk::Get() == this) {
        IAnalyticsSdk::Install(nullptr);
    }
}

std::string LocalAnalyticsSdk::FilePath() const {
    return m_log.Path();
}

void LocalAnalyticsSdk::ReportEvent(const std::string& name, const SdkParameters& parameters) {
    m_buffer.push_back(SdkLogLine("analytics", name, parameters));
}

void LocalAnalyticsSdk::SendBuffer() {
    if (m_buffer.empty()) {
        return;
    }
    m_log.Append(m_buffer);
    m_buffer.clear();
}

} // namespace engine
