#!/usr/bin/env bash
# Builds the suite in Release (its own build folder, never the test build) and runs every
# benchmark for its figures. Arguments go to each benchmark, e.g. --benchmark_filter=Fill.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ORV_BENCH_BUILD:-build-bench}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_SANITIZE=OFF \
    -DORV_BENCHMARKS=ON "${launcher[@]}"
mapfile -t benches < <(cd "$build" && ctest -N -L bench | sed -n 's/^ *Test *#[0-9]*: *//p')
cmake --build "$build" -j "${ORV_JOBS:-4}" --target "${benches[@]}"
export QT_QPA_PLATFORM=offscreen
status=0
for bench in "${benches[@]}"; do
    exe=$(find "$build" -type f -name "$bench" -perm -u+x | head -n 1)
    echo "== $bench"
    "$exe" "$@" || status=1
done
exit $status
