// HelperFunctions: the helper library's stateless grab-bag: comparisons with tolerances,
// interpolation, vector and geometry helpers, number and time texts (in the invariant English
// culture, with .NET's formatting rules), searches of the scene tree by tag, physics helpers and
// queries of animation state machines.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Animator;
class Canvas;
class RectTransform;
class BoxCollider;
class GameObject;
class Mesh;
class Rigidbody;
class Transform;
struct RaycastHit;
} // namespace engine

namespace helpers {

class TimeSpan;
struct NrbfGraph;

/// The state of a body in 2D (there is no 2D simulation): what ResetRigidbody2D resets.
struct Rigidbody2D {
    engine::Vector2 velocity{0.f}; ///< world units per second
    float angularVelocity = 0.f;   ///< degrees per second
    float rotation = 0.f;          ///< degrees
};

class HelperFunctions {
public:
    HelperFunctions() = delete;

    enum class TimeFormat : int32_t {
        HoursMinutesSeconds = 0,
        MinutesSeconds = 1,
        Seconds = 2,
    };

    /// Suffixes for large numbers, largest first. Nothing formats with them yet.
    struct Abbrevation {
        int64_t key;
        std::string_view value;
    };
    static constexpr Abbrevation s_abbrevations[] = {
        {1'000'000'000'000, "T"},
        {1'000'000'000, "B"},
        {1'000'000, "M"},
        {1'000, "K"},
    };

    // Comparison. All tolerance tests are strict: equal values with a zero tolerance differ.

    /// |a - b| < epsilon.
    static bool CompareFloat(float a, float b, float epsilon);
    /// Squared distance < epsilon².
    static bool CompareVector2(const engine::Vector2& a, const engine::Vector2& b, float epsilon);
    static bool CompareVector3(const engine::Vector3& a, const engine::Vector3& b, float epsilon);
    /// Every channel (alpha unless ignored) differs by less than epsilon.
    static bool CompareColors(const engine::Color& a, const engine::Color& b, bool ignoreAlpha,
                              float epsilon = 0.001f);

    // Interpolation.

    /// (1 - t)·a + t·b with 1 - t taken in single precision; t is not clamped.
    static double LerpDouble(double a, double b, float t);
    /// Maps value from [from1, to1] onto [from2, to2]; not clamped.
    static float Remap(float value, float from1, float to1, float from2, float to2);
    template <class T> static T Clamp(const T& val, const T& min, const T& max) {
        if (val < min) {
            return min;
        }
        if (max < val) {
            return max;
        }
        return val;
    }

    // Vectors.

    /// (x, y, 0).
    static engine::Vector3 ToVector3(const engine::Vector2& v) { return {v.x, v.y, 0.f}; }
    /// (x, z).
    static engine::Vector2 ToXZ2D(const engine::Vector3& v) { return {v.x, v.z}; }
    /// (x, 0, y).
    static engine::Vector3 ToXZ3D(const engine::Vector2& v) { return {v.x, 0.f, v.y}; }
    /// The unit x axis turned by angleDeg degrees counter-clockwise: (cos, sin).
    static engine::Vector2 GetVector2ByAngle(float angleDeg);
    /// atan2(y, x) in degrees, in [-180, 180].
    static float GetAngleByVector2(const engine::Vector2& vec);
    /// rotation · (point - pivot) + pivot.
    static engine::Vector3 RotatePointAroundPivot(const engine::Vector3& point, const engine::Vector3& pivot,
                                                  const engine::Quaternion& rotation);
    /// Each component rounded to the nearest integer, halves to the even neighbour.
    static engine::Vector3 SnapPositionToGrid(const engine::Vector3& position);
    /// Draws the angle (degrees, uniform in [minAngle, maxAngle]) and then the radius (uniform in
    /// [radiusMin, radiusMax]) from engine::Random; returns (cos, sin) · radius.
    static engine::Vector2 GetRandomVector(float radiusMin, float radiusMax, float minAngle = 0.f,
                                           float maxAngle = 360.f);
    /// The oblique projection along direction v onto the horizontal plane at height y: a point p maps
    /// to p - v·(p.y - y)/v.y. v.y must not be 0: then an error is logged and the identity returned.
    static engine::Matrix4x4 CreateMatrixToMovePointOntoXZPlane(const engine::Vector3& v, float y);

    // Geometry.

    /// Whether the rectangles overlap, touching edges included (despite the name).
    static bool Contains(const engine::Rect& one, const engine::Rect& two);
    /// Whether segments p1-p2 and p3-p4 cross or touch; parallel (and collinear) segments never do.
    static bool CheckLineSegmentIntersection(const engine::Vector2& p1, const engine::Vector2& p2,
                                             const engine::Vector2& p3, const engine::Vector2& p4);
    /// Whether segment a-b crosses the circle's outline; a segment wholly inside does not count.
    static bool CheckLineCircleIntersection(const engine::Vector2& a, const engine::Vector2& b,
                                            const engine::Vector2& centre, float radius);
    /// Writes the 8 corners into positions[0..7]: min/max x (slowest), then y, then z (fastest).
    /// Fewer than 8 places: an error is logged and nothing written.
    static void GetCornersInWorldSpace(const engine::Bounds& bounds, std::span<engine::Vector3> positions);
    /// The same corners of the mesh's own bounds, each brought to world space by the transform.
    static void GetCornersInWorldSpace(const engine::Mesh& mesh, const engine::Transform& transform,
                                       std::span<engine::Vector3> positions);
    /// Every point inside the bounds, boundary included (true for no points).
    static bool IsObjectFullyInBounds(const engine::Bounds& bounds, std::span<const engine::Vector3> corners);
    /// The first 8 world points, brought into the transform's local space, lie in the mesh's own
    /// bounds. Fewer than 8 points: an error is logged and the answer is false.
    static bool IsObjectFullyInBounds(const engine::Mesh& mesh, const engine::Transform& transform,
                                      std::span<const engine::Vector3> corners);

    // Texts.

    /// The number's shortest round-trip general text: 2.5 -> "2.5", 1e20 -> "1E+20", 1e-5 -> "1E-05".
    /// noExtraZeroes has no effect.
    static std::string FormatIdleGameGold(double number, bool noExtraZeroes = true);
    /// Group separators, no decimals: 1234567 -> "1,234,567".
    static std::string FormatLongNumber(int64_t number);
    /// "HH:MM:SS" (hours 0-23, whole days dropped), "MM:SS" (whole hours dropped) or "SS" of a
    /// time in milliseconds; the empty string for any other format.
    static std::string FormatTime(int64_t timeMS, TimeFormat format);
    /// Two decimals rounded half away from zero ("2.50"); a text ending in "00" becomes the whole
    /// number it shows ("3" for 2.999).
    static std::string FormatDouble(double value);
    static std::string FormatTimeSpanHHMMSS(const TimeSpan& timeSpan);
    static std::string FormatTimeSpanMMSS(const TimeSpan& timeSpan);
    /// Percent with no decimals, ties to even: 0.25 -> "25 %".
    static std::string FormatFloatPercentage(float value);

    // Scene tree. Results are valid for this frame only.

    /// Appends every descendant of parent (not parent itself), depth-first in child order, that has
    /// the tag and is active in the hierarchy, or any when findDisabled. Every child with children
    /// is searched, active or not.
    static void FindChildrenByTag(std::vector<engine::GameObject*>& list, const engine::GameObject& parent,
                                  std::string_view tag, bool findDisabled);
    /// The first object FindChildrenByTag would list, or null.
    static engine::GameObject* FindGameObjectWithTagWithinChildren(const engine::GameObject& root,
                                                                   std::string_view tag,
                                                                   bool findDisabled = false);
    static std::vector<engine::GameObject*>
    FindGameObjectsWithTagWithinChildren(const engine::GameObject& root, std::string_view tag,
                                         bool findDisabled = false);
    /// Sets the active flag of the object, then of every descendant, depth-first in child order.
    static void SetActiveRecursivelyExt(engine::GameObject& object, bool state);

    // Serialisation (MS-NRBF, the save file's format; helpers/serialization).

    /// The object graph as one MS-NRBF stream; nothing, with the reason in error, when the graph
    /// cannot be written (no root, a dangling reference, a value that does not fit its member).
    static std::optional<std::vector<uint8_t>> ObjectToByteArray(const NrbfGraph& graph,
                                                                 std::string* error = nullptr);
    /// The graph of the one MS-NRBF stream at the start of bytes (bytes after its end record are
    /// not read); nothing, with the reason in error, when it is malformed. Class names are only
    /// compared by the caller, never instantiated.
    static std::optional<NrbfGraph> ByteArrayToObject(std::span<const uint8_t> bytes,
                                                      std::string* error = nullptr);

    // Physics.

    /// Every hit of a ray within maxDistance on the layers of layerMask, nearest first, into results
    /// (cleared first) through a shared buffer of kMaxRayHits hits; returns the count (at most that).
    static int RaycastAllSorted(const engine::Vector3& origin, const engine::Vector3& direction,
                                float maxDistance, std::vector<engine::RaycastHit>& results, int layerMask);
    static constexpr int kMaxRayHits = 200;
    /// Zero velocity and angular velocity, the given rotation, and centre of mass and inertia
    /// recomputed from the colliders; the position is not touched.
    static void ResetRigidbody(engine::Rigidbody& body, const engine::Quaternion& rotation);
    /// Zero velocity and angular velocity, and the rotation set to startRotation degrees.
    static void ResetRigidbody2D(Rigidbody2D& body, float startRotation);
    /// A uniform point inside the collider's world bounds (x, then y, then z drawn).
    static engine::Vector3 GetRandomPositionInRegion(const engine::BoxCollider& collider);

    // Animation state machines. A null animator, one without a controller and a layer out of range
    // have no valid state: both queries are false for them.

    /// False while the layer rests in the state named idleStateName (short name or full path) outside
    /// a transition; otherwise whether the layer has a valid current state (a non-zero short-name
    /// hash, full-path hash or length).
    static bool IsAnimatorPlaying(const engine::Animator* animator, std::string_view idleStateName = "Idle",
                                  int layer = 0);
    /// The current state's normalised time is at least 0.999 and the layer is not in a transition.
    static bool IsAnimatorAtClipEnd(const engine::Animator* animator, int layer = 0);

    // Canvas space. Screen positions are pixels with the origin at the bottom-left.

    /// A world position on the canvas: projected to the screen by the main camera, converted to a
    /// local point of the canvas rectangle and brought back to world space; its x and y.
    static engine::Vector2 WorldToCanvasSpace(const engine::Vector3& worldPosition, engine::Canvas& canvas);
    /// Whether the rectangle as drawn (turned, scaled or tilted) contains the screen point, edges
    /// included; tested without a camera (screen-space overlay).
    static bool IsScreenPositionInRectangleBounds(const engine::Vector2& screenPosition,
                                                  engine::RectTransform& rect);
    /// The rectangle on the screen with its origin at the top-left corner and y growing downwards:
    /// its size times the world scale, placed by the world position and the pivot.
    static engine::Rect GetRect(engine::RectTransform& rect);
    /// A touch's position for the canvas: the screen position (z = 0) for an overlay canvas, the
    /// canvas-space world position for a camera canvas, zero for a world-space canvas.
    static engine::Vector3 TouchPosition(engine::Canvas& canvas, int touchID);
    /// The transform of the first root object of the active scene that has a canvas, or null.
    static engine::Transform* FindCanvasTransform();
};

} // namespace helpers
