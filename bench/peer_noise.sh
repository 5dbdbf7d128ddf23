#!/usr/bin/env bash
# Equal-time noise of the kit's tracer against Cycles (RedPeerBench and cycles_peer.py), both
# pinned to the same cores and run alternately. Usage:
#   bench/peer_noise.sh <RedPeerBench> <scene: sunlit|interior> <out dir> ref <seconds>
#       the two long references (ours and Cycles'), each traced for <seconds>
#   bench/peer_noise.sh <RedPeerBench> <scene> <out dir> run <pairs> <seconds...>
#       <pairs> alternating pairs at each budget, then the relative RMSE of each picture against
#       its own renderer's reference (8 bits at the exposure, as RedPeerBench writes them)
# Environment: PEER_CORES (taskset list, default 0-3), PEER_EXPOSURE (default 1).
set -euo pipefail
bench="$1"; scene="$2"; out="$3"; mode="$4"; shift 4
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cores="${PEER_CORES:-0-3}"
exposure="${PEER_EXPOSURE:-1}"
threads=$(( $(taskset -c "$cores" nproc) ))
mkdir -p "$out"

ours() { # seconds, output
    PEER_SCENE="$scene" PEER_SECONDS="$1" PEER_OUT="$2" PEER_EXPOSURE="$exposure" RED_THREADS="$threads" \
        taskset -c "$cores" "$bench" 2>/dev/null | grep '^scene'
}
cycles() { # seconds, output
    taskset -c "$cores" blender -b -P "$here/cycles_peer.py" -- "$scene" "$1" "$2" 2>&1 | grep -i 'error' || true
}

if [ "$mode" = ref ]; then
    # Another seed on both sides: the pictures measured are no part of their references.
    RED_RAY_SEED=1 ours "$1" "$out/ours-ref.ppm"
    PEER_SEED=1 cycles "$1" "$out/cycles-ref.f32"
    exit 0
fi
pairs="$1"; shift
for pair in $(seq 1 "$pairs"); do
    for s in "$@"; do
        ours "$s" "$out/ours-$s-$pair.ppm"
        cycles "$s" "$out/cycles-$s-$pair.f32"
    done
done
ppm=(); f32=()
for pair in $(seq 1 "$pairs"); do
    for s in "$@"; do ppm+=("$out/ours-$s-$pair.ppm"); f32+=("$out/cycles-$s-$pair.f32"); done
done
blender -b -P "$here/cycles_peer.py" -- compare "$exposure" "$out/ours-ref.ppm" "${ppm[@]}" 2>/dev/null | grep RMSE
blender -b -P "$here/cycles_peer.py" -- compare "$exposure" "$out/cycles-ref.f32" "${f32[@]}" 2>/dev/null | grep RMSE
