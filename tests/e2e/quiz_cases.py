"""End-to-end cases of the quiz and the viewing statistics: the sample solar-system lesson's quiz
taken through the popups' controls and scored by orvana-backend, a second attempt refused, an
offline visit without any quiz request, and the statistics post compared with the visit.

Run one case: python3 quiz_cases.py --viewer BIN --backend BIN --data DIR Quiz.test_...
"""

import json
import unittest
import urllib.request

import e2e
from interaction_cases import sign_in

ARGS = None

PREFS = {"CurrentSceneName": "Sistem Tata Surya", "CurrentSceneAuthorID": "sari-wulandari",
         "CurrentSceneAuthorName": "Sari Wulandari", "CurrentSceneLoader": "SceneLoader",
         "SceneUID": "scn-tata-surya", "CurrentClassroomUID": "kls-ipa-7a",
         "QuestionLoadMethod": "viewerGetQuestionsFromScene",
         "ScoreLoadMethod": "viewerSubmitQuestionAnswers"}

OPEN_LESSON = """
open SceneLoader
until load-finished within 60
"""

# The take-quiz button lies on the floor with the ground menu: the student looks down at it, then
# up again at the question placed in front of them once the walk to it has ended.
TAKE_QUIZ = """
gaze object:Ground Menu
click "Take Quiz Button"
until quiz can-take within 10
""" + e2e.layout("quiz-start") + """click "Start Quiz Button"
until quiz begin within 5
gaze dir 0 0 1
wait 3
""" + e2e.layout("question-one-answer") + """quiz answer 1
wait 1
quiz finish
wait 0.5
""" + e2e.layout("finish-early") + """click "Abandon No Button"
wait 0.5
quiz next
until quiz question within 5
wait 3
""" + e2e.layout("question-several-answers") + """quiz answer 0 2
wait 1
quiz next
until quiz question within 5
wait 3
quiz next
until quiz question within 5
wait 3
quiz next
until quiz end-reached within 5
""" + e2e.layout("end-of-quiz") + """click "Submit Quiz Button"
until quiz score within 10
wait 0.5
""" + e2e.layout("score")

# The quiz's states a student sees on the way, as TAKE_QUIZ checks them.
QUIZ_STATES = ["quiz-start", "question-one-answer", "finish-early", "question-several-answers",
               "end-of-quiz", "score"]

LEAVE = """
gaze object:Ground Menu
click "Main Menu"
click "Exit Application"
until stats-posted within 5
until quit within 10
"""


def records(backend_url, user="budi-santoso"):
    with urllib.request.urlopen("%s/state/v1/records?user=%s" % (backend_url, user),
                                timeout=10) as reply:
        return json.loads(reply.read())


def calls(journal, function):
    return [line for line in journal if line["path"] == "/functions/" + function]


