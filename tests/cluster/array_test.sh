#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The job array script and the collector without a cluster: the script's tasks are run one after
# the other with the variables Slurm would set, solving with the real jar.
#
#   array_test.sh JAR JAVA SOURCE_DIR
set -euo pipefail
jar=$1
java=$2
src=$3
array_script=$src/cluster/kestrovan-array.sbatch
collect=$src/cluster/collect.py
java_home=$(dirname "$(dirname "$(readlink -f "$(command -v "$java")")")")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# run_task JOB ID COUNT MIN MAX STEP ARGS...: one array task, as Slurm would start it.
run_task() {
  env SLURM_ARRAY_JOB_ID="$1" SLURM_ARRAY_TASK_ID="$2" SLURM_ARRAY_TASK_COUNT="$3" \
    SLURM_ARRAY_TASK_MIN="$4" SLURM_ARRAY_TASK_MAX="$5" SLURM_ARRAY_TASK_STEP="$6" \
    SLURM_CPUS_PER_TASK=2 KESTROVAN_JAR="$jar" JAVA_HOME="$java_home" \
    bash "$array_script" "${@:7}" >>"$work/tasks.out"
}
# entries MANIFEST ACTION: the stems a task's manifest lists with ACTION, sorted.
entries() { awk -F'\t' -v action="$2" '$1 == action { print $2 }' "$1" | LC_ALL=C sort; }
# results_state FOLDER: each result with its modification time, to see what a run touched.
results_state() { find "$1" -maxdepth 1 -name '*.json' -printf '%f %T@\n' | LC_ALL=C sort; }

models=$work/models
python3 "$src/tests/cluster/make_models.py" "$models" 12
printf 'NAME broken\nROWS\n N obj\nCOLUMNS\n    x  nowhere  1\nENDATA\n' >"$models/broken.mps"
mapfile -t model_files < <(find "$models" -type f | LC_ALL=C sort)

echo "== reference: every model with --jobs 1"
status=0
"$java" -jar "$jar" solve --jobs 1 --output "$work/reference/" "${model_files[@]}" \
  >"$work/reference.out" 2>"$work/reference.err" || status=$?
if ! compgen -G "$work/reference/*.json" >/dev/null; then
  head -n 5 "$work/reference.err" >&2
  fail "java -jar $jar solve wrote no results (exit status $status): the jar needs its solve mode"
