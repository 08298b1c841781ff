/*
 * Steps a diagnostic session sample by sample, and maps menu items and scenario names to what the
 * session needs. Each advance turns the applied sensor rate into one sample's duration. A script
 * counts down each entry of scriptSteps and reports its status, cue, phase and remaining seconds,
 * while a free run only adds up elapsed time. startScript or startFreeRun sets the mode that
 * advance follows.
 */
#include "diagnostics/SessionScript.h"

#include "engine/HitDetector.h"
#include "engine/SensorRate.h"

namespace bopwell
{

double sessionRateHz (double appliedRateHz) noexcept { return usableRateOr (appliedRateHz, HitDetector::nominalRateHz); }

const char* scenarioForItemId (int itemId) noexcept
{
    const int index = itemId - firstScenarioItemId;
    // Item ids outside the scenario list give null.
    if (index < 0 || index >= static_cast<int> (sessionScenarios.size()))
        return nullptr;
    return sessionScenarios[static_cast<size_t> (index)];
}

bool isArmedScenario (const juce::String& scenario) { return scenario == "self-feedback" || scenario == "long-run"; }

juce::String headerScenarioName (const juce::String& scenario)
{
    constexpr int maxLength = 64;
    // Commas, line breaks and '#' become dashes, so the name cannot split a CSV field or begin a
    // comment line; "a,b" becomes "a-b". The result is capped at 64 characters.
    const auto cleaned = scenario.replaceCharacters (",\r\n#", "----").trim().substring (0, maxLength);
    // A name that trims to nothing is written as "other".
    return cleaned.isEmpty() ? juce::String ("other") : cleaned;
}

namespace
{
    SessionTick tickFor (const ScriptStep& step, double remaining, int lastWindow) noexcept
    {
        SessionTick tick;
        tick.status = step.status;
        tick.cue = step.cue;
        tick.cueSeconds = remaining;
        tick.phase = step.phase;
        tick.lastWindow = lastWindow;
        return tick;
    }
} // namespace

SessionTick SessionTimeline::startScript() noexcept
{
    freeRun = false;
    stepIndex = 0;
    stepRemaining = scriptSteps[0].seconds;
    lastWindow = -1;
    return tickFor (scriptSteps[0], stepRemaining, lastWindow);
}

SessionTick SessionTimeline::startFreeRun() noexcept
{
    freeRun = true;
    elapsed = 0.0;
    lastWindow = -1;
    SessionTick tick;
    tick.status = SessionStatus::freeRun;
    return tick;
}

SessionTick SessionTimeline::advance (double appliedRateHz) noexcept
{
    // One sample's duration: at 800 Hz, 0.00125 s.
    const double seconds = 1.0 / sessionRateHz (appliedRateHz);
    if (! freeRun)
        return advanceScript (seconds);

    elapsed += seconds;
    SessionTick tick;
    tick.status = SessionStatus::freeRun;
    tick.cueSeconds = elapsed;
    return tick;
}

SessionTick SessionTimeline::advanceScript (double seconds) noexcept
{
    stepRemaining -= seconds;
    // A step ends on the first sample that brings its remaining time to zero or below.
    if (stepRemaining <= 0.0)
    {
        // At the end of the last step, the tick reports finished with no cue and keeps the last
        // window that was reached.
        if (stepIndex == static_cast<int> (scriptSteps.size()) - 1)
        {
            SessionTick tick;
            tick.status = SessionStatus::finished;
            tick.lastWindow = lastWindow;
            tick.finished = true;
            return tick;
        }
        // The overshoot is dropped: each step starts whole on the sample that enters it.
        ++stepIndex;
        stepRemaining = scriptSteps[static_cast<size_t> (stepIndex)].seconds;
    }

    const auto& step = scriptSteps[static_cast<size_t> (stepIndex)];
    // lastWindow holds the cue + 1 of the latest count-in or measuring step and stays -1 until one
    // is reached.
    if (step.status == SessionStatus::countIn || step.status == SessionStatus::measuring)
        lastWindow = step.cue + 1;
    return tickFor (step, stepRemaining, lastWindow);
}

} // namespace bopwell
