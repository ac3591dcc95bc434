// The bots of the headless game. A bot only decides whether the player's finger is on the screen
// this frame; the sim turns that into presses of the real (scripted) input, so the game cannot tell
// a bot from a player. Header-only so that scenario tests play with the same bots.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "game/level/LevelManager.h"
#include "game/runner/Mover.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

namespace app {

class SimBot {
public:
    virtual ~SimBot() = default;
    /// Whether the finger is held during the next frame of a level being played.
    virtual bool WantsToHold(const game::LevelManager& level) = 0;
};

/// Holds the whole time.
class HoldBot final : public SimBot {
public:
    bool WantsToHold(const game::LevelManager&) override { return true; }
};

/// Plays like a careful player. Near an obstacle (anything on the "Obstacle" layer within a few
/// units ahead, across the whole width of the course and up to above a raised crusher) it stops
/// and watches the runner's own path: it goes once the obstacle has been in the way and has just
/// cleared it, so it always runs through at the start of a gap and never into one that is about to
/// close. "In the way" is a stack of rays from the runner's feet to above its head and a little to
/// either side, so a crusher coming down or a door half shut counts. Once it is running at speed
/// and too close to stop in front of an obstacle, it keeps going: braking there would leave it under
/// the obstacle. On a hanging bar it lets go of the screen and touches again once the bar has
/// carried it over a pit and there is ground below.
class CarefulBot final : public SimBot {
public:
    /// World units ahead of the runner's centre within which an obstacle in its path makes it stop.
    static constexpr float kLookAhead = 4.5f;
    /// World units ahead within which an obstacle anywhere across the course makes it watch.
    static constexpr float kWatchAhead = 4.f;
    /// Closer than this, a runner at speed goes on rather than brakes.
    static constexpr float kCommitDistance = 1.8f;
    /// Share of the cruising speed above which the runner counts as at speed.
    static constexpr float kCommitSpeedShare = 0.8f;
    /// Ray heights above the runner's centre (which rides 0.9 above the track).
    static constexpr float kRayHeights[] = {-0.7f, -0.2f, 0.3f, 0.8f, 1.3f, 1.8f, 2.3f};
    /// Sideways offsets of the path rays: the runner's width and a little margin.
    static constexpr float kPathOffsets[] = {-0.45f, 0.f, 0.45f};
    /// Sideways offsets and heights of the watch rays: the whole course and a raised crusher.
    static constexpr float kWatchOffsets[] = {-4.4f, -3.3f, -2.2f, -1.1f, 0.f, 1.1f, 2.2f, 3.3f, 4.4f};
    static constexpr float kWatchHeights[] = {-0.4f, 0.6f, 1.6f, 3.4f};

    bool WantsToHold(const game::LevelManager& level) override {
        game::Player* player = level.m_player();
        game::Mover* mover = player ? player->m_mover() : nullptr;
        if (!mover || mover->IsDead()) {
            m_crossedPit = false;
            m_seenBlocked = false;
            return true;
        }
        if (mover->m_state == game::MovementState::Attached) {
            return HoldWhileHanging(*mover);
        }
        m_crossedPit = false;
        if (mover->m_state == game::MovementState::FreeMovement && !GroundBelow(*mover, kAirborneDepth)) {
            // In the air after a jump the runner is pushed on whatever the finger does; lifting it
            // there lets the runner take hold of a bar instead of letting go at once.
            return false;
        }
        const int obstacleLayer = engine::LayerMask::NameToLayer("Obstacle");
        if (obstacleLayer < 0) {
            return true;
        }
        const engine::LayerMask mask(1u << obstacleLayer);
        const engine::Transform& t = mover->GetTransform();
        engine::Vector3 forward = t.Forward();
        forward.y = 0.f;
        const float length = std::sqrt(forward.x * forward.x + forward.z * forward.z);
        if (length < 1e-3f) {
            return true;
        }
        forward = forward / length;
        const engine::Vector3 right{forward.z, 0.f, -forward.x};
        const engine::Vector3 centre = t.Position();
        const float along = centre.x * forward.x + centre.z * forward.z;
        if (m_seenBlocked && along > m_blockedAt) {
            m_seenBlocked = false; // that obstacle is behind the runner now
        }
        const float nearest = NearestHit(centre, forward, right, kPathOffsets, kRayHeights, kLookAhead, mask);
        if (nearest <= kLookAhead) {
            const bool atSpeed = mover->Speed() >= kCommitSpeedShare * mover->DefaultSpeed();
            if (atSpeed && nearest < kCommitDistance) {
                return true;
            }
            m_seenBlocked = true;
            m_blockedAt = along + nearest + 1.5f;
            return false;
        }
        if (m_seenBlocked) {
            return true; // it has just cleared the path: go now
        }
        const float watch =
            NearestHit(centre, forward, right, kWatchOffsets, kWatchHeights, kWatchAhead, mask);
        if (watch > kWatchAhead) {
            return true;
        }
        // An obstacle is close but not in the way yet: wait for it to come and go, unless the runner
        // is already too close to stop.
        return mover->Speed() >= kCommitSpeedShare * mover->DefaultSpeed() && watch < kCommitDistance;
    }

private:
    /// Ground this far below the runner's centre counts as something to land on.
    static constexpr float kLandingDepth = 4.f;
    /// A free runner with no ground this far below its centre is in the air.
    static constexpr float kAirborneDepth = 1.2f;

