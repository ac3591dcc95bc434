// The application: product name, persistent data folder, target frame rate, quality levels, the
// screen and its safe area, opening addresses and network reachability. The platform layer
// (engine/platform) plugs in the real window and browser; without it the values are headless ones.
#pragma once

#include "engine/core/Callback.h"
#include "engine/core/Math.h"
#include "engine/core/ProjectSettings.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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
};

class Application {
public:
    static const std::string& productName();
    /// XDG data home + "/HoldRun" (created on first use) unless overridden.
    static const std::string& persistentDataPath();
    /// Overrides the persistent folder; an empty path restores the default.
    static void SetPersistentDataPath(std::string path);
    /// The content folder the game reads.
    static const std::string& dataPath();
    static void SetDataPath(std::string path);
    /// The read-only data folder shipped with the game (content + "/StreamingAssets").
    static std::string streamingAssetsPath();

    /// Frames per second the real loop aims for; -1: as fast as the display presents.
    static int targetFrameRate();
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
    /// Reachable over a local network when a non-loopback interface is up with an address.
    static NetworkReachability internetReachability();
    /// Ends the real loop after the current frame.
    static void Quit();

    static void SetPlatformServices(IPlatformServices* services);

private:
    friend class Engine;
    static void ResetForEngine(const ProjectSettings& settings);
};

class QualitySettings {
public:
    static int GetQualityLevel();
    /// Index into the project's quality levels (clamped); raises qualityLevelChanged.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    static std::vector<std::string> names();
    static const QualityLevel& current();
    /// (new index, applyExpensiveChanges)
    static Callback<int, bool> qualityLevelChanged;

private:
    friend class Application;
    static int s_level;
};

/// The drawable area in pixels; origin bottom-left, y up.
class Screen {
public:
    static int width() { return s_width; }
    static int height() { return s_height; }
    /// The part of the screen not covered by notches and rounded corners (the whole window on desktop).
    static Rect safeArea() { return s_safeArea; }
    static float dpi() { return s_dpi; }
    /// Set by the platform layer when the window size changes.
    static void SetSize(int width, int height);
    static void SetSafeArea(const Rect& area) { s_safeArea = area; }
    static void SetDpi(float dpi) { s_dpi = dpi; }

private:
    static int s_width;
    static int s_height;
    static Rect s_safeArea;
    static float s_dpi;
};

} // namespace engine
