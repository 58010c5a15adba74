// Start-up to the first shown window: the real program against a minimal Qt
// Widgets program with one button at the same place, both under a private
// Xvfb, run alternately. An X client of ours watches the root window for the
// MapNotify of the program's top-level window, then polls the screen until
// the window is drawn: the button's face and its dark caption both visible.
// A freshly mapped window is still black on Xvfb, and Qt draws it only once
// its fonts are loaded, which the minimal program does after mapping and the
// real one before (it measures its font to scale the layout), so the drawn
// window is the fair finish line; the times to the MapNotify alone are printed
// too. Each program is stopped once its window is up.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/Median.h"
#include "tests/support/TempFolder.h"
#include "tools/xharness/Process.h"
#include "tools/xharness/XClient.h"
#include "tools/xharness/XvfbServer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 15;

using bench::Median;

struct Candidate {
    const char* label;
    std::string program;
    std::string windowName;
    std::vector<double> mapped;
    std::vector<double> drawn;
};

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Whether the button (client area 200, 272, 121 x 49 in both programs) shows
// its light face and its dark caption.
bool ButtonDrawn(XClient& client, const XClient::Rect& window) {
    const std::vector<std::uint32_t> pixels =
        client.Capture({window.x + 210, window.y + 282, 101, 29});
    bool light = false;
    bool dark = false;
    for (const std::uint32_t rgb : pixels) {
        const std::uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
        light = light || (r > 0xA0 && g > 0xA0 && b > 0xA0);
        dark = dark || (r < 0x50 && g < 0x50 && b < 0x50);
    }
    return light && dark;
}

void TimeToFirstWindow(XvfbServer& server, XClient& client, Candidate& candidate,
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
    if (!window) {
        throw std::runtime_error(std::string(candidate.label) + ": no window \"" +
                                 candidate.windowName + "\" within 20 s");
    }
    const double mapped = Since(start);
    const XClient::Rect area = client.Geometry(*window);
    while (!ButtonDrawn(client, area)) {
        if (Since(start) > 20000) {
            throw std::runtime_error(std::string(candidate.label) +
                                     ": window not drawn within 20 s");
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    candidate.drawn.push_back(Since(start));
    candidate.mapped.push_back(mapped);
    process.Stop();
}

}  // namespace

int main() {
    try {
        XvfbServer server;
        XClient client(server.Display());
        client.WatchTopLevels();
        // The program reads nothing at start; an empty folder shows that.
        const TempFolder folder("startup");

        Candidate program{"grayside", GRAYSIDE_PROGRAM, "Form1", {}, {}};
        Candidate minimal{"minimal-qt", MINIMAL_QT_PROGRAM, "minimal-qt", {}, {}};
        // One unmeasured start each brings libraries and fonts into the caches.
        TimeToFirstWindow(server, client, program, folder.Path().string());
        TimeToFirstWindow(server, client, minimal, folder.Path().string());
        for (Candidate* c : {&program, &minimal}) {
            c->mapped.clear();
            c->drawn.clear();
        }
        for (int run = 0; run < kRuns; ++run) {
            Candidate& first = run % 2 == 0 ? program : minimal;
            Candidate& second = run % 2 == 0 ? minimal : program;
            TimeToFirstWindow(server, client, first, folder.Path().string());
            TimeToFirstWindow(server, client, second, folder.Path().string());
        }

        for (const Candidate* c : {&program, &minimal}) {
            const auto [low, high] = std::minmax_element(c->drawn.begin(), c->drawn.end());
            std::printf(
                "%-10s start-up to its window drawn: median %.1f ms (min %.1f, max %.1f); "
                "to its MapNotify: median %.1f ms (%d runs)\n",
                c->label, Median(c->drawn), *low, *high, Median(c->mapped), kRuns);
        }
        std::printf("ratio startup-map/minimal-qt-map: %.3f\n",
                    Median(program.mapped) / Median(minimal.mapped));
        std::printf("ratio startup/minimal-qt: %.3f\n",
                    Median(program.drawn) / Median(minimal.drawn));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_startup: %s\n", error.what());
        return 1;
    }
}
