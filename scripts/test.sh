#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   format    every C++ file matches .clang-format (scripts/format.sh)
#   linux     the whole suite, optimized build in build/
#   asan      the whole suite again under AddressSanitizer + UBSan, in build-asan/
#   fuzz      each fuzz target for FUZZ_SECONDS (default 30), in build-fuzz/
#   windows   the Windows build under Wine: core suite and the launcher's picture (scripts/windows.sh)
#   scripts/test.sh              every stage, in this order
#   scripts/test.sh linux asan   only the named stages
# SUITEOV_WERROR=ON (as CI sets it) makes every warning an error in every stage.
set -euo pipefail
cd "$(dirname "$0")/.."

stages=("$@")
((${#stages[@]})) || stages=(format linux asan fuzz windows)
groups=()
for stage in "${stages[@]}"; do
  case "$stage" in
    linux | asan) ;;
    format) groups+=(format) ;;
    fuzz) groups+=(fuzz) ;;
    windows) groups+=(windows sources) ;;
    *) echo "test: unknown stage '$stage' (format, linux, asan, fuzz, windows)" >&2; exit 2 ;;
  esac
done
# Every package up front, in one apt run.
scripts/setup.sh "${groups[@]}"

suite() {  # build folder, cmake options...
  local build=$1
  shift
  cmake -S . -B "$build" -DSUITEOV_WERROR="${SUITEOV_WERROR:-OFF}" "$@"
  cmake --build "$build" -j"$(nproc)"
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
}

report=()
for stage in "${stages[@]}"; do
  start=$SECONDS
  echo "== test: $stage"
  case "$stage" in
    format) scripts/format.sh ;;
    linux) suite build ;;
    asan) suite build-asan -DSUITEOV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug ;;
    fuzz) scripts/fuzz.sh "${FUZZ_SECONDS:-30}" ;;
    windows) scripts/windows.sh ;;
  esac
  report+=("$stage $((SECONDS - start)) s")
done
printf '== test: passed: %s\n' "$(IFS=,; echo "${report[*]}" | sed 's/,/, /g')"
