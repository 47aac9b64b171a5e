#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The job array on a real Slurm: starts a one-node cluster in a temporary folder, solves 40
# generated models and the CoinUtils samples with cluster/kestrovan-array.sbatch, collects the
# results and compares them with a run of the same models with --jobs 1 outside Slurm; then loses
# some results, submits again and checks that only those are solved again. Exits 77 (a skip) with
# one line when Slurm is not installed or its daemons cannot run here.
#
#   slurm_test.sh JAR JAVA SOURCE_DIR
set -euo pipefail
jar=$1
java=$2
src=$3
samples=/usr/share/coin/Data/Sample
tasks=4

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

for command in munged slurmctld slurmd sbatch squeue sinfo scontrol scancel hostname python3; do
  command -v "$command" >/dev/null ||
    skip "$command is missing: Slurm needs Debian's slurm-wlm and munge (scripts/packages-cluster.txt)"
done

# shellcheck source=slurm-node.sh
source "$src/tests/cluster/slurm-node.sh"
work=$(mktemp -d)
finish() {
  local status=$?
  if ! slurm_node_stop; then
    echo "FAIL: Slurm processes were left running" >&2
    status=1
  fi
  if [[ $status -ne 0 && $status -ne 77 && -d "$work/slurm/log" ]]; then
    for log in "$work"/slurm/log/*.log "$work"/results/logs/*.out; do
      [[ -s "$log" ]] && { echo "--- $log"; tail -n 15 "$log"; } >&2
    done
  fi
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT

# wait_job JOB SECONDS: until the job has left the queue.
wait_job() {
  local job=$1 deadline=$((SECONDS + $2))
  while [[ -n "$(slurm_cmd squeue -h -j "$job" -o %i 2>/dev/null)" ]]; do
    if ((SECONDS > deadline)); then
      slurm_cmd squeue -j "$job" >&2 || true
      fail "job $job still queued or running after $2 s"
    fi
    sleep 1
  done
}
# check_tasks JOB: every task of the array ended COMPLETED with exit code 0.
check_tasks() {
  local job=$1 lines
  lines=$(slurm_cmd scontrol show job "$1" -o)
  [[ $(grep -c "ArrayJobId=$job " <<<"$lines") -eq $tasks ]] || fail "job $job: not $tasks tasks: $lines"
  if grep -v 'JobState=COMPLETED .*ExitCode=0:0' <<<"$lines" | grep -q .; then
    fail "job $job: tasks did not all complete: $(grep -o 'ArrayTaskId=[0-9]* JobName=[^ ]*\|JobState=[A-Z_]*' <<<"$lines" | paste -sd ' ')"
  fi
}
# solved_by JOB: the stems the job's manifests list as solved, one per line, sorted.
solved_by() { cat "$results/tasks/${1}"_*.tsv | awk -F'\t' '$1 == "solve" { print $2 }' | LC_ALL=C sort; }
results_state() { find "$1" -maxdepth 1 -name '*.json' -printf '%f %T@\n' | LC_ALL=C sort; }

echo "== the models: 40 generated, and the CoinUtils samples ($SECONDS s)"
[[ -d "$samples" ]] || fail "no $samples: install Debian's coinor-libcoinutils-dev"
python3 "$src/tests/cluster/make_models.py" "$work/models" 40
list=$work/models.txt
# The samples GLPK solves in seconds: p0548, retail3 and wedding_16 take GLPK's branch and bound
# (no cuts, as glpsol runs it) from minutes to hours, with no time limit to stop them.
{
  find "$work/models" -type f
  find "$samples" -maxdepth 1 -name '*.mps' ! -name p0548.mps ! -name retail3.mps ! -name wedding_16.mps
} | LC_ALL=C sort >"$list"
count=$(wc -l <"$list")
echo "$count models"

echo "== reference: the same models with --jobs 1, outside Slurm ($SECONDS s)"
mapfile -t models <"$list"
status=0
"$java" -jar "$jar" solve --jobs 1 --output "$work/reference/" "${models[@]}" \
  >"$work/reference.out" 2>"$work/reference.err" || status=$?
written=0
[[ -d "$work/reference" ]] && written=$(find "$work/reference" -name "*.json" | wc -l)
if [[ $written -eq 0 ]]; then
  head -n 5 "$work/reference.err" >&2
  fail "java -jar $jar solve wrote no results (exit status $status): the jar needs its solve mode"
fi
[[ $written -eq $count ]] || fail "the reference run wrote $written results for $count models"
expected_collect=0
grep -l '"status" *: *"ERROR"' "$work/reference"/*.json >/dev/null && expected_collect=1

echo "== a one-node Slurm ($SECONDS s)"
start=0
slurm_node_start "$work/slurm" || start=$?
[[ $start -eq 2 ]] && fail "$slurm_node_failure"
[[ $start -eq 0 ]] || skip "the Slurm daemons cannot run here: $slurm_node_failure"
cpus=$((slurm_node_cpus < 2 ? slurm_node_cpus : 2))
echo "node up: $slurm_node_cpus CPUs; $tasks tasks of $cpus CPUs each"

export KESTROVAN_JAR=$jar
JAVA_HOME=$(dirname "$(dirname "$(readlink -f "$(command -v "$java")")")")
export JAVA_HOME
results=$work/results
mkdir -p "$results/logs"
submit() {
  slurm_cmd sbatch --parsable --array=0-$((tasks - 1)) --cpus-per-task="$cpus" --chdir="$work" \
    --output="$results/logs/%A_%a.out" "$src/cluster/kestrovan-array.sbatch" "$list" "$results/"
}

echo "== the array ($SECONDS s)"
job=$(submit)
wait_job "$job" 900
check_tasks "$job"
status=0
python3 "$src/cluster/collect.py" "$list" "$results" 2>"$work/collect.err" || status=$?
[[ $status -eq $expected_collect ]] ||
  { cat "$work/collect.err" >&2; fail "the collector exited with $status, not $expected_collect"; }
python3 "$src/tests/cluster/compare.py" "$results/summary.csv" "$work/reference" --tasks "$job" ||
  fail "the array's results differ from the run outside Slurm"
[[ "$(solved_by "$job")" == "$(cd "$work/reference" && ls -- *.json | sed 's/\.json$//' | LC_ALL=C sort)" ]] ||
  fail "the tasks of job $job did not solve each model once"

echo "== results lost: the same array again solves only those ($SECONDS s)"
mapfile -t lost < <(solved_by "$job" | awk 'NR % 16 == 5')
for stem in "${lost[@]}"; do rm "$results/$stem.json"; done
printf '{"model": "%s", "stat' "${lost[0]}" >"$results/.${lost[0]}.json.tmp"
before=$(results_state "$results")
job2=$(submit)
wait_job "$job2" 600
check_tasks "$job2"
[[ "$(solved_by "$job2")" == "$(printf '%s\n' "${lost[@]}" | LC_ALL=C sort)" ]] ||
  fail "job $job2 did not solve exactly the lost results ${lost[*]}: $(solved_by "$job2" | paste -sd ' ')"
rewritten=$(comm -23 <(echo "$before") <(results_state "$results"))
[[ -z "$rewritten" ]] || fail "job $job2 rewrote results it should have skipped: $rewritten"
status=0
python3 "$src/cluster/collect.py" "$list" "$results" 2>"$work/collect.err" || status=$?
[[ $status -eq $expected_collect ]] || fail "the collector exited with $status after the rerun"
for stem in "${lost[@]}"; do
  task=$(awk -F, -v m="$stem" '$1 == m { print $5 }' "$results/summary.csv")
  [[ "$task" == "${job2}_"* ]] || fail "$stem: task '$task', not one of job $job2"
done
python3 "$src/tests/cluster/compare.py" "$results/summary.csv" "$work/reference" ||
  fail "results after the rerun differ from the run outside Slurm"

echo "PASS: $count models on $tasks tasks; ${#lost[@]} lost results solved again by job $job2"
