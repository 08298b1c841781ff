/*
 * Takes an exclusive, non-blocking flock on a per-user lock file and keeps its descriptor open
 * until release or destruction. Every outcome is reported through a status and a message instead
 * of an exception. Moving hands the descriptor over and leaves -1 behind, so only one object ever
 * unlocks and closes it.
 */
#include "sensor/SensorOwnershipLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bopwell
{

SensorOwnershipLock::~SensorOwnershipLock() { release(); }

// The moved-from object keeps its status and text, but with fd at -1 its destructor's release does
// nothing.
SensorOwnershipLock::SensorOwnershipLock (SensorOwnershipLock&& other) noexcept :
    fd (std::exchange (other.fd, -1)), lockStatus (other.lockStatus), text (other.text)
{
}

SensorOwnershipLock& SensorOwnershipLock::operator= (SensorOwnershipLock&& other) noexcept
{
    // Self-assignment is skipped, since release would otherwise drop the lock this object still
    // holds.
    if (this != &other)
    {
        release();
        fd = std::exchange (other.fd, -1);
        lockStatus = other.lockStatus;
        text = other.text;
    }
    return *this;
}

SensorOwnershipLock SensorOwnershipLock::acquire (const juce::File& lockFile)
{
    SensorOwnershipLock lock;

    if (! lockFile.getParentDirectory().createDirectory())
    {
        // lockStatus keeps its default, failed.
        lock.text = "Cannot create the Bopwell sensor ownership-lock directory";
        return lock;
    }

    // O_NOFOLLOW refuses a symlink as the last path component, O_CLOEXEC keeps the descriptor out
    // of child processes, and 0600 applies only when the file is created here.
    const int descriptor = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
    {
        lock.text = "Cannot open the Bopwell sensor ownership lock";
        return lock;
    }

    struct stat info
    {
    };
    // The check runs on the opened descriptor, so the file tested is the one opened: it must be a
    // regular file owned by the effective user.
    if (::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_uid != ::geteuid())
    {
        ::close (descriptor);
        lock.lockStatus = LockStatus::unsafe;
        lock.text = "Bopwell sensor ownership lock is not a safe user-owned file";
        return lock;
    }

    // LOCK_NB fails at once instead of waiting, and EWOULDBLOCK means another open of the file
    // holds the lock.
    if (::flock (descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        const bool heldElsewhere = errno == EWOULDBLOCK;
        ::close (descriptor);
        lock.lockStatus = heldElsewhere ? LockStatus::heldElsewhere : LockStatus::failed;
        lock.text = heldElsewhere ? "Motion sensor is already in use by another Bopwell instance"
                                  : "Cannot acquire the Bopwell sensor ownership lock";
        return lock;
    }

    lock.fd = descriptor;
    lock.lockStatus = LockStatus::acquired;
    lock.text = "";
    return lock;
}

void SensorOwnershipLock::release() noexcept
{
    // A second call, or a call on a lock that never succeeded, returns here.
    if (fd < 0)
        return;
    ::flock (fd, LOCK_UN);
    ::close (fd);
    fd = -1;
}

} // namespace bopwell
