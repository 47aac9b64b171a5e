#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The warm start's figures, a benchmark that prints them: 50 re-solves of e226, finnis and brandy
# (Debian's CoinUtils samples), each after one cost change, from scratch and from the basis of the
# solve before (bench/java/WarmStartBench.java), and the time a solve takes with the sensitivity
# ranging against one without. Medians over ROUNDS runs (3 by default). Prints a markdown table and
# writes it into docs/solver-performance.md (SOLVER_BENCH_DOC names another file) between the
# lines <!-- warm-start-bench --> and <!-- /warm-start-bench -->, added at the end the first time;
# bench/solver-bench.sh keeps that section when it writes the page again.
#
#   bash bench/warm-start-bench.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTROVAN_BUILD:-$top/build}
rounds=${ROUNDS:-3}
changes=50
doc=${SOLVER_BENCH_DOC:-$top/docs/solver-performance.md}
samples=/usr/share/coin/Data/Sample
models=(e226 finnis brandy)
bash "$top/scripts/install-deps.sh" packages-build.txt packages-test.txt
glpk_root=$(. "$top/scripts/glpk-static.sh" && glpk_for_host "$build")
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLPK_ROOT="$glpk_root" >/dev/null
cmake --build "$build" -j2 --target kestrovan_solver kestrovan_warm_start_bench >/dev/null

uptime_start=$(uptime)
results=$build/bench/warm-start-results.txt
rm -f "$results"
for ((round = 1; round <= rounds; round++)); do
  echo "round $round of $rounds" >&2
  for model in "${models[@]}"; do
    java -Dkestrovan.solver.library="$build/libkestrovan_solver.so" \
      -cp "$build/bench/kestrovan_warm_start_bench.jar:$build/kestrovan.jar" \
      WarmStartBench "$samples/$model.mps" "$changes" "$results" >/dev/null
  done
done
uptime_end=$(uptime)

# median KIND MODEL FIELD: the median of a field over the rounds' lines of that kind and model.
median() {
  awk -v kind="$1" -v model="$2" -v f="$3" '$1 == kind && $2 == model { print $f }' "$results" | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

table=$(
  echo "| model | re-solves | from scratch ms | warm start ms | speed-up | iterations a re-solve, from scratch | warm |"
  echo "|---|---:|---:|---:|---:|---:|---:|"
  for model in "${models[@]}"; do
    cold=$(median loop "$model" 4) warm=$(median loop "$model" 5)
    coldit=$(median loop "$model" 6) warmit=$(median loop "$model" 7)
    awk -v m="$model" -v n="$changes" -v c="$cold" -v w="$warm" -v ci="$coldit" -v wi="$warmit" 'BEGIN {
      printf "| %s | %d | %.1f | %.1f | %.1fx | %.1f | %.1f |\n", m, n, c / 1e6, w / 1e6, c / w, ci / n, wi / n
    }'
  done
  echo
  echo "| model | solve ms | solve with ranging ms | ranging's share |"
  echo "|---|---:|---:|---:|"
  for model in "${models[@]}"; do
    plain=$(median ranging "$model" 3) ranged=$(median ranging "$model" 4)
    awk -v m="$model" -v p="$plain" -v r="$ranged" 'BEGIN {
      printf "| %s | %.2f | %.2f | %.2f ms |\n", m, p / 1e6, r / 1e6, (r - p) / 1e6
    }'
  done
  echo
  echo "Medians over $rounds rounds; machine: $(nproc) cores, $(. /etc/os-release && echo "$PRETTY_NAME"), $(date -u '+%Y-%m-%d %H:%M UTC')."
  echo "Load (uptime) at the start: \`$(sed 's/^ *//' <<<"$uptime_start")\`; at the end: \`$(sed 's/^ *//' <<<"$uptime_end")\`."
)
echo "$table"

section=$(
  echo '<!-- warm-start-bench -->'
  cat <<'EOF2'
## Warm start and ranging

Figures from `bash bench/warm-start-bench.sh`: 50 re-solves of a netlib model, each after the cost
of one column (drawn from a fixed seed among the columns with a cost) is multiplied by a factor
between 0.5 and 1.5, the changes adding up. "From scratch" solves each model with the default
options (presolver, scaling, advanced basis, primal simplex); "warm start" starts each solve from
the basis of the one before (`Options.warmStart(previous.basis())`), without the presolver. Both
loops solve the same 50 models and reach the same objectives (checked, within 1e-7 relative:
GLPK's presolver gives its optimum back to about that). Times are whole loops in the JVM,
`Solver.solve` and the model's change included, after a first run of both loops.
The second table: one solve with `Options.ranging(true)` against one without (medians of 21).

EOF2
  echo "$table"
  echo '<!-- /warm-start-bench -->'
)
if grep -q '^<!-- warm-start-bench -->$' "$doc"; then
  SECTION=$section awk '
    /^<!-- warm-start-bench -->$/ { print ENVIRON["SECTION"]; skip = 1; next }
    /^<!-- \/warm-start-bench -->$/ { skip = 0; next }
    !skip' "$doc" >"$doc.new" && mv "$doc.new" "$doc"
else
  printf '\n%s\n' "$section" >>"$doc"
fi
echo "written to $doc" >&2
