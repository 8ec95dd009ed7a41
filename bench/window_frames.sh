#!/usr/bin/env bash
# Frame time of the window on the populated sample scene ("Sistem Tata Surya"), flat and in the
# headset's stereo view, at 1280 x 720 on Mesa's software renderer under a private Xvfb. The
# viewer runs on the fixed-step clock and prints its mean times over the last 300 frames: the
# world's frame, the draw list (the two are the engine's share) and the GL calls.
# Usage: bench/window_frames.sh [BUILD_DIR]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/dev}
WORK=$(mktemp -d)
BACKEND=
trap '[ -n "$BACKEND" ] && kill "$BACKEND" 2>/dev/null; rm -rf "$WORK"' EXIT

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$BUILD/backend/orvana-backend" --data "$ROOT/data/sample" --host 127.0.0.1 --port "$PORT" \
  >"$WORK/backend.log" 2>&1 &
BACKEND=$!
for _ in $(seq 50); do
  curl -s -o /dev/null "http://127.0.0.1:$PORT/storage/orvana-lab/ServerStatus.json" && break || sleep 0.1
done

for mode in flat stereo; do
  screen=SceneLoader; [ "$mode" = stereo ] && screen=VRSceneLoader
  cat >"$WORK/$mode.script" <<SCRIPT
pref set CurrentSignInMode online
pref set CurrentSceneName "Sistem Tata Surya"
pref set CurrentSceneAuthorID sari-wulandari
pref set CurrentSceneAuthorName "Sari Wulandari"
pref set CurrentSceneLoader SceneLoader360
open $screen
until load-finished within 60
wait 6
SCRIPT
  printf '%-6s ' "$mode"
  LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" \
    "$BUILD/app/orvana-viewer" --data-dir "$WORK/viewer-$mode" --backend "http://127.0.0.1:$PORT" \
    --fixed-step --mute --window-size 1280x720 --frame-stats --script "$WORK/$mode.script" \
    | grep "frame times"
done
