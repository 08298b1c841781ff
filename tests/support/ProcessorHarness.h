#pragma once

#include "processor/ReplayRig.h"
#include "sensor/platform/DeskModel.h"

#include <vector>

namespace bopwell::test
{

// The replay rig fed from a desk model, remembering every hit that fires.
class ProcessorHarness : public ReplayRig, private HitObserver
{
public:
    explicit ProcessorHarness (double reportedRateHz = HitDetector::nominalRateHz, double deskRateHz = 800.0) :
        ReplayRig (reportedRateHz), periodNs (static_cast<std::uint64_t> (1e9 / deskRateHz))
    {
        processor.setHitObserver (this);
    }

    ~ProcessorHarness() override { processor.setHitObserver (nullptr); }

    void feed (const SensorReader::Sample& sample, std::uint64_t gapNs) { feedAfter (gapNs, sample); }

    void feed (DeskModel& desk, int samples)
    {
        for (int i = 0; i < samples; ++i)
            feedAfter (periodNs, desk.nextSample());
    }

    // Power needs a sensor that has delivered at least one sample at a usable rate.
    bool powerOn (DeskModel& desk)
    {
        feed (desk, 1);
        return processor.setPower (true);
    }

    std::vector<FiredHit> fired;
    const std::uint64_t periodNs;

private:
    void hitFired (const FiredHit& hit) noexcept override { fired.push_back (hit); }
};

} // namespace bopwell::test
