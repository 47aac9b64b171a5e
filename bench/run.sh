#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Speed benchmarks: kestrovan.runGLPK (selector 3: build and basis, no method)
# against the same model built element by element through GLPK for Java and
# against GLPK's own work alone (the floor), at 10^4, 10^5 and 10^6 matrix
# entries; the same calls with the library as it was before the echo was tuned
# (BASELINE); the echo's own benchmark and the phases of one call. Installs what
# is missing, builds, runs, prints the table, and writes docs/performance.md and
# its plot docs/bench.png from this run alone, so text and figures cannot
# disagree.
#
#   bash bench/run.sh     # ROUNDS=5 by default; each round runs every program once
#
# BASELINE names the git revision to compare with (default 4dc9b77, the last
# revision before the echo was tuned; empty: no comparison). UNANCHORED names
# the revision before GLPK's freed memory was kept between calls (default
# d13b58d; empty: no comparison), timed at 10^4 and 10^5 entries. NOREUSE names the
# revision before the call kept its working memory on the thread and set the heap's
# thresholds at its own first call (default 7c1d50f; empty: no comparison), timed at
# every size with its page faults. BENCH_DOC and
# BENCH_PLOT name the page and the plot (defaults docs/performance.md and
# docs/bench.png). Settings of the C library's allocator (GLIBC_TUNABLES) reach
# every program alike.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTROVAN_BUILD:-$top/build}
rounds=${ROUNDS:-5}
baseline=${BASELINE-4dc9b77}
unanchored=${UNANCHORED-d13b58d}
noreuse=${NOREUSE-7c1d50f}
doc=${BENCH_DOC:-docs/performance.md}
plot=${BENCH_PLOT:-docs/bench.png}
bash "$top/scripts/install-deps.sh" packages-build.txt packages-bench.txt
glpk_root=$(. "$top/scripts/glpk-static.sh" && glpk_for_host "$build")
cmake -S "$top" -B "$build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLPK_ROOT="$glpk_root" >/dev/null
cmake --build "$build" -j"$(nproc)" --target kestrovan floor_bench phases_bench echo_bench kestrovan_bench >/dev/null

# earlier_library REVISION NAME: builds the library of an earlier revision from
# its own sources into $build/NAME and prints its path (nothing if there is no
# such revision here); the current jar loads it (the native method is the same).
earlier_library() {
  if ! git -C "$top" rev-parse --verify --quiet "$1^{commit}" >/dev/null; then
    echo "no revision $1 here: no comparison with it" >&2
    return
  fi
  local src=$build/$2-src
  rm -rf "$src"
  mkdir -p "$src"
  git -C "$top" archive "$1" | tar -x -C "$src"
  cmake -S "$src" -B "$build/$2" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build/$2" -j"$(nproc)" --target kestrovan >/dev/null
  echo "$build/$2/libkestrovan.so"
}
baseline_lib= unanchored_lib= noreuse_lib=
if [[ -n $baseline ]]; then
  baseline_lib=$(earlier_library "$baseline" baseline)
  [[ -z $baseline_lib ]] || baseline_date=$(git -C "$top" log -1 --format=%cs "$baseline")
fi
[[ -z $unanchored ]] || unanchored_lib=$(earlier_library "$unanchored" unanchored)
[[ -z $noreuse ]] || noreuse_lib=$(earlier_library "$noreuse" noreuse)

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
date_start=$(date -u '+%Y-%m-%d %H:%M UTC')
results=$build/bench/results.txt
rm -f "$results"
classpath=$build/bench/kestrovan_bench.jar:$build/kestrovan.jar:/usr/share/java/glpk-java.jar
kestrovan_java=(java -Dkestrovan.library="$build/libkestrovan.so" -cp "$classpath")
sizes=(10000 100000 1000000)
declare -A warmup=([10000]=50 [100000]=10 [1000000]=2) reps=([10000]=15 [100000]=5 [1000000]=3)

