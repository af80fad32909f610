#!/usr/bin/env bash
# Builds the benchmarks in the release tree (the options of scripts/build.sh), runs every one of
# them and prints one table: what, measured, baseline, ratio, goal, and whether the goal is met.
# A paired benchmark (one that times its operation in turn with a baseline) gives its medians and
# the median of the per-round ratios; any other gives its own time, without a baseline.
# Figures depend on the machine and its load: run it on a quiet machine.
#
# Environment: ZELKOR_BENCH_TREE (default build/release) is the build tree; ZELKOR_BENCH_JOBS
# (default: the processor count) the build's parallel jobs; ZELKOR_BENCH_FILTER a regular
# expression that keeps only the benchmarks it matches.
set -euo pipefail
cd "$(dirname "$0")/.."

tree=${ZELKOR_BENCH_TREE:-build/release}
jobs=${ZELKOR_BENCH_JOBS:-$(nproc)}
filter=${ZELKOR_BENCH_FILTER:-.}

./scripts/build_ui.sh >&2
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELKOR_WERROR=ON \
  -DZELKOR_BUILD_BENCH=ON >/dev/null

# The benchmark binaries, in the order their rows appear. Targets the tree does not have (the
# sync and start-up benchmarks need the test server and the window runner) are left out.
binaries=(bench/storage/storage_bench bench/service/service_bench bench/core/core_bench
  bench/api/api_bench bench/print_server/print_server_bench)

# The start-up benchmark (bench/app/app_bench) compares the cashier window with a bare WebKitGTK
# window under one private Xvfb display and prints its own rows, after the table.
app_binary=bench/app/app_bench

targets=()
available=$(cmake --build "$tree" --target help 2>/dev/null || true)
for binary in "${binaries[@]}" "$app_binary"; do
  name=$(basename "$binary")
  if grep -qE "(^|[ /])$name(:|$)" <<<"$available"; then targets+=("$name"); fi
done
cmake --build "$tree" -j "$jobs" --target "${targets[@]}" >&2

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
run() {
  local binary=$1
  [[ -x "$tree/$binary" ]] || return 0
  echo "running $binary" >&2
  "$tree/$binary" --benchmark_filter="$filter" --benchmark_format=console \
    --benchmark_out="$out/$(basename "$binary").json" --benchmark_out_format=json >&2 || {
    echo "$binary failed" >&2
    return 0
  }
}
for binary in "${binaries[@]}"; do run "$binary"; done
app_rows=""
if [[ -x "$tree/$app_binary" ]] && grep -qE "$filter" <<<"app_bench start-up"; then
  echo "running $app_binary" >&2
  app_rows=$("$tree/$app_binary") || echo "$app_binary failed" >&2
fi

python3 - "$out" <<'PY'
import json, os, re, sys

# name pattern -> (what, baseline, goal text, check(median_ms, ratio) -> bool)
GOALS = [
    (r"BM_CreateInvoice/(\d+)", "create_invoice, {0} documents", "bare transaction, same rows",
     "<= 1.5x", lambda m, r: r <= 1.5),
    (r"BM_CreateInvoiceSettled/(\d+)", "create_invoice + checkpoint, {0} documents",
     "bare transaction, same rows", "-", None),
    (r"BM_OfflineReport/(\d+)", "offline_report, {0} documents", "same report, 1k documents",
     "<= 5 ms, flat (<= 1.5x)", lambda m, r: m <= 5.0 and r <= 1.5),
    (r"BM_SyncRunOverHistory/documents:(\d+)/menu_changes:(\d+)",
     "sync run, 50 pending, {0} documents + {1} menu changes", "same run, no history",
     "flat (<= 1.5x)", lambda m, r: r <= 1.5),
    (r"BM_InsertDocument/(\d+)", "store insert, {0} documents", "bare two inserts", "-", None),
    (r"BM_LocalNumber/(\d+)", "local number, {0} documents", "count of the kind", "-", None),
]

def describe(name):
    for pattern, what, baseline, goal, check in GOALS:
        found = re.match(pattern, name)
        if found:
            return what.format(*found.groups()), baseline, goal, check
    return re.sub(r"/iterations:\d+|/real_time", "", name), "-", "-", None

def millis(run):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run.get("time_unit", "ns")]
    return run["real_time"] * scale

rows = []
folder = sys.argv[1]
ORDER = ["storage_bench", "service_bench", "core_bench", "api_bench", "print_server_bench"]
files = sorted(os.listdir(folder),
               key=lambda f: ORDER.index(f[:-5]) if f[:-5] in ORDER else len(ORDER))
for file in files:
    try:
        with open(os.path.join(folder, file)) as f:
            data = json.load(f)
    except ValueError:  # nothing matched the filter
        continue
    for run in data.get("benchmarks", []):
        if run.get("run_type") == "aggregate":
            continue
        what, baseline, goal, check = describe(run["name"])
        if "ratio" in run:
            measured = run["median_ms"]
            spread = run.get("spread_pct", 0)
            base = "%.3f ms (%s)" % (run["baseline_ms"], baseline)
            ratio = "%.2fx" % run["ratio"]
            verdict = "-" if check is None else ("met" if check(measured, run["ratio"])
                                                   else "NOT met")
            rows.append((what, "%.3f ms ±%.0f%%" % (measured, spread), base, ratio, goal,
                         verdict))
        else:
            rows.append((what, "%.3f ms" % millis(run), "-", "-", goal, "-"))

header = ("what", "measured (median ±IQR)", "baseline", "ratio", "goal", "")
widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
for r in [header, tuple("-" * w for w in widths)] + rows:
    print(" | ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())
PY
if [[ -n "$app_rows" ]]; then
  echo
  echo "start-up against a bare WebKitGTK window (goal: both ratios <= 1.1x):"
  echo "| what | cashier median (range) | bare median (range) | paired ratio (range) |"
  echo "$app_rows"
fi