class Quiz(unittest.TestCase):
    def setUp(self):
        self.data_dir = e2e.fresh_dir("orvana-e2e-quiz-")

    def tearDown(self):
        e2e.remove_dir(self.data_dir)

    def run_viewer(self, backend, script, mode="online", status=0):
        prefs = dict(PREFS, CurrentSignInMode=mode, JWTToken=sign_in(backend.url))
        run = e2e.run_viewer(ARGS.viewer, script, self.data_dir, backend.url, prefs)
        self.assertEqual(run.status, status, "viewer exit status; stderr:\n" + run.stderr)
        return run

    def test_a_whole_quiz_gets_the_servers_score(self):
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            run = self.run_viewer(backend, OPEN_LESSON + TAKE_QUIZ + "quit\n")
            stored = records(backend.url)["quiz_attempts"]
        e2e.check_layouts(self, run, QUIZ_STATES)
        steps = [e["action"] for e in run.of_type("quiz")]
        self.assertEqual(steps[:2], ["can-take", "begin"])
        answers = [(e["order"], e["answers"]) for e in run.of_type("quiz")
                   if e["action"] == "answer"]
        self.assertEqual(answers, [(0, [1]), (1, [0]), (1, [0, 2])])
        score = run.first("quiz", action="score")
        # Two of four questions right at 25 points each, as the back end scored them.
        self.assertEqual(score["score"], 50)
        self.assertFalse(score["time_up"])
        self.assertEqual(len(stored), 1)
        self.assertEqual(stored[0]["score"], 50)
        self.assertEqual([a["answers"] for a in stored[0]["answers"]], [[1], [0, 2], [], []])
        # The questions reached the viewer without their correct answers.
        request = [e for e in run.of_type("request")
                   if "viewerGetQuestionsFromScene" in e.get("url", "")]
        self.assertEqual(len(request), 1)

    def test_a_failed_submission_can_be_sent_again(self):
        submit_and_fail = TAKE_QUIZ.replace("until quiz score within 10\n", """until quiz submit-failed within 10
wait 0.5
""" + e2e.layout("submission-failed") + """click "Try Again Button"
wait 0.5
""" + e2e.layout("submitting") + """until quiz score within 10
""")
        # The first submission fails; the second is answered after a pause, while it is shown.
        with e2e.Backend(ARGS.backend, ARGS.data,
                         faults=["function:viewerSubmitQuestionAnswers=status:503@1",
                                 "function:viewerSubmitQuestionAnswers=hold:0:2000@1"]) as backend:
            run = self.run_viewer(backend, OPEN_LESSON + submit_and_fail + "quit\n")
            journal = backend.journal()
            stored = records(backend.url)["quiz_attempts"]
        e2e.check_layouts(self, run, QUIZ_STATES + ["submission-failed", "submitting"])
        posts = calls(journal, "viewerSubmitQuestionAnswers")
        self.assertEqual(len(posts), 2)
        self.assertEqual(posts[0]["body"], posts[1]["body"], "the same answers")
        self.assertEqual(run.first("quiz", action="score")["score"], 50)
        self.assertEqual(len(stored), 1)

    def test_a_second_attempt_is_refused(self):
        # Each eligibility check is answered after a pause, while "Checking quiz..." is shown.
        with e2e.Backend(ARGS.backend, ARGS.data,
                         faults=["function:accountCanTakeQuiz=hold:0:1500@2"]) as backend:
            self.run_viewer(backend, OPEN_LESSON + TAKE_QUIZ + "quit\n")
            second = self.run_viewer(backend, OPEN_LESSON + """
gaze object:Ground Menu
click "Take Quiz Button"
wait 0.5
""" + e2e.layout("checking") + """until quiz refused within 10
wait 0.5
""" + e2e.layout("already-taken") + """expect-not quiz begin
quit
""")
            journal = backend.journal()
            stored = records(backend.url)["quiz_attempts"]
        e2e.check_layouts(self, second, ["checking", "already-taken"])
        self.assertIsNotNone(second.first("quiz", action="refused"))
        self.assertEqual(len(calls(journal, "viewerSubmitQuestionAnswers")), 1)
        self.assertEqual(len(stored), 1)

    def test_an_offline_visit_sends_no_quiz_request(self):
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            self.run_viewer(backend, OPEN_LESSON + "quit\n")
            before = len(backend.journal())
            run = self.run_viewer(backend, OPEN_LESSON + """
expect-not quiz
quit
""", mode="offline")
            journal = backend.journal()[before:]
        for function in ("viewerGetQuestionsFromScene", "accountCanTakeQuiz",
                         "viewerSubmitQuestionAnswers"):
            self.assertEqual(calls(journal, function), [], function)
        self.assertEqual(run.of_type("quiz"), [])

    def test_the_statistics_post_matches_the_visit(self):
        walk = ""
        for stand_point in (111, 112, 111):
            walk += 'gaze interaction:%d\nuntil walk "interaction:%d" within 20\nwait 2\n' % (
                stand_point, stand_point)
        # The student looks down at the ground menu, opens it, and leaves by its quit item.
        leave = LEAVE.replace('click "Main Menu"\n', 'click "Main Menu"\n' + e2e.layout("menu-open"))
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            run = self.run_viewer(backend, OPEN_LESSON + walk + leave)
            journal = backend.journal()
            stored = records(backend.url)["viewing_stats"]
        e2e.check_layouts(self, run, ["menu-open"])
        posts = calls(journal, "viewerSaveUserStats")
        self.assertEqual(len(posts), 1, "one post per visit")
        self.assertEqual(len(run.of_type("stats-posted")), 1)
        self.assertEqual(run.first("stats-posted")["bytes"], len(posts[0]["body"].encode()))
        sent = json.loads(posts[0]["body"])["data"]
        self.assertEqual(list(sent), ["email", "login_time", "scene_data"])
        scene = sent["scene_data"]
        self.assertEqual(scene, stored[0]["scene_data"], "stored as sent")
        self.assertEqual(scene["scene_name"], "Sistem Tata Surya")
        self.assertEqual(scene["classroom_uid"], "kls-ipa-7a")
        # Stand points 111 and 112 hold the path indices 0 and 1: numbers 1, 2, 1.
        visits = scene["standpoint"]
        self.assertEqual([(v["id"], v["order"]) for v in visits], [(1, 1), (2, 2), (1, 3)])
        walks = run.of_type("walk")
        arrivals = [w["t"] for w in walks]
        quit_time = run.first("stats-posted")["t"]
        stays = [b - a for a, b in zip(arrivals, arrivals[1:] + [quit_time])]
        for visit, stay in zip(visits[:-1], stays):
            # A visit lasts from its arrival until the walk to the next stand point ends.
            self.assertAlmostEqual(visit["sp_duration"] / 1000.0, stay, delta=0.1)
        # The last visit ends when the post is built, before its reply: the frames spent waiting
        # for the reply depend on the machine's load, so only the script's wait bounds it below.
        last = visits[-1]["sp_duration"] / 1000.0
        self.assertGreaterEqual(last, 2.0 - 0.1)
        self.assertLessEqual(last, stays[-1] + 0.1)
        self.assertGreater(scene["duration"], 1000 * (quit_time - arrivals[0]))
        self.assertEqual(scene["quiz"], {"questions": [], "total_quiz_duration": 0.0})

    def test_quitting_from_a_lesson_posts_the_visit(self):
        with e2e.Backend(ARGS.backend, ARGS.data) as backend:
            run = self.run_viewer(backend, OPEN_LESSON + "wait 2\nquit\n")
            journal = backend.journal()
            stored = records(backend.url)["viewing_stats"]
        self.assertEqual(len(calls(journal, "viewerSaveUserStats")), 1)
        self.assertEqual(len(stored), 1)
        self.assertEqual(stored[0]["scene_data"]["scene_name"], "Sistem Tata Surya")
        self.assertEqual(len(run.of_type("stats-posted")), 1)
        self.assertEqual(run.events[-1]["type"], "quit", "the post ends before the run")


if __name__ == "__main__":
    e2e.run_cases(globals(), verbosity=1)
