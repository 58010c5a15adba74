// make_screenshot PROGRAM OUT.png
// Starts the program under a private Xvfb in a folder holding the sample
// picture, presses CHANGE with the Return key, and saves the window as a PNG
// (the picture in docs/ comes from here).
#include <QImage>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/TempFolder.h"
#include "tools/sample/SamplePicture.h"
#include "tools/xharness/Process.h"
#include "tools/xharness/XClient.h"
#include "tools/xharness/XvfbServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The order of the locals matters: they are destroyed in reverse, so the program is stopped first,
// then the client goes, and the X server last. This holds for the exceptions thrown on the way as
// well.
void Run(const std::string& program, const std::string& output,
         const std::filesystem::path& folder) {
    if (!bmpgen::WriteRgb24((folder / "a07.BMP").string(), sample::kWidth, sample::kHeight,
                            sample::ColourAt)) {
        throw std::runtime_error("cannot write the sample picture");
    }
    XvfbServer server;
    XClient client(server.Display());
    // Done before the program starts, so that a window it maps early is not missed.
    client.WatchTopLevels();

    Process::Options options;
    options.argv = {program};
    options.environment = {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb",
                           "XDG_RUNTIME_DIR=" + folder.string()};
    options.workingDirectory = folder.string();
    Process grayside = Process::Start(options);
    const auto form = client.WaitForMap([&](xcb_window_t w) { return client.Name(w) == "Form1"; },
                                        Clock::now() + 20s);
    if (!form) {
        throw std::runtime_error("no window \"Form1\" appeared");
    }
    const XClient::Rect window = client.Geometry(*form);
    // Taken before any key is pressed: this is the colour the wait below compares with.
    const std::uint32_t background = client.Capture({window.x + 2, window.y + 2, 1, 1})[0];

    // Focus comes first because the key goes to the focused window. Both tools start with the
    // program's options, so they reach the same private display.
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{"xdotool", "windowfocus", "--sync", std::to_string(*form)},
          std::vector<std::string>{"xdotool", "key", "Return"}}) {
        Process::Options tool = options;
        tool.argv = argv;
        // A tool still running after 10 s yields no code and counts as failed, like a nonzero one.
        // The temporary Process then ends it.
        if (Process::Start(tool).WaitFor(10s).value_or(-1) != 0) {
            throw std::runtime_error(argv[0] + " " + argv[1] + " failed");
        }
    }
    // The right area's first pixel turns from background to gray once painted.
    const auto deadline = Clock::now() + 10s;
    while (client.Capture({window.x + 272, window.y + 8, 1, 1})[0] == background) {
        if (Clock::now() > deadline) {
            throw std::runtime_error("the pictures did not appear");
        }
        std::this_thread::sleep_for(20ms);
    }
    // The loop saw a single pixel change; this pause gives the rest of the window time to be
    // painted.
    std::this_thread::sleep_for(200ms);

    const std::vector<std::uint32_t> pixels = client.Capture(window);
    QImage image(window.width, window.height, QImage::Format_RGB32);
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            // The capture is one array, row after row: in a window 500 wide, pixel (3, 2) is at 2
            // * 500 + 3 = 1003. The top byte is set because RGB32 expects 0xFF there.
            image.setPixel(x, y,
                           0xFF000000u | pixels[static_cast<std::size_t>(y * window.width + x)]);
        }
    }
    if (!image.save(QString::fromStdString(output), "PNG", 9)) {
        throw std::runtime_error("cannot write " + output);
    }
    client.RequestClose(*form);
    // The result is ignored, since a program that stays open past 5 s is ended by its destructor.
    grayside.WaitFor(5s);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROGRAM OUT.png\n", argv[0]);
        return 2;
    }
    try {
        // Declared outside Run so that it outlives the program, which has it as working directory.
        const TempFolder folder("shot");
        // Process looks a name without a slash up in PATH. Made absolute here, a plain PROGRAM
        // means the file in the current folder.
        Run(std::filesystem::absolute(argv[1]).string(), argv[2], folder.Path());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_screenshot: %s\n", error.what());
        return 1;
    }
    return 0;
}
