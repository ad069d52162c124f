#!/usr/bin/env python3
"""The built program, driven from outside under Xvfb with xdotool: a simulated transmitter
registered as COM5 (and a silent one as COM3, listed first), the operator chooses COM5 in the
port list, runs the online test, answers its box and exits through the file menu; the settings
store must then hold the chosen port and the initialization mark. No GL driver may be loaded into
the program (it draws nothing with OpenGL, and an unloaded driver's memory would read as leaked).

usage: e2e_online.py HART_PROGRAM TRANSMITTER_SIM
"""
import configparser
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from xvfbdisplay import start_xvfb  # noqa: E402

HART_TITLE = "智能温度(HART)变送器 V1.05 (2017-04-07)"
CHOSEN = "COM5"
DECOY = "COM3"
MAPPED_PORTS = 96  # COM1-96 reach ttyS/ttyUSB/ttyACM devices of the machine: masked here
STORE_MARK = "12345"
# Window-relative points of the form (it is a fixed-size window): the first toolbar button
# and the port list at the right end of the status row, measured from the bottom-right corner.
ONLINE_BUTTON = (55, 46)
PORT_LIST_FROM_BOTTOM_RIGHT = (56, 26)
# Commands of the online test: command 0, then the read-back of sensor settings, output
# direction, alarm current and device information.
ONLINE_READS = ["0", "144/1", "144/10", "144/8", "13", "12", "16"]


DESKTOP_SESSION_VARIABLES = {"WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "XMODIFIERS",
                             "GTK_MODULES", "GTK_IM_MODULE"}


class Failure(Exception):
    pass


def wait_for(what, predicate, timeout=20.0, step=0.05):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    raise Failure("timed out waiting for " + what)


