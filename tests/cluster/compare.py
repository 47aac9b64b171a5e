#!/usr/bin/env python3
"""Checks a collected summary against reference results of the same models.

    compare.py SUMMARY.csv REFERENCE_FOLDER [--tasks JOB] [--expect MODEL=TASK...]

Every row's model must have REFERENCE_FOLDER/<model>.json (and every reference a row), with the
same status and, where there is one, an objective equal within 1e-9 relative (absolute for
objectives smaller than 1). --tasks JOB also requires every row to name a task of array job
JOB; --expect pins single rows' task. Prints each difference and exits 1 if there is any.
"""

import argparse
import csv
import glob
import json
import os
import sys


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("summary")
    parser.add_argument("reference")
    parser.add_argument("--tasks")
    parser.add_argument("--expect", nargs="*", default=[])
    args = parser.parse_args(argv)

    with open(args.summary, encoding="utf-8") as stream:
        rows = list(csv.DictReader(stream))
    faults = []
    seen = set()
    for row in rows:
        model = row["model"]
        if model in seen:
            faults.append("%s: listed twice" % model)
        seen.add(model)
        path = os.path.join(args.reference, model + ".json")
        if not os.path.exists(path):
            faults.append("%s: no reference result" % model)
            continue
        with open(path, encoding="utf-8") as stream:
            reference = json.load(stream)
        if row["status"] != reference["status"]:
            faults.append("%s: status %s, reference %s" % (model, row["status"], reference["status"]))
            continue
        want = reference.get("objective")
        got = float(row["objective"]) if row["objective"] else None
        if (want is None) != (got is None):
            faults.append("%s: objective %r, reference %r" % (model, got, want))
        elif want is not None and abs(got - want) > 1e-9 * max(1.0, abs(want)):
            faults.append("%s: objective %.17g, reference %.17g" % (model, got, want))
        if args.tasks and not row["task"].startswith(args.tasks + "_"):
            faults.append("%s: task %r is not one of job %s" % (model, row["task"], args.tasks))
    for reference in glob.glob(os.path.join(args.reference, "*.json")):
        model = os.path.basename(reference)[:-5]
        if model not in seen:
            faults.append("%s: in the reference, not in the summary" % model)
    tasks = {row["model"]: row["task"] for row in rows}
    for pair in args.expect:
        model, task = pair.split("=", 1)
        if tasks.get(model) != task:
            faults.append("%s: task %r, expected %s" % (model, tasks.get(model), task))
    for fault in faults:
        print("compare: " + fault, file=sys.stderr)
    print("compare: %d models, %d differences" % (len(rows), len(faults)), file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
