// Memory of the measured case alone: the process's resident size when the case starts, and the
// highest resident size reached during the case (the kernel's high-water mark is reset first, so
// what earlier cases or the fixture's making used does not count).
#pragma once

#include <cstdio>
#include <cstring>

namespace kxbench {

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM"); 0 when unreadable.
inline double statusMegabytes(const char* key)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
            std::sscanf(line + n + 1, "%lf", &kb);
            break;
        }
    std::fclose(f);
    return kb / 1024.0;
}

// Starts measuring: resets the high-water mark to the present size and returns that size.
inline double startMemory()
{
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    return statusMegabytes("VmRSS");
}

// Growth since startMemory: the highest resident size reached since, less the size at the start.
inline double memoryGrowth(double start) { return statusMegabytes("VmHWM") - start; }

}  // namespace kxbench
