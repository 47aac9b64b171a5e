#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
#SBATCH --job-name=kestrovan
#SBATCH --cpus-per-task=4
#
# One task of a Slurm job array that solves a list of models with kestrovan:
#
#   sbatch --array=0-9 [--cpus-per-task=N] [--output=RESULTS/logs/%A_%a.out] \
#       kestrovan-array.sbatch MODELS RESULTS [SOLVE OPTIONS...]
#
# MODELS is a file naming one model per line (blank lines and lines starting with '#' are
# ignored; relative paths are taken from the directory sbatch was run in), or a directory whose
# *.mps and *.mps.gz files are taken, in name order. RESULTS/ receives RESULTS/<stem>.json per
# model, written by `kestrovan.jar solve --output RESULTS/`, and RESULTS/tasks/<job>_<task>.tsv,
# this task's manifest: which models it solved and which it skipped. SOLVE OPTIONS
# (--method, --time-limit, --gap, --no-presolve, --relax) are passed on to the solve mode.
#
# The tasks share the list out round-robin: model i (counting from 0) belongs to the task of rank
# i mod COUNT, where a task's rank is its place in the array (--array=A-B or A-B:STEP). Every model
# belongs to exactly one task, and the same array always gives the same shares.
#
# A model whose RESULTS/<stem>.json already exists is skipped. The solve mode writes each result
# under a temporary name and renames it when it is complete, so an existing result is a whole
# one: submitting the same command again after a task was killed solves only what is missing.
#
# Environment: KESTROVAN_JAR (default /usr/share/java/kestrovan.jar), JAVA_HOME (else java from
# PATH), KESTROVAN_JAVA_OPTIONS (options for the JVM, such as -Xmx8g), KESTROVAN_BATCH (models
# per JVM, default 500: keeps each command line short). sbatch hands the submitting shell's
# environment to the task.
#
# Exit status: 0 when every model of this task has its result (whatever the solver found: the
# collector reports statuses), 1 when some are missing after the run, 2 on bad usage.
set -euo pipefail

say() { printf 'kestrovan-array: %s\n' "$*" >&2; }
die() { say "$*"; exit 2; }

