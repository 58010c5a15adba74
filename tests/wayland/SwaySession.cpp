#include "SwaySession.h"

#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace wayland {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// sway will not run as root; under root it runs as nobody, in a folder of its
// own. A change of user clears the signal that ends it with the test
// (Process), so setpriv is asked to keep it.
constexpr unsigned kUnprivileged = 65534;

// Floating, frameless windows: the program's window keeps its own size, and
// its surface is all there is of it on the screen. A held key repeats after
// 150 ms, 100 times a second.
constexpr const char* kConfig = R"(xwayland disable
default_border none
default_floating_border none
for_window [title=".*"] floating enable
input type:keyboard {
    repeat_delay 150
    repeat_rate 100
}
output * resolution 1024x768 position 0 0
)";

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<std::string> FindSocket(const std::filesystem::path& folder,
                                      const std::string& prefix, const std::string& suffix) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_socket() && name.starts_with(prefix) && name.ends_with(suffix)) {
            return entry.path().string();
        }
    }
    return std::nullopt;
}

void FindViews(const QJsonObject& node, std::vector<View>& views) {
    if (node.value("app_id").isString()) {
        const QJsonObject rect = node.value("rect").toObject();
        const QJsonObject window = node.value("window_rect").toObject();
        views.push_back({node.value("app_id").toString().toStdString(),
                         node.value("name").toString().toStdString(),
                         {rect.value("x").toInt() + window.value("x").toInt(),
                          rect.value("y").toInt() + window.value("y").toInt(),
                          window.value("width").toInt(), window.value("height").toInt()}});
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(children).toArray()) {
            FindViews(child.toObject(), views);
        }
    }
}

}  // namespace

SwaySession::SwaySession() {
    std::ofstream(folder_ / "sway.conf") << kConfig;

    Process::Options options;
    options.argv = {"sway", "--config", (folder_ / "sway.conf").string()};
    if (::geteuid() == 0) {
        if (::chown(folder_.c_str(), kUnprivileged, kUnprivileged) != 0) {
            throw std::runtime_error("cannot hand " + folder_.string() + " to nobody");
        }
        const std::string id = std::to_string(kUnprivileged);
        options.argv.insert(options.argv.begin(), {"setpriv", "--reuid=" + id, "--regid=" + id,
                                                   "--clear-groups", "--pdeathsig", "keep", "--"});
    }
    // Drawn in memory by the CPU, with no input device but the virtual one.
    options.environment = {"XDG_RUNTIME_DIR=" + folder_.string(),
                           "HOME=" + folder_.string(),
                           "WLR_BACKENDS=headless",
                           "WLR_RENDERER=pixman",
                           "WLR_LIBINPUT_NO_DEVICES=1",
                           "WLR_HEADLESS_OUTPUTS=1"};
    options.unsetNames = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SWAYSOCK", "I3SOCK"};
    options.outputFile = (folder_ / "sway.log").string();
    sway_.emplace(Process::Start(options));

    for (const auto deadline = Clock::now() + 20s;;) {
        const auto display = FindSocket(folder_, "wayland-", "");
        const auto ipc = FindSocket(folder_, "sway-ipc.", ".sock");
        if (display && ipc) {
            display_ = *display;
            ipcSocket_ = *ipc;
            break;
        }
        if (!sway_->Running() || Clock::now() >= deadline) {
            throw std::runtime_error("sway did not start:\n" + Log());
        }
        std::this_thread::sleep_for(20ms);
    }

    // A keyboard that comes and goes with each wtype would be gone before a
    // client has bound it, taking the keys with it; this one stays.
    Process::Options keyboard;
    keyboard.argv = {"wtype", "-s", "3600000"};
    keyboard.environment = {"WAYLAND_DISPLAY=" + display_};
    keyboard.unsetNames = {"DISPLAY"};
    keyboard_.emplace(Process::Start(keyboard));
    const std::string seats = (folder_ / "seats.json").string();
    for (const auto deadline = Clock::now() + 10s;;) {
        if (Tool({"swaymsg", "--raw", "--type", "get_seats"}, seats) == 0) {
            const QJsonArray all =
                QJsonDocument::fromJson(QByteArray::fromStdString(ReadAll(seats))).array();
            if (!all.isEmpty() && (all.first().toObject().value("capabilities").toInt() & 2) != 0) {
                break;
            }
        }
        if (Clock::now() >= deadline) {
            throw std::runtime_error("the virtual keyboard did not appear:\n" + ReadAll(seats) +
                                     "\nsway said:\n" + Log());
        }
        std::this_thread::sleep_for(20ms);
    }
}

SwaySession::~SwaySession() {
    keyboard_.reset();
    sway_.reset();
}

int SwaySession::Tool(std::vector<std::string> argv, const std::string& output) {
    Process::Options options;
    options.argv = std::move(argv);
    options.environment = {"WAYLAND_DISPLAY=" + display_, "SWAYSOCK=" + ipcSocket_,
                           "XDG_RUNTIME_DIR=" + folder_.string()};
    options.unsetNames = {"DISPLAY"};
    // Process adds to an output file; each run here starts it afresh.
    if (!output.empty()) {
        std::filesystem::remove(output);
    }
    options.outputFile = output;
    return Process::Start(options).WaitFor(10s).value_or(-1);
}

std::optional<View> SwaySession::FindView(const std::string& title) {
    const std::string tree = (folder_ / "tree.json").string();
    if (Tool({"swaymsg", "--raw", "--type", "get_tree"}, tree) != 0) {
        return std::nullopt;
    }
    std::vector<View> views;
    FindViews(QJsonDocument::fromJson(QByteArray::fromStdString(ReadAll(tree))).object(), views);
    for (const View& view : views) {
        if (view.title == title) {
            return view;
        }
    }
    return std::nullopt;
}

Screen SwaySession::Screenshot() {
    const std::filesystem::path shot = folder_ / "screen.ppm";
    Screen screen;
    if (Tool({"grim", "-t", "ppm", shot.string()}) != 0) {
        return screen;
    }
    // Binary PPM: "P6", width, height, the largest value (255), one blank,
    // then the red, green and blue bytes of each pixel.
    std::ifstream in(shot, std::ios::binary);
    std::string magic;
    int largest = 0;
    in >> magic >> screen.width >> screen.height >> largest;
    in.get();
    if (!in || magic != "P6" || largest != 255 || screen.width <= 0 || screen.height <= 0) {
        return {};
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(screen.width) *
                                     static_cast<std::size_t>(screen.height) * 3);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) {
        return {};
    }
    screen.pixels.resize(bytes.size() / 3);
    for (std::size_t i = 0; i < screen.pixels.size(); ++i) {
        screen.pixels[i] = (std::uint32_t{bytes[3 * i]} << 16) |
                           (std::uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
    }
    std::filesystem::remove(shot);
    return screen;
}

std::string SwaySession::Log() const {
    return ReadAll(folder_ / "sway.log");
}

}  // namespace wayland
