"""A private Xvfb for the scripts that drive the real window: started on a free display, which
Xvfb itself picks and reports."""
import os
import subprocess


def start_xvfb():
    """Starts Xvfb; returns the process and its display name (":N"). Raises RuntimeError when
    it does not come up."""
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(write_fd,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    with os.fdopen(read_fd, "rb") as r:
        while not number.endswith(b"\n"):
            c = r.read(1)
            if not c:
                xvfb.kill()
                xvfb.wait()
                raise RuntimeError("Xvfb did not start")
            number += c
    return xvfb, ":" + number.decode().strip()
