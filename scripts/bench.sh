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
# A benchmark written in Python (tests/e2e/<name>.py) runs the built Main instead of a target
# of its own.
targets=()
for bench in "${benches[@]}"; do
    if [ -f "tests/e2e/$bench.py" ]; then targets+=(Main); else targets+=("$bench"); fi
done
cmake --build "$build" -j "${ORV_JOBS:-4}" --target "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
status=0
for bench in "${benches[@]}"; do
    if [ -f "tests/e2e/$bench.py" ]; then
        echo "== $bench"
        ORV_BUILD_DIR="$(cd "$build" && pwd)" ORV_SOURCE_DIR="$PWD" PYTHONDONTWRITEBYTECODE=1 \
            python3 "tests/e2e/$bench.py" || status=1
        continue
    fi
    exe=$(find "$build" -type f -name "$bench" -perm -u+x | head -n 1)
    echo "== $bench"
    "$exe" "$@" || status=1
done
exit $status
