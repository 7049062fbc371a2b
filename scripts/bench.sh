#!/usr/bin/env bash
# Builds the benchmarks in Release and prints their table.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSUITEOV_BENCH=ON -DSUITEOV_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target suiteov_core_bench suiteov_frame_bench
build-bench/bench/suiteov_core_bench --benchmark_min_time=0.2 "$@"
build-bench/bench/suiteov_frame_bench --benchmark_min_time=0.2 "$@"