fi
[[ $(find "$work/reference" -name '*.json' | wc -l) -eq ${#model_files[@]} ]] ||
  fail "the reference run wrote $(find "$work/reference" -name '*.json' | wc -l) results for ${#model_files[@]} models"

echo "== three tasks over a folder share the models out, each model to one task"
results=$work/results
for id in 0 1 2; do
  run_task 100 "$id" 3 0 2 1 "$models" "$results" 2>>"$work/tasks.err" ||
    { cat "$work/tasks.err" >&2; fail "task $id failed"; }
done
all=$(for id in 0 1 2; do entries "$results/tasks/100_$id.tsv" solve; done | LC_ALL=C sort)
expected=$(for f in "${model_files[@]}"; do b=${f##*/}; b=${b%.gz}; echo "${b%.*}"; done | LC_ALL=C sort)
[[ "$all" == "$expected" ]] || fail "the tasks' shares are not the models once each:"$'\n'"$all"
for id in 0 1 2; do
  n=$(entries "$results/tasks/100_$id.tsv" solve | wc -l)
  [[ $n -eq 4 || $n -eq 5 ]] || fail "task $id took $n of 13 models"
done
# The same task over the same list takes the same models.
run_task 200 1 3 0 2 1 "$models" "$work/again" 2>/dev/null
[[ "$(entries "$work/again/tasks/200_1.tsv" solve)" == "$(entries "$results/tasks/100_1.tsv" solve)" ]] ||
  fail "task 1 took other models on a second run"

status=0
python3 "$collect" "$models" "$results" 2>"$work/collect.err" || status=$?
[[ $status -eq 1 ]] || fail "the collector exited with $status, not 1, with a refused model"
grep -q '^collect: ERROR broken' "$work/collect.err" || fail "the collector did not name the refused model"
python3 "$src/tests/cluster/compare.py" "$results/summary.csv" "$work/reference" --tasks 100 ||
  fail "the array's results differ from the reference run"

echo "== running the array again solves nothing"
before=$(results_state "$results")
for id in 0 1 2; do run_task 101 "$id" 3 0 2 1 "$models" "$results" 2>/dev/null; done
for id in 0 1 2; do
  [[ -z "$(entries "$results/tasks/101_$id.tsv" solve)" ]] || fail "task $id of the second run solved again"
done
[[ "$(results_state "$results")" == "$before" ]] || fail "the second run rewrote results"

echo "== results lost by a task are solved again by its task alone"
mapfile -t lost < <(entries "$results/tasks/100_1.tsv" solve | head -n 2)
rm "$results/${lost[0]}.json" "$results/${lost[1]}.json"
printf '{"model": "%s", "stat' "${lost[0]}" >"$results/.${lost[0]}.json.tmp"
run_task 102 1 3 0 2 1 "$models" "$results" 2>/dev/null
[[ "$(entries "$results/tasks/102_1.tsv" solve)" == "$(printf '%s\n' "${lost[@]}" | LC_ALL=C sort)" ]] ||
  fail "the rerun of task 1 did not solve exactly ${lost[*]}"
python3 "$collect" "$models" "$results" 2>/dev/null || true
python3 "$src/tests/cluster/compare.py" "$results/summary.csv" "$work/reference" \
  --expect "${lost[0]}=102_1" "${lost[1]}=102_1" || fail "results after the rerun differ"

echo "== a task killed while it solves leaves whole results, and a rerun completes them"
killed=$work/killed
env SLURM_ARRAY_JOB_ID=103 SLURM_ARRAY_TASK_ID=0 SLURM_ARRAY_TASK_COUNT=1 SLURM_ARRAY_TASK_MIN=0 \
  SLURM_ARRAY_TASK_MAX=0 SLURM_CPUS_PER_TASK=1 KESTROVAN_JAR="$jar" JAVA_HOME="$java_home" \
  setsid bash "$array_script" "$models" "$killed" >/dev/null 2>&1 &
task_pid=$!
for _ in $(seq 600); do
  compgen -G "$killed/*.json" >/dev/null && break
  kill -0 "$task_pid" 2>/dev/null || break
  sleep 0.05
done
kill -KILL -- "-$task_pid" 2>/dev/null || true
wait "$task_pid" 2>/dev/null || true
done_before=$(find "$killed" -maxdepth 1 -name '*.json' | wc -l)
echo "killed with $done_before of ${#model_files[@]} results written"
for f in "$killed"/*.json; do
  [[ -e "$f" ]] || continue
  python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$f" || fail "$f is not whole after the kill"
done
run_task 104 0 1 0 0 1 "$models" "$killed" 2>/dev/null
# The killed run could not remove the temporary file it was writing; the rerun on this machine
# removes it, as the process that wrote it no longer runs.
left=$(find "$killed" -maxdepth 1 -name '.*.tmp' -printf '%f ')
[[ -z "$left" ]] || fail "temporary files left after the rerun: $left"
[[ $(entries "$killed/tasks/104_0.tsv" solve | wc -l) -eq $((${#model_files[@]} - done_before)) ]] ||
  fail "the rerun did not solve exactly the models left unsolved"
python3 "$collect" "$models" "$killed" 2>/dev/null || true
python3 "$src/tests/cluster/compare.py" "$killed/summary.csv" "$work/reference" ||
  fail "results after the killed task's rerun differ"

echo "== an array with a step, over a list file, in small batches"
list=$work/list.txt
{ echo "# models for the array"; printf '%s\n' "${model_files[@]}"; echo; } >"$list"
# Two models per JVM: a share is solved in several batches.
for id in 2 5 8; do KESTROVAN_BATCH=2 run_task 105 "$id" 3 2 8 3 "$list" "$work/stepped" 2>/dev/null; done
python3 "$collect" "$list" "$work/stepped" 2>/dev/null || true
python3 "$src/tests/cluster/compare.py" "$work/stepped/summary.csv" "$work/reference" --tasks 105 ||
  fail "the stepped array's results differ"

echo "== a model file that cannot be read is left out, and the task and the collector say so"
{ cat "$list"; echo "$work/nowhere.mps"; } >"$work/list-gone.txt"
status=0
run_task 106 0 1 0 0 1 "$work/list-gone.txt" "$work/stepped" 2>"$work/gone.err" || status=$?
[[ $status -eq 1 ]] && grep -q "cannot read 1 models" "$work/gone.err" ||
  fail "task with an unreadable model: exit status $status, $(cat "$work/gone.err")"
[[ "$(entries "$work/stepped/tasks/106_0.tsv" unreadable)" == nowhere ]] || fail "manifest lacks the unreadable model"
status=0
python3 "$collect" "$work/list-gone.txt" "$work/stepped" --output - >"$work/gone.csv" 2>/dev/null || status=$?
[[ $status -eq 1 ]] && grep -q '^nowhere,MISSING,,,,.*,cannot read the model file$' "$work/gone.csv" ||
  fail "collector on an unreadable model: exit status $status, $(tail -n 1 "$work/gone.csv")"

echo "== bad usage"
mkdir -p "$work/clash"
cp "$models/gen00.mps" "$work/clash/twin.mps"
gzip -c "$models/gen01.mps" >"$work/clash/twin.mps.gz"
# description | variables | arguments | expected message
while IFS='|' read -r what variables arguments message; do
  status=0
  # shellcheck disable=SC2086
  env SLURM_ARRAY_JOB_ID=106 SLURM_ARRAY_TASK_ID=0 SLURM_ARRAY_TASK_COUNT=1 SLURM_ARRAY_TASK_MIN=0 \
    SLURM_ARRAY_TASK_MAX=0 KESTROVAN_JAR="$jar" JAVA_HOME="$java_home" $variables \
    bash "$array_script" $arguments >/dev/null 2>"$work/usage.err" || status=$?
  [[ $status -eq 2 ]] || fail "$what: exit status $status, not 2"
  grep -q -- "$message" "$work/usage.err" || fail "$what: no '$message' in: $(cat "$work/usage.err")"
done <<EOF
ids with gaps (--array=1,3,7)|SLURM_ARRAY_TASK_ID=3 SLURM_ARRAY_TASK_COUNT=3 SLURM_ARRAY_TASK_MIN=1 SLURM_ARRAY_TASK_MAX=7|$list $work/out|must be a range
not an array task|SLURM_ARRAY_TASK_ID=|$list $work/out|not a job array task
two models, one result name||$work/clash $work/out|share a result name: twin
no model list||$work/none.txt $work/out|cannot read the model list
no jar|KESTROVAN_JAR=$work/none.jar|$list $work/out|cannot read the jar
one argument||$list|usage:
EOF

echo "== the collector on hand-made results"
fixture=$work/fixture
mkdir -p "$fixture/results/tasks"
printf '%s.mps\n' good infeasible garbled misnamed refused gone >"$fixture/list.txt"
r=$fixture/results
printf '{"model": "good", "status": "OPTIMAL", "objective": -464.7531428571429, "time": 0.5}' >"$r/good.json"
printf '{"model": "infeasible", "status": "INFEASIBLE", "objective": null, "time": 0.25}' >"$r/infeasible.json"
printf '{"model": "garbled", "status": "OPT' >"$r/garbled.json"
printf '{"model": "other", "status": "OPTIMAL", "objective": 1, "time": 1}' >"$r/misnamed.json"
printf '{"model": "refused", "status": "ERROR", "objective": null, "time": 0, "error": "line 3: no ROWS"}' >"$r/refused.json"
# Manifests are ordered by their start, not their names: 10_1 started after 9_0.
printf '# job\t9\ttask\t0\trank\t0\tof\t1\thost\th\tstarted\t100.5\nsolve\tgood\tgood.mps\n' >"$r/tasks/9_0.tsv"
printf '# job\t10\ttask\t1\trank\t1\tof\t2\thost\th\tstarted\t200.5\nsolve\tgood\tgood.mps\nsolve\trefused\trefused.mps\n' \
  >"$r/tasks/10_1.tsv"
status=0
python3 "$collect" "$fixture/list.txt" "$r" --output "$fixture/summary.csv" 2>"$fixture/err" || status=$?
[[ $status -eq 1 ]] || fail "collector on faulty results: exit status $status, not 1"
cat >"$fixture/expected.csv" <<EOF
model,status,objective,time,task,file,error
good,OPTIMAL,-464.7531428571429,0.5,10_1,good.mps,
infeasible,INFEASIBLE,,0.25,,infeasible.mps,
garbled,INVALID,,,,garbled.mps,$r/garbled.json: (the parser's message)
misnamed,INVALID,,,,misnamed.mps,$r/misnamed.json: names model 'other'
refused,ERROR,,0.0,10_1,refused.mps,line 3: no ROWS
gone,MISSING,,,,gone.mps,cannot read the model file
EOF
sed -i "s|^\(garbled,.*garbled.json: \).*|\1(the parser's message)|" "$fixture/summary.csv"
diff -u "$fixture/expected.csv" "$fixture/summary.csv" || fail "collector's summary differs"
for model in garbled misnamed refused gone; do
  grep -q " $model" "$fixture/err" || fail "the collector did not name $model"
done
! grep -Eq " (good|infeasible)" "$fixture/err" || fail "the collector named a model that did not fail"
printf '%s.mps\n' good infeasible >"$fixture/fine.txt"
python3 "$collect" "$fixture/fine.txt" "$r" --output - >/dev/null 2>&1 ||
  fail "collector: solved models, with one infeasible, must pass"
status=0
python3 "$collect" "$fixture/fine.txt" "$r" --output - --strict >/dev/null 2>"$fixture/err" || status=$?
[[ $status -eq 1 ]] && grep -q 'INFEASIBLE infeasible' "$fixture/err" ||
  fail "collector --strict did not fail on the infeasible model"

echo "PASS"
