#!/usr/bin/env bash
# Checks that every C++ file in the repository matches .clang-format (clang-format 14,
# Debian 12's, which scripts/setup.sh installs), so a change can only add lines that
# match it. Prints what clang-format would change and fails if anything.
#   scripts/format.sh          check
#   scripts/format.sh --fix    rewrite the files that do not match
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh format
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if [[ ${1:-} == --fix ]]; then
  clang-format-14 -i --style=file "${files[@]}"
  exit 0
fi
failed=()
for f in "${files[@]}"; do
  if ! out=$(clang-format-14 --style=file "$f" | diff -u --label "$f" --label "$f (formatted)" "$f" -); then
    printf '%s\n' "$out"
    failed+=("$f")
  fi
done
if ((${#failed[@]})); then
  echo "format: ${#failed[@]} file(s) do not match .clang-format: ${failed[*]}" >&2
  echo "format: run scripts/format.sh --fix (or git clang-format on your change) and commit the result" >&2
  exit 1
fi
echo "format: ${#files[@]} files match .clang-format"