    static bool GroundBelow(const game::Mover& mover, float depth) {
        const int groundLayer = engine::LayerMask::NameToLayer("Ground");
        if (groundLayer < 0) {
            return true;
        }
        engine::RaycastHit hit;
        return engine::Physics::Raycast(mover.GetTransform().Position(), engine::Vector3{0.f, -1.f, 0.f}, hit,
                                        depth, engine::LayerMask(1u << groundLayer));
    }

    template <size_t N, size_t M>
    static float NearestHit(const engine::Vector3& centre, const engine::Vector3& forward,
                            const engine::Vector3& right, const float (&offsets)[N],
                            const float (&heights)[M], float reach, engine::LayerMask mask) {
        float nearest = reach + 1.f;
        // One broadphase query over the box around every ray of the stack first: a ray can only hit
        // what meets that box, and most of a course has nothing within reach.
        if (!engine::Physics::CheckBounds(RayStackBounds(centre, forward, right, offsets, heights, reach),
                                          mask)) {
            return nearest;
        }
        for (float side : offsets) {
            for (float h : heights) {
                engine::RaycastHit hit;
                const engine::Vector3 origin{centre.x + right.x * side, centre.y + h,
                                             centre.z + right.z * side};
                if (engine::Physics::Raycast(origin, forward, hit, reach, mask) && hit.distance < nearest) {
                    nearest = hit.distance;
                }
            }
        }
        return nearest;
    }

    /// The axis-aligned box around a stack of rays: the rays' ends at the outermost offsets and
    /// heights span all of them. A little margin keeps rounding in the ray origins inside.
    template <size_t N, size_t M>
    static engine::Bounds RayStackBounds(const engine::Vector3& centre, const engine::Vector3& forward,
                                         const engine::Vector3& right, const float (&offsets)[N],
                                         const float (&heights)[M], float reach) {
        constexpr float kMargin = 0.01f;
        const auto [minSide, maxSide] = std::minmax_element(std::begin(offsets), std::end(offsets));
        const auto [minHeight, maxHeight] = std::minmax_element(std::begin(heights), std::end(heights));
        engine::Vector3 lo{std::numeric_limits<float>::max()};
        engine::Vector3 hi{std::numeric_limits<float>::lowest()};
        for (float side : {*minSide, *maxSide}) {
            for (float along : {0.f, reach}) {
                const engine::Vector3 end{centre.x + right.x * side + forward.x * along, 0.f,
                                          centre.z + right.z * side + forward.z * along};
                lo = glm::min(lo, end);
                hi = glm::max(hi, end);
            }
        }
        lo.y = centre.y + *minHeight;
        hi.y = centre.y + *maxHeight;
        return engine::Bounds::FromMinMax(lo - kMargin, hi + kMargin);
    }

    /// A hanging runner lets go as soon as the screen is touched, so the bot lifts its finger on the
    /// bar and touches again once the bar has carried it over a pit and there is ground below.
    bool HoldWhileHanging(const game::Mover& mover) {
        if (!GroundBelow(mover, kLandingDepth)) {
            m_crossedPit = true;
            return false;
        }
        return m_crossedPit;
    }

    bool m_crossedPit = false;  ///< the bar being hung from has been over a pit
    bool m_seenBlocked = false; ///< the obstacle ahead has been in the runner's path
    float m_blockedAt = 0.f;    ///< distance along the course beyond which that obstacle is passed
};

/// The bot of that name ("hold", "careful"), or null.
inline std::unique_ptr<SimBot> MakeSimBot(const std::string& name) {
    if (name == "hold") {
        return std::make_unique<HoldBot>();
    }
    if (name == "careful") {
        return std::make_unique<CarefulBot>();
    }
    return nullptr;
}

} // namespace app
