#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Speed of the solver API (org.kestrovan.Solver), a benchmark that prints figures:
#  - a generated LP (bench/solver_bench_model.h) of 10^4, 10^5 and 10^6 matrix entries that the
#    simplex method solves in about ten iterations, each program doing the whole job a Java
#    program asks for: build the model, solve it, read every column's value and every row's dual.
#    kestrovan (Model's bulk methods, Solver.solve) against GLPK for Java used the way its users
#    use it (one call per value), and against a C++ floor making GLPK's calls alone;
#  - the netlib models afiro, brandy, e226 and finnis: Solver.solve on a model read beforehand
#    against glpsol's solve time (a glpsol run minus a glpsol --check run of the same file, medians
#    over the runs), and against GLPK's calls for glpsol's default steps (scale, advanced basis,
#    primal simplex) on GLPK's own reading of the file, timed inside one C++ process.
# It builds what it needs, runs ROUNDS rounds that interleave the programs (so a busy machine
# burdens each alike), prints the table with each target marked met or not, and writes it, with
# the machine's load, to docs/solver-performance.md (SOLVER_BENCH_DOC names another file).
#
#   bash bench/solver-bench.sh        # ROUNDS=5 by default
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTROVAN_BUILD:-$top/build}
rounds=${ROUNDS:-5}
doc=${SOLVER_BENCH_DOC:-$top/docs/solver-performance.md}
samples=/usr/share/coin/Data/Sample
# packages-test.txt brings the netlib models (coinor-libcoinutils-dev).
bash "$top/scripts/install-deps.sh" packages-build.txt packages-bench.txt packages-test.txt
glpk_root=$(. "$top/scripts/glpk-static.sh" && glpk_for_host "$build")
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLPK_ROOT="$glpk_root" >/dev/null
cmake --build "$build" -j2 --target kestrovan_solver solver_floor_bench kestrovan_solver_bench >/dev/null

uptime_start=$(uptime)
results=$build/bench/solver-results.txt
rm -f "$results"
classpath=$build/bench/kestrovan_solver_bench.jar:$build/kestrovan.jar:/usr/share/java/glpk-java.jar
# Both JVMs touch their whole initial heap at start (-XX:+AlwaysPreTouch), as the heap of a program
# that has run a while has been touched: without it a young JVM hands out heap pages for the first
# time all through a short benchmark, and the side that makes more Java objects pays a page fault
# for each (docs/solver-performance.md gives the figures).
jvm=(java -XX:+AlwaysPreTouch)
kestrovan_java=("${jvm[@]}" -Dkestrovan.solver.library="$build/libkestrovan_solver.so" -cp "$classpath")
sizes=(10000 100000 1000000)
models=(afiro brandy e226 finnis)
# Enough warm-up runs for the JIT to compile the Java side at every size; all programs get the same.
declare -A warmup=([10000]=300 [100000]=30 [1000000]=3) reps=([10000]=31 [100000]=11 [1000000]=3)

# glpsol_time FILE: nanoseconds of one glpsol run on FILE, extra arguments passed on.
glpsol_time() {
  local start end
  start=$(date +%s%N)
  glpsol --mps "$@" >/dev/null
  end=$(date +%s%N)
  echo $((end - start))
}

for ((round = 1; round <= rounds; round++)); do
  echo "round $round of $rounds" >&2
  for size in "${sizes[@]}"; do
    "$build/bench/solver_floor_bench" "$size" "${warmup[$size]}" "${reps[$size]}" "$results" >/dev/null
    "${kestrovan_java[@]}" SolverBench generated "$size" "${warmup[$size]}" "${reps[$size]}" "$results" >/dev/null
    "${jvm[@]}" -cp "$classpath" GlpkJavaSolverBench "$size" "${warmup[$size]}" "${reps[$size]}" "$results" >/dev/null
  done
  for model in "${models[@]}"; do
    file=$samples/$model.mps
    "${kestrovan_java[@]}" SolverBench netlib "$file" 20 20 "$results" >/dev/null
    "$build/bench/solver_floor_bench" "$file" 5 20 "$results" >/dev/null
    solved="" checked=""
    for ((run = 0; run < 10; run++)); do
      solved+=" $(glpsol_time "$file")"
      checked+=" $(glpsol_time "$file" --check)"
    done
    echo "glpsolrun $model$solved" >>"$results"
    echo "glpsolcheck $model$checked" >>"$results"
  done
