/*
 * Keeps the application's settings in process-wide variables and answers queries about them. The
 * persistent folder is resolved and created on first request, then cached until the override
 * changes or an engine resets the state. Reachability is read from the machine's network
 * interfaces, and quitting is passed to the current engine.
 */
#include "engine/core/Application.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/FileSystem.h"

#include <algorithm>
#include <cstdlib>
#include <ifaddrs.h>
#include <net/if.h>

namespace engine {

namespace {
std::string s_productName = "HoldRun";
std::string s_persistentOverride;
// Cached result; empty means not resolved yet.
std::string s_persistentPath;
std::string s_dataPath = "content";
int s_targetFrameRate = -1;

std::string DefaultPersistentPath() {
    std::string base;
    // A variable that is set but empty counts as unset, so the choice falls through to HOME and
    // then to the working directory.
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

const std::string& Application::ProductName() {
    return s_productName;
}

const std::string& Application::PersistentDataPath() {
    if (s_persistentPath.empty()) {
        s_persistentPath = s_persistentOverride.empty() ? DefaultPersistentPath() : s_persistentOverride;
        // Failure only logs: the path stays cached and is returned anyway, so creation isn't
        // retried until the cache is cleared.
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

const std::string& Application::DataPath() {
    return s_dataPath;
}

void Application::SetDataPath(std::string path) {
    s_dataPath = std::move(path);
}

std::string Application::StreamingAssetsPath() {
    return FileSystem::Join(s_dataPath, "StreamingAssets");
}

int Application::TargetFrameRate() {
    return s_targetFrameRate;
}

void Application::SetTargetFrameRate(int framesPerSecond) {
    s_targetFrameRate = framesPerSecond;
}

NetworkReachability IPlatformServices::InternetReachability() {
    return Application::DeviceReachability();
}

NetworkReachability Application::DeviceReachability() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return NetworkReachability::NotReachable;
    }
    bool up = false;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // Entries may carry no address, so that is checked too. One match is enough, whatever the
        // kind of network.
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

// Clears the cached folder because its default ends in the product name. An override and the data
// path survive the reset.
void Application::ResetForEngine(const ProjectSettings& settings) {
    s_productName = settings.productName;
    s_targetFrameRate = -1;
    s_persistentPath.clear();
}

} // namespace engine
