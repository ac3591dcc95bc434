/*
 * Checks level templates without playing them, by reading their object trees. CheckAllLevels, once
 * registered as a validator, gathers the level files in a fixed order and passes each loaded root
 * to CheckLevel, which runs one short-lived LevelCheck over it. Problems are appended to the
 * caller's list and do not stop the later checks, except where a missing part leaves nothing to go
 * on. The last check is a search: it steps along the tracks, moves to other tracks through
 * switches and ends at the first finish volume it meets.
 */
#include "game/check/LevelChecks.h"

#include "engine/content/ContentCheck.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/spline/TrackSpline.h"
#include "game/camera/CameraPoint.h"
#include "game/level/CheckPoint.h"
#include "game/level/FinishTrigger.h"
#include "game/level/LevelManager.h"
#include "game/level/SplineEnterTrigger.h"
#include "game/runner/Mover.h"
#include "helpers/Spline3DMovement.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace game {
namespace {

/// How far a runner is taken to run straight on after the end of a track (through jump pads,
/// over platforms and under bars) before it must meet a track switch or the finish.
constexpr float kFreeRun = 30.f;
/// Step between the points tested along a track and its free run.
constexpr float kStep = 0.5f;
/// Height of a runner's centre above its track.
constexpr float kRunnerCentre = 0.9f;

// Combines the objects' own flags from this one up to the root: a single switched-off parent makes
// the object count as inactive, even if its own flag is on.
bool ActiveInTemplate(const engine::GameObject& go) {
    for (const engine::Transform* t = &go.GetTransform(); t; t = t->Parent()) {
        if (!t->GetGameObject().ActiveSelf()) {
            return false;
        }
    }
    return true;
}

/// Whether a world point lies inside the trigger box on the same object as component c.
template <class C> bool InsideBox(const C& c, const engine::Vector3& point) {
    const engine::BoxCollider* box = c.GetGameObject().template GetComponent<engine::BoxCollider>();
    if (!box) {
        return false;
    }
    // Taking the point into the object's space lets the box be tested along its own axes, whatever
    // the object's rotation. A box of size 2 accepts offsets from -1 to 1 around its centre, faces
    // included.
    const engine::Vector3 local = c.GetTransform().InverseTransformPoint(point) - box->Center();
    const engine::Vector3 half = box->Size() * 0.5f;
    return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z;
}

std::string Named(const engine::GameObject& go) {
    return "'" + go.Name() + "'";
}

// Holds references to the file name, the root and the problem list, so it must not outlive them;
// CheckLevel uses it as a temporary within one call.
class LevelCheck {
public:
    LevelCheck(const std::string& file, const engine::GameObject& root,
               std::vector<engine::ContentError>& problems)
        : m_file(file), m_root(root), m_problems(problems) {}

    void Run() {
        const LevelManager* level = m_root.GetComponent<LevelManager>();
        // The index and the start checkpoint are read from the manager, so without one the check
        // ends here with this single problem.
        if (!level) {
            Report("the level's root " + Named(m_root) + " has no LevelManager");
            return;
        }
        CheckIndex(*level);
        if (!level->m_startCheckPoint) {
            Report("the LevelManager names no start checkpoint");
        }
        std::vector<Player*> players;
        m_root.GetComponentsInChildren(players, true);
        CheckFollowers(players.size());
        CheckCheckPoints();
        CheckCameras();
        CheckFinishReachable(players.empty() ? nullptr : players.front());
    }

private:
    void Report(const std::string& message) { m_problems.push_back({m_file, 0, 0, message}); }

    void CheckIndex(const LevelManager& level) {
        const std::string stem = std::filesystem::path(m_file).filename().string();
        const int index = level.GetScenePrefabIndex();
        const std::string expected = "Level_" + std::to_string(index) + ".prefab.json";
        // Level index 3 needs the file name Level_3.prefab.json exactly. The sign is tested on its
        // own because index -1 would otherwise accept a file named Level_-1.prefab.json.
        if (index < 0 || stem != expected) {
            Report("the level's root is named " + Named(m_root) + ", which gives level index " +
                   std::to_string(index) + ", but the file is " + stem);
        }
    }

    void CheckFollowers(size_t playerCount) {
        std::vector<helpers::Spline3DMovement*> followers;
        m_root.GetComponentsInChildren(followers, true);
        for (const helpers::Spline3DMovement* follower : followers) {
            if (!follower->GetGameObject().GetComponentInParent<engine::TrackSpline>(true)) {
                Report("the runner " + Named(follower->GetGameObject()) + " is not under a track");
            }
        }
        if (playerCount != 1) {
            Report("the level has " + std::to_string(playerCount) + " player runners, not one");
        }
    }

    void CheckCheckPoints() {
        std::vector<CheckPoint*> checkPoints;
        m_root.GetComponentsInChildren(checkPoints, true);
        for (const CheckPoint* cp : checkPoints) {
            if (!cp->m_spline) {
                Report("the checkpoint " + Named(cp->GetGameObject()) + " names no track");
            }
            if (!cp->m_cameraTrigger) {
                Report("the checkpoint " + Named(cp->GetGameObject()) + " names no camera trigger");
            }
        }
    }