# Every program writes its own text to /dev/null and its figures to $results;
# the baseline's lines are renamed as they come. The rounds interleave the
# programs so that a busy machine burdens each alike.
# earlier_calls LIBRARY NAME ARGS...: KestrovanBench with an earlier library,
# its lines renamed NAME (and the small call's small-NAME).
earlier_calls() {
  local lib=$1 name=$2 file=$build/bench/earlier-part.txt
  shift 2
  rm -f "$file"
  java -Dkestrovan.library="$lib" -cp "$classpath" KestrovanBench "$@" "$file" >/dev/null
  sed -e "s/^kestrovan /$name /" -e "s/^small /small$name /" -e "s/^faults-kestrovan /faults-$name /" \
    -e "s/^faults-small /faults-small$name /" "$file" >>"$results"
}
for ((round = 1; round <= rounds; round++)); do
  echo "round $round of $rounds" >&2
  for size in "${sizes[@]}"; do
    "$build/bench/floor_bench" "$size" "${warmup[$size]}" "${reps[$size]}" "$results" >/dev/null
    "${kestrovan_java[@]}" KestrovanBench calls "$size" "${warmup[$size]}" "${reps[$size]}" "$results" >/dev/null
    java -cp "$classpath" GlpkJavaBench "$size" "${warmup[$size]}" "${reps[$size]}" "$results" >/dev/null
    [[ -z $baseline_lib ]] || earlier_calls "$baseline_lib" before calls "$size" "${warmup[$size]}" "${reps[$size]}"
    [[ -z $unanchored_lib || $size == 1000000 ]] ||
      earlier_calls "$unanchored_lib" unanchored calls "$size" "${warmup[$size]}" "${reps[$size]}"
    [[ -z $noreuse_lib ]] || earlier_calls "$noreuse_lib" noreuse calls "$size" "${warmup[$size]}" "${reps[$size]}"
  done
  "${kestrovan_java[@]}" KestrovanBench small 20000 20001 "$results" >/dev/null
  [[ -z $baseline_lib ]] || earlier_calls "$baseline_lib" before small 20000 20001
  [[ -z $noreuse_lib ]] || earlier_calls "$noreuse_lib" noreuse small 20000 20001
done
"${kestrovan_java[@]}" KestrovanBench memory 1000000 "$results" >/dev/null

echo "the echo's own benchmark and the phases of one call" >&2
echo_tables=$("$build/bench/echo_bench" 9)
phase_rows=$(for size in "${sizes[@]}"; do
  "$build/bench/phases_bench" "$size" "${reps[$size]}" 2>&1 >/dev/null
done)
load_end=$(cut -d' ' -f1-3 /proc/loadavg)
# The matrix loading's part, from the phase rows: build and basis both ways.
matrix_rows=$(awk -F'|' '{
  lines = $6 + $7; whole = $9 + $10  # $1 is the empty field before the first bar
  printf "| %d | %.2f | %.2f | %.0f %% |\n", $2, whole, lines, 100 * (whole - lines) / whole }' <<<"$phase_rows")

# median FIELD-FROM PREFIX: median of the numbers from field FIELD-FROM on, over all lines starting with PREFIX.
median() {
  grep "^$2 " "$results" | cut -d' ' -f"$1"- | tr ' ' '\n' | sort -n |
    awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "" }'
}

data=$build/bench/times.dat
printf '# entries kestrovan_ms glpk_for_java_ms floor_ms before_ms\n' >"$data"
table='| entries | kestrovan ms | GLPK for Java ms | floor ms | kestrovan / GLPK for Java | kestrovan / floor | before the tuning ms |
|---:|---:|---:|---:|---:|---:|---:|'
declare -A ratio
for size in "${sizes[@]}"; do
  if [[ $(grep -E "^(kestrovan|glpkjava|floor|before) $size " "$results" | cut -d' ' -f3 | sort -u | wc -l) -ne 1 ]]; then
    echo "the programs did not build the same model at $size entries" >&2
    exit 1
  fi
  k=$(median 4 "kestrovan $size") j=$(median 4 "glpkjava $size") f=$(median 4 "floor $size")
  b=$(median 4 "before $size")
  ratio[$size]=$(awk -v k="$k" -v j="$j" 'BEGIN { printf "%.2f", k / j }')
  table+=$'\n'$(awk -v n="$size" -v k="$k" -v j="$j" -v f="$f" -v b="$b" 'BEGIN {
    printf "| %d | %.2f | %.2f | %.2f | %.2f | %.2f | %s |", n, k / 1e6, j / 1e6, f / 1e6, k / j, k / f,
      b == "" ? "-" : sprintf("%.2f", b / 1e6)
  }')
  awk -v n="$size" -v k="$k" -v j="$j" -v f="$f" -v b="$b" 'BEGIN {
    print n, k / 1e6, j / 1e6, f / 1e6, (b == "" ? "NaN" : b / 1e6) }' >>"$data"
