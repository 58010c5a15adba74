#include "platform/forms/internal/toolkit/ToolkitStart.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "platform/forms/internal/toolkit/PoolWorkOnCaller.h"

namespace grayside {
namespace {

// A message of the toolkit's start, kept until the start is over.
struct HeldMessage {
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString text;
};

struct SavedVariable {
    const char* name;
    bool set;
    QByteArray value;
};

// What the message handler needs. A handler is a plain function, so this is
// at file scope; PrepareToolkitStart sets it, FinishToolkitStart ends the hold
// and puts back the environment the start needed changed.
struct StartState {
    QtMessageHandler passOn = nullptr;
    std::string title;
    bool holding = false;
    bool displayUnreachable = false;
    std::vector<HeldMessage> held;
    std::vector<SavedVariable> restore;  // the environment as it was, for after the start
};
StartState start;

[[noreturn]] void EndStart(const char* why) {
    std::cerr << start.title << ": " << why << std::endl;
    // The toolkit is half made (this runs inside its start, or just after):
    // there is nothing of the program's to release yet.
    std::_Exit(1);
}

void OnToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!start.holding) {
        start.passOn(type, context, text);
        return;
    }
    if (text.startsWith(QLatin1String("QThread::start: Thread creation error"))) {
        EndStart(
            "the toolkit cannot start the threads it needs: this user may run no more "
            "processes; end some, or raise the limit (ulimit -u)");
    }
    if (text.contains(QLatin1String("could not connect to display")) ||
        text.contains(QLatin1String("wl_display"))) {
        start.displayUnreachable = true;
    }
    if (type == QtFatalMsg && start.displayUnreachable) {
        EndStart(
            "cannot reach a display: start it in a desktop session (X11 or Wayland), or "
            "under a virtual X server with \"xvfb-run -a grayside\"");
    }
    // The runtime folder the toolkit looks for, and that PrepareToolkitStart
    // keeps it from making.
    if (text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")) ||
        text.startsWith(QLatin1String("QStandardPaths: error creating runtime directory"))) {
        return;
    }
    if (type == QtFatalMsg) {
        start.passOn(type, context, text);
        return;
    }
    start.held.push_back({type, context.file != nullptr ? context.file : "", context.line,
                          context.function != nullptr ? context.function : "",
                          context.category != nullptr ? context.category : "", text});
}

// A runtime folder the toolkit takes as it is: a directory, not a link, of
// this user alone (mode 0700). Any other it would make, or make one in the
// temporary folder instead.
bool UsableRuntimeFolder(const QByteArray& path) {
    struct stat info {};
    return !path.isEmpty() && ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
}

// File descriptors the process may still open.
long SpareDescriptors() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return 1L << 20;
    }
    long open = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end;
         !error && entry != end; entry.increment(error)) {
        ++open;
    }
    // Less the one that lists them.
    return static_cast<long>(limit.rlim_cur) - (open - 1);
}

}  // namespace

void PrepareToolkitStart(const std::string& title) {
    if (!PoolWorkRunsOnCaller()) {
        std::cerr << title << ": the toolkit's image work would run on threads of its own\n";
        std::abort();
    }

    // Layouts are in device pixels: no scaling by the toolkit on top.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");

    // Assistive technology may start after the program, and the toolkit only
    // asks at start-up whether one runs: so the program offers itself to any
    // accessibility bus there is, or that comes up later.
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) {
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }

    // The toolkit looks at start for a file in the runtime folder (whether it
    // runs in a sandbox), and makes the folder when it is not there: the one
    // XDG_RUNTIME_DIR names, else one in the temporary folder. The program
    // writes no files, so a folder the toolkit would make is not named, and
    // the temporary folder it would make one in cannot hold any.
    // Only while it starts: nothing later asks for the runtime folder.
    if (!UsableRuntimeFolder(qgetenv("XDG_RUNTIME_DIR"))) {
        start.restore = {{"XDG_RUNTIME_DIR", qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"),
                          qgetenv("XDG_RUNTIME_DIR")},
                         {"TMPDIR", qEnvironmentVariableIsSet("TMPDIR"), qgetenv("TMPDIR")}};
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", "/dev/null");
    }

    // The window, its fonts, the picture and the error box hold about a dozen
    // descriptors at once, beyond those open now. With fewer to spare the
    // window would show without its texts, or the press fail.
    constexpr long kSpareToRun = 16;
    // A shared-memory image comes from the X server as a file descriptor;
    // when the process has no free slot for it, the toolkit's X connection
    // ends and the program waits for good. Few spare: plain images instead.
    constexpr long kSpareForSharedImages = 32;
    const long spare = SpareDescriptors();
    if (spare < kSpareForSharedImages) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }

    start.title = title;
    if (spare < kSpareToRun) {
        EndStart(
            "too few file descriptors are left for the window and the picture: raise the "
            "limit (ulimit -n)");
    }
    start.holding = true;
    if (start.passOn == nullptr) {
        start.passOn = qInstallMessageHandler(OnToolkitMessage);
    }
}

void FinishToolkitStart() {
    // The screen-reader bridge and the D-Bus thread it waits on, now rather
    // than at the first caption set: a thread that cannot start ends the
    // program here, instead of leaving it waiting for that thread.
    static_cast<void>(QAccessible::isActive());
    for (const SavedVariable& variable : start.restore) {
        if (variable.set) {
            qputenv(variable.name, variable.value);
        } else {
            qunsetenv(variable.name);
        }
    }
    start.restore.clear();
    start.holding = false;
    for (const HeldMessage& message : start.held) {
        const QMessageLogContext context(message.file.c_str(), message.line,
                                         message.function.c_str(), message.category.c_str());
        start.passOn(message.type, context, message.text);
    }
    start.held.clear();
}

}  // namespace grayside
