#!/usr/bin/env bash
# The main job: start orvana-backend with the sample lessons on a free port, run the viewer
# headless several times on one fresh data folder (a first start that signs in, a second one
# that finds the session and loads a lesson, then a classroom joined by its code, a lesson walked,
# its quiz taken, objects handled, and two visits of a lesson with media, which the first downloads
# and the second verifies), stop the back end and print a short summary.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/dev}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/orvana-demo.XXXXXX")
BACKEND_PID=""

cleanup() {
  if [ -n "$BACKEND_PID" ] && kill -0 "$BACKEND_PID" 2>/dev/null; then
    kill -TERM "$BACKEND_PID" 2>/dev/null || true
    wait "$BACKEND_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

mkfifo "$WORK/backend.out"
"$BUILD/backend/orvana-backend" --data "$ROOT/data/sample" --host 127.0.0.1 --port 0 \
  --state "$WORK/state.sqlite" --journal "$WORK/journal.jsonl" >"$WORK/backend.out" &
BACKEND_PID=$!
exec 3<"$WORK/backend.out"
read -r -t 30 first_line <&3 || { echo "demo: orvana-backend did not start" >&2; exit 1; }
URL=${first_line#listening on }
echo "demo: orvana-backend is $URL (sample lessons from data/sample)"
# Keep draining the back end's output so it never blocks on a full pipe.
cat <&3 >/dev/null &

# Two starts on one fresh data folder: the first signs in, the second finds the session.
set +e
echo "demo: first start (sign-in)"
"$BUILD/app/orvana-viewer" --headless --data-dir "$WORK/viewer" --backend "$URL" \
  --script "$ROOT/data/sample/first-start.script" --events "$WORK/first.jsonl"
STATUS=$?
if [ "$STATUS" -eq 0 ]; then
  echo "demo: second start (stored session)"
  "$BUILD/app/orvana-viewer" --headless --data-dir "$WORK/viewer" --backend "$URL" \
    --script "$ROOT/data/sample/demo.script" --events "$WORK/events.jsonl"
  STATUS=$?
fi
if [ "$STATUS" -eq 0 ]; then
  echo "demo: third start (join classroom 004711, open its first scene, back to the gallery)"
  # The second start ended offline; this one is back online.
  "$BUILD/app/orvana-viewer" --headless --data-dir "$WORK/viewer" --backend "$URL" \
    --pref CurrentSignInMode=online --pref CurrentGalleryScene=Gallery \
    --script "$ROOT/data/sample/demo-browsing.script" --events "$WORK/browsing.jsonl"
  STATUS=$?
fi
if [ "$STATUS" -eq 0 ]; then
  echo "demo: a walk, a popup and a portal in a lesson"
  "$BUILD/app/orvana-viewer" --headless --data-dir "$WORK/viewer" --backend "$URL" \
    --script "$ROOT/data/sample/demo-scene.script" --events "$WORK/scene.jsonl"
  STATUS=$?
fi
if [ "$STATUS" -eq 0 ]; then
  echo "demo: the lesson's quiz, then quit with the statistics posted"
  "$BUILD/app/orvana-viewer" --headless --data-dir "$WORK/viewer" --backend "$URL" \
    --script "$ROOT/data/sample/demo-quiz.script" --events "$WORK/quiz.jsonl"
  STATUS=$?
fi
if [ "$STATUS" -eq 0 ]; then
  echo "demo: object handling (a planet picked up and put back, the microscope exploded)"
  "$BUILD/app/orvana-viewer" --headless --data-dir "$WORK/viewer" --backend "$URL" \
    --script "$ROOT/data/sample/demo-objects.script" --events "$WORK/objects.jsonl"
  STATUS=$?
fi
# A scene's media: the first visit downloads them, the second verifies them ("File same").
for visit in 1 2; do
  [ "$STATUS" -eq 0 ] || break
  echo "demo: media visit $visit (Siklus Air)"
  "$BUILD/app/orvana-viewer" --headless --data-dir "$WORK/viewer" --backend "$URL" \
    --script "$ROOT/data/sample/demo-media.script" --events "$WORK/media-$visit.jsonl"
  STATUS=$?
done
if [ "$STATUS" -eq 0 ]; then
  echo "demo: the volcano lesson's flat and 360 videos"
  "$BUILD/app/orvana-viewer" --headless --data-dir "$WORK/viewer" --backend "$URL" \
    --script "$ROOT/data/sample/demo-video.script" --events "$WORK/video.jsonl"
  STATUS=$?
fi
if [ "$STATUS" -eq 0 ]; then
  echo "demo: the sign-in screen's sensor check, Bluetooth pages and mode tiles"
  "$BUILD/app/orvana-viewer" --headless --data-dir "$WORK/viewer" --backend "$URL" \
    --screen Dashboard --script "$ROOT/data/sample/demo-signin.script" --events "$WORK/signin.jsonl"
  STATUS=$?
fi
# The window under a private X server, when there is one: its last frame is kept.
WINDOW_SHOT="$BUILD/demo-window.png"
WINDOW="skipped (no xvfb-run)"
if [ "$STATUS" -eq 0 ] && command -v xvfb-run >/dev/null; then
  echo "demo: the window (the gallery, a popup, a context menu and a quiz question, then the headset view)"
  if LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" \
      "$BUILD/app/orvana-viewer" --data-dir "$WORK/viewer" --backend "$URL" --fixed-step --mute \
      --window-size 1280x720 --script "$ROOT/data/sample/demo-window.script" \
      --screenshot "$WINDOW_SHOT" >"$WORK/window.txt" 2>&1; then
    # The pictures the script took along the way go beside the last frame.
    cp "$WORK/viewer"/demo-*.png "$BUILD/" 2>/dev/null || true
    WINDOW="last frame in $WINDOW_SHOT; the script's pictures: $(cd "$BUILD" && ls demo-*.png |
      grep -v '^demo-window.png$' | tr '\n' ' ')"
  else
    WINDOW="failed (see the transcript above)"; cat "$WORK/window.txt"; STATUS=1
  fi
fi
set -e
cat "$WORK/first.jsonl" "$WORK/events.jsonl" "$WORK/browsing.jsonl" "$WORK/scene.jsonl" \
  "$WORK/quiz.jsonl" "$WORK/objects.jsonl" "$WORK/video.jsonl" "$WORK/signin.jsonl" 2>/dev/null \
  >"$WORK/all.jsonl" || true

python3 - "$WORK/all.jsonl" "$WORK/journal.jsonl" "$STATUS" "$WORK/media-1.jsonl" "$WORK/media-2.jsonl" "$WINDOW" <<'PY'
import json, sys
from urllib.parse import unquote
events = [json.loads(l) for l in open(sys.argv[1]) if l.strip()] if sys.argv[1] else []
try:
    journal = [json.loads(l) for l in open(sys.argv[2]) if l.strip()]
except FileNotFoundError:
    journal = []
count = lambda t: sum(1 for e in events if e.get("type") == t)
screens = [e["name"] for e in events if e.get("type") == "screen"]
loads = [e["duration_ms"] for e in events if e.get("type") == "load-finished"]
print("demo summary")
print("  screens opened   : " + (" -> ".join(screens) or "none"))
print("  session          : " + (", ".join(e["action"] for e in events if e.get("type") == "session") or "none"))
print("  requests         : %d by the viewer, %d answered by the back end" % (count("request"), len(journal)))
print("  scene loads      : %d%s" % (len(loads), (" (%s ms)" % ", ".join(str(round(d)) for d in loads)) if loads else ""))
placed = [e for e in events if e.get("type") == "placed"]
skipped = [e for e in events if e.get("type") == "skipped"]
kinds = lambda items, kind: sum(1 for e in items if e.get("kind") == kind)
print("  objects          : %d placed, %d skipped" % (kinds(placed, "object"), kinds(skipped, "object")))
print("  interactions     : %d placed, %d skipped" % (kinds(placed, "interaction"), kinds(skipped, "interaction")))
skies = [e["material"] or "(none)" for e in events if e.get("type") == "sky"]
music = ["%s (%s)" % (e["clip"] or "(none)", "playing" if e["playing"] else "silent")
         for e in events if e.get("type") == "music"]
print("  skies            : " + (", ".join(skies) or "none"))
print("  music            : " + (", ".join(music) or "none"))
joined = [e["text"] for e in events if e.get("type") == "panel" and e.get("name") == "confirmation"
          and e.get("shown")]
print("  classroom join   : " + (joined[0] if joined else "none"))
browsed = {e["key"]: e["value"] for e in events if e.get("type") == "pref"}
print("  scene from list  : %s in %s" % (browsed.get("CurrentSceneName", "none"),
                                       browsed.get("CurrentSceneLoader", "none")))
print("  objects handled  : " + (", ".join("%s %s" % (e["name"], e["action"]) for e in events if e.get("type") == "object") or "none"))
walks = ["%s (%.1f s)" % (e["to"], e["seconds"]) for e in events if e.get("type") == "walk"]
print("  walks            : " + (", ".join(walks) or "none"))
actions = ["%s %s" % (e["id"], e["action"]) for e in events
           if e.get("type") == "interaction" and e.get("action") != "activated"]
print("  interactions used: " + (", ".join(actions) or "none"))
shown = [e["name"] for e in events if e.get("type") == "panel" and e.get("shown")]
print("  panels shown     : " + (", ".join(shown) or "none"))
scores = [str(e["score"]) for e in events if e.get("type") == "quiz" and e.get("action") == "score"]
print("  quiz             : %d answers, score %s; statistics of %d visits posted"
      % (sum(1 for e in events if e.get("type") == "quiz" and e.get("action") == "answer"),
         ", ".join(scores) or "none", count("stats-posted")))
videos = ["%s %s" % (e["id"], e["action"]) for e in events if e.get("type") == "video"]
print("  videos           : " + (", ".join(videos) or "none"))
for visit, path in (("first", sys.argv[4]), ("second", sys.argv[5])):
    try:
        run = [json.loads(l) for l in open(path) if l.strip()]
    except FileNotFoundError:
        continue
    media = [e for e in run if e.get("type") == "media"]
    by = lambda source: sum(1 for e in media if e["source"] == source)
    files = {e["file"] for e in media}
    gets = sum(1 for e in run if e.get("type") == "request"
               and unquote(e["url"].split("?")[0].rsplit("/", 1)[-1]) in files)
    print("  media, %-6s visit: %d downloaded, %d verified (\"File same\"), %d dropped; %d media requests"
          % (visit, by("download"), by("cache"), sum(1 for e in run if e.get("type") == "media-dropped"), gets))
    pages = ["%d/%d" % (e["index"] + 1, e["count"]) for e in run if e.get("type") == "gallery"]
    if visit == "second":
        print("  gallery pages    : " + (", ".join(pages) or "none"))
sensors = [e.get("text") for e in events if e.get("type") == "dump" and e.get("name") == "Sensor Result"]
pages = [e["shown"] for e in events if e.get("type") == "panel" and e.get("name") == "bluetooth-instructions"]
print("  sign-in devices  : sensor check %s; Bluetooth pages %s"
      % (sensors[-1] if sensors else "none",
         "opened the settings" if pages == [True, False] else "not paged"))
print("  dialogs shown    : %d" % count("dialog"))
print("  analytics events : %d" % count("analytics"))
print("  window           : %s" % sys.argv[6])
print("  viewer exit      : %s" % sys.argv[3])
PY
exit "$STATUS"
