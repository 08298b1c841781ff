#pragma once

#include <cstdint>

namespace bopwell
{

// A hit as the detector fired it, before Power, the cooldown or the queue decide whether it
// plays.
struct FiredHit
{
    std::uint64_t onsetNs = 0;
    double strength = 0.0;
    double input = 0.0;
    double level = 0.0;
};

// Told of every hit that fires, on the thread that feeds the samples. Used by tools that replay a
// stream on their own thread; an observer of the live sensor thread must not block or allocate.
class HitObserver
{
public:
    virtual ~HitObserver() = default;
    virtual void hitFired (const FiredHit& hit) noexcept = 0;
};

} // namespace bopwell
