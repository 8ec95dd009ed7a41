#!/usr/bin/env bash
# The main job: start orvana-backend with the sample lessons on a free port, run the viewer
# headless twice on a fresh data folder (a first start that signs in, a second one that finds the
# session and loads a lesson), stop the back end and print a short summary.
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
  echo "demo: third start (a walk, a popup and a portal in a lesson)"
  "$BUILD/app/orvana-viewer" --headless --data-dir "$WORK/viewer" --backend "$URL" \
    --script "$ROOT/data/sample/demo-scene.script" --events "$WORK/scene.jsonl"
  STATUS=$?
fi
if [ "$STATUS" -eq 0 ]; then
  echo "demo: fourth start (the lesson's quiz, then quit with the statistics posted)"
  "$BUILD/app/orvana-viewer" --headless --data-dir "$WORK/viewer" --backend "$URL" \
    --script "$ROOT/data/sample/demo-quiz.script" --events "$WORK/quiz.jsonl"
  STATUS=$?
fi
if [ "$STATUS" -eq 0 ]; then
  echo "demo: fifth start (the volcano lesson's flat and 360 videos)"
  "$BUILD/app/orvana-viewer" --headless --data-dir "$WORK/viewer" --backend "$URL" \
    --script "$ROOT/data/sample/demo-video.script" --events "$WORK/video.jsonl"
  STATUS=$?
fi
set -e
cat "$WORK/first.jsonl" "$WORK/events.jsonl" "$WORK/scene.jsonl" "$WORK/quiz.jsonl" \
  "$WORK/video.jsonl" 2>/dev/null \
  >"$WORK/all.jsonl" || true

python3 - "$WORK/all.jsonl" "$WORK/journal.jsonl" "$STATUS" <<'PY'
import json, sys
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
walks = ["%s (%.1f s)" % (e["to"], e["seconds"]) for e in events if e.get("type") == "walk"]
print("  walks            : " + (", ".join(walks) or "none"))
actions = ["%s %s" % (e["id"], e["action"]) for e in events
           if e.get("type") == "interaction" and e.get("action") != "activated"]
print("  interactions used: " + (", ".join(actions) or "none"))
shown = [e["name"] for e in events if e.get("type") == "panel" and e.get("shown")]
print("  panels shown     : " + (", ".join(shown) or "none"))
scores = [str(e["score"]) for e in events if e.get("type") == "quiz" and e.get("action") == "score"]
print("  quiz             : %d answers, score %s; statistics posted %d time(s)"
      % (sum(1 for e in events if e.get("type") == "quiz" and e.get("action") == "answer"),
         ", ".join(scores) or "none", count("stats-posted")))
videos = ["%s %s" % (e["id"], e["action"]) for e in events if e.get("type") == "video"]
print("  videos           : " + (", ".join(videos) or "none"))
print("  dialogs shown    : %d" % count("dialog"))
print("  analytics events : %d" % count("analytics"))
print("  viewer exit      : %s" % sys.argv[3])
PY
exit "$STATUS"
