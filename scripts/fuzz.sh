#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each in turn for a given time; fails
# when any of them finds a crash, a hang, a leak or a sanitizer report.
#   scripts/fuzz.sh [seconds per target, default 30] [target ...]
# Targets: catalog settings installed split_flags parse_version parse_date (default: all).
# FUZZ_BUILD names the build folder (default build-fuzz). Inputs that reach new code are
# kept in <build>/corpus/<target>, the input that failed in <build>/crashes/<target>/,
# the fuzzer's output in <build>/fuzz-<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz: seconds must be a positive whole number, not '$seconds'" >&2
  exit 2
fi
shift $(($# > 0 ? 1 : 0))
targets=("$@")
((${#targets[@]})) || targets=(catalog settings installed split_flags parse_version parse_date)
build=${FUZZ_BUILD:-build-fuzz}

scripts/setup.sh fuzz  # clang and its fuzzer runtime

cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITEOV_FUZZ=ON -DSUITEOV_TESTS=OFF \
  -DSUITEOV_WERROR="${SUITEOV_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

# One fuzzer per core at a time; each reports into its own log.
fuzz_one() {
  local t=$1 dict
  local corpus="$build/corpus/$t" crashes="$build/crashes/$t" log="$build/fuzz-$t.log"
  mkdir -p "$corpus" "$crashes"
  case "$t" in
    settings | installed) dict=fuzz/json.dict ;;
    *) dict=fuzz/$t.dict ;;
  esac
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$crashes/")
  [[ -f "$dict" ]] && options+=(-dict="$dict")
  # New inputs go to the first folder; the seeds in the repository are only read.
  "$build/fuzz/fuzz_$t" "${options[@]}" "$corpus" "fuzz/corpus/$t" >"$log" 2>&1
}

declare -A pids=()
for t in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= $(nproc))); do wait -n || true; done
  echo "fuzz: $t for ${seconds}s"
  fuzz_one "$t" &
  pids[$t]=$!
done

failed=()
for t in "${targets[@]}"; do
  log="$build/fuzz-$t.log"
  if wait "${pids[$t]}"; then
    echo "fuzz: $t"
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done )' "$log" | sed 's/^/  /' || true
  else
    failed+=("$t")
    tail -n 40 "$log" | sed 's/^/  /'
    echo "fuzz: $t FAILED; input kept in $build/crashes/$t/, whole output in $log"
  fi
done

if ((${#failed[@]})); then
  echo "fuzz: failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each without a finding"
