#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The racing search against single settings, a benchmark that prints figures (no target is checked
# here): each MIP below solved by the command line (kestrovan solve) under GLPK's defaults, with all
# cuts (--cuts) and raced (--race --jobs 2: one model at a time, its settings on the two cores),
# beside glpsol with the same flags. The MIPs: p0033, lseu, p0201 and p0548, GLPK's examples magic
# and tsp (written in MPS by glpsol), and the rest of CoinUtils' samples with integer columns
# (retail3 and wedding_16 left out: GLPK's search takes hours on them either way).
#
# kestrovan's times are the solve's own ("time" of the JSON result: reading and solving, no JVM
# start); glpsol's are its wall time, reading included. Every run stops at LIMIT seconds (default
# 120; a stopped run shows its time with ">"). The last columns: the race's time over the best
# single setting's, and the setting that won. The machine's load is printed before and after:
# figures taken under a load above 1.5 on two cores say little.
#
#   bash bench/race-bench.sh            # LIMIT=120 by default
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTROVAN_BUILD:-$top/build}
limit=${LIMIT:-120}
samples=/usr/share/coin/Data/Sample
examples=/usr/share/doc/glpk-utils/examples
# packages-test.txt brings glpsol (glpk-utils) and the samples (coinor-libcoinutils-dev).
bash "$top/scripts/install-deps.sh" packages-build.txt packages-test.txt
# A build folder already configured is used as it is (its GLPK among it); a new one is configured
# as the other benchmarks do it.
if [[ ! -f $build/CMakeCache.txt ]]; then
  glpk_root=$(. "$top/scripts/glpk-static.sh" && glpk_for_host "$build")
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLPK_ROOT="$glpk_root" >/dev/null
fi
cmake --build "$build" -j2 --target kestrovan_solver kestrovan_jar >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "load before: $(uptime)"

models=()
for name in p0033 lseu p0201 p0548; do models+=("$samples/$name.mps"); done
for name in magic tsp; do
  source=$examples/$name.mod
  [[ -f $source ]] || source=$source.gz
  glpsol --check --math "$source" --wmps "$work/$name.mps" >/dev/null
  models+=("$work/$name.mps")
done
for file in "$samples"/*.mps; do
  name=$(basename "$file" .mps)
  case " p0033 lseu p0201 p0548 retail3 wedding_16 " in *" $name "*) continue ;; esac
  grep -q "'MARKER'" "$file" || continue
  models+=("$file")
done

kestrovan=(java -Dkestrovan.solver.library="$build/libkestrovan_solver.so" -cp "$build/kestrovan.jar:/usr/share/java/gson.jar"
  kestrovan solve --time-limit "$limit" --output -)

# seconds_of: kestrovan's JSON result on stdin -> "TIME STATUS WINNER"
seconds_of() {
  python3 -c '
import json, sys
r = json.load(sys.stdin)
s = r.get("settings", {})
winner = s.get("winner")
print("%.3f %s %s" % (r["time"] or 0, r["status"], "-" if winner is None else winner))'
}

# glpsol_run FILE FLAGS...: "SECONDS STATUS" of one glpsol run (its -o goes to a file of our own).
glpsol_run() {
  local file=$1 start end status
  shift
  start=$(date +%s%N)
  local code=0
  timeout "$limit" glpsol --mps "$file" "$@" -o "$work/glpsol.out" >"$work/glpsol.log" 2>&1 || code=$?
  if ((code == 0)); then
    if grep -q "INTEGER OPTIMAL SOLUTION FOUND" "$work/glpsol.log"; then
      status=OPTIMAL
    elif grep -q "NO PRIMAL FEASIBLE SOLUTION\|NO INTEGER FEASIBLE SOLUTION" "$work/glpsol.log"; then
      status=INFEASIBLE
    else
      status=OTHER
    fi
  elif ((code == 124)); then
    status=STOPPED
  else
    status=FAILED # GLPK 5.0 stops with a fatal error under --cover on tp3, tp4 and tp5
  fi
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000)) $status" | awk '{printf "%.3f %s\n", $1 / 1000, $2}'
}

shown() { # TIME STATUS -> the time, with ">" where the run stopped before its verdict, "failed" where it failed
  if [[ $2 == OPTIMAL || $2 == INFEASIBLE || $2 == UNBOUNDED ]]; then
    echo "$1"
  elif [[ $2 == FAILED || $2 == ERROR ]]; then
    echo failed
  else
    echo ">$1"
  fi
}

printf '%-12s %10s %10s | %10s %10s %10s %7s %6s\n' model glpsol glpsol-cuts default cuts race race/best winner
for file in "${models[@]}"; do
  name=$(basename "$file" .mps)
  read -r g_default g_default_status < <(glpsol_run "$file")
  read -r g_cuts g_cuts_status < <(glpsol_run "$file" --cuts)
  read -r k_default k_default_status _ < <("${kestrovan[@]}" "$file" 2>/dev/null | seconds_of || echo "0 FAILED -")
  read -r k_cuts k_cuts_status _ < <("${kestrovan[@]}" --cuts "$file" 2>/dev/null | seconds_of || echo "0 FAILED -")
  read -r k_race k_race_status winner < <("${kestrovan[@]}" --race --jobs 2 "$file" 2>/dev/null | seconds_of \
    || echo "0 FAILED -")
  # The best single setting among those that reached a verdict (a failed run is no time to beat).
  best=""
  for pair in "$k_default:$k_default_status" "$k_cuts:$k_cuts_status"; do
    case ${pair#*:} in OPTIMAL | INFEASIBLE | UNBOUNDED) ;; *) continue ;; esac
    if [[ -z $best ]] || awk -v t="${pair%%:*}" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=${pair%%:*}; fi
  done
  ratio=$(awk -v r="$k_race" -v b="${best:-0}" 'BEGIN { if (b > 0) printf "%.2f", r / b; else print "-" }')
  printf '%-12s %10s %10s | %10s %10s %10s %7s %6s\n' "$name" "$(shown "$g_default" "$g_default_status")" \
    "$(shown "$g_cuts" "$g_cuts_status")" "$(shown "$k_default" "$k_default_status")" \
    "$(shown "$k_cuts" "$k_cuts_status")" "$(shown "$k_race" "$k_race_status")" "$ratio" "$winner"
done
echo "load after: $(uptime)"
