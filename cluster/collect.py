#!/usr/bin/env python3
"""Merges the per-model results of a kestrovan job array into one CSV summary.

    collect.py MODELS RESULTS [--output FILE] [--strict]

MODELS is the list file or directory given to kestrovan-array.sbatch, RESULTS its result folder.
The CSV (RESULTS/summary.csv unless --output says otherwise, '-' for standard output) has one row
per model, in list order: model, status, objective, time, task, file, error. status is the solve
mode's (OPTIMAL, INFEASIBLE, ..., ERROR), MISSING when the model has no result, or INVALID when
its result cannot be read; task is the array task that solved it (JOB_TASK, as in Slurm's log
names), empty when no manifest names one.

Exit status: 0 when every model has a result and none failed (status ERROR or INVALID, or with
--strict any status but OPTIMAL); 1 otherwise, with the models concerned listed on standard
error; 2 on bad usage.
"""

import argparse
import collections
import csv
import json
import math
import os
import sys

COLUMNS = ["model", "status", "objective", "time", "task", "file", "error"]
FAILED = {"ERROR", "INVALID", "MISSING"}


def stem_of(path):
    """The result's name, as the solve mode makes it: the base name without a trailing .gz,
    then without a trailing .mps (either in any case)."""
    base = os.path.basename(path)
    if base.lower().endswith(".gz"):
        base = base[:-3]
    if base.lower().endswith(".mps"):
        base = base[:-4]
    return base


def read_models(source):
    """The model paths in the order the array's tasks see them."""
    if os.path.isdir(source):
        names = [entry.name for entry in os.scandir(source)
                 if (entry.is_file() or entry.is_symlink())
                 and entry.name.lower().endswith((".mps", ".mps.gz"))]
        return [os.path.join(source, name) for name in sorted(names)]
    with open(source, encoding="utf-8") as lines:
        models = []
        for line in lines:
            line = line.rstrip("\r\n")
            if line.strip() and not line.lstrip().startswith("#"):
                models.append(line)
        return models


def read_tasks(results):
    """For each model, the task that last set out to solve it, from the tasks' manifests."""
    folder = os.path.join(results, "tasks")
    if not os.path.isdir(folder):
        return {}
    manifests = []
    for name in os.listdir(folder):
        if not name.endswith(".tsv"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as lines:
            header = lines.readline().rstrip("\n").split("\t")
            fields = dict(zip(header[0::2], header[1::2]))
            try:
                started = float(fields.get("started", "0"))
            except ValueError:
                started = 0.0
            task = "%s_%s" % (fields.get("# job", "?"), fields.get("task", "?"))
            solved = [line.split("\t")[1] for line in lines
                      if line.startswith("solve\t") and line.count("\t") >= 2]
        manifests.append((started, name, task, solved))
    tasks = {}
    # A model taken on again by a later run (after a task was killed) belongs to the later task.
    for _, _, task, solved in sorted(manifests):
        for stem in solved:
            tasks[stem] = task
    return tasks


def format_number(value):
    if value is None:
        return ""
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise ValueError("not a number: %r" % (value,))
    return repr(float(value)) if math.isfinite(value) else str(float(value))


def read_result(path, stem):
    """One result file as (status, objective, time, error)."""
    try:
        with open(path, encoding="utf-8") as stream:
            result = json.load(stream)
        if not isinstance(result, dict):
            raise ValueError("not a JSON object")
        if result.get("model") != stem:
            raise ValueError("names model %r" % (result.get("model"),))
        status = result.get("status")
        if not isinstance(status, str) or not status:
            raise ValueError("no status")
        return (status, format_number(result.get("objective")), format_number(result.get("time")),
                str(result.get("error") or ""))
    except (OSError, ValueError) as fault:
        return "INVALID", "", "", "%s: %s" % (path, fault)


def collect(models, results, tasks):
    rows = []
    for model in models:
        stem = stem_of(model)
        path = os.path.join(results, stem + ".json")
        if os.path.exists(path):
            status, objective, time, error = read_result(path, stem)
        else:
            status, objective, time = "MISSING", "", ""
            error = "no result" if os.access(model, os.R_OK) else "cannot read the model file"
        rows.append({"model": stem, "status": status, "objective": objective, "time": time,
                     "task": tasks.get(stem, ""), "file": model, "error": error})
    return rows


def write_csv(rows, target):
    if target == "-":
        writer = csv.DictWriter(sys.stdout, COLUMNS, lineterminator="\n")
        writer.writeheader()
        writer.writerows(rows)
        return
    part = target + ".part"
    with open(part, "w", encoding="utf-8", newline="") as stream:
        writer = csv.DictWriter(stream, COLUMNS, lineterminator="\n")
        writer.writeheader()
        writer.writerows(rows)
    os.replace(part, target)


def main(argv):
    parser = argparse.ArgumentParser(
        prog="collect.py", description="Merges a kestrovan job array's results into one CSV.")
    parser.add_argument("models", help="the model list file or directory given to the array")
    parser.add_argument("results", help="the array's result folder")
    parser.add_argument("--output", help="the CSV file (default RESULTS/summary.csv, - for standard output)")
    parser.add_argument("--strict", action="store_true",
                        help="count every status but OPTIMAL as failed")
    args = parser.parse_args(argv)

    try:
        models = read_models(args.models)
    except OSError as fault:
        parser.exit(2, "collect: cannot read the model list: %s\n" % fault)
    if not models:
        parser.exit(2, "collect: no models in %s\n" % args.models)
    stems = [stem_of(model) for model in models]
    clashes = sorted(stem for stem, count in collections.Counter(stems).items() if count > 1)
    if clashes:
        parser.exit(2, "collect: several models share a result name: %s\n" % " ".join(clashes[:5]))
    if not os.path.isdir(args.results):
        parser.exit(2, "collect: no result folder %s\n" % args.results)

    rows = collect(models, args.results, read_tasks(args.results))
    target = args.output or os.path.join(args.results, "summary.csv")
    write_csv(rows, target)

    counts = {}
    for row in rows:
        counts[row["status"]] = counts.get(row["status"], 0) + 1
    failed = [row for row in rows
              if row["status"] in FAILED or (args.strict and row["status"] != "OPTIMAL")]
    summary = ", ".join("%d %s" % (counts[status], status) for status in sorted(counts))
    print("collect: %d models: %s%s" % (len(rows), summary, "" if target == "-" else "; summary in " + target),
          file=sys.stderr)
    for row in failed[:50]:
        print("collect: %s %s%s" % (row["status"], row["model"], ": " + row["error"] if row["error"] else ""),
              file=sys.stderr)
    if len(failed) > 50:
        print("collect: ... and %d more" % (len(failed) - 50), file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
