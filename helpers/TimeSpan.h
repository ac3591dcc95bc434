// TimeSpan: a signed length of time in 100-nanosecond ticks, split into days, hours, minutes,
// seconds and milliseconds the way clock texts need them. Components of a negative span are
// negative (the split truncates toward zero).
#pragma once

#include <compare>
#include <cstdint>
#include <limits>

namespace helpers {

class TimeSpan {
public:
    static constexpr int64_t kTicksPerMillisecond = 10'000;
    static constexpr int64_t kTicksPerSecond = 1'000 * kTicksPerMillisecond;
    static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t ticks) : m_ticks(ticks) {}
    constexpr TimeSpan(int hours, int minutes, int seconds) : TimeSpan(0, hours, minutes, seconds, 0) {}
    constexpr TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds)
        : m_ticks(days * kTicksPerDay + hours * kTicksPerHour + minutes * kTicksPerMinute +
                  seconds * kTicksPerSecond + milliseconds * kTicksPerMillisecond) {}

    /// Milliseconds beyond the representable range (about ±29,000 years) saturate.
    static constexpr TimeSpan FromMilliseconds(int64_t milliseconds) {
        constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / kTicksPerMillisecond;
        if (milliseconds > kLimit) {
            return TimeSpan(std::numeric_limits<int64_t>::max());
        }
        if (milliseconds < -kLimit) {
            return TimeSpan(std::numeric_limits<int64_t>::min());
        }
        return TimeSpan(milliseconds * kTicksPerMillisecond);
    }

    constexpr int64_t Ticks() const { return m_ticks; }
    constexpr int Days() const { return static_cast<int>(m_ticks / kTicksPerDay); }
    /// 0 to 23 (-23 to 0 for negative spans); whole days are not included.
    constexpr int Hours() const { return static_cast<int>(m_ticks / kTicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(m_ticks / kTicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(m_ticks / kTicksPerSecond % 60); }
    constexpr int Milliseconds() const { return static_cast<int>(m_ticks / kTicksPerMillisecond % 1000); }
    constexpr double TotalSeconds() const { return static_cast<double>(m_ticks) / kTicksPerSecond; }
    constexpr double TotalMilliseconds() const { return static_cast<double>(m_ticks) / kTicksPerMillisecond; }

    constexpr bool operator==(const TimeSpan&) const = default;
    constexpr auto operator<=>(const TimeSpan&) const = default;

private:
    int64_t m_ticks = 0;
};

} // namespace helpers
