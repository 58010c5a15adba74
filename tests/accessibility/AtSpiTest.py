"""The real program as assistive technology sees it over AT-SPI.

Under a private Xvfb and a private session bus, the program starts first; the
accessibility bus and its registry come up only afterwards, started (by bus
activation) when this script, the assistive technology, first asks for them.
The script then walks the program's tree and checks: a frame "Form1" that
holds the two pictures and the button directly; each picture an image with its
name and a description of what it holds, before and after a press, with a
change event for each press; the button's name and its Press action; the error
box an alert with the error's text; and that Press on the button while the box
is open does nothing. The tree as it is after the press is printed.

Usage: AtSpiTest.py PROGRAM
"""

import ctypes
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import warnings

# What the script needs beside the program; scripts/install-deps.sh installs them.
PACKAGES = "xvfb xdotool dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 libx11-6"
TOOLS = ["Xvfb", "xdotool", "dbus-daemon", "/usr/libexec/at-spi-bus-launcher"]

PICTURE_WIDTH, PICTURE_HEIGHT = 240, 200
SIZE = f"{PICTURE_WIDTH} \u00d7 {PICTURE_HEIGHT}"
MISSING_FILE_TEXT = "不能打开文件 a07.BMP."
# How long to watch for the effect of a press that must have none: a press
# that went through would show within a tenth of a second (the button's press
# animation) plus the time to load a small file.
QUIET_SECONDS = 1.0


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def write_bmp(path, width, height):
    """A 24-bit BMP of our own: a colour ramp."""
    stride = (width * 3 + 3) // 4 * 4
    rows = bytearray()
    for y in reversed(range(height)):  # bottom-up
        row = bytearray()
        for x in range(width):
            row += bytes((x % 256, y % 256, (x + y) % 256))  # blue, green, red
        rows += row + bytes(stride - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + rows)