done

# The calls without and with GLPK's freed memory kept, in the same rounds.
anchor_rows=
for size in 10000 100000; do
  u=$(median 4 "unanchored $size")
  [[ -n $u ]] || continue
  anchor_rows+=$(awk -v n="$size" -v u="$u" -v k="$(median 4 "kestrovan $size")" 'BEGIN {
    printf "| %d | %.2f | %.2f | %.0f %% |", n, u / 1e6, k / 1e6, 100 * (u - k) / u }')$'\n'
done

# Page faults per call, and the time without the thread's working memory and the
# heap thresholds at the call's first use, in the same rounds.
fault_rows=
for size in "${sizes[@]}" 0; do
  if [[ $size == 0 ]]; then
    label="small call" kf=$(median 3 "faults-small 0") nf=$(median 3 "faults-smallnoreuse 0") jf=
    kt=$(median 2 small) nt=$(median 2 smallnoreuse)
  else
    label=$size kf=$(median 3 "faults-kestrovan $size") nf=$(median 3 "faults-noreuse $size")
    jf=$(median 3 "faults-glpkjava $size") kt=$(median 4 "kestrovan $size") nt=$(median 4 "noreuse $size")
  fi
  fault_rows+=$(awk -v l="$label" -v kf="$kf" -v nf="$nf" -v jf="$jf" -v kt="$kt" -v nt="$nt" 'BEGIN {
    unit = l == "small call" ? 1e3 : 1e6
    printf "| %s | %.1f | %s | %s | %.3g | %s |", l, kf, nf == "" ? "-" : sprintf("%.1f", nf),
      jf == "" ? "-" : sprintf("%.1f", jf), kt / unit, nt == "" ? "-" : sprintf("%.3g", nt / unit) }')$'\n'
done

small=$(awk -v s="$(median 2 small)" 'BEGIN { printf "%.1f", s / 1e3 }')
small_before=$(awk -v s="$(median 2 smallbefore)" 'BEGIN { if (s != "") printf "%.1f", s / 1e3 }')
read -r _ entries peak copy < <(grep '^memory ' "$results")
glpk=$(median 3 "floormem $entries")
memory=$(awk -v p="$peak" -v c="$copy" -v g="$glpk" 'BEGIN {
  printf "%.1f MB against a working copy of %.1f MB and GLPK'"'"'s own %.1f MB (ratio %.2f)", p / 1e6, c / 1e6, g / 1e6, p / (c + g)
}')
met() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v <= limit ? "yes" : "no") }'; }
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
machine="$(nproc) cores ($cpu), $(. /etc/os-release && echo "$PRETTY_NAME"), Linux $(uname -r), $(gcc --version |
  head -1 | sed 's/ (.*)//'), OpenJDK $(java -version 2>&1 | head -1 | cut -d'"' -f2), GLPK $(dpkg-query -W \
  -f='${Version}' libglpk40 2>/dev/null || echo '?'), GLPK for Java $(dpkg-query -W -f='${Version}' libglpk-java \
  2>/dev/null || echo '?')"
printf '%s\n\nsmall call (the example, selector 3): median %s us%s\n' "$table" "$small" \
  "${small_before:+ (before the tuning: $small_before us)}"
printf '\npage faults per call and time, with and without the reuse:\n| entries | faults | without the reuse | GLPK for Java | ms (small: us) | without the reuse |\n%s' "$fault_rows"
for size in "${sizes[@]}"; do
  echo "target kestrovan / GLPK for Java <= 0.8 at $size entries: ${ratio[$size]}, met: $(met "${ratio[$size]}" 0.8)"
