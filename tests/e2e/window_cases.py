"""Reference screenshots: each named screen state is reached by orvana-viewer without --headless,
under a private Xvfb with Mesa's software renderer, on the fixed-step clock, against
orvana-backend serving data/sample; its --screenshot is compared with the state's reference,
docs/images/screens/STATE.png (the pictures docs/window.md shows), by a per-channel tolerance.
A state whose picture differs fails and leaves its picture and a difference image in a kept
folder it names. Set ORVANA_UPDATE_REFERENCES=1 to write the references anew after a deliberate
change of a screen. Skipped where Xvfb is not installed.

Add a state: one entry in STATES (its script and window size), one name in the CMake list of
tests/e2e/CMakeLists.txt, and a row in docs/window.md's table; then make its reference with
ORVANA_UPDATE_REFERENCES=1 and look at it."""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import zlib

from e2e import Backend, fresh_dir, remove_dir, run_cases

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REFERENCES = os.path.join(ROOT, "docs", "images", "screens")

LESSON = ("pref set CurrentSignInMode online\n"
          'pref set CurrentSceneName "Sistem Tata Surya"\n'
          "pref set CurrentSceneAuthorID sari-wulandari\n"
          'pref set CurrentSceneAuthorName "Sari Wulandari"\n')

# name: (window size, script). Each script ends in the state; the last frame is the picture.
STATES = {
    # The sign-in screen once the service answered, before anyone signed in.
    "sign-in": ("1280x720",
                'until screen Dashboard within 5\nuntil status "200" within 20\nwait 1\n'),
    # The sample lesson in the gyroscope window, its loading panel gone.
    "lesson-gyroscope": ("1280x720",
                         LESSON + "pref set CurrentSceneLoader SceneLoader360\n"
                         "open SceneLoader\nuntil load-finished within 60\nwait 3.5\n"),
}

# Rasterisers differ in edges and rounding: a few scattered pixels may differ a lot, the rest
# little. A moved or missing word or panel makes a patch of far-off pixels, which a block of the
# picture shows even where the whole picture barely changes.
FAR_OFF = 48          # a channel this far from the reference makes a pixel far off
MAX_FAR_OFF = 0.01    # share of pixels that may be far off
MAX_MEAN = 4.0        # mean difference per channel
BLOCK = 32            # pixels a side of the blocks counted on their own
MAX_BLOCK_FAR_OFF = 0.04  # share of a block's pixels that may be far off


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
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif kind == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, previous))
        elif kind in (3, 4):
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = previous[i]
                if kind == 3:
                    line[i] = (line[i] + (a + b) // 2) & 255
                    continue
                c = previous[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, bpp, rows


def write_png(path, width, height, rows):
    """An 8-bit RGB PNG of `rows` (bytes, 3 per pixel)."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def compare(shot, reference, difference):
    """(share of pixels far off, mean difference per channel, the largest share far off in one
    block); writes the difference image (far-off pixels red, the rest the picture darkened) when
    any pixel differs."""
    width, height, bpp, rows = read_png(shot)
    ref_width, ref_height, ref_bpp, ref_rows = read_png(reference)
    if (width, height) != (ref_width, ref_height):
        return 1.0, 255.0, 1.0
    far_off, total, marked, differs = 0, 0, [], False
    blocks = {}
    for y in range(height):
        row, ref = rows[y], ref_rows[y]
        out = bytearray(width * 3)
        same = bpp == ref_bpp and row == ref
        for x in range(width):
            p, q = x * bpp, x * ref_bpp
            if same:
                diffs = (0, 0, 0)
            else:
                diffs = (abs(row[p] - ref[q]), abs(row[p + 1] - ref[q + 1]),
                         abs(row[p + 2] - ref[q + 2]))
            total += sum(diffs)
            far = max(diffs) > FAR_OFF
            far_off += far
            if far:
                block = (x // BLOCK, y // BLOCK)
                blocks[block] = blocks.get(block, 0) + 1
            differs = differs or any(diffs)
            out[3 * x:3 * x + 3] = b"\xff\x00\x00" if far else bytes(v // 3 for v in row[p:p + 3])
        marked.append(bytes(out))
    if differs:
        write_png(difference, width, height, marked)
    pixels = width * height
    return far_off / pixels, total / (pixels * 3), max(blocks.values(), default=0) / BLOCK ** 2


class VirtualDisplay:
    """Xvfb on a free display number; None as `display` when it cannot start."""

    def __enter__(self):
        self.process, self.display = None, None
        if not shutil.which("Xvfb"):
            return self
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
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


def take_screenshot(test, state, shot):
    """Reaches the state in a window and writes its last frame to `shot`."""
    size, script = STATES[state]
    with VirtualDisplay() as display:
        if not display.display:
            test.skipTest("no display for the window's pictures: Xvfb is missing or did not "
                          "start (./dev setup installs it)")
        data_dir = fresh_dir("orvana-e2e-window-")
        try:
            with Backend(ARGS.backend, ARGS.data) as backend:
                # In a sanitizer build Mesa, X11 and SDL keep allocations until the end and
                # unload before the leak check; the headless cases check the viewer's own leaks.
                asan = os.environ.get("ASAN_OPTIONS", "")
                env = dict(os.environ, DISPLAY=display.display, LIBGL_ALWAYS_SOFTWARE="1",
                           SDL_AUDIODRIVER="dummy",
                           ASAN_OPTIONS=(asan + ":" if asan else "") + "detect_leaks=0")
                done = subprocess.run(
                    [ARGS.viewer, "--data-dir", os.path.join(data_dir, "viewer"),
                     "--backend", backend.url, "--fixed-step", "--mute",
                     "--window-size", size, "--screenshot", shot, "--script", "-",
                     "--max-seconds", "120"],
                    input=script + "quit\n", text=True, capture_output=True, env=env,
                    timeout=120)
            test.assertEqual(done.returncode, 0, done.stderr[-2000:])
        finally:
            remove_dir(data_dir)


class Window(unittest.TestCase):
    def check_state(self, state):
        reference = os.path.join(REFERENCES, state + ".png")
        kept = tempfile.mkdtemp(prefix="orvana-window-%s-" % state)
        shot = os.path.join(kept, state + ".png")
        take_screenshot(self, state, shot)
        if os.environ.get("ORVANA_UPDATE_REFERENCES"):
            os.makedirs(REFERENCES, exist_ok=True)
            shutil.copyfile(shot, reference)
            shutil.rmtree(kept, ignore_errors=True)
            return
        self.assertTrue(os.path.exists(reference),
                        "no reference for %s: make it with ORVANA_UPDATE_REFERENCES=1" % state)
        difference = os.path.join(kept, state + "-difference.png")
        far_off, mean, block = compare(shot, reference, difference)
        where = "the picture and its differences (far-off pixels red) are in " + kept
        self.assertLess(far_off, MAX_FAR_OFF, "pixels far from the reference; " + where)
        self.assertLess(mean, MAX_MEAN, "mean difference per channel; " + where)
        self.assertLess(block, MAX_BLOCK_FAR_OFF, "a patch far from the reference; " + where)
        shutil.rmtree(kept, ignore_errors=True)


# One case a state: test_sign_in checks "sign-in".
for _state in STATES:
    setattr(Window, "test_" + _state.replace("-", "_"),
            lambda self, state=_state: self.check_state(state))


if __name__ == "__main__":
    run_cases(globals())
