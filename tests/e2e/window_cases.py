"""Reference screenshots: each named screen state is reached by orvana-viewer without --headless,
under a private Xvfb with Mesa's software renderer, on the fixed-step clock, against
orvana-backend serving data/sample; its --screenshot is compared with the state's reference,
docs/images/screens/STATE.png (the pictures docs/window.md shows), by a per-channel tolerance.
A state whose picture differs fails and leaves its picture and a difference image in a kept
folder it names. Set ORVANA_UPDATE_REFERENCES=1 to write the references anew after a deliberate
change of a screen. Skipped where Xvfb is not installed.

Add a state: one entry in STATES (its script and window size, and for a signed-in state what
the run needs from the back end), one name in the CMake list of tests/e2e/CMakeLists.txt, and a
row in docs/window.md's table; then make its reference with ORVANA_UPDATE_REFERENCES=1 and look at
it."""

import json
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import urllib.request
import zlib

from browsing_cases import sign_in
from cases import closed_port_url
from e2e import Backend, fresh_dir, remove_dir, run_cases

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REFERENCES = os.path.join(ROOT, "docs", "images", "screens")

LESSON = ("pref set CurrentSignInMode online\n"
          'pref set CurrentSceneName "Sistem Tata Surya"\n'
          "pref set CurrentSceneAuthorID sari-wulandari\n"
          'pref set CurrentSceneAuthorName "Sari Wulandari"\n')

BUDI_SUB = "100000000000000000002"  # budi-santoso, in the classroom "IPA Kelas 7A"


def push(backend, message):
    """Sends the running back end's push channel one message."""
    request = urllib.request.Request(backend.url + "/push/v1/send",
                                     data=json.dumps(message).encode(),
                                     headers={"Content-Type": "application/json"})
    urllib.request.urlopen(request, timeout=10).close()


def signed_in(layout="Gallery New", link=None, message=None, headset=False):
    """What a gallery state needs from the back end: Budi Santoso signed in, the gallery in
    `layout`, opened with a shared `link` or with a pushed `message` waiting, or in the headset
    view (the stored headset device, which the first screen loads)."""
    def setup(backend):
        token, uid = sign_in(backend.url, BUDI_SUB)
        prefs = {"JWTToken": token, "UserID": uid, "CurrentSignInMode": "online",
                 "AccountDisplayName": "Budi Santoso", "CurrentSceneLoader": "SceneLoaderNonGyro",
                 "CurrentGalleryScene": layout}
        if headset:
            prefs["CurrentLoadedVRDevice"] = "cardboard"
        args = ["--pref-int", "IsLoggedIn=1"]
        for key, value in prefs.items():
            args += ["--pref", "%s=%s" % (key, value)]
        if link:
            args += ["--open-link", link]
        if message:
            push(backend, message)
        return args
    return {"setup": setup}


CLASSROOMS_LISTED = 'until tile "IPA Kelas 7A" within 10\nwait 0.5\n'
CLASSROOM_OPEN = (CLASSROOMS_LISTED + 'tap-tile "IPA Kelas 7A"\n'
                  'until tile "Sistem Tata Surya" within 10\nwait 0.5\n')

# The student's classroom and the quiz functions, for the quiz's states (with a signed-in token).
QUIZ_PREFS = ("pref set SceneUID scn-tata-surya\n"
              "pref set CurrentClassroomUID kls-ipa-7a\n"
              "pref set QuestionLoadMethod viewerGetQuestionsFromScene\n"
              "pref set ScoreLoadMethod viewerSubmitQuestionAnswers\n")

# The lesson in the touch window, its loading card gone: where the viewer's states start.
TOUCH_LESSON = (LESSON + "pref set CurrentSceneLoader SceneLoader\n"
                "open SceneLoader\nuntil load-finished within 60\nwait 3.5\n")

# The volcano lesson, with its flat and 360 videos, in the touch window.
VOLCANO = ("pref set CurrentSignInMode online\n"
           'pref set CurrentSceneName "Gunung Berapi"\n'
           "pref set CurrentSceneAuthorID sari-wulandari\n"
           "pref set CurrentSceneLoader SceneLoader\n"
           "open SceneLoader\nuntil load-finished within 60\nwait 3.5\n")

