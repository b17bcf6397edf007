#pragma once

#include <cstdint>

namespace Orvel::Common {

// A stopwatch in milliseconds.
class IPrecisionTimer
{
public:
    virtual void Start() = 0;
    // Milliseconds since the last Start or Lap; restarts the measurement.
    virtual double Lap() = 0;

protected:
    ~IPrecisionTimer() = default;
};

// Backed by the performance counter. Construction costs one frequency query; the
// counter itself is read only by Start and Lap.
class WindowsPrecisionTimer : public IPrecisionTimer
{
public:
    WindowsPrecisionTimer();
    void Start() override;
    double Lap() override;

private:
    std::int64_t mFrequency;
    std::int64_t mStart = 0;
};

} // namespace Orvel::Common
