#!/usr/bin/env bash
# Video decoding: frames per second of the engine's player (one decoding thread) on the sample
# flat video and a generated 1080p clip, against `ffmpeg -threads 1 ... -f null` on the same file,
# and the player's peak memory on a generated 10-minute clip. Usage: bench/video_bench.sh [BUILD_DIR]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/dev}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

SAMPLE="$ROOT/data/sample/storage/orvana-lab/UserData/sari-wulandari/Gunung Berapi/video-161.mp4"
cp "$SAMPLE" "$WORK/sample.mp4"
ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=10 \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p "$WORK/clip1080.mp4"
ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=640x360:rate=30:duration=600 \
  -f lavfi -i sine=frequency=440:duration=600 -c:v libx264 -preset ultrafast -pix_fmt yuv420p \
  -c:a aac -b:a 64k -movflags +faststart "$WORK/long.mp4"

reference() {  # frames per second of ffmpeg's own decode of $1 on one thread
  local start end frames
  frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
    -of csv=p=0 "$1")
  start=$(date +%s.%N)
  ffmpeg -loglevel error -threads 1 -i "$1" -map 0:v:0 -f null - 
  end=$(date +%s.%N)
  python3 -c "print('%.1f' % ($frames / ($end - $start)))"
}

for name in sample clip1080; do
  ours=$("$BUILD/bench/orvana_video_decode" "$WORK/$name.mp4")
  echo "$name: player $ours; ffmpeg -f null fps $(reference "$WORK/$name.mp4")"
done
echo "10-minute 640x360 clip: $("$BUILD/bench/orvana_video_decode" "$WORK/long.mp4")"
echo "10-second 640x360 clip: $(ffmpeg -loglevel error -y -i "$WORK/long.mp4" -t 10 -c copy "$WORK/short.mp4"; "$BUILD/bench/orvana_video_decode" "$WORK/short.mp4")"
