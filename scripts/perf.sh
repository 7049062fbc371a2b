#!/usr/bin/env bash
# Measures what the benchmarks cannot: the launcher's start-up beside a bare
# SDL2 + ImGui + OpenGL window, its cost while idle and while a download runs,
# its heap and its peak RSS. Builds in Release (build-bench/, shared with
# bench.sh), runs everything under Xvfb with Mesa's software OpenGL and prints
# one Markdown table.
#   RUNS=10 IDLE_SECONDS=60 JOB_SECONDS=30 HEAP_SECONDS=10 scripts/perf.sh
#   CPUS=0,1 scripts/perf.sh   everything on those processors only (taskset), as on
#                              a two-core machine
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-10}
idle_seconds=${IDLE_SECONDS:-60}
heap_seconds=${HEAP_SECONDS:-10}
launcher=$PWD/build-bench/suiteov
bare=$PWD/build-bench/bench/suiteov_bare_window

if [[ -z ${SUITEOV_PERF_UNDER_XVFB:-} ]]; then
    scripts/setup.sh
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSUITEOV_BENCH=ON -DSUITEOV_TESTS=OFF >/dev/null
    cmake --build build-bench -j"$(nproc)" --target suiteov suiteov_bare_window >/dev/null
    if ! command -v xvfb-run >/dev/null; then
        echo "perf: xvfb-run is missing (scripts/setup.sh installs xvfb): every row needs a window; skipped" >&2
        exit 0
    fi
    # A display of our own, so the figures do not depend on the desktop.
    pin=()
    [[ -n ${CPUS:-} ]] && pin=(taskset -c "$CPUS")
    SUITEOV_PERF_UNDER_XVFB=1 exec "${pin[@]}" xvfb-run -a -s "-screen 0 1600x900x24" "$0" "$@"
fi

export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export APPDATA=$work/roaming LOCALAPPDATA=$work/local

rows=()
row() { rows+=("| $1 | $2 | $3 | $4 |"); }

