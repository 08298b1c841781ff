#include "sensor/iio/AttributeSession.h"

namespace bopwell::iio
{

int AttributeSession::set (const std::string& path, const std::string& value)
{
    const auto before = fs.read (path);
    if (before.error == 0 && before.text == value)
        return 0;
    if (const int error = fs.write (path, value))
        return error;
    if (before.error == 0)
        changes.push_back ({ path, before.text });
    return 0;
}

void AttributeSession::restore() noexcept
{
    try
    {
        for (auto change = changes.rbegin(); change != changes.rend(); ++change)
            fs.write (change->path, change->previous);
    }
    catch (...)
    {
        // Putting back is best effort: a device gone meanwhile has nothing left to restore.
    }
    changes.clear();
}

} // namespace bopwell::iio
