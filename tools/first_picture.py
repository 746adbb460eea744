#!/usr/bin/env python3
"""Times the program's start: how long its window stays black before the first picture.

Starts a virtual X server of its own, then the program on a game folder with a fresh home
(default settings: full screen), and reads the root window back as fast as it can. The X
server's root starts with its grey weave; the program's full-screen window turns it black
(window shown), and the first pixel that is neither black nor the weave is the first
picture. Prints, in seconds from the program's start: the window's first black frame, the
first picture, the black time between them, where the first picture's pixels lie (so a
row of text in a corner tells itself from a splash picture), and when a picture taller
than a quarter of the screen first shows (the splash).

    python3 tools/first_picture.py build/scrivel sample [runs]

Run it under `taskset -c 0,1` to give the program, its X server and this reader two cores.
Needs Xvfb and the X11 library; reads the display through ctypes.
"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 1024, 768  # the display's size: the program's default full-screen mode


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


def start_server():
    """Starts Xvfb on a display number it picks itself and reports once it takes connections
    (checking a number for a lock file and then starting on it races with other servers)."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-retro", "-screen", "0",
                               "%dx%dx24" % (WIDTH, HEIGHT)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
    os.close(write_end)
    with os.fdopen(read_end) as ready:
        number = ready.readline().strip()
    if not number:
        server.wait()
        raise RuntimeError("the X server did not start")
    return server, int(number)


def one_run(program, folder):
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XDestroyImage = None  # a macro in C: freed through XFree below
    x11.XFree.argtypes = [ctypes.c_void_p]

    server, number = start_server()
    home = tempfile.mkdtemp(prefix="first-picture-")
    try:
        display = None
        for _ in range(200):
            display = x11.XOpenDisplay((":%d" % number).encode())
            if display:
                break
            time.sleep(0.05)
        if not display:
            raise RuntimeError("the X server did not start")
        root = x11.XDefaultRootWindow(display)

        def frame():
            image = x11.XGetImage(display, root, 0, 0, WIDTH, HEIGHT, 0xFFFFFFFF, 2)  # ZPixmap
            raw = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * HEIGHT)
            stride = image.contents.bytes_per_line
            x11.XFree(image.contents.data)
            x11.XFree(image)
            return raw, stride

        weave, _ = frame()
        environment = dict(os.environ, DISPLAY=":%d" % number, HOME=home, XDG_RUNTIME_DIR=home,
                           SDL_AUDIODRIVER="dummy")
        environment.pop("XDG_DATA_HOME", None)
        start = time.monotonic()
        child = subprocess.Popen([os.path.abspath(program)], cwd=folder, env=environment,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        black_at = picture_at = tall_at = None
        where = ""
        while time.monotonic() - start < 120 and child.poll() is None:
            raw, stride = frame()
            now = time.monotonic() - start
            if raw == weave:
                continue
            if black_at is None:
                if raw.count(0) == len(raw):
                    black_at = now
                continue
            lit = raw.rstrip(b"\0")
            if not lit:
                continue
            first = (len(raw) - len(raw.lstrip(b"\0"))) // stride
            last = (len(lit) - 1) // stride
            if picture_at is None:
                picture_at = now
                where = "rows %d - %d lit" % (first, last)
            if last - first >= HEIGHT // 4:  # more than a line of text: a picture
                tall_at = now
                break
        child.send_signal(signal.SIGTERM)
        try:
            child.wait(30)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
        log = os.path.join(home, ".local/share/Tarnwick Games/ScrivelII-CE/scrivel.log")
        saved = os.path.join(tempfile.gettempdir(), "first-picture-last.log")
        if os.path.exists(log):
            shutil.copyfile(log, saved)
        return black_at, picture_at, where, tall_at
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(home, ignore_errors=True)


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    for run in range(runs):
        black_at, picture_at, where, tall_at = one_run(sys.argv[1], sys.argv[2])
        if black_at is None or picture_at is None:
            print("run %d: window black at %s, first picture at %s" % (run + 1, black_at, picture_at))
            continue
        print("run %d: window black at %.2f s, first picture at %.2f s (%s): %.2f s of black; "
              "first picture taller than a quarter of the screen at %s s" %
              (run + 1, black_at, picture_at, where, picture_at - black_at,
               "%.2f" % tall_at if tall_at is not None else "-"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
