#!/usr/bin/env bash
# Installs what is missing, builds the launcher and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DSUITEOV_WERROR=OFF >/dev/null
cmake --build build -j"$(nproc)" --target suiteov
exec build/suiteov "$@"
