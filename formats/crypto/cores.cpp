/*
 * Counts the bits in the affinity mask the operating system reports for this process, and falls
 * back to the standard library's figure where that query fails or does not exist.
 */
#include "formats/crypto/cores.h"

#include <thread>

#ifdef _WIN32
#include <windows.h>

#include <bit>
#elif defined(__linux__)
#include <sched.h>
#endif

namespace formats::crypto {

unsigned usable_cores() {
#ifdef _WIN32
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process)
        return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
#elif defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    // The library may answer 0 when it cannot tell.
    const unsigned n = std::thread::hardware_concurrency();
    return n ? n : 1;
}

}  // namespace formats::crypto
