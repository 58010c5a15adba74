// The processor's vector level against what the kernel itself tells the
// system, as /proc/cpuinfo lists it (x86-64), or against the architecture.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "cpu/VectorLevel.h"

namespace {

using grayside::VectorLevel;

#if defined(__x86_64__)
// Takes the first flags line and stops, so the set describes the first processor listed. A file
// that cannot be opened or has no such line gives an empty set, which the test below treats as
// nothing to compare with.
std::set<std::string> CpuinfoFlags() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        // A match at position 0 only: the line must start with the word, not merely contain it.
        if (line.rfind("flags", 0) == 0) {
            std::istringstream words(line.substr(line.find(':') + 1));
            std::set<std::string> flags;
            for (std::string flag; words >> flag;) {
                flags.insert(flag);
            }
            return flags;
        }
    }
    return {};
}

// The levels are cumulative: the first group with a name missing decides, whatever wider flags
// follow. With ssse3, sse4_1, avx2 and fma but no popcnt, the result is Sse41, even if avx512f is
// listed.
VectorLevel LevelOf(const std::set<std::string>& flags) {
    const auto all = [&flags](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (!flags.contains(name)) {
                return false;
            }
        }
        return true;
    };
    if (!all({"ssse3", "sse4_1"})) {
        return VectorLevel::Scalar;
    }
    if (!all({"avx2", "fma", "popcnt"})) {
        return VectorLevel::Sse41;
    }
    if (!all({"avx512f", "avx512bw", "avx512vbmi"})) {
        return VectorLevel::Avx2;
    }
    return VectorLevel::Avx512;
}
#endif

TEST(VectorLevel, IsTheWidestTheProcessorRuns) {
#if defined(__x86_64__)
    const std::set<std::string> flags = CpuinfoFlags();
    // Without this, LevelOf would turn the empty set into Scalar and the comparison would fail on
    // a wider processor.
    if (flags.empty()) {
        GTEST_SKIP() << "no flags line in /proc/cpuinfo to compare with";
    }
    EXPECT_EQ(grayside::VectorLevelName(grayside::WidestVectorLevel()),
              std::string(grayside::VectorLevelName(LevelOf(flags))));
#elif defined(__aarch64__)
    EXPECT_EQ(grayside::WidestVectorLevel(), VectorLevel::Neon);
#else
    EXPECT_EQ(grayside::WidestVectorLevel(), VectorLevel::Scalar);
#endif
}

TEST(VectorLevel, RunsScalarAndTheLevelsUpToTheWidestOfItsFamily) {
    struct Case {
        VectorLevel level;
        bool runs;
    };
    const VectorLevel widest = grayside::WidestVectorLevel();
    // The >= comparisons below rank the x86 levels only; this keeps them from being applied to
    // Neon. With Avx2 as the widest, Scalar, Sse41 and Avx2 are expected to run, Avx512 and Neon
    // not.
    const bool x86 = widest != VectorLevel::Neon;
    const Case cases[] = {
        {VectorLevel::Scalar, true},
        {VectorLevel::Sse41, x86 && widest >= VectorLevel::Sse41},
        {VectorLevel::Avx2, x86 && widest >= VectorLevel::Avx2},
        {VectorLevel::Avx512, x86 && widest >= VectorLevel::Avx512},
        {VectorLevel::Neon, widest == VectorLevel::Neon},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grayside::RunsVectorLevel(c.level), c.runs) << grayside::VectorLevelName(c.level);
    }
}

}  // namespace
