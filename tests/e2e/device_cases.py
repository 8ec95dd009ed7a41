"""End-to-end cases of the sign-in screen's device pieces: the viewing-mode tiles, the motion
sensor check and the Bluetooth instruction pages, reached through the driver's generic commands.

Run one case: python3 device_cases.py --viewer BIN --backend BIN --data DIR Devices.test_NAME
"""

import unittest

import e2e
from cases import closed_port_url

# Offline (no back end answers), so the mode panel shows without a sign-in; the language is
# confirmed as the first start asks.
TO_THE_MODE_PANEL = """
until screen Dashboard within 5
click "Language Confirm Button"
until request ServerStatus.json within 20
wait 1
click "Offline Button"
until session offline within 5
"""


class Devices(unittest.TestCase):
    def setUp(self):
        self.data_dir = e2e.fresh_dir("orvana-e2e-devices-")

    def tearDown(self):
        e2e.remove_dir(self.data_dir)

    def viewer(self, script):
        return e2e.run_viewer(ARGS.viewer, script, self.data_dir, closed_port_url())

    def assert_status(self, run):
        self.assertEqual(run.status, 0, "viewer exit status; stderr:\n" + run.stderr)

    def panel_states(self, run, name):
        return [e["shown"] for e in run.of_type("panel") if e["name"] == name]

    def test_the_sensor_check_marks_the_touch_mode_and_a_tile_goes_on(self):
        script = TO_THE_MODE_PANEL + """
dump "VR Mode Button"
click "Sensor Check Button"
dump "Sensor Result"
wait 1.6
""" + e2e.layout("sensor-check") + """wait 2.4
""" + e2e.layout("sensor-check-result") + """dump "Sensor Result"
dump "Sensor Name 2"
dump "Touch Mode Button"
dump "VR Mode Button"
click "Sensor Check Close Button"
click "Touch Mode Button"
until screen Gallery within 5
pref get CurrentSceneLoader
quit
"""
        run = self.viewer(script)
        self.assert_status(run)
        e2e.check_layouts(self, run, ["sensor-check", "sensor-check-result"])
        dumps = run.of_type("dump")
        self.assertTrue(dumps[0]["on"], "the first start's mode (headset) is marked")
        self.assertEqual(dumps[1]["text"], "Checking motion sensors")
        # Headless runs report no motion sensors.
        self.assertEqual(dumps[2]["text"], "Some sensors are missing")
        self.assertEqual(dumps[3]["text"], "Gyroscope")
        self.assertEqual([dumps[4]["on"], dumps[5]["on"]], [True, False])
        self.assertEqual(self.panel_states(run, "sensor-check"), [True, False])
        self.assertEqual(run.first("pref", key="CurrentSceneLoader")["value"], "SceneLoaderNonGyro")

    def test_the_instruction_pages_open_the_bluetooth_settings_from_their_last_page(self):
        script = TO_THE_MODE_PANEL + e2e.layout("offline-modes") + """
click "Bluetooth Button"
dump "Bluetooth Page 1"
""" + e2e.layout("bluetooth-page-1") + """click "Bluetooth Next Button"
click "Bluetooth Next Button"
""" + e2e.layout("bluetooth-page-3") + """dump "Bluetooth Page 3"
dump "Bluetooth Panel"
click "Bluetooth Next Button"
frames 1
quit
"""
        run = self.viewer(script)
        self.assert_status(run)
        e2e.check_layouts(self, run, ["offline-modes", "bluetooth-page-1", "bluetooth-page-3"])
        self.assertEqual([e["name"] for e in run.of_type("dump")],
                         ["Bluetooth Page 1", "Bluetooth Page 3", "Bluetooth Panel"],
                         "the last page's first Next only arms")
        self.assertEqual(self.panel_states(run, "bluetooth-instructions"), [True, False],
                         "the second Next opens the settings and closes the pages")
        self.assertIsNone(next((e for e in run.of_type("log")
                                if "Bluetooth" in e["text"]), None),
                          "the headless settings open without a failure")

    def test_the_headset_and_gyroscope_tiles_wait_until_the_phone_is_turned(self):
        # Each asks in its own words; turned, the phone goes on to the gallery in that mode.
        for tile, state, panel, loader in (
                ("VR Mode Button", "headset-instruction", "Phone Instruction Panel",
                 "VRSceneLoader"),
                ("Gyro Mode Button", "turn-instruction", "Turn Phone Panel", "SceneLoader360")):
            with self.subTest(tile=tile):
                e2e.remove_dir(self.data_dir)
                self.data_dir = e2e.fresh_dir("orvana-e2e-devices-")
                script = (TO_THE_MODE_PANEL + 'click "%s"\nwait 1\n' % tile + e2e.layout(state) +
                          'dump "%s"\ntilt landscape\nuntil screen Gallery within 5\n'
                          "pref get CurrentSceneLoader\nquit\n" % panel)
                run = self.viewer(script)
                self.assert_status(run)
                e2e.check_layouts(self, run, [state])
                self.assertTrue(run.first("dump", name=panel)["active"])
                self.assertEqual(run.first("pref", key="CurrentSceneLoader")["value"], loader)

    def test_the_language_choice_opens_again_and_turns_the_screen_into_indonesian(self):
        script = TO_THE_MODE_PANEL + """
click "Language Button"
""" + e2e.layout("language-choice") + """dump "Language English"
click "Language Indonesian"
click "Language Confirm Button"
""" + e2e.layout("indonesian-modes") + """dump "Choose Mode"
pref get LanguageSetting
quit
"""
        run = self.viewer(script)
        self.assert_status(run)
        e2e.check_layouts(self, run, ["language-choice", "indonesian-modes"])
        self.assertTrue(run.first("dump", name="Language English")["on"], "the stored one")
        self.assertEqual(run.first("dump", name="Choose Mode")["text"],
                         "Pilih cara Anda melihat pelajaran")
        self.assertEqual(run.first("pref", key="LanguageSetting")["value"], "Indonesian")


if __name__ == "__main__":
    e2e.run_cases(globals())