QUIZ_START = (QUIZ_PREFS + TOUCH_LESSON + 'gaze object:Ground Menu\nclick "Take Quiz Button"\n'
              "until quiz can-take within 10\nwait 0.5\n")
QUESTION = (QUIZ_START + 'click "Start Quiz Button"\nuntil quiz begin within 5\n'
            "gaze dir 0 0 1\nwait 4\n")

# The sign-in screen at the first start, its language confirmed.
DASHBOARD = 'until screen Dashboard within 5\nclick "Language Confirm Button"\n'
# Offline, on the mode tiles.
OFFLINE_MODES = (DASHBOARD + "until request ServerStatus.json within 20\nwait 1\n"
                 'click "Offline Button"\nuntil session offline within 5\n')
# A session stored for Budi Santoso: the sign-in screen greets him over the mode tiles.
SIGNED_IN = ["--screen", "Dashboard", "--pref-int", "IsLoggedIn=1",
             "--pref", "AccountDisplayName=Budi Santoso", "--pref", "LanguageSetting=English",
             "--pref", "CurrentSceneLoader=VRSceneLoader"]


def under_maintenance(root):
    with open(os.path.join(root, "storage", "orvana-lab", "ServerStatus.json"), "w") as f:
        f.write('{"status": "502", "message": "Back at noon."}')