done
echo "target small call <= 3 us: $small us, met: $(met "$small" 3)"
echo "peak memory of a call at 10^6 entries: $memory"
echo "load average $load_start at the start, $load_end at the end, $date_start"

mkdir -p "$(dirname "$top/$plot")" "$(dirname "$top/$doc")"
gnuplot <<PLOT
set terminal pngcairo size 800,520 font ",11"
set output "$top/$plot"
set title "One call: build the model and the advanced basis in GLPK"
set xlabel "matrix entries"
set ylabel "median time (ms)"
set logscale xy
set format x "10^{%L}"
set key top left
set grid
plot "$data" using 1:2 with linespoints title "kestrovan (echo included)", \
     "$data" using 1:3 with linespoints title "GLPK for Java, element by element", \
     "$data" using 1:4 with linespoints title "floor: GLPK alone"$([[ -z $baseline_lib ]] || echo ', \
     "'"$data"'" using 1:5 with linespoints dashtype 2 title "kestrovan before the echo was tuned"')
PLOT

baseline_text="No earlier revision was run for comparison."
if [[ -n $baseline_lib ]]; then
  baseline_text="\"Before the tuning\" is the library built from revision \`$baseline\` ($baseline_date), the
last one before the echo was tuned, called through the same jar in the same rounds."
fi
cat >"$top/$doc" <<DOC
# Performance

