// The application: product name, persistent data folder, target frame rate, opening addresses and
// network reachability. The platform layer (engine/platform) plugs in the real browser; without it
// the values are headless ones.
#pragma once

#include "engine/core/ProjectSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum class NetworkReachability : int32_t {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

/// What the platform layer provides to Application.
class IPlatformServices {
public:
    virtual ~IPlatformServices() = default;
    /// Hands a checked address to the platform's browser or store; false if that failed.
    virtual bool OpenURL(const std::string& url) = 0;
    /// Whether the device is online; the real platform asks the machine's network interfaces.
    virtual NetworkReachability InternetReachability();
};

class Application {
public:
    static const std::string& ProductName();
    /// XDG data home + "/HoldRun" (created on first use) unless overridden.
    static const std::string& PersistentDataPath();
    /// Overrides the persistent folder; an empty path restores the default.
    static void SetPersistentDataPath(std::string path);
    /// The content folder the game reads.
    static const std::string& DataPath();
    static void SetDataPath(std::string path);
    /// The read-only data folder shipped with the game (content + "/StreamingAssets").
    static std::string StreamingAssetsPath();

    /// Frames per second the real loop aims for; -1: as fast as the display presents.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    static constexpr size_t kMaxURLLength = 2048; ///< bytes

    /// Opens web, mail and app-store addresses (http, https, mailto, market, itms-apps); anything
    /// else (file or script addresses, say) is refused with one warning. True when it was handed on.
    static bool OpenURL(const std::string& url);
    static bool IsOpenableURL(const std::string& url);
    /// Why OpenURL would refuse the address, or null when it would open it. Web and store
    /// addresses need "scheme://host"; mail addresses may set only the subject, body, cc and bcc
    /// fields; no address is longer than kMaxURLLength, has invalid UTF-8, a control character
    /// or a bidirectional formatting character.
    static const char* URLRefusalReason(std::string_view url);
    /// The platform's answer. Without a platform (headless runs and tests, a simulated device) it is
    /// a local network, so a simulation plays the same on every machine it runs on.
    static NetworkReachability InternetReachability();
    /// The machine's own answer: reachable over a local network when a non-loopback interface is up
    /// and running.
    static NetworkReachability DeviceReachability();
    /// Ends the real loop after the current frame.
    static void Quit();

    static void SetPlatformServices(IPlatformServices* services);

private:
    friend class Engine;
    static void ResetForEngine(const ProjectSettings& settings);
};

} // namespace engine
