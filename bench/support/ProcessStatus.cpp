/*
 * Scans the process's own status file line by line, opened anew on each call so the figure is
 * current.
 */
#include "bench/support/ProcessStatus.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace bench {

long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon keeps a name from matching a longer one that begins with it.
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::stol(line.substr(prefix.size()));
        }
    }
    throw std::runtime_error(std::string("no ") + field + " in /proc/self/status");
}

}  // namespace bench
