#!/usr/bin/env bash
# Peak memory of the archive cache downloading a 200 MB archive from the local back end, on the
# loopback interface: the downloading program reports its resident memory above its baseline,
# and /usr/bin/time -v its maximum resident set. Usage: bench/archive_download.sh [BUILD_DIR] [MB]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/dev}
MB=${2:-200}
WORK=$(mktemp -d)
trap 'kill "$BACKEND" 2>/dev/null || true; rm -rf "$WORK"' EXIT

ARCHIVES="$WORK/data/storage/orvana-lab/AssetBundles/v1/Android"
mkdir -p "$ARCHIVES" "$WORK/device"
cp "$ROOT/data/sample/content.json" "$WORK/data/"
# An archive of incompressible stored entries, written without holding it in memory.
python3 - "$ARCHIVES/big" "$MB" <<'PY'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    for i in range(int(sys.argv[2])):
        info = zipfile.ZipInfo(f"part{i:04d}.mp3", (2020, 1, 1, 0, 0, 0))
        with z.open(info, "w") as out:
            out.write(os.urandom(1 << 20))
PY
HASH=$(md5sum "$ARCHIVES/big" | cut -c1-32)

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$BUILD/backend/orvana-backend" --data "$WORK/data" --host 127.0.0.1 --port "$PORT" >"$WORK/backend.log" 2>&1 &
BACKEND=$!
for _ in $(seq 50); do
  curl -s -o /dev/null "http://127.0.0.1:$PORT/storage/orvana-lab/ServerStatus.json" && break || sleep 0.1
done

URL="http://127.0.0.1:$PORT/storage/orvana-lab/AssetBundles/v1/Android/big"
/usr/bin/time -v "$BUILD/bench/orvana_archive_download" "$URL" "$HASH" "$WORK/device" \
  2>"$WORK/time.txt"
grep -E "Maximum resident set size|Elapsed \(wall clock\)" "$WORK/time.txt"
