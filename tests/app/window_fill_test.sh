#!/usr/bin/env bash
# The game's window, on a real (virtual) X display: full screen and after a resize, the frame
# fills the whole window, drawn at the window's own size. Run by ctest under xvfb-run.
set -euo pipefail
bin=$1
out=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

# Black is what no frame was drawn on; the game's sky never is.
filled() {  # image
    local w h
    read -r w h <<<"$(identify -format '%w %h' "$1")"
    for p in "2,2" "$((w - 3)),2" "2,$((h - 3))" "$((w - 3)),$((h - 3))" "$((w / 2)),$((h / 2))"; do
        local c
        c=$(convert "$1" -format "%[fx:int(255*r)+int(255*g)+int(255*b)]" -crop "1x1+${p/,/+}" info:)
        if [[ $c -lt 30 ]]; then
            echo "$1: no frame drawn at $p (of ${w}x${h})" >&2
            return 1
        fi
    done
}

# Takes window (or root) shots until one is drawn edge to edge: a loaded machine may take a
# while to show the first frames.
shot_until_filled() {  # window image
    for _ in $(seq 40); do
        import -window "$1" "$2"
        filled "$2" 2>/dev/null && return 0
        sleep 0.5
    done
    filled "$2"
}

wait_window() {
    for _ in $(seq 150); do
        wid=$(xdotool search --name "Magnet Hop" 2>/dev/null | head -1 || true)
        [[ -n $wid ]] && return 0
        sleep 0.2
    done
    echo "the game's window did not appear" >&2
    return 1
}

"$bin" --fullscreen --prefs "$out/prefs.json" >"$out/full.log" 2>&1 &
game=$!
wait_window
shot_until_filled root "$out/full.png"
read -r sw sh <<<"$(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')"
geometry=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ {print $2}')
[[ $geometry == "${sw}x${sh}" ]] || { echo "full screen window is $geometry on a ${sw}x${sh} screen" >&2; exit 1; }
kill "$game"
wait "$game" || true

"$bin" --prefs "$out/prefs.json" >"$out/window.log" 2>&1 &
game=$!
wait_window
# A window still being set up may take its own size back: ask again until it keeps ours.
for _ in $(seq 20); do
    xdotool windowmove "$wid" 0 0
    xdotool windowsize "$wid" 700 500
    sleep 0.5
    [[ $(xdotool getwindowgeometry "$wid" | awk '/Geometry/ {print $2}') == 700x500 ]] && break
done
shot_until_filled "$wid" "$out/resized.png"
read -r w h <<<"$(identify -format '%w %h' "$out/resized.png")"
[[ "$w $h" == "700 500" ]] || { echo "the window is ${w}x${h} after a resize to 700x500" >&2; exit 1; }
kill "$game"
wait "$game" || true
echo "window fill: full screen ${sw}x${sh} and a resize to 700x500 are drawn edge to edge"
