// The analytics SDK as the game sees it: events are reported into a buffer and sent on request.
// The local implementation writes each sent event as a JSON line to "analytics_events.jsonl" in
// the persistent data folder; nothing leaves the device.
#pragma once

#include "engine/sdk/SdkLogFile.h"
#include "engine/sdk/SdkParameters.h"

#include <string>
#include <vector>

namespace engine {

class IAnalyticsSdk {
public:
    virtual ~IAnalyticsSdk() = default;
    virtual void ReportEvent(const std::string& name, const SdkParameters& parameters) = 0;
    /// Sends the buffered events now.
    virtual void SendBuffer() = 0;

    static IAnalyticsSdk* Get() { return s_instance; }
    static void Install(IAnalyticsSdk* sdk) { s_instance = sdk; }

private:
    static inline IAnalyticsSdk* s_instance = nullptr;
};

class LocalAnalyticsSdk final : public IAnalyticsSdk {
public:
    /// fileName: a plain file name inside the persistent data folder.
    explicit LocalAnalyticsSdk(std::string fileName = "analytics_events.jsonl");
    ~LocalAnalyticsSdk() override;

    void ReportEvent(const std::string& name, const SdkParameters& parameters) override;
    void SendBuffer() override;
    size_t BufferedCount() const { return m_bufferedCount; }
    std::string FilePath() const;

private:
    SdkLogFile m_log;
    std::string m_buffer; ///< the buffered events' lines, each ended by a newline; kept between sends
    size_t m_bufferedCount = 0;
};

} // namespace engine
