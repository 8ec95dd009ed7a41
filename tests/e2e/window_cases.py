"""The window on the populated sample lesson: orvana-viewer without --headless under a private Xvfb
with Mesa's software renderer, on the fixed-step clock, against orvana-backend serving
data/sample. Its --screenshot is compared with tests/platform/reference/sample-lesson-flat.png by
a per-channel tolerance (set ORVANA_UPDATE_REFERENCES=1 to rewrite it after a deliberate change
of the drawing). Skipped where Xvfb is not installed.

The scene is the same on every run, but the diagnostics texts over it are not: the load time and
the mirrored log lines count frames that waited for downloads in real time. So only the right
third of the picture is compared, where those texts never reach at this size."""

import os
import shutil
import struct
import subprocess
import unittest
import zlib

from e2e import Backend, fresh_dir, remove_dir, run_cases

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REFERENCE = os.path.join(ROOT, "tests", "platform", "reference", "sample-lesson-flat.png")


def read_png(path):
    """(width, height, bytes per pixel, rows) of an 8-bit RGB or RGBA non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, header, idat = 8, None, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, (path, header)
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return width, height, bpp, rows


class VirtualDisplay:
    """Xvfb on a free display number; None as `display` when it cannot start."""

    def __enter__(self):
        self.process, self.display = None, None
        if not shutil.which("Xvfb"):
            return self
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
            pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        self.display = ":" + number if number else None
        return self

    def __exit__(self, *exc):
        if self.process:
            self.process.terminate()
            self.process.wait()


class Window(unittest.TestCase):
    def test_the_sample_lesson_in_the_window_matches_its_picture(self):
        with VirtualDisplay() as display:
            if not display.display:
                self.skipTest("no display for the window's pictures: Xvfb is missing or did not "
                              "start (./dev setup installs it)")
            data_dir = fresh_dir("orvana-e2e-window-")
            try:
                with Backend(ARGS.backend, ARGS.data) as backend:
                    shot = os.path.join(data_dir, "shot.png")
                    script = ("pref set CurrentSignInMode online\n"
                              'pref set CurrentSceneName "Sistem Tata Surya"\n'
                              "pref set CurrentSceneAuthorID sari-wulandari\n"
                              'pref set CurrentSceneAuthorName "Sari Wulandari"\n'
                              "pref set CurrentSceneLoader SceneLoader360\n"
                              "open SceneLoader\n"
                              "until load-finished within 60\n"
                              "wait 1\n")
                    # In a sanitizer build Mesa, X11 and SDL keep allocations until the end
                    # and unload before the leak check; the headless cases check the viewer's
                    # own leaks.
                    asan = os.environ.get("ASAN_OPTIONS", "")
                    env = dict(os.environ, DISPLAY=display.display, LIBGL_ALWAYS_SOFTWARE="1",
                               SDL_AUDIODRIVER="dummy",
                               ASAN_OPTIONS=(asan + ":" if asan else "") + "detect_leaks=0")
                    done = subprocess.run(
                        [ARGS.viewer, "--data-dir", os.path.join(data_dir, "viewer"),
                         "--backend", backend.url, "--fixed-step", "--mute",
                         "--window-size", "640x360", "--screenshot", shot, "--script", "-",
                         "--max-seconds", "120"],
                        input=script, text=True, capture_output=True, env=env, timeout=120)
                    self.assertEqual(done.returncode, 0, done.stderr[-2000:])
                if os.environ.get("ORVANA_UPDATE_REFERENCES"):
                    shutil.copyfile(shot, REFERENCE)
                    return
                width, height, bpp, rows = read_png(shot)
                ref_width, ref_height, ref_bpp, ref_rows = read_png(REFERENCE)
                self.assertEqual((width, height), (ref_width, ref_height))
                # Rasterisers differ in edges and rounding: a few pixels may differ a lot, the
                # rest little.
                far_off, total = 0, 0
                columns = range(width - width // 3, width)
                for y in range(height):
                    for x in columns:
                        diffs = [abs(rows[y][x * bpp + k] - ref_rows[y][x * ref_bpp + k])
                                 for k in range(3)]
                        far_off += max(diffs) > 48
                        total += sum(diffs)
                pixels = len(columns) * height
                self.assertLess(far_off / pixels, 0.01, "pixels far from the reference")
                self.assertLess(total / (pixels * 3), 4.0, "mean difference per channel")
            finally:
                remove_dir(data_dir)


if __name__ == "__main__":
    run_cases(globals())