def die_with_parent():
    """In a child before it runs its program: killed when this script dies,
    however it dies, so that no server outlives a crashed run."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


class Machine:
    """Xvfb, a session bus and the program; everything stopped on close."""

    def __init__(self, program, folder):
        self.folder = folder
        self.processes = []
        self.log = open(os.path.join(folder, "output.log"), "w")
        try:
            self.start_all(program)
        except BaseException:
            self.close()
            raise

    def start_all(self, program):
        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                    "-nolisten", "tcp"], pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as display:
            number = display.readline().strip()
        check(number, "Xvfb did not start")
        self.display = ":" + number

        runtime = os.path.join(self.folder, "runtime")
        os.mkdir(runtime, 0o700)
        self.environment = {
            name: value for name, value in os.environ.items()
            # The program must turn on its accessibility itself, and nothing of
            # the caller's desktop may reach it.
            if not name.startswith(("QT_", "AT_SPI", "DBUS_", "XDG_", "WAYLAND"))}
        # The bus passes its own environment on to the services it starts: the
        # accessibility bus then lives in this run's folder, on this display.
        self.environment.update({"DISPLAY": self.display, "XDG_RUNTIME_DIR": runtime,
                                 "QT_QPA_PLATFORM": "xcb"})
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE, env=self.environment)
        address = bus.stdout.readline().decode().strip()
        check(address, "the session bus did not start")
        self.environment["DBUS_SESSION_BUS_ADDRESS"] = address

        self.program = self.start([program], cwd=self.folder, env=self.environment)
        self.window = self.wait_for_window("Form1")

    def start(self, argv, **options):
        options.setdefault("stdout", self.log)
        process = subprocess.Popen(argv, stderr=self.log, preexec_fn=die_with_parent, **options)
        self.processes.append(process)
        return process

    def wait_for_window(self, name, seconds=20):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                                   env=self.environment, capture_output=True, text=True)
            if found.returncode == 0 and found.stdout.split():
                return int(found.stdout.split()[0])
            check(self.program.poll() is None, f"the program ended with {self.program.returncode}")
            time.sleep(0.05)
        raise Failure(f"no window {name!r} within {seconds} s")

    def request_close(self):
        """WM_DELETE_WINDOW to the main window, as its close button sends it."""
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                        ("padding", ctypes.c_long * 24)]

        display = x11.XOpenDisplay(self.display.encode())
        check(display, "cannot open the X display")
        event = ClientMessage(type=33, window=self.window, format=32,  # 33: ClientMessage
                              message_type=x11.XInternAtom(display, b"WM_PROTOCOLS", 0))
        event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent(display, self.window, 0, 0, ctypes.byref(event))
        x11.XFlush(display)
        x11.XCloseDisplay(display)

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.log.close()


class AssistiveTechnology:
    """The AT-SPI client side: finds the program and waits for its events."""

    def __init__(self, machine):
        # libatspi finds the buses through the environment when it is loaded.
        os.environ.update(machine.environment)
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
        self.Atspi = Atspi
        self.GLib = GLib
        self.context = GLib.MainContext.default()
        self.application = self.wait_for(lambda: self.find_application(machine.program.pid),
                                         "the program on the accessibility bus")
        # Listening starts once the program is there: the program learns of
        # listeners that come later, while one that registers as it connects
        # may be missed.
        self.descriptions_changed = []
        self.listener = Atspi.EventListener.new(
            lambda event: self.descriptions_changed.append(event.source.get_name()))
        self.listener.register("object:property-change:accessible-description")

    def find_application(self, pid):
        desktop = self.Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            application = desktop.get_child_at_index(i)
            if application is not None and application.get_process_id() == pid:
                return application
        return None

    def pump(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while self.context.iteration(False):
                pass
            time.sleep(0.01)

    def wait_for(self, probe, what, seconds=20):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            result = probe()
            if result:
                return result
            self.pump(0.05)
        raise Failure(f"{what() if callable(what) else what}: not there within {seconds} s")

    def top_levels(self, role):
        self.application.clear_cache()
        found = []
        for i in range(self.application.get_child_count()):
            child = self.application.get_child_at_index(i)
            try:
                child_role = child.get_role() if child is not None else None
            except self.GLib.Error as error:
                # A window that closed between the listing and this question
                # is no longer there; any other fault still counts.
                if "No such object" not in error.message:
                    raise
                continue
            if child_role == role:
                found.append(child)
        return found

    def actions(self, accessible):
        # get_action_name is the only one that gives the action's own name,
        # not a translation; this version of the library calls it deprecated.
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            return [accessible.get_action_name(i) for i in range(accessible.get_n_actions())]

    def press(self, accessible):
        names = self.actions(accessible)
        check("Press" in names, f"{accessible.get_name()!r} has no Press action: {names}")
        accessible.do_action(names.index("Press"))


def children(accessible):
    accessible.clear_cache()
    return [accessible.get_child_at_index(i) for i in range(accessible.get_child_count())]


def describe(at, accessible, depth=0):
    """One line for each object of the tree below `accessible`."""
    accessible.clear_cache()
    line = f"{'  ' * depth}{accessible.get_role_name()} {accessible.get_name()!r}"
    if accessible.get_description():
        line += f" description={accessible.get_description()!r}"
    if accessible.get_n_actions():
        line += f" actions={at.actions(accessible)}"
    return "\n".join([line] + [describe(at, child, depth + 1) for child in children(accessible)])


def descendants(accessible, role):
    found = [accessible] if accessible.get_role() == role else []
    for child in children(accessible):
        found += descendants(child, role)
    return found


def names(accessibles):
    return [accessible.get_name() for accessible in accessibles]


def run(program, folder):
    machine = Machine(program, folder)
    try:
        # The program is up before any assistive technology: no accessibility bus yet.
        owner = subprocess.run(["dbus-send", "--session", "--print-reply",
                                "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                               env=machine.environment, capture_output=True, text=True)
        check("boolean false" in owner.stdout, f"the accessibility bus ran too early: {owner}")

        at = AssistiveTechnology(machine)
        Role = at.Atspi.Role
        frames = at.wait_for(lambda: at.top_levels(Role.FRAME), "the main window")
        check(len(frames) == 1, f"{len(frames)} frames")
        frame = frames[0]
        check(frame.get_name() == "Form1", f"the frame is named {frame.get_name()!r}")

        def controls():
            found = children(frame)
            shape = [(c.get_role(), c.get_name()) for c in found]
            check(shape == [(Role.IMAGE, "Image1"), (Role.IMAGE, "Image2"),
                            (Role.PUSH_BUTTON, "CHANGE")],
                  f"the frame holds {[(c.get_role_name(), n) for c, (_, n) in zip(found, shape)]}")
            for control in found:
                check(control.get_parent() == frame, f"{control.get_name()}: another parent")
                check(not children(control), f"{control.get_name()} holds objects")
            return found

        def descriptions(images):
            return [image.get_description() for image in images]

        image1, image2, button = controls()
        check(descriptions([image1, image2]) == ["empty", "empty"],
              f"descriptions at start: {descriptions([image1, image2])}")
        check(at.actions(button)[:1] == ["Press"], f"the button's actions: {at.actions(button)}")
        check(not at.actions(image1) and not at.actions(image2), "a picture area has actions")

        # No file yet: the press ends in the error box.
        at.press(button)
        alerts = at.wait_for(lambda: at.top_levels(Role.ALERT), "the error box")
        labels = names(descendants(alerts[0], Role.LABEL))
        check(MISSING_FILE_TEXT in labels, f"the alert reads {labels}")

        # While it is open, Press on the button does nothing, not even with a
        # file to load there now.
        write_bmp(os.path.join(folder, "a07.BMP"), PICTURE_WIDTH, PICTURE_HEIGHT)
        at.press(button)
        at.pump(QUIET_SECONDS)
        check(len(at.top_levels(Role.ALERT)) == 1, "a second error box")
        check(descriptions([image1, image2]) == ["empty", "empty"] and not at.descriptions_changed,
              "the press went through while the box was open")

        buttons = descendants(alerts[0], Role.PUSH_BUTTON)
        check(names(buttons) == ["OK"], f"the error box's buttons: {names(buttons)}")
        at.press(buttons[0])
        at.wait_for(lambda: not at.top_levels(Role.ALERT), "the error box closed")

        # Now the press loads the file, and each picture says that it changed.
        at.press(button)
        at.wait_for(lambda: sorted(at.descriptions_changed) == ["Image1", "Image2"],
                    lambda: f"a description change of each picture (changes: "
                    f"{at.descriptions_changed}, descriptions: {descriptions([image1, image2])})")
        image1, image2, button = controls()
        check(descriptions([image1, image2]) == [SIZE, SIZE],
              f"descriptions after the press: {descriptions([image1, image2])}")
        print("The program's tree after a press:")
        print(describe(at, at.application))

        machine.request_close()
        try:
            code = machine.program.wait(30)
        except subprocess.TimeoutExpired:
            raise Failure("the program still runs after its window was closed")
        check(code == 0, f"the program ended with exit code {code}")
    finally:
        machine.close()


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    try:
        import gi
        gi.require_version("Atspi", "2.0")
    except (ImportError, ValueError):
        missing.append("the Atspi typelib for " + sys.executable)
    if missing:
        print(f"missing: {', '.join(missing)}; Debian packages {PACKAGES} "
              "(scripts/install-deps.sh test installs them)", file=sys.stderr)
        return 1

    folder = tempfile.mkdtemp(prefix="grayside-at-spi-")
    try:
        run(os.path.abspath(sys.argv[1]), folder)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        with open(os.path.join(folder, "output.log")) as log:
            print("output of the program and its helpers:\n" + log.read(), file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