done
uptime_end=$(uptime)

# median FIELD-FROM PREFIX: the median of the numbers from field FIELD-FROM on, over every line
# starting with PREFIX.
median() {
  grep "^$2 " "$results" | cut -d' ' -f"$1"- | tr ' ' '\n' | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
# same PREFIX FIELDS: the fields 3 and 4 (iterations and objective) of every line starting with
# PREFIX, or nothing if they differ between lines.
field() {
  grep "^$1 " "$results" | cut -d' ' -f"$2" | sort -u
}
mark() {
  awk -v r="$1" -v t="$2" 'BEGIN { if (r <= t) print "met"; else print "NOT met" }'
}

table=$build/bench/solver-table.md
{
  echo "### Generated LP: build, solve, read every value and dual"
  echo
  echo "| entries | iterations | kestrovan ms | GLPK for Java ms | floor ms | kestrovan / floor (target <= 1.1) | kestrovan / GLPK for Java (target) | page faults a solve, kestrovan / GLPK for Java |"
  echo "|---:|---:|---:|---:|---:|---|---|---:|"
  for size in "${sizes[@]}"; do
    its=$(grep -E "^(kestrovan|glpkjava|solverfloor) $size " "$results" | cut -d' ' -f3 | sort -u)
    objs=$(grep -E "^(kestrovan|glpkjava|solverfloor) $size " "$results" | cut -d' ' -f4 | sort -u)
    if [[ $(wc -l <<<"$its") -ne 1 || $(wc -l <<<"$objs") -ne 1 ]]; then
      echo "the programs did not solve the same way at $size entries: iterations $its, objectives $objs" >&2
      exit 1
    fi
    k=$(median 5 "kestrovan $size") j=$(median 5 "glpkjava $size") f=$(median 5 "solverfloor $size")
    target=0.8
    [[ $size -ge 100000 ]] && target=0.6
    [[ $size -ge 1000000 ]] && target=0.8
    kf=$(median 3 "faults-kestrovan $size") jf=$(median 3 "faults-glpkjava $size")
    rf=$(awk -v k="$k" -v f="$f" 'BEGIN { printf "%.2f", k / f }')
    rj=$(awk -v k="$k" -v j="$j" 'BEGIN { printf "%.2f", k / j }')
    awk -v n="$size" -v it="$its" -v k="$k" -v j="$j" -v f="$f" -v rf="$rf" -v rj="$rj" -v t="$target" \
      -v mf="$(mark "$rf" 1.1)" -v mj="$(mark "$rj" "$target")" -v kf="$kf" -v jf="$jf" 'BEGIN {
      printf "| %d | %d | %.2f | %.2f | %.2f | %s %s | %s (<= %s) %s | %.1f / %.1f |\n", n, it, k / 1e6, j / 1e6, f / 1e6, rf, mf, rj, t, mj, kf, jf
    }'
  done
  echo
  echo "### Netlib: solve time of a model already read"
  echo
  echo "| model | iterations (kestrovan / GLPK's calls) | kestrovan ms | glpsol ms (run minus --check) | GLPK's calls in process ms | kestrovan / glpsol (target <= 1.1) | kestrovan / GLPK's calls |"
  echo "|---|---:|---:|---:|---:|---|---:|"
  for model in "${models[@]}"; do
    ki=$(field "netlib $model" 3) gi=$(field "glpsolsteps $model" 3)
    k=$(median 5 "netlib $model") s=$(median 5 "glpsolsteps $model")
    run=$(median 3 "glpsolrun $model") check=$(median 3 "glpsolcheck $model")
    g=$((run - check))
    rg=$(awk -v k="$k" -v g="$g" 'BEGIN { if (g <= 0) print "n/a"; else printf "%.2f", k / g }')
    m=$([[ $rg == n/a ]] && echo "(below the runs' resolution)" || mark "$rg" 1.1)
    awk -v name="$model" -v ki="$ki" -v gi="$gi" -v k="$k" -v g="$g" -v s="$s" -v rg="$rg" -v m="$m" 'BEGIN {
      printf "| %s | %s / %s | %.2f | %.2f | %.2f | %s %s | %.2f |\n", name, ki, gi, k / 1e6, g / 1e6, s / 1e6, rg, m, k / s
    }'
  done
  echo
  echo "Medians over $rounds rounds; machine: $(nproc) cores, $(. /etc/os-release && echo "$PRETTY_NAME"), $(date -u '+%Y-%m-%d %H:%M UTC')."
  echo "Load (uptime) at the start: \`$(sed 's/^ *//' <<<"$uptime_start")\`; at the end: \`$(sed 's/^ *//' <<<"$uptime_end")\`."
} >"$table"
cat "$table"

