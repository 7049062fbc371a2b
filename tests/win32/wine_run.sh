#!/usr/bin/env bash
# Runs a Windows test program under Wine, as ctest's emulator.
#
# Listing the tests changes nothing, so a listing that fails with nothing printed
# (Wine not starting the program, seen once in a whole run) is tried again, showing
# Wine's own errors then; a failure that printed anything is the program's and stands.
set -u
case " $* " in
*" --gtest_list_tests "*) ;;
*) exec wine "$@" ;;
esac
rc=1
for attempt in 1 2 3; do
  out=$(wine "$@")
  rc=$?
  if ((rc == 0)) || [[ -n $out ]]; then
    printf '%s\n' "$out"
    exit "$rc"
  fi
  echo "wine_run: listing the tests of $1 failed (exit $rc) with nothing printed (try $attempt of 3)" >&2
  export WINEDEBUG=err+all
  sleep 1
done
exit "$rc"
