// Stand-ins for the two outside SDKs that record every call, for the analytics tests.
#pragma once

#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/SocialSdk.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

/// Initialises only when the test says so (CompleteInit), as a slow real SDK would.
class RecordingSocialSdk final : public engine::ISocialSdk {
public:
    // Passes itself to Install, and the destructor passes null, so the installed pointer does not
    // outlive the recorder.
    RecordingSocialSdk() { Install(this); }
    ~RecordingSocialSdk() override { Install(nullptr); }

    bool IsInitialized() const override { return initialized; }
    // Keeps the callback instead of running it, so IsInitialized stays false until the test calls
    // CompleteInit. A second Init before that replaces the waiting callback.
    void Init(std::function<void()> onInitComplete) override {
        calls.push_back("init");
        pending = std::move(onInitComplete);
    }
    void ActivateApp() override { calls.push_back("activate"); }
    void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                     const engine::SdkParameters& parameters) override {
        // One event adds an entry to all three lists. events and valuesToSum grow together, so the
        // same index in both means the same event; an event without a value stores an empty
        // optional.
        calls.push_back("event:" + name);
        events.emplace_back(name, parameters);
        valuesToSum.push_back(valueToSum);
    }
    void CompleteInit() {
        // Set before the callback runs, so code inside it already sees IsInitialized return true.
        initialized = true;
        // Moved to a local first, so a callback that calls Init again does not overwrite the
        // function being run. Without an earlier Init the function is empty and nothing is called.
        if (auto done = std::move(pending)) {
            done();
        }
    }

    bool initialized = false;
    std::function<void()> pending;
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, engine::SdkParameters>> events;
    std::vector<std::optional<float>> valuesToSum;
};

class RecordingAnalyticsSdk final : public engine::IAnalyticsSdk {
public:
    RecordingAnalyticsSdk() { Install(this); }
    ~RecordingAnalyticsSdk() override { Install(nullptr); }

    void ReportEvent(const std::string& name, const engine::SdkParameters& parameters) override {
        calls.push_back("event:" + name);
        events.emplace_back(name, parameters);
    }
    // Shares the list with the events, so a test can check what was reported before the send:
    // "event:a", "send".
    void SendBuffer() override { calls.push_back("send"); }

    std::vector<std::string> calls;
    std::vector<std::pair<std::string, engine::SdkParameters>> events;
};

/// The names of the recorded events, in order.
inline std::vector<std::string>
EventNames(const std::vector<std::pair<std::string, engine::SdkParameters>>& events) {
    std::vector<std::string> names;
    for (const auto& e : events) {
        names.push_back(e.first);
    }
    return names;
}

// Gives -999 both for an absent key and for a value of another type, as nothing is converted: a
// stored bool true reads as -999, not 1.
inline int64_t IntParam(const engine::SdkParameters& p, const std::string& key) {
    const engine::SdkValue* v = p.Find(key);
    return v && std::holds_alternative<int64_t>(*v) ? std::get<int64_t>(*v) : -999;
}
inline std::string StringParam(const engine::SdkParameters& p, const std::string& key) {
    const engine::SdkValue* v = p.Find(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "<missing>";
}
// Returns an int to keep three cases apart: 1 for true, 0 for false, -1 for absent or not a bool.
inline int BoolParam(const engine::SdkParameters& p, const std::string& key) {
    const engine::SdkValue* v = p.Find(key);
    return v && std::holds_alternative<bool>(*v) ? (std::get<bool>(*v) ? 1 : 0) : -1;
}
inline std::vector<std::string> Keys(const engine::SdkParameters& p) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : p.Entries()) {
        keys.push_back(k);
    }
    return keys;
}

} // namespace testing_support