# name: (window size, script[, options]). Each script ends in the state; the frame after it is the
# picture. Options: "args", more viewer arguments; "content", a change made to a copy of the
# sample content before the back end serves it; "down", no back end answers; "faults", the back
# end's fault rules; "signed_in", the sample student's bearer token; "setup", what the run needs
# from the back end it is given: more viewer arguments (a signed-in gallery).
STATES = {
    # The sign-in screen once the service answered, before anyone signed in.
    "sign-in": ("1280x720", DASHBOARD + 'until status "200" within 20\nwait 1\n'),
    # The first start: the language choice, English marked.
    "language-choice": ("1280x720", "until screen Dashboard within 5\nwait 1\n"),
    # Sign In pressed: the browser is open and the screen waits for it.
    "sign-in-browser-wait": ("1280x720", DASHBOARD + 'until status "200" within 20\n'
                             'click "Sign In Button"\nwait 1\n'),
    # Signed in: the greeting over the three mode tiles, each with its line.
    "signed-in": ("1280x720", 'until status "200" within 20\nwait 1\n', {"args": SIGNED_IN}),
    # The service cannot be reached: why, and Retry and Offline.
    "server-down": ("1280x720", DASHBOARD + "until request ServerStatus.json within 20\nwait 1\n",
                    {"down": True}),
    # The service under maintenance, with the status document's message.
    "maintenance": ("1280x720", DASHBOARD + 'until status "502" within 20\nwait 1\n',
                    {"content": under_maintenance}),
    # The README's pushed notification over the sign-in screen, the sign-in card under it.
    "sign-in-notification": ("1280x720", 'until notification "New lesson" within 10\n'
                             'wait 2\nexpect status "200"\n',
                             {"args": ["--pref", "LanguageSetting=English"],
                              "setup": lambda backend: push(backend, {"data": {
                                  "NotifTitle_New lesson": "Try the volcano scene",
                                  "Button_Close#Secondary": "CloseNotification_"}}) or []}),
    # The controller instructions on their last page.
    "bluetooth-page": ("1280x720", OFFLINE_MODES + 'click "Bluetooth Button"\n'
                       'click "Bluetooth Next Button"\nclick "Bluetooth Next Button"\nwait 1\n',
                       {"down": True}),
    # The motion sensor check once it has ended (headless sensors: all missing).
    "sensor-check": ("1280x720", OFFLINE_MODES + 'click "Sensor Check Button"\nwait 4\n',
                     {"down": True}),
    # The lesson loading: its objects placed, the music's archive held back by the back end.
    "loading": ("1280x720",
                LESSON + "pref set CurrentSceneLoader SceneLoader360\nopen SceneLoader\n"
                "wait 3\n", {"faults": ["storage:*/music/calm=hold:0:30000"]}),
    # The same in the headset's view: each eye reads the card whole.
    "loading-headset": ("1280x720", LESSON + "open VRSceneLoader\nwait 3\n",
                        {"faults": ["storage:*/music/calm=hold:0:30000"]}),
    # The sample lesson in each of the three modes, its loading card gone: the gyroscope window,
    # the touch window, the headset's view (one picture for each eye, through the lenses).
    "lesson-gyroscope": ("1280x720",
                         LESSON + "pref set CurrentSceneLoader SceneLoader360\n"
                         "open SceneLoader\nuntil load-finished within 60\nwait 3.5\n", {}),
    "lesson-touch": ("1280x720",
                     LESSON + "open SceneLoaderNonGyro\nuntil load-finished within 60\nwait 3.5\n",
                     {}),
    "lesson-headset": ("1280x720",
                       LESSON + "open VRSceneLoader\nuntil load-finished within 60\nwait 3.5\n",
                       {}),
    # The Sun's information card, from the first stand point, its narration playing.
    "popup": ("1280x720",
              TOUCH_LESSON + 'gaze interaction:111\nuntil walk "interaction:111" within 20\n'
              'gaze interaction:101\nuntil panel "popup" within 5\nwait 1\n', {}),
    # The quiz's start card, its first question (a picture above its three choices), the score.
    "quiz-start": ("1280x720", QUIZ_START, {"signed_in": True}),
    "quiz-question": ("1280x720", QUESTION, {"signed_in": True}),
    "quiz-score": ("1280x720",
                   QUESTION + "quiz answer 1\nwait 1\nquiz next\nuntil quiz question within 5\n"
                   "wait 3\nquiz next\nuntil quiz question within 5\nwait 3\nquiz next\n"
                   "until quiz question within 5\nwait 3\nquiz next\n"
                   "until quiz end-reached within 5\n"
                   'click "Submit Quiz Button"\nuntil quiz score within 10\nwait 0.5\n',
                   {"signed_in": True}),
    # The Earth's context menu, left of the view's centre, titled with the name the server
    # translated (a signed-in student's request).
    "context-menu": ("1280x720",
                     TOUCH_LESSON + "gaze object:Earth(Clone)\ntap\n"
                     'until context-menu "Pick Up" within 2\nwait 0.5\n', {"signed_in": True}),
    # The ground menu opened, the student looking down at it.
    "ground-menu": ("1280x720",
                    TOUCH_LESSON + 'gaze object:Ground Menu\nclick "Main Menu"\nwait 0.5\n', {}),
    # The portal's confirmation, the student looking at the portal on the floor.
    "portal-confirmation": ("1280x720",
                            TOUCH_LESSON + "gaze interaction:131\n"
                            'until panel "portal-confirmation" within 10\nwait 0.5\n',
                            {"signed_in": True}),
    # The volcano lesson's flat video playing under its controls, then its 360 video's controls.
    "flat-video": ("1280x720",
                   VOLCANO + "gaze interaction:161\n"
                   'until video "\\"action\\":\\"play\\"" within 5\nwait 1.5\n', {}),
    "video-360": ("1280x720",
                  VOLCANO + "gaze interaction:171\nuntil state OrvanaVideo360State within 5\n"
                  "wait 1.5\n", {}),
    # The water-cycle lesson's image gallery, from the stand point in front of it.
    "image-gallery": ("1280x720",
                      "pref set CurrentSignInMode online\n"
                      'pref set CurrentSceneName "Siklus Air"\n'
                      "pref set CurrentSceneAuthorID sari-wulandari\n"
                      "pref set CurrentSceneLoader SceneLoader\n"
                      "open SceneLoader\nuntil load-finished within 60\nwait 3.5\n"
                      'gaze interaction:112\nuntil walk "interaction:112" within 20\n'
                      "gaze interaction:141\nwait 0.2\n", {}),
    # The gallery layout once its lists arrived: the join panel, the classrooms' tab.
    "gallery-home": ("1280x720", CLASSROOMS_LISTED, signed_in()),
    # A classroom's scenes, opened from its tile.
    "gallery-classroom-scenes": ("1280x720", CLASSROOM_OPEN, signed_in()),
    # The join panel with four digits of a code typed.
    "gallery-join-digits": ("1280x720", CLASSROOMS_LISTED + "keypad 0047\n", signed_in()),
    # A code the server does not know: its refusal over the gallery.
    "gallery-refusal": ("1280x720", CLASSROOMS_LISTED + "keypad 999999\nconfirm\n"
                        "until panel invalid-code within 10\n", signed_in()),
    # The preview of a tapped scene with its viewing modes.
    "gallery-preview": ("1280x720", CLASSROOM_OPEN + 'tap-tile "Sistem Tata Surya"\n'
                        "until panel scene-preview within 5\n", signed_in()),
    # The shared scene of a link the viewer was opened with.
    "gallery-shared": ("1280x720",
                       'until request "Siklus%20Air/Thumbnail.png" within 10\nwait 0.5\n',
                       signed_in(link="orvana-lab://scene?uid=sari-wulandari&name=Siklus%20Air"
                                      "&author=Sari%20Wulandari")),
    # The gallery offline: the lists and pictures saved on the device, the offline mark.
    "gallery-offline": ("1280x720", CLASSROOM_OPEN + "pref set CurrentSignInMode offline\n"
                        "open Gallery\nuntil tile \"IPA Kelas 7A\" within 10\nwait 0.5\n",
                        signed_in()),
    # A pushed notification, queued while the gallery was open, shown when it opens again.
    "gallery-notification": ("1280x720", CLASSROOMS_LISTED + "wait 1.5\nopen Gallery\n"
                             'until notification "New lesson" within 10\nwait 0.5\n',
                             signed_in(message={"data": {
                                 "NotifTitle_New lesson": "Sistem Tata Surya is ready to explore",
                                 "Button_Open#Primary": "OpenURL_https://example.org/lesson",
                                 "Button_Later#Secondary": "CloseNotification_"}})),
    # The language choice opened from the gallery's header.
    "gallery-language": ("1280x720", CLASSROOMS_LISTED + 'click "Language Button"\nwait 0.5\n',
                         signed_in()),
    # The gallery layout in the headset view, as each eye sees it looking straight ahead: the
    # profile, the tabs and the classrooms' card (the join panel stands to the left).
    "gallery-headset": ("1280x720", CLASSROOMS_LISTED, signed_in(headset=True)),
    # The list layout: the keypad, the classrooms and the user's own scenes side by side.
    "gallery-list": ("1280x720", CLASSROOMS_LISTED, signed_in(layout="Gallery")),
    # The list layout's question before joining a classroom.
    "gallery-confirmation": ("1280x720", CLASSROOMS_LISTED + "keypad 004711\nconfirm\n"
                             "until panel confirmation within 10\n", signed_in(layout="Gallery")),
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
    """Reaches the state in a window and writes the frame after it to `shot`."""
    size, script, options = (STATES[state] + ({},))[:3]
    with VirtualDisplay() as display:
        if not display.display:
            test.skipTest("no display for the window's pictures: Xvfb is missing or did not "
                          "start (./dev setup installs it)")
        data_dir = fresh_dir("orvana-e2e-window-")
        try:
            content = ARGS.data
            if "content" in options:
                content = os.path.join(data_dir, "content")
                shutil.copytree(ARGS.data, content)
                options["content"](content)
            with Backend(ARGS.backend, content, faults=options.get("faults", ())) as backend:
                args = list(options.get("args", []))
                if options.get("signed_in"):
                    args += ["--pref", "JWTToken=" + sign_in(backend.url, BUDI_SUB)[0]]
                # In a sanitizer build Mesa, X11 and SDL keep allocations until the end and
                # unload before the leak check; the headless cases check the viewer's own leaks.
                # A sign-in's browser is "true": nothing opens, and the screen waits for it.
                asan = os.environ.get("ASAN_OPTIONS", "")
                env = dict(os.environ, DISPLAY=display.display, LIBGL_ALWAYS_SOFTWARE="1",
                           SDL_AUDIODRIVER="dummy", BROWSER="true",
                           ASAN_OPTIONS=(asan + ":" if asan else "") + "detect_leaks=0")
                url = closed_port_url() if options.get("down") else backend.url
                extra = options["setup"](backend) if "setup" in options else []
                done = subprocess.run(
                    [ARGS.viewer, "--data-dir", os.path.join(data_dir, "viewer"),
                     "--backend", url, "--fixed-step", "--mute",
                     "--window-size", size, "--script", "-",
                     "--max-seconds", "120"] + args + extra,
                    # The picture is the state's own next frame: a quit from a lesson runs on
                    # until the visit's statistics are posted, as long as the back end takes.
                    input=script + 'screenshot "%s"\nquit\n' % shot, text=True,
                    capture_output=True, env=env,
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
