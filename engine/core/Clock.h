// The clock the frame loop reads: real (steady wall clock) in the window, simulated in tests and
// headless runs so that a run with a given seed and input script is repeatable.
#pragma once

namespace engine {

class IClock {
public:
    virtual ~IClock() = default;
    /// Seconds since an arbitrary start, never decreasing.
    virtual double Now() const = 0;
};

class RealClock final : public IClock {
public:
    RealClock();
    double Now() const override;

private:
    long long m_startNanoseconds;
};

/// Advanced explicitly by its owner; the headless loop advances it by one frame interval per frame.
class SimulatedClock final : public IClock {
public:
    double Now() const override { return m_now; }
    void Advance(double seconds) { m_now += seconds; }
    void Set(double seconds) { m_now = seconds; }

private:
    double m_now = 0.0;
};

} // namespace engine
