#pragma once

namespace bench {

// A field of /proc/self/status given in kilobytes ("VmRSS", "VmHWM").
// Throws std::runtime_error when the file has no such field.
long StatusKilobytes(const char* field);

}  // namespace bench