Written by \`bash bench/run.sh\` from the run it made on $date_start; every figure on this page
comes from that run. Run the script again to renew the page; do not edit it by hand.

## The run

- Machine: $machine.
- Load average (1, 5, 15 minutes): $load_start at the start, $load_end at the end. The machine
  is shared; with a load near or above the number of cores the figures are noisy and the
  concurrent echo has no free core to run on.
- Rounds: $rounds. Each round runs every program once, in its own process, taking turns, so a
  change of load burdens each alike.

## Method

One call of \`runGLPK\` with selector 3 (build the problem and the advanced basis, no method;
standard output sent to \`/dev/null\`, so the echo is written in full) against the same model
built the way a Java program builds it with GLPK for Java (Debian's \`libglpk-java\`: one JNI
call per objective coefficient and bound, the matrix through its SWIG arrays, then
\`glp_load_matrix\` and \`glp_adv_basis\`), and against the floor: a C++ program making only
those GLPK calls from 1-based arrays already in memory (no copy, no checks, no echo). A call
loads the matrix line by line instead of with \`glp_load_matrix\` (see below), which is why it
can be faster than the floor. Each
problem is deleted again inside the timed part. The model comes from a seed (splitmix64, written
the same way in \`bench/bench_model.h\` and \`bench/java/BenchModel.java\`; all programs print a
fingerprint of it and the script stops if they differ): n columns, n/2 rows, ten distinct rows
in every column, values with up to five significant digits, a quarter of the rows equalities,
every column bounded on both sides. The figures are medians over all rounds
(${reps[10000]}, ${reps[100000]} and ${reps[1000000]} timed calls per process at 10^4, 10^5 and
10^6 entries, after ${warmup[10000]}, ${warmup[100000]} and ${warmup[1000000]} warm-up calls).
The small call is the median of 20,001 calls on the documented example's model.
$baseline_text

## Results

$table

![Time of one call against the number of matrix entries]($(realpath --relative-to="$(dirname "$top/$doc")" "$top/$plot"))

| target | measured | met |
|---|---|---|
| kestrovan / GLPK for Java <= 0.8 at 10^4 entries | ${ratio[10000]} | $(met "${ratio[10000]}" 0.8) |
| kestrovan / GLPK for Java <= 0.8 at 10^5 entries | ${ratio[100000]} | $(met "${ratio[100000]}" 0.8) |
| kestrovan / GLPK for Java <= 0.8 at 10^6 entries | ${ratio[1000000]} | $(met "${ratio[1000000]}" 0.8) |
| small call (the example, selector 3), median <= 3 us | $small us${small_before:+ (before the tuning: $small_before us)} | $(met "$small" 3) |

### Page faults

Minor page faults per timed call (the whole process's, from \`/proc/self/stat\`, after the
warm-up calls), medians over the rounds, beside the time of a call; "without the reuse" is the
library of revision \`$noreuse\`, before a call kept its working memory on its thread and set the
heap's thresholds at its own first use (the solver API's first solve set them; the call's first
check set up GLPK's environment without them). On a virtual machine each fault is a costly trap
into the hypervisor's page tables, which is what made the call slower here than GLPK for Java.

| entries | faults, kestrovan | faults, without the reuse | faults, GLPK for Java | kestrovan ms (small: us) | without the reuse ms (small: us) |
|---|---:|---:|---:|---:|---:|
${fault_rows}
Peak memory of a call at 10^6 entries (what a first call adds to the process's resident size at
its fullest, \`VmHWM\` after resetting it): $memory.

## What the echo's tuning bought

The echo's text did not change by a byte: \`tests/cpp/format_double_test.cpp\` (\`ctest -L
format\`) checks the formatter against the C library's \`%g\` on a table of edge values and on
10^8 random values per run.

**Six significant digits by hand.** Zeros and normal values from about 1e-17 to 1e27 are
formatted by scaling them into [1e5, 1e6) with one multiplication or division by an exact power
of ten and rounding to an integer; a value whose scaled fraction lies within 1e-9 of one half,
and every other value, goes to \`std::to_chars(general, 6)\` as before. One double, by class of
value (\`build/bench/echo_bench\`, CPU time of the timing thread):

$(sed -n '/^| values/,/^$/p' <<<"$echo_tables")

**The writer's loop.** The echo keeps its place in a local pointer instead of reading and
writing its fill level around every number, counts line numbers as text instead of converting
them, builds the six digits in a register, and writes a minus sign without a branch (a
matrix's signs follow no pattern the processor could predict). **A buffer sized to the echo.** One echo no longer
allocates and clears a 64 KiB buffer: a small model's echo gets the room it needs, uninitialised.
The echo per line, through C's stdio to \`/dev/null\` (the writer as it was before, kept in the
benchmark, against the current one; both checked to write the same bytes):

$(sed -n '/^| model/,/^$/p' <<<"$echo_tables")

## What loading the matrix line by line bought

\`glp_load_matrix\` links each new element into its row's list, then walks all rows twice more
(to build the column lists and to drop zeros), meeting the elements in scattered memory order; on
large models these walks dominate its time, and the elements end up in memory in the caller's
order. From $(sed -n 's/.*kRegroupFromEntries = \([0-9]*\);.*/\1/p' "$top/src/core/glpk_load.h") entries a call instead regroups the checked matrix by column (or, for an order
where that would give GLPK other lists, by row) and hands it over with one \`glp_set_mat_col\`
per column. GLPK then holds exactly the lists \`glp_load_matrix\` makes (each row's elements in
the reverse of their given order, each column's by falling row number, no zeros;
\`tests/cpp/glpk_load_test.cpp\` compares every list for matrices given in five orders, and
the simplex method's steps and point), so the basis and the methods do exactly the same work; it
links each element once, and the elements lie in memory column by column, as
\`glp_adv_basis\` walks them. Below that size both ways cost the same and the triplets go to
\`glp_load_matrix\` as given. One pass over the matrix finds its order and counts each column's
entries; a matrix listed column by column without zeros (as this benchmark's) has each column's
rows sorted on their way to the copy, and only other orders go through a counting sort first.
The same problem built both ways in this run (\`phases_bench\`
below, both ways forced, taking turns at going first; ms, medians; build includes the
regrouping):

| entries | \`glp_load_matrix\` + basis | line by line + basis | saved |
|---:|---:|---:|---:|
$matrix_rows

## What keeping GLPK's freed memory bought

A call frees GLPK's environment, and with it the problem, block by block, newest first. The C
library's allocator hands each freed block that borders the top of the heap back to the system
at once (the top stays above its trim threshold, so every such free trims), and the next call
faults the same pages in again (measured apart from this run, on 2026-12-12: \`strace\` counted
64 \`madvise\` calls and \`perf stat\` about 170 page faults a call at 10^4 entries, a fifth to a third of a call's time
at that size in a JVM). The figures below were taken with one 16 KiB block kept per thread above GLPK's memory;
the library now sets the allocator's thresholds once instead, at the first solve of the process
(now blocks under 32 MB from the heap, up to 64 MB of free heap kept at the top and 64 MB of
padding that keeps thread arenas' heaps; see docs/call.md), which also holds for
the solver API, where the block did not stop the faults (72 to 300 a solve of 10^4 entries,
none since; \`GlpkEnvironment.SolvesOnAThreadKeepGlpksFreedMemoryAtHand\` and
\`Call.CallsOnAThreadKeepGlpksFreedMemoryAtHand\` count them). Smaller problems never reach the
trim threshold; from about 16,000 entries the call's own working copies are large enough that the
allocator raises its thresholds by itself, and a larger problem's memory is not held back. Both
libraries in the same rounds, ms, medians. "Before" is revision \`$unanchored\`, the last without
the block; the current library has since also regrouped the matrix in fewer passes and written
the echo's minus signs without a branch (see above), which are small beside it:

| entries | before | now | saved |
|---:|---:|---:|---:|
${anchor_rows:-| - | - | - | - |}

## Where the time of one call goes

\`build/bench/phases_bench ENTRIES REPS\`: the steps of a call timed one by one on a thread other
than the process's first (as a JVM calls native code), without a JVM, then the whole call as the
entry point runs it (the echo beside GLPK's build when the echo has at least
$(sed -n 's/.*kConcurrentEchoLines = \([0-9]*\);.*/\1/p' "$top/src/core/call.h") lines).
Below that a second thread costs more than the overlap saves (measured apart from this run, in
a JVM, on 2026-12-12: at 14,000 echo lines a call took 1.06 ms with the thread and 0.98 ms
without, at 28,000 lines 1.58 to 1.81 ms with it and 1.90 ms without). Medians, ms:

| entries | fill | checks | echo | \`buildProblem\` | \`glp_adv_basis\` | delete, \`glp_free_env\` | built with \`glp_load_matrix\` | its \`glp_adv_basis\` | whole call |
|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|
$phase_rows
DOC
# The README's short table, from the same run, between its two marker lines, so that the
# README and this page cannot disagree.
readme=$top/README.md
if [[ -z ${BENCH_DOC:-} ]] && grep -q '^<!-- performance-table -->$' "$readme"; then
  # One sentence of what the ratios say, from the same figures.
  faster=() slower=()
  for size in "${sizes[@]}"; do
    power="10^$(awk -v n="$size" 'BEGIN { printf "%d", log(n) / log(10) + 0.5 }')"
    if [[ $(met "${ratio[$size]}" 0.9999) == yes ]]; then faster+=("$power"); else slower+=("$power"); fi
  done
  sizes_text() {  # 10^4, 10^5 and 10^6
    local text=$1
    shift
    while (($# > 1)); do text+=", $1" && shift; done
    (($# == 0)) || text+=" and $1"
    echo "$text"
  }
  verdict=
  ((${#faster[@]} == 0)) || verdict="less time than GLPK for Java at $(sizes_text "${faster[@]}") entries"
  if ((${#slower[@]} > 0)); then
    if [[ -n $verdict ]]; then verdict+=", more"; else verdict="more time than GLPK for Java"; fi
    verdict+=" at $(sizes_text "${slower[@]}") entries"
  fi
  block=$(printf '%s\n\nSmall call (the example, selector 3): median %s us. Run of %s, load average %s. In this run a call, echo included, took %s.' \
    "$table" "$small" "$date_start" "$load_start" "$verdict")
  BLOCK=$block awk '
    /^<!-- performance-table -->$/ { print; print ENVIRON["BLOCK"]; skip = 1; next }
    /^<!-- \/performance-table -->$/ { skip = 0 }
    !skip' "$readme" >"$readme.new" && mv "$readme.new" "$readme"
fi
echo "page: $doc; plot: $plot; figures: $results" >&2