[[ $# -ge 2 ]] || die "usage: sbatch --array=0-N kestrovan-array.sbatch MODELS RESULTS [SOLVE OPTIONS...]"
models_arg=$1
results=${2%/}
shift 2
solve_options=("$@")
[[ -n "$results" ]] || results=/

task_id=${SLURM_ARRAY_TASK_ID:-}
[[ -n "$task_id" ]] || die "not a job array task: submit with sbatch --array=0-N"
task_count=${SLURM_ARRAY_TASK_COUNT:?}
task_min=${SLURM_ARRAY_TASK_MIN:?}
task_max=${SLURM_ARRAY_TASK_MAX:?}
task_step=${SLURM_ARRAY_TASK_STEP:-1}
# A rank per task needs an evenly spaced array: with --array=1,3,7 the ranks would have gaps and
# some models would belong to no task.
if (( task_step < 1 || (task_max - task_min) % task_step != 0
      || (task_max - task_min) / task_step + 1 != task_count )); then
  die "the array must be a range, --array=A-B or A-B:STEP (got ids $task_min..$task_max, step $task_step, $task_count tasks)"
fi
rank=$(( (task_id - task_min) / task_step ))
job_id=${SLURM_ARRAY_JOB_ID:-${SLURM_JOB_ID:-0}}
jobs=${SLURM_CPUS_PER_TASK:-1}
batch=${KESTROVAN_BATCH:-500}
[[ "$batch" =~ ^[1-9][0-9]*$ ]] || die "KESTROVAN_BATCH must be a positive number, not '$batch'"
jar=${KESTROVAN_JAR:-/usr/share/java/kestrovan.jar}
[[ -r "$jar" ]] || die "cannot read the jar $jar (set KESTROVAN_JAR)"
java=${JAVA_HOME:+$JAVA_HOME/bin/}java
read -r -a java_options <<<"${KESTROVAN_JAVA_OPTIONS:-}"

# The whole list, in the same order in every task.
if [[ -d "$models_arg" ]]; then
  mapfile -t models < <(find "$models_arg" -maxdepth 1 \( -type f -o -type l \) \
    \( -iname '*.mps' -o -iname '*.mps.gz' \) -print | LC_ALL=C sort)
elif [[ -r "$models_arg" ]]; then
  mapfile -t models < <(sed -e 's/\r$//' -e '/^[[:space:]]*$/d' -e '/^[[:space:]]*#/d' "$models_arg")
else
  die "cannot read the model list $models_arg"
fi
[[ ${#models[@]} -gt 0 ]] || die "no models in $models_arg"

# The result's name, as the solve mode makes it: the base name without a trailing .gz, then
# without a trailing .mps (either in any case). Set in REPLY: no subshell per model.
stem_of() {
  REPLY=${1##*/}
  [[ "${REPLY,,}" == *.gz ]] && REPLY=${REPLY:0:${#REPLY}-3}
  [[ "${REPLY,,}" == *.mps ]] && REPLY=${REPLY:0:${#REPLY}-4}
  return 0
}

stems=()
for model in "${models[@]}"; do
  stem_of "$model"
  stems+=("$REPLY")
done
# Two models with one stem would write the same result file.
clashes=$(printf '%s\n' "${stems[@]}" | LC_ALL=C sort | uniq -d | head -n 5 | paste -sd ' ' -)
[[ -z "$clashes" ]] || die "several models share a result name: $clashes (rename them)"

mkdir -p "$results/tasks"
manifest="$results/tasks/${job_id}_${task_id}.tsv"
manifest_part="$manifest.part"
todo=()
mine=()
unreadable=()
skipped=0
{
  printf '# job\t%s\ttask\t%s\trank\t%s\tof\t%s\thost\t%s\tstarted\t%s\n' \
    "$job_id" "$task_id" "$rank" "$task_count" "$(hostname)" "$(date +%s.%N)"
  for ((i = rank; i < ${#models[@]}; i += task_count)); do
    model=${models[i]}
    stem=${stems[i]}
    mine+=("$stem")
    if [[ -e "$results/$stem.json" ]]; then
      printf 'skip\t%s\t%s\n' "$stem" "$model"
      skipped=$((skipped + 1))
    elif [[ ! -r "$model" ]]; then
      printf 'unreadable\t%s\t%s\n' "$stem" "$model"
      unreadable+=("$model")
    else
      printf 'solve\t%s\t%s\n' "$stem" "$model"
      todo+=("$model")
    fi
  done
} >"$manifest_part"
# The manifest appears whole, before the first result of this task can.
mv -f "$manifest_part" "$manifest"
if [[ ${#unreadable[@]} -gt 0 ]]; then
  say "cannot read ${#unreadable[@]} models, left out (the collector reports them missing): ${unreadable[*]:0:10}"
fi
say "task $task_id (rank $rank of $task_count): ${#mine[@]} models, $skipped already solved, ${#todo[@]} to solve with --jobs $jobs"

for ((start = 0; start < ${#todo[@]}; start += batch)); do
  status=0
  "$java" "${java_options[@]}" -jar "$jar" solve --jobs "$jobs" --output "$results/" \
    "${solve_options[@]}" "${todo[@]:start:batch}" || status=$?
  # 0 all optimal, 3 to 7 a model was infeasible, unbounded or stopped: results, not faults.
  case $status in
    0 | 3 | 4 | 5 | 6 | 7) ;;
    *) say "the solve mode exited with status $status" ;;
  esac
done

missing=()
for stem in "${mine[@]}"; do
  [[ -e "$results/$stem.json" ]] || missing+=("$stem")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  say "${#missing[@]} of ${#mine[@]} models have no result: ${missing[*]:0:10}"
  exit 1
fi
say "task $task_id done: ${#mine[@]} results in $results/"
