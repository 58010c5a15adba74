// Start-up to the first shown window: the real program against a minimal Qt
// Widgets program with one button, both under a private Xvfb, run alternately.
// "Shown" is the MapNotify of the program's top-level window, seen by an X
// client of ours that watches the root window; each program is stopped once
// its window is up.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/xharness/Process.h"
#include "tools/xharness/XClient.h"
#include "tools/xharness/XvfbServer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 15;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Candidate {
    const char* label;
    std::string program;
    std::string windowName;
    std::vector<double> milliseconds;
};

double TimeToFirstWindow(XvfbServer& server, XClient& client, const Candidate& candidate,
                         const std::string& folder) {
    Process::Options options;
    options.argv = {candidate.program};
    options.environment = {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb"};
    options.workingDirectory = folder;
    const auto start = Clock::now();
    Process process = Process::Start(options);
    const auto window =
        client.WaitForMap([&](xcb_window_t w) { return client.Name(w) == candidate.windowName; },
                          start + std::chrono::seconds(20));
    const auto shown = Clock::now();
    process.Stop();
    if (!window) {
        throw std::runtime_error(std::string(candidate.label) + ": no window \"" +
                                 candidate.windowName + "\" within 20 s");
    }
    return std::chrono::duration<double, std::milli>(shown - start).count();
}

}  // namespace

int main() {
    try {
        XvfbServer server;
        XClient client(server.Display());
        client.WatchTopLevels();
        // The program reads nothing at start; an empty folder shows that.
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             ("grayside-startup-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);

        Candidate program{"grayside", GRAYSIDE_PROGRAM, "Form1", {}};
        Candidate minimal{"minimal-qt", MINIMAL_QT_PROGRAM, "minimal-qt", {}};
        // One unmeasured start each brings libraries and fonts into the caches.
        TimeToFirstWindow(server, client, program, folder.string());
        TimeToFirstWindow(server, client, minimal, folder.string());
        for (int run = 0; run < kRuns; ++run) {
            Candidate& first = run % 2 == 0 ? program : minimal;
            Candidate& second = run % 2 == 0 ? minimal : program;
            first.milliseconds.push_back(TimeToFirstWindow(server, client, first, folder.string()));
            second.milliseconds.push_back(
                TimeToFirstWindow(server, client, second, folder.string()));
        }
        std::filesystem::remove_all(folder);

        for (const Candidate* c : {&program, &minimal}) {
            const auto [low, high] =
                std::minmax_element(c->milliseconds.begin(), c->milliseconds.end());
            std::printf(
                "%-10s start-up to first window: median %.1f ms (min %.1f, max %.1f, %d runs)\n",
                c->label, Median(c->milliseconds), *low, *high, kRuns);
        }
        std::printf("ratio startup/minimal-qt: %.3f\n",
                    Median(program.milliseconds) / Median(minimal.milliseconds));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_startup: %s\n", error.what());
        return 1;
    }
}
