#include "app/SimulatedDesk.h"

#include <unistd.h>

namespace bopwell
{

namespace
{
    // The sensor thread may send a few more samples between reading where the desk is and adding the
    // tap; starting the tap this far ahead keeps its first contact from landing in the past.
    constexpr double tapLeadSeconds = 0.003;
} // namespace

SimulatedDesk::SimulatedDesk (const juce::File& sensorLock) :
    hub (timeline, DeskModel::Options {}, {}), sensor (hub.platform (EngineClock::steady(), sensorLock, static_cast<int> (::getpid())))
{
}

void SimulatedDesk::tap (double relativeStrength)
{
    hub.addTap ({ hub.deskSeconds() + tapLeadSeconds, relativeStrength * DeskTap::ordinaryStrengthG });
}

} // namespace bopwell
