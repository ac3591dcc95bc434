#include "engine/core/Application.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ifaddrs.h>
#include <net/if.h>

namespace engine {

namespace {
std::string s_productName = "HoldRun";
std::string s_persistentOverride;
std::string s_persistentPath;
std::string s_dataPath = "content";
int s_targetFrameRate = -1;
IPlatformServices* s_platform = nullptr;

std::string DefaultPersistentPath() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        base = ".";
    }
    return base + "/" + s_productName;
}
} // namespace

const std::string& Application::productName() {
    return s_productName;
}

const std::string& Application::persistentDataPath() {
    if (s_persistentPath.empty()) {
        s_persistentPath = s_persistentOverride.empty() ? DefaultPersistentPath() : s_persistentOverride;
        if (!FileSystem::CreateDirectories(s_persistentPath)) {
            Debug::LogWarning("Cannot create the persistent data folder " + s_persistentPath);
        }
    }
    return s_persistentPath;
}

void Application::SetPersistentDataPath(std::string path) {
    s_persistentOverride = std::move(path);
    s_persistentPath.clear();
}

const std::string& Application::dataPath() {
    return s_dataPath;
}

void Application::SetDataPath(std::string path) {
    s_dataPath = std::move(path);
}

std::string Application::streamingAssetsPath() {
    return FileSystem::Join(s_dataPath, "StreamingAssets");
}

int Application::targetFrameRate() {
    return s_targetFrameRate;
}

void Application::SetTargetFrameRate(int framesPerSecond) {
    s_targetFrameRate = framesPerSecond;
}

bool Application::IsOpenableURL(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (const char* allowed : {"http", "https", "mailto", "market", "itms-apps"}) {
        if (scheme == allowed) {
            // Control characters never belong in an address handed to another program.
            return std::none_of(url.begin(), url.end(),
                                [](unsigned char c) { return c < 0x20 || c == 0x7F; });
        }
    }
    return false;
}

bool Application::OpenURL(const std::string& url) {
    if (!IsOpenableURL(url)) {
        Debug::LogWarning("OpenURL refused an address that is not a web, mail or store address: " + url);
        return false;
    }
    if (!s_platform) {
        Debug::Log("OpenURL (no platform to open it): " + url);
        return false;
    }
    return s_platform->OpenURL(url);
}

NetworkReachability Application::internetReachability() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return NetworkReachability::NotReachable;
    }
    bool up = false;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) &&
            !(a->ifa_flags & IFF_LOOPBACK)) {
            up = true;
            break;
        }
    }
    freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

void Application::Quit() {
    if (Engine* engine = Engine::Current()) {
        engine->RequestQuit();
    }
}

void Application::SetPlatformServices(IPlatformServices* services) {
    s_platform = services;
}

void Application::ResetForEngine(const ProjectSettings& settings) {
    s_productName = settings.productName;
    s_targetFrameRate = -1;
    s_persistentPath.clear();
    QualitySettings::s_level = std::clamp(settings.defaultQualityLevel, 0,
                                          std::max(0, static_cast<int>(settings.qualityLevels.size()) - 1));
}

int QualitySettings::s_level = 0;
Callback<int, bool> QualitySettings::qualityLevelChanged;

int QualitySettings::GetQualityLevel() {
    return s_level;
}

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
    const int count = static_cast<int>(ProjectSettings::Current().qualityLevels.size());
    if (count == 0) {
        return;
    }
    s_level = std::clamp(index, 0, count - 1);
    qualityLevelChanged.Invoke(s_level, applyExpensiveChanges);
}

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> result;
    for (const QualityLevel& level : ProjectSettings::Current().qualityLevels) {
        result.push_back(level.name);
    }
    return result;
}

const QualityLevel& QualitySettings::current() {
    static const QualityLevel kNone{"Default"};
    const auto& levels = ProjectSettings::Current().qualityLevels;
    return levels.empty() ? kNone
                          : levels[static_cast<size_t>(std::clamp(s_level, 0, int(levels.size()) - 1))];
}

int Screen::s_width = 540;
int Screen::s_height = 960;
Rect Screen::s_safeArea{0, 0, 540, 960};
float Screen::s_dpi = 96.f;

void Screen::SetSize(int width, int height) {
    const bool safeWasWhole = s_safeArea == Rect{0, 0, float(s_width), float(s_height)};
    s_width = width;
    s_height = height;
    if (safeWasWhole) {
        s_safeArea = Rect{0, 0, float(width), float(height)};
    }
}

} // namespace engine