    void CheckCameras() {
        std::vector<CameraPoint*> points;
        m_root.GetComponentsInChildren(points, true);
        if (points.empty()) {
            Report("the level has no camera point");
        } else if (std::none_of(points.begin(), points.end(),
                                [](const CameraPoint* p) { return ActiveInTemplate(p->GetGameObject()); })) {
            Report("no camera point is active when the level starts");
        }
        std::vector<CameraTrigger*> triggers;
        m_root.GetComponentsInChildren(triggers, true);
        for (const CameraTrigger* trigger : triggers) {
            if (!trigger->m_cameraPoint) {
                Report("the camera trigger " + Named(trigger->GetGameObject()) + " names no camera point");
            }
        }
    }

    /// Walks the tracks from the player's: along each one and straight on after its end, every track
    /// switch passed leads onto its track, until a finish volume is met.
    void CheckFinishReachable(const Player* player) {
        std::vector<FinishTrigger*> finishes;
        m_root.GetComponentsInChildren(finishes, true);
        if (finishes.empty()) {
            Report("the level has no finish");
            return;
        }
        const engine::TrackSpline* start =
            player ? player->GetGameObject().GetComponentInParent<engine::TrackSpline>(true) : nullptr;
        if (!start) {
            return; // reported with the followers
        }
        std::vector<SplineEnterTrigger*> switches;
        m_root.GetComponentsInChildren(switches, true);
        // Serves as both the work list and the record of tracks already found. Each track is
        // appended at most once, so the loop ends even when switches lead round in a circle. It
        // runs by index because appending can move the vector's storage; the reference taken below
        // names the track itself and stays valid.
        std::vector<const engine::TrackSpline*> queue{start};
        for (size_t i = 0; i < queue.size(); ++i) {
            const engine::TrackSpline& track = *queue[i];
            const float length = track.Length();
            if (length <= 0.f) {
                Report("the track " + Named(track.GetGameObject()) + " has no length");
                continue;
            }
            const engine::SplineSample end = track.GetSampleAtDistance(length);
            engine::Vector3 ahead = end.tangent;
            // The run past the end is kept level, at the height of the track's end. An end that
            // points straight up or down leaves no horizontal direction, so +z is taken and a
            // division by zero avoided.
            ahead.y = 0.f;
            const float aheadLength = std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z);
            ahead = aheadLength > 1e-4f ? ahead / aheadLength : engine::Vector3{0.f, 0.f, 1.f};
            // A track of length 10 is tested from 0 to 40 in steps of 0.5, which gives 81 points;
            // at 12 the point lies 2 units past the end.
            for (float d = 0.f; d <= length + kFreeRun; d += kStep) {
                engine::Vector3 at =
                    d <= length ? track.GetSampleAtDistance(d).location : end.location + ahead * (d - length);
                at.y += kRunnerCentre;
                for (const FinishTrigger* finish : finishes) {
                    if (InsideBox(*finish, at)) {
                        return;
                    }
                }
                for (const SplineEnterTrigger* sw : switches) {
                    const engine::TrackSpline* next = sw->m_spline.Get();
                    // Passing a switch does not end the walk along the current track: the new
                    // track waits in the queue, so both ways on are tried.
                    if (next && InsideBox(*sw, at) &&
                        std::find(queue.begin(), queue.end(), next) == queue.end()) {
                        queue.push_back(next);
                    }
                }
            }
        }
        Report("the finish cannot be reached along the tracks from the player's track " +
               Named(start->GetGameObject()));
    }

    const std::string& m_file;
    const engine::GameObject& m_root;
    std::vector<engine::ContentError>& m_problems;
};

void CheckAllLevels(std::vector<engine::ContentError>& problems) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(engine::Assets::Root()) / "levels";
    std::vector<std::string> files;
    // With an error code passed in, a folder that is missing or cannot be opened ends the loop
    // instead of throwing, and adds no problem here.
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file() && name.starts_with("Level_") && name.ends_with(".prefab.json")) {
            files.push_back("levels/" + name);
        }
    }
    // Directory order is unspecified, so sorting keeps the report's order the same from run to
    // run. It goes by text: Level_10 comes before Level_2.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        const auto prefab = engine::Assets::Load<engine::Prefab>(file);
        if (prefab && prefab.Value()->Root()) {
            CheckLevel(file, *prefab.Value()->Root(), problems);
        } // a template that does not load is reported by the loader
    }
}

} // namespace

void CheckLevel(const std::string& file, const engine::GameObject& root,
                std::vector<engine::ContentError>& problems) {
    LevelCheck(file, root, problems).Run();
}

void RegisterLevelChecks() {
    // Keeps a second call from adding the validator again, which would check the levels twice.
    static bool registered = false;
    if (!registered) {
        registered = true;
        engine::ContentCheck::AddValidator(&CheckAllLevels);
    }
}

} // namespace game