class Session:
    def __init__(self, hart, sim):
        self.hart = hart
        self.sim = sim
        self.tmp = tempfile.mkdtemp(prefix="hart-e2e-")
        self.config = os.path.join(self.tmp, "config")
        self.ports = os.path.join(self.config, "Morvantic Inc.", "ports")
        os.makedirs(self.ports)
        self.procs = []
        self.env = dict(os.environ)
        self.env["XDG_CONFIG_HOME"] = self.config
        # The program runs on a bare private X server: nothing of the desktop the test was started
        # from (its Qt settings, platform theme, input method) may choose how it looks or what it loads.
        for name in list(self.env):
            if name.startswith("QT_") or name in DESKTOP_SESSION_VARIABLES:
                del self.env[name]

    def start_x(self):
        try:
            xvfb, display = start_xvfb()
        except RuntimeError as e:
            raise Failure(str(e))
        self.procs.append(xvfb)
        self.env["DISPLAY"] = display

    def mask_machine_ports(self):
        nowhere = os.path.join(self.tmp, "no-such-device")
        for n in range(1, MAPPED_PORTS + 1):
            os.symlink(nowhere, os.path.join(self.ports, "COM%d" % n))

    def start_sim(self, name, *flags):
        log = os.path.join(self.tmp, name + ".log")
        proc = subprocess.Popen([self.sim, "--register", name, "--log", log] + list(flags),
                                env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.procs.append(proc)
        for line in proc.stdout:
            if line.strip() == "ready":
                return log
        raise Failure("simulator %s did not get ready" % name)

    def xdotool(self, *args, check=True):
        done = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env,
                              capture_output=True, text=True)
        if check and done.returncode != 0:
            raise Failure("xdotool %s: %s" % (" ".join(map(str, args)), done.stderr.strip()))
        return done.stdout.strip()

    def visible_windows(self, pid):
        out = self.xdotool("search", "--onlyvisible", "--pid", pid, check=False)
        return [w for w in out.split() if w]

    def screenshot(self, name):
        path = os.path.join(os.environ.get("E2E_SHOTS", self.tmp), name)
        subprocess.run(["import", "-window", "root", path], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    def close(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        if not os.environ.get("E2E_KEEP"):
            shutil.rmtree(self.tmp, ignore_errors=True)


def requests_in(log_path):
    """Commands of the request frames the simulator read ("144/1" for the transmitter's own)."""
    seen = []
    with open(log_path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if len(words) < 3 or words[1] != "rx":
                continue
            frame = bytes.fromhex("".join(words[2:]))
            d = 0
            while d < len(frame) and frame[d] == 0xFF:
                d += 1
            if d >= len(frame):
                continue
            long_frame = frame[d] & 0x80
            command = frame[d + (6 if long_frame else 2)]
            data = frame[d + 8:] if long_frame else b""
            if command in (144, 145) and len(data) >= 2:
                seen.append("%d/%d" % (command, data[1]))
            else:
                seen.append(str(command))
    return seen


def replies_in(log_path):
    with open(log_path, encoding="utf-8") as f:
        return sum(1 for line in f if len(line.split()) > 2 and line.split()[1] == "tx")


def run(hart, sim):
    s = Session(hart, sim)
    try:
        s.start_x()
        s.mask_machine_ports()
        chosen_log = s.start_sim(CHOSEN)
        decoy_log = s.start_sim(DECOY, "--silent")

        program = subprocess.Popen([hart], env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        s.procs.append(program)
        window = wait_for("the main window", lambda: s.visible_windows(program.pid))
        if len(window) != 1:
            raise Failure("expected only the main window at start, got %d windows (a warning?)" % len(window))
        window = window[0]
        title = s.xdotool("getwindowname", window)
        if title != HART_TITLE:
            raise Failure("window title %r, expected %r" % (title, HART_TITLE))
        print("window shown: %r" % title)
        # The program draws nothing with OpenGL, so no GL driver may be loaded into it.
        with open("/proc/%d/maps" % program.pid, encoding="utf-8", errors="replace") as maps:
            drivers = sorted({line.split()[-1] for line in maps if "_dri.so" in line})
        if drivers:
            raise Failure("a GL driver is loaded: %s" % " ".join(drivers))

        geometry = dict(line.split("=", 1) for line in s.xdotool("getwindowgeometry", "--shell", window).split())
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])

        # Choose COM5 in the port list: open it, type the name, take it.
        s.xdotool("mousemove", "--window", window, width - PORT_LIST_FROM_BOTTOM_RIGHT[0],
                  height - PORT_LIST_FROM_BOTTOM_RIGHT[1], "click", "1")
        popup_open = lambda: len(s.visible_windows(program.pid)) > 1
        wait_for("the port list to open", popup_open, timeout=10)
        s.xdotool("type", "--delay", "50", CHOSEN)
        s.xdotool("key", "Return")
        wait_for("the port list to close", lambda: not popup_open(), timeout=10)

        # The online test, from its toolbar button.
        s.xdotool("mousemove", "--window", window, ONLINE_BUTTON[0], ONLINE_BUTTON[1], "click", "1")
        try:
            wait_for("command 0 on " + CHOSEN, lambda: requests_in(chosen_log), timeout=10)
        except Failure:
            raise Failure("the online test did not reach %s (decoy saw %s); screenshot %s"
                          % (CHOSEN, requests_in(decoy_log), s.screenshot("no-online-test.png")))

        box = wait_for("the online test's box",
                       lambda: [w for w in s.visible_windows(program.pid) if w != window], timeout=30)[0]
        box_title = s.xdotool("getwindowname", box)
        seen = requests_in(chosen_log)
        print("requests on %s: %s" % (CHOSEN, " ".join(seen)))
        if box_title != HART_TITLE:
            raise Failure("box title %r" % box_title)
        # The success box comes only after the whole read-back, each request answered once.
        if seen != ONLINE_READS:
            raise Failure("online test requests %s, expected %s" % (seen, ONLINE_READS))
        if replies_in(chosen_log) != len(ONLINE_READS):
            raise Failure("not every request was answered")
        if requests_in(decoy_log):
            raise Failure("the decoy port was used: %s" % requests_in(decoy_log))
        if os.environ.get("E2E_SHOTS"):
            s.screenshot("online-test-box.png")

        s.xdotool("windowfocus", "--sync", box)
        s.xdotool("key", "Return")
        wait_for("the box to close", lambda: s.visible_windows(program.pid) == [window], timeout=10)
        print("box answered")

        # Exit through the file menu (Alt+F, X).
        s.xdotool("windowfocus", "--sync", window)
        s.xdotool("key", "alt+f")
        wait_for("the file menu", popup_open, timeout=10)
        s.xdotool("key", "x")
        try:
            code = program.wait(15)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not exit; screenshot %s" % s.screenshot("no-exit.png"))
        if code != 0:
            raise Failure("exit code %d: %s" % (code, program.stderr.read()))

        store = configparser.ConfigParser(interpolation=None)
        store.optionxform = str
        store.read(os.path.join(s.config, "Morvantic Inc.", "HART.conf"), encoding="utf-8")
        general = store["General"] if store.has_section("General") else {}
        port = general.get("SerialPort")
        mark = general.get("Initialization")
        print("store: SerialPort=%s Initialization=%s" % (port, mark))
        if port != CHOSEN or mark != STORE_MARK:
            raise Failure("store holds SerialPort=%s Initialization=%s" % (port, mark))
    finally:
        s.close()


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print("missing %s" % tool, file=sys.stderr)
            return 1
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        run(sys.argv[1], sys.argv[2])
    except Failure as e:
        print("FAIL: %s" % e, file=sys.stderr)
        return 1
    print("end to end: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
