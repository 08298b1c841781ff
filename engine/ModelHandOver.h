#pragma once

#include "engine/HitDetector.h"
#include "engine/RingingModel.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace bopwell
{

// Hands a newly installed ringing model from the message thread to the detector on the sensor
// thread. The sensor thread looks at a counter on every sample and takes the lock only when a new
// model waits, or to confirm a fire against the model it runs.
class ModelHandOver
{
public:
    // Message thread.
    void publish (const RingingModel& model);
    // Whether the model most recently published is valid; what the detector runs from its next sample.
    bool publishedIsValid() const;
    std::int32_t generation() const noexcept { return published.load(); }

    // Sensor thread.
    void adoptInto (HitDetector& detector) noexcept;
    bool confirmFire (HitDetector& detector) noexcept;

private:
    mutable std::mutex lock;
    RingingModel pending;
    std::atomic<std::int32_t> published { 0 };
    std::int32_t adopted = 0; // sensor thread only
};

} // namespace bopwell
