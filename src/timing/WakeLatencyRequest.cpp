#include "timing/WakeLatencyRequest.h"

#if defined(__linux__)
 #include <cstdint>
 #include <fcntl.h>
 #include <unistd.h>
#endif

bool WakeLatencyRequest::hold()
{
#if defined(__linux__)
    if (fd >= 0)
        return true;
    if (refused)
        return false;

    fd = ::open ("/dev/cpu_dma_latency", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
    {
        refused = true;
        return false;
    }

    // The request is the number of microseconds a wake-up may take; it lasts while the
    // file stays open.
    const int32_t microseconds = 0;
    if (::write (fd, &microseconds, sizeof (microseconds)) != (ssize_t) sizeof (microseconds))
    {
        release();
        refused = true;
    }
#endif
    return fd >= 0;
}

void WakeLatencyRequest::release()
{
#if defined(__linux__)
    if (fd >= 0)
        ::close (fd);
#endif
    fd = -1;
}