{
  cat <<'EOF'
## Solver API performance

Figures from `bash bench/solver-bench.sh`: the solver API (`org.kestrovan.Solver`) against GLPK
for Java doing the same work the way its users do, and against a C++ floor making GLPK's calls
alone; then the netlib models against `glpsol`. All three programs on the generated LP make the
same GLPK calls in the same order (scale, advanced basis, primal simplex with messages off) and
report the same iteration count and objective; the table says so. The machine is shared: its load
is given with the figures.

EOF
  cat "$table"
  cat <<'EOF'

### Reading the figures

- All three keep one GLPK environment per thread from the first solve on (`Solver.solve` since
  2026-12-12; before, each call set one up and freed it, which cost few instructions but gave the
  memory back). GLPK frees a problem's memory at the end of each solve; with the C library's own
  heap thresholds the freed top of the heap goes back to the system and the next solve faults it
  in again: 72 to 300 page faults a solve at 10^4 entries, which on this machine's virtual
  processors cost more than the solve itself when the machine is busy. kestrovan sets the
  thresholds once at its first solve (`docs/call.md`, "Threads") and takes no faults; the floor
  and GLPK for Java run with the C library's defaults, as their users do.
- Both JVMs run with `-XX:+AlwaysPreTouch`, so that each starts with its heap already touched, as
  a program's heap is once it has run a while. Without it, a new JVM on this machine (an initial
  heap of 384 MB, a sixty-fourth of 24 GB) hands out young-generation pages never used before all
  through a benchmark of a few dozen solves, and each first use costs a page fault, paid by the
  side that makes Java objects: a kestrovan solve makes its model and solution in Java (2.7 MB at
  10^5 entries), GLPK for Java almost nothing. Measured at 10^5 entries on a quiet machine, 60
  solves in one JVM with its defaults: building the model took 25.7 ms a solve while the
  model's checks still made a message string per element (28 MB of garbage a solve), 6.2 ms
  after that was cut, 2.3 to 2.8 ms with the heap touched beforehand.
- Every program gets the same warm-up runs, so that the JIT has compiled the Java side.
- Netlib: the iteration counts are equal to those of GLPK's calls made in one process on GLPK's own
  reading of the file (scale, advanced basis, primal simplex). `glpsol` itself takes 210, 237 and
  386 iterations on brandy, e226 and finnis, against 200, 250 and 441 for those same calls, so the
  comparison with the `glpsol` process is one of different paths there. afiro solves in about
  0.03 ms, below what the difference of two process runs can resolve.
EOF
} >"$doc.new"
# The warm start's section (bench/warm-start-bench.sh) stays as it was.
if [[ -f $doc ]] && grep -q '^<!-- warm-start-bench -->$' "$doc"; then
  echo >>"$doc.new"
  sed -n '/^<!-- warm-start-bench -->$/,/^<!-- \/warm-start-bench -->$/p' "$doc" >>"$doc.new"
fi
mv "$doc.new" "$doc"
echo "written to $doc" >&2

# The README's table of the solver API, from the same run, between its two marker lines.
readme=$top/README.md
if [[ -z ${SOLVER_BENCH_DOC:-} ]] && grep -q '^<!-- solver-performance-table -->$' "$readme"; then
  block=$(sed -n '/^### Generated LP/,/^### Netlib/p' "$table" | sed '1,2d;$d' | sed '${/^$/d}')
  block+=$'\n\n'"Run of $(date -u '+%Y-%m-%d %H:%M UTC'); load average at the start $(sed 's/.*load average: //' <<<"$uptime_start"), at the end $(sed 's/.*load average: //' <<<"$uptime_end")."
  BLOCK=$block awk '
    /^<!-- solver-performance-table -->$/ { print; print ENVIRON["BLOCK"]; skip = 1; next }
    /^<!-- \/solver-performance-table -->$/ { skip = 0 }
    !skip' "$readme" >"$readme.new" && mv "$readme.new" "$readme"
  echo "README table written" >&2
fi
