#pragma once

#include "sensor/iio/IioFiles.h"

#include <string>
#include <vector>

namespace bopwell::iio
{

// Changes attributes and remembers what they held, so that the device is left as it was found when
// the session ends, however it ends: restored newest first, so the buffer, enabled last, is
// disabled before anything under it is put back.
class AttributeSession
{
public:
    explicit AttributeSession (IioFiles& files) noexcept : fs (files) {}
    ~AttributeSession() { restore(); }

    AttributeSession (const AttributeSession&) = delete;
    AttributeSession& operator= (const AttributeSession&) = delete;

    // Writes the value unless the attribute already holds it; 0, or the errno of the write. An
    // attribute that cannot be read back is restored to nothing: it is only written.
    int set (const std::string& path, const std::string& value);
    void restore() noexcept;

private:
    struct Change
    {
        std::string path;
        std::string previous;
    };

    IioFiles& fs;
    std::vector<Change> changes;
};

} // namespace bopwell::iio
