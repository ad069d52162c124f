#!/usr/bin/env python3
"""Start-up time of the tool (process start to its window mapped, with the probe of COM1 to
COM250) beside a bare Qt window started the same way, then the resident memory after start-up
and, after an online test with the simulated transmitter (through the toolbar, by xdotool), the
idle CPU and wakeups a second of the tool beside the bare window. Everything under an Xvfb of its
own, with a settings store and a simulated transmitter (registered as COM5) of its own.

usage: startup.py BUILD_DIR [--runs N] [--idle SECONDS]
"""
import argparse
import ctypes
import glob
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from xvfbdisplay import start_xvfb  # noqa: E402

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
# Window-relative point of the first toolbar button (the online test) of the fixed-size form.
ONLINE_BUTTON = (55, 46)
ONLINE_REQUESTS = 7  # command 0 and the six reads of the read-back


class X:
    """Watches the root window of a display for windows being mapped."""

    def __init__(self, display):
        self.lib = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.lib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.lib.XFlush.argtypes = [ctypes.c_void_p]
        self.lib.XPending.argtypes = [ctypes.c_void_p]
        self.lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.lib.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.dpy = self.lib.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)
        self.lib.XSelectInput(self.dpy, self.lib.XDefaultRootWindow(self.dpy), SUBSTRUCTURE_NOTIFY_MASK)
        self.lib.XFlush(self.dpy)
        self.fd = self.lib.XConnectionNumber(self.dpy)
        self.event = (ctypes.c_long * 24)()

    def drain(self):
        while self.lib.XPending(self.dpy):
            self.lib.XNextEvent(self.dpy, self.event)

    def wait_mapped(self, timeout):
        """Time of the next top-level window mapped that is not a popup."""
        end = time.perf_counter() + timeout
        while True:
            while self.lib.XPending(self.dpy):
                self.lib.XNextEvent(self.dpy, self.event)
                now = time.perf_counter()
                override_redirect = self.event[6] & 0xFFFFFFFF
                if (self.event[0] & 0xFFFFFFFF) == MAP_NOTIFY and not override_redirect:
                    return now
            left = end - time.perf_counter()
            if left <= 0:
                raise RuntimeError("no window was shown")
            select.select([self.fd], [], [], left)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime, stime


def context_switches(pid):
    """Voluntary and involuntary context switches of all threads of the process: each wakeup
    of a sleeping thread is one."""
    total = 0
    for status in glob.glob("/proc/%d/task/*/status" % pid):
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total


def xdotool(env, *args):
    done = subprocess.run(["xdotool"] + [str(a) for a in args], env=env, capture_output=True, text=True)
    return done.stdout.split()


def wait_for(what, predicate, timeout=30.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise RuntimeError("timed out waiting for " + what)


def requests_logged(log):
    with open(log, encoding="utf-8") as f:
        return sum(1 for line in f if len(line.split()) > 2 and line.split()[1] == "rx")


def online_test(env, pid, log):
    """Runs the online test from the toolbar and answers its box; the window is then idle with its
    port open."""
    windows = lambda: xdotool(env, "search", "--onlyvisible", "--pid", pid)
    window = wait_for("the tool's window", windows)[0]
    before = requests_logged(log)
    xdotool(env, "mousemove", "--window", window, ONLINE_BUTTON[0], ONLINE_BUTTON[1], "click", "1")
    box = wait_for("the online test's box", lambda: [w for w in windows() if w != window])[0]
    if requests_logged(log) - before != ONLINE_REQUESTS:
        raise RuntimeError("the online test sent %d requests" % (requests_logged(log) - before))
    xdotool(env, "windowfocus", "--sync", box)
    xdotool(env, "key", "Return")
    wait_for("the box to close", lambda: windows() == [window])


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


def stop(proc):
    proc.terminate()
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--idle", type=float, default=30.0)
    opts = parser.parse_args()
    hart = os.path.join(opts.build, "mainwindow", "hart")
    bare = os.path.join(opts.build, "bench", "barewindow")
    sim = os.path.join(opts.build, "tools", "transmitter-sim", "transmitter-sim")

    tmp = tempfile.mkdtemp(prefix="hart-bench-")
    env = dict(os.environ)
    env["XDG_CONFIG_HOME"] = tmp
    env.pop("QT_QPA_PLATFORM", None)
    store = os.path.join(tmp, "Morvantic Inc.")
    os.makedirs(store)
    # An earlier run's store: nothing is written at start.
    with open(os.path.join(store, "HART.conf"), "w") as f:
        f.write("[General]\nInitialization=12345\nSerialPort=COM5\nSerialParity=1\nSerialDataBit=3\n"
                "SerialTimeOut=1\nSerialRetry=3\n")
    xvfb, display = start_xvfb()
    env["DISPLAY"] = display
    sim_log = os.path.join(tmp, "sim.log")
    transmitter = subprocess.Popen([sim, "--register", "COM5", "--log", sim_log],
                                   env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        for line in transmitter.stdout:
            if line.strip() == "ready":
                break
        x = X(display)

        def start(program):
            x.drain()
            t0 = time.perf_counter()
            proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            shown = x.wait_mapped(30)
            return proc, (shown - t0) * 1000

        times = {hart: [], bare: []}
        start(hart)[0].terminate()  # warm-up of both, not counted
        start(bare)[0].terminate()
        time.sleep(0.5)
        for _ in range(opts.runs):
            for program in (hart, bare):
                proc, ms = start(program)
                times[program].append(ms)
                stop(proc)
        ratios = [a / b for a, b in zip(times[hart], times[bare])]

        print("Start-up, process start to window shown (%d runs each, alternating)" % opts.runs)
        print("%-36s %9s %9s %9s" % ("program", "median ms", "min", "max"))
        for name, program in (("tool (probes COM1-COM250)", hart), ("bare Qt window", bare)):
            print("%-36s %9.1f %9.1f %9.1f" % (name, statistics.median(times[program]), min(times[program]),
                                               max(times[program])))
        print("%-36s %9.2f %9.2f %9.2f" % ("ratio tool / bare (pairwise)", statistics.median(ratios),
                                           min(ratios), max(ratios)))

        print()
        print("The running window: memory after start-up; CPU and wakeups idle for %.0f s (the tool after"
              % opts.idle)
        print("an online test, its port open)")
        print("%-36s %9s %9s %9s" % ("program", "CPU %", "wakeups/s", "RSS kB"))
        for name, program in (("tool", hart), ("bare Qt window", bare)):
            proc, _ = start(program)
            time.sleep(1.0)
            rss = resident_kb(proc.pid)
            if program == hart:
                online_test(env, proc.pid, sim_log)
                time.sleep(1.0)
            c0, w0, t0 = cpu_seconds(proc.pid), context_switches(proc.pid), time.perf_counter()
            time.sleep(opts.idle)
            c1, w1, t1 = cpu_seconds(proc.pid), context_switches(proc.pid), time.perf_counter()
            print("%-36s %9.2f %9.1f %9d" % (name, 100 * (c1 - c0) / (t1 - t0), (w1 - w0) / (t1 - t0), rss))
            stop(proc)
    finally:
        stop(transmitter)
        stop(xvfb)
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