# Microseconds since the epoch, whatever the locale's decimal mark.
now_us() { local t=${EPOCHREALTIME//[.,]/}; echo $((10#$t)); }

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

# Microseconds from just before the program starts to its "first frame" line
# (printed right after its first buffer swap). The launcher closes after it
# when SUITEOV_QUIT_AFTER_FIRST_FRAME is set; both programs run through env.
first_frame_us() {
    local t0 t1 fd pid line=""
    t0=$(now_us)
    exec {fd}< <(exec env SUITEOV_QUIT_AFTER_FIRST_FRAME=1 "$@" 2>/dev/null)
    pid=$!
    read -r line <&"$fd" || true
    t1=$(now_us)
    exec {fd}<&-
    wait "$pid" || true
    [[ $line == "first frame" ]] || { echo "perf: $1 showed no first frame" >&2; return 1; }
    echo $((t1 - t0))
}

# CPU ticks (utime + stime, all threads) and voluntary context switches (all
# threads) of a running process.
ticks() { local stat; stat=$(<"/proc/$1/stat"); stat=${stat##*) }; awk '{print $12 + $13}' <<<"$stat"; }
switches() { awk '/^voluntary_ctxt_switches/ {s += $2} END {print s + 0}' /proc/"$1"/task/*/status 2>/dev/null || true; }
status_kb() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status"; }

echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'), load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "machine: $(nproc --all) cores, $(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)," \
    "Debian $(cat /etc/debian_version 2>/dev/null || echo '?'), $(uname -r); measured on $(nproc) of them"
renderer=$(env SUITEOV_QUIT_AFTER_FIRST_FRAME=1 "$bare" 2>&1 >/dev/null | tail -n 1)
echo "renderer: $renderer"
echo

# Start-up: one untimed run of each (writes the data files, fills the caches),
# then rounds of the three: the bare window, the bare window whose first frame
# is a cleared buffer, the launcher. Each round takes them in a new order: a
# program started just after the launcher, or after itself, started up to a
# tenth faster or slower here, however often the same order came round.
first_frame_us "$bare" >/dev/null
first_frame_us "$bare" --empty-first-frame >/dev/null
first_frame_us "$launcher" >/dev/null
bare_us=() empty_us=() launcher_us=()
for ((i = 0; i < runs; ++i)); do
    for which in $(shuf -e bare empty launcher); do
        case $which in
            bare) bare_us+=("$(first_frame_us "$bare")") ;;
            empty) empty_us+=("$(first_frame_us "$bare" --empty-first-frame)") ;;
            launcher) launcher_us+=("$(first_frame_us "$launcher")") ;;
        esac
    done
done
ms() { median "$@" | awk '{printf "%.1f", $1 / 1000}'; }
bare_ms=$(ms "${bare_us[@]}") empty_ms=$(ms "${empty_us[@]}") launcher_ms=$(ms "${launcher_us[@]}")
ratio=$(awk -v a="$launcher_ms" -v b="$bare_ms" 'BEGIN {printf "%.2f", a / b}')
met=$(awk -v r="$ratio" 'BEGIN {print (r <= 1.1 ? "met" : "not met")}')
row "Start-up to first frame (median of $runs)" "≤ 1.1 × bare window" \
    "${launcher_ms} ms vs ${bare_ms} ms bare: ${ratio} ×" "$met"
row "Start-up beside a bare window whose first frame is empty (median of $runs)" "reported" \
    "${launcher_ms} ms vs ${empty_ms} ms: $(awk -v a="$launcher_ms" -v b="$empty_ms" 'BEGIN {printf "%.2f", a / b}') ×" "—"
runs_ms() { printf '%s\n' "$@" | awk '{printf "%.0f ", $1 / 1000}'; }
echo "start-up runs (ms), bare:              $(runs_ms "${bare_us[@]}")"
echo "start-up runs (ms), bare, empty frame: $(runs_ms "${empty_us[@]}")"
echo "start-up runs (ms), launcher:          $(runs_ms "${launcher_us[@]}")"

# Idle: started as a user would, left alone. A repaint is a short burst of
# context switches (X round trips, the rasterizer's threads); the switch count
# is sampled every second and each run of busy seconds counts as one wake-up.
"$launcher" >/dev/null 2>&1 &
pid=$!
sleep 5  # the first frames are drawn and the files written
t0=$(ticks "$pid") v0=$(switches "$pid")
wakeups=0 previous=$v0 busy=0
for ((s = 0; s < idle_seconds; ++s)); do
    sleep 1
    current=$(switches "$pid")
    if ((current != previous)); then
        ((busy)) || wakeups=$((wakeups + 1))
        busy=1
    else
        busy=0
    fi
    previous=$current
done
kill -0 "$pid" 2>/dev/null || { echo "perf: the launcher closed while idle" >&2; exit 1; }
t1=$(ticks "$pid")
hwm_kb=$(status_kb "$pid" VmHWM)
threads=$(status_kb "$pid" Threads)
kill -TERM "$pid"
wait "$pid" || true
hz=$(getconf CLK_TCK)
idle_ms=$(((t1 - t0) * 1000 / hz))
met=$(awk -v ms="$idle_ms" -v s="$idle_seconds" -v w="$wakeups" \
    'BEGIN {print (ms <= s * 10 && w <= int(s / 30) + 1 ? "met" : "not met")}')
row "Idle over ${idle_seconds} s" "≤ 1 % of a core; wakes only for the 30-s repaint" \
    "$((t1 - t0)) ticks = ${idle_ms} ms of CPU; woke ${wakeups} times ($((previous - v0)) voluntary switches, $threads threads)" "$met"
row "Peak RSS (idle run)" "reported" "$(awk -v k="$hwm_kb" 'BEGIN {printf "%.1f MiB", k / 1024}')" "—"

# Running jobs: the launcher repaints every 50 ms while a download from a local
# https server comes in at a steady rate; its CPU is set beside the bare window's
# repainting at 20 Hz for as long, measured just before it. Two downloads: an
# ordinary one (4 MB at 200 KB/s, the fill and the megabytes change about ten
# times a second) and a fast one (400 MB at 10 MB/s).
job_seconds=${JOB_SECONDS:-30}
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$work/key.pem" \
    -out "$work/cert.pem" -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 2>/dev/null
python3 - "$work/port" "$work/cert.pem" "$work/key.pem" <<'PY' &
import http.server, ssl, sys, time
port_file, cert, key = sys.argv[1:4]
class Paced(http.server.BaseHTTPRequestHandler):
    # GET /<bytes>/<bytes per second>/<name>: a tenth of a second's worth at a time.
    def do_GET(self):
        size, rate = (int(part) for part in self.path.split("/")[1:3])
        piece = max(rate // 20, 1)
        self.send_response(200)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        sent, start = 0, time.monotonic()
        try:
            while sent < size:
                n = min(piece, size - sent)
                self.wfile.write(bytes(n))
                sent += n
                time.sleep(max(0.0, start + sent / rate - time.monotonic()))
        except OSError:
            pass
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Paced)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
open(port_file, "w").write(str(server.server_address[1]))
server.serve_forever()
PY
server=$!
for ((i = 0; i < 100; ++i)); do [[ -s $work/port ]] && break; sleep 0.1; done
port=$(cat "$work/port")

# CPU ticks of `seconds` of the bare window repainting at 20 Hz, from 3 s after its start.
bare_repaint_ticks() {
    local seconds=$1 pid t0 t1
    "$bare" --repaint-hz 20 >/dev/null 2>&1 &
    pid=$!
    sleep 3
    t0=$(ticks "$pid")
    sleep "$seconds"
    t1=$(ticks "$pid")
    kill -TERM "$pid"
    wait "$pid" || true
    echo $((t1 - t0))
}

# download <label> <megabytes> <bytes per second> <seconds to measure>: one row.
download() {
    local label=$1 mb=$2 rate=$3 seconds=$4 bare_ticks dir pid t0 t1 downloading
    bare_ticks=$(bare_repaint_ticks "$seconds")
    dir=$work/job-$label
    mkdir -p "$dir/roaming/SuiteOV"
    cat >"$dir/roaming/SuiteOV/catalog.toml" <<TOML
[[apps]]
id = "paced"
name = "Orvane Paced"
releases = [{ version = "1.0.0", size_mb = $mb, download_url = "https://127.0.0.1:$port/$((mb * 1000000))/$rate/paced.zip" }]
TOML
    APPDATA=$dir/roaming LOCALAPPDATA=$dir/local CURL_CA_BUNDLE=$work/cert.pem SUITEOV_OPEN=install:paced \
        "$launcher" >/dev/null 2>&1 &
    pid=$!
    sleep 3
    t0=$(ticks "$pid")
    sleep "$seconds"
    t1=$(ticks "$pid")
    downloading=$(find "$dir/local/SuiteOV/downloads" -type f 2>/dev/null | head -n 1)
    kill -TERM "$pid"
    wait "$pid" || true
    local what="CPU while a download runs, $label (${seconds} s)"
    if [[ -z $downloading ]]; then
        row "$what" "≤ 2.5 × bare window at 20 Hz" "skipped: the download did not start" "—"
        return
    fi
    local launcher_pct bare_pct ratio met
    launcher_pct=$(awk -v t=$((t1 - t0)) -v s="$seconds" -v hz="$hz" 'BEGIN {printf "%.1f", t * 100 / hz / s}')
    bare_pct=$(awk -v t="$bare_ticks" -v s="$seconds" -v hz="$hz" 'BEGIN {printf "%.1f", t * 100 / hz / s}')
    ratio=$(awk -v a=$((t1 - t0)) -v b="$bare_ticks" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 999)}')
    met=$(awk -v r="$ratio" 'BEGIN {print (r <= 2.5 ? "met" : "not met")}')
    row "$what" "≤ 2.5 × bare window at 20 Hz" \
        "$((t1 - t0)) ticks = ${launcher_pct} % of a core vs bare ${bare_ticks} ticks = ${bare_pct} %: ${ratio} × (load $(cut -d' ' -f1-3 /proc/loadavg))" "$met"
}
# 4 MB at 200 KB/s lasts 20 s; 400 MB at 10 MB/s 40 s.
download "200 KB/s, 4 MB" 4 200000 $((job_seconds < 15 ? job_seconds : 15))
download "10 MB/s, 400 MB" 400 10000000 "$job_seconds"
kill -TERM "$server"
wait "$server" || true

# Heap: heaptrack over an idle run of the default catalog. What the OpenGL
# driver allocates (Mesa, its LLVM JIT and the GL dispatch, called from the
# ImGui renderer and SDL) is told apart by the modules on each backtrace.
if command -v heaptrack >/dev/null && command -v heaptrack_print >/dev/null; then
    heaptrack -o "$work/heap" "$launcher" >/dev/null 2>&1 &
    hpid=$!
    child=""
    for ((i = 0; i < 50; ++i)); do
        child=$(pgrep -P "$hpid" -x suiteov || true)
        [[ -n $child ]] && break
        sleep 0.1
    done
    sleep "$heap_seconds"
    [[ -n $child ]] && kill -TERM "$child"
    wait "$hpid" || true
    heaptrack_print -f "$work"/heap.* -p 1 -a 0 -T 0 -n 1000000 -s 1000000 2>/dev/null |
        awk -v gl='swrast_dri|libgallium|libGLX|libGL[.]|libglapi|libGLdispatch|libOpenGL|libEGL|libLLVM|^[?][?]$' '
            function bytes(s, n, u) {
                n = s + 0; u = substr(s, length(s), 1)
                return n * (u == "K" ? 1e3 : u == "M" ? 1e6 : u == "G" ? 1e9 : 1)
            }
            function flush() { if (open) { if (driver) gl_bytes += cost; else own_bytes += cost }; open = 0 }
            /peak memory consumed over/ { flush(); site = 1; site_driver = 0; next }
            /^ *[0-9.]+[KMG]?B? consumed over/ { flush(); open = 1; site = 0; cost = bytes($1); driver = site_driver; next }
            $1 == "in" && $2 ~ gl { if (site) site_driver = 1; else driver = 1 }
            /^peak heap memory consumption:/ { total = $NF }
            END { flush(); printf "%.1f %.1f %s\n", own_bytes / 1e6, gl_bytes / 1e6, total }' >"$work/heap.txt"
    read -r own_mb driver_mb total <"$work/heap.txt"
    met=$(awk -v m="$own_mb" 'BEGIN {print (m <= 5 ? "met" : "not met")}')
    row "Launcher's own peak heap (idle run, ${heap_seconds} s)" "≤ 5 MB" \
        "${own_mb} MB own + ${driver_mb} MB OpenGL driver = ${total}B in all" "$met"
else
    row "Launcher's own peak heap" "≤ 5 MB" "skipped: heaptrack is missing" "—"
fi

echo
echo "| Measure | Budget | Measured | Verdict |"
echo "|---|---|---|---|"
printf '%s\n' "${rows[@]}"
