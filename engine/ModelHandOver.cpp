/*
 * Passes ringing models to the sensor thread: publish stores a copy under the mutex and bumps a
 * counter, and adoptInto installs that copy only when the counter has moved since its last
 * adoption.
 */
#include "engine/ModelHandOver.h"

namespace bopwell
{

void ModelHandOver::publish (const RingingModel& model)
{
    const std::lock_guard held (lock);
    pending = model;
    published.fetch_add (1);
}

bool ModelHandOver::publishedIsValid() const
{
    const std::lock_guard held (lock);
    return pending.modelValid;
}

void ModelHandOver::adoptInto (HitDetector& detector) noexcept
{
    const auto latest = published.load();
    if (latest == adopted)
        return;

    const std::lock_guard held (lock);
    detector.installModel (pending);
    adopted = latest;
}

bool ModelHandOver::confirmFire (HitDetector& detector) noexcept
{
    const std::lock_guard held (lock);
    return detector.confirmFire();
}

} // namespace bopwell
