// The clock the frame loop reads: real (steady wall clock) in the window, simulated in tests and
// headless runs so that a run with a given seed and input script is repeatable.
#pragma once

#include <chrono>

namespace engine {

class IClock {
public:
    virtual ~IClock() = default;
    /// Seconds since an arbitrary start, never decreasing.
    virtual double Now() const = 0;
    /// The calendar time (for what is kept across runs, such as when a prompt was last shown).
    virtual std::chrono::system_clock::time_point UtcNow() const = 0;
};

class RealClock final : public IClock {
public:
    RealClock();
    double Now() const override;
    std::chrono::system_clock::time_point UtcNow() const override { return std::chrono::system_clock::now(); }

private:
    long long m_startNanoseconds;
};

/// Advanced explicitly by its owner; the headless loop advances it by one frame interval per frame.
/// Its calendar time starts at the system's when it is made and then moves with it, so a simulated
/// run measures calendar intervals in its own time, whatever the machine's speed.
class SimulatedClock final : public IClock {
public:
    double Now() const override { return m_now; }
    std::chrono::system_clock::time_point UtcNow() const override {
        return m_utcStart + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                std::chrono::duration<double>(m_now));
    }
    void Advance(double seconds) { m_now += seconds; }
    void Set(double seconds) { m_now = seconds; }

private:
    double m_now = 0.0;
    std::chrono::system_clock::time_point m_utcStart = std::chrono::system_clock::now();
};

} // namespace engine
