// The social network's SDK as the game sees it: asynchronous initialisation, app activation and
// app-event logging. The local implementation sends nothing anywhere: it writes what it receives
// as JSON lines to "social_events.jsonl" in the persistent data folder, so a developer can see
// exactly what would have left the device.
#pragma once

#include "engine/core/Engine.h"
#include "engine/sdk/SdkLogFile.h"
#include "engine/sdk/SdkParameters.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class ISocialSdk {
public:
    virtual ~ISocialSdk() = default;
    virtual bool IsInitialized() const = 0;
    /// Starts initialising; onInitComplete runs on a later frame, when it has completed.
    virtual void Init(std::function<void()> onInitComplete) = 0;
    /// Reports an app start or resume.
    virtual void ActivateApp() = 0;
    virtual void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                             const SdkParameters& parameters) = 0;

    /// The installed SDK, or null.
    static ISocialSdk* Get() { return s_instance; }
    static void Install(ISocialSdk* sdk) { s_instance = sdk; }

private:
    static inline ISocialSdk* s_instance = nullptr;
};

/// Completes an initialisation on the frame after it was asked for (its PollEvents step), and
/// logs every call to its file.
class LocalSocialSdk final : public ISocialSdk, public EngineSystem {
public:
    /// fileName: a plain file name inside the persistent data folder.
    explicit LocalSocialSdk(std::string fileName = "social_events.jsonl");
    ~LocalSocialSdk() override;

    bool IsInitialized() const override { return m_initialized; }
    void Init(std::function<void()> onInitComplete) override;
    void ActivateApp() override;
    void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                     const SdkParameters& parameters) override;

    SystemRank Rank() const override { return SystemRank::Services; }
    void PollEvents() override;
    std::string FilePath() const;

private:
    void Append(std::string_view name, const SdkParameters& parameters, const float* valueToSum = nullptr);

    SdkLogFile m_log;
    bool m_initialized = false;
    bool m_initRequested = false;
    int64_t m_requestFrame = 0;
    std::function<void()> m_onInitComplete;
};

} // namespace engine
