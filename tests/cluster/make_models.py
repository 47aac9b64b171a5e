#!/usr/bin/env python3
"""Writes COUNT generated MPS models into a folder, the same ones on every run.

    make_models.py FOLDER COUNT

Most are feasible linear programs of varied size (minimised or maximised, with L, G and E rows,
ranges, and finite, fixed and free columns); every tenth model from the eighth on is infeasible,
from the ninth on unbounded, from the tenth on a small integer program. A few are written
gzip-compressed or with an upper-case .MPS, as users' files come.
"""

import gzip
import os
import random
import sys


def feasible_lp(rng, name, rows, cols, extra_rows=()):
    """A linear program with a known feasible point x0, every column but the free ones boxed,
    free columns left out of the objective: so it has an optimum. extra_rows, as
    (name, type, rhs, {column: value}), are added as they are."""
    lines = ["NAME          " + name]
    maximize = rng.random() < 0.4
    if maximize:
        lines += ["OBJSENSE", "    MAX"]
    x0, bounds, cost = [], [], []
    for j in range(cols):
        kind = rng.choice(["box", "box", "box", "shifted", "fixed", "free"])
        if kind == "box":
            upper = rng.randint(1, 20)
            bounds.append(("UP", upper))
            x0.append(round(rng.uniform(0, upper), 2))
        elif kind == "shifted":
            lower, upper = -rng.randint(1, 10), rng.randint(1, 10)
            bounds.append(("LO", lower, "UP", upper))
            x0.append(round(rng.uniform(lower, upper), 2))
        elif kind == "fixed":
            value = rng.randint(-5, 5)
            bounds.append(("FX", value))
            x0.append(float(value))
        else:
            bounds.append(("FR",))
            x0.append(round(rng.uniform(-3, 3), 2))
        cost.append(0 if kind == "free" else round(rng.uniform(-10, 10), 3))
    matrix = []
    for _ in range(rows):
        picks = rng.sample(range(cols), rng.randint(1, min(cols, 8)))
        matrix.append({j: round(rng.uniform(-5, 5), 3) for j in picks})
    lines.append("ROWS")
    lines.append(" N  obj")
    types = [rng.choice("LLGGE") for _ in range(rows)]
    for i, kind in enumerate(types):
        lines.append(" %s  r%d" % (kind, i))
    for row, kind, _, _ in extra_rows:
        lines.append(" %s  %s" % (kind, row))
    lines.append("COLUMNS")
    for j in range(cols):
        if cost[j]:
            lines.append("    x%-8d  obj       %s" % (j, cost[j]))
        for i in range(rows):
            if j in matrix[i]:
                lines.append("    x%-8d  r%-8d  %s" % (j, i, matrix[i][j]))
        for row, _, _, entries in extra_rows:
            if j in entries:
                lines.append("    x%-8d  %-9s  %s" % (j, row, entries[j]))
        if not cost[j] and not any(j in row for row in matrix) \
                and not any(j in entries for _, _, _, entries in extra_rows):
            lines.append("    x%-8d  obj       0" % j)
    lines.append("RHS")
    for row, _, rhs, _ in extra_rows:
        lines.append("    rhs       %-9s  %s" % (row, rhs))
    ranges = []
    for i, kind in enumerate(types):
        activity = sum(value * x0[j] for j, value in matrix[i].items())
        slack = round(rng.uniform(0, 4), 3)
        if kind == "L":
            rhs = round(activity + slack + 0.001, 3)
        elif kind == "G":
            rhs = round(activity - slack - 0.001, 3)
        else:
            # x0 has two decimals and the matrix three, so six keep the equality exact at x0.
            rhs = round(activity, 6)
        lines.append("    rhs       r%-8d  %s" % (i, rhs))
        if kind != "E" and rng.random() < 0.15:
            ranges.append((i, round(slack + rng.uniform(1, 5), 3)))
    if ranges:
        lines.append("RANGES")
        for i, width in ranges:
            lines.append("    rng       r%-8d  %s" % (i, width))
    lines.append("BOUNDS")
    for j, bound in enumerate(bounds):
        for k in range(0, len(bound), 2):
            if bound[k] == "FR":
                lines.append(" FR bnd       x%d" % j)
            else:
                lines.append(" %s bnd       x%-8d  %s" % (bound[k], j, bound[k + 1]))
    lines.append("ENDATA")
    return lines, maximize


def infeasible_lp(rng, name):
    # Two rows that no point meets: x0 + x1 >= 1 and x0 + x1 <= -1.
    clash = [("clash1", "G", 1, {0: 1, 1: 1}), ("clash2", "L", -1, {0: 1, 1: 1})]
    lines, _ = feasible_lp(rng, name, rng.randint(3, 20), rng.randint(3, 20), clash)
    return lines


def unbounded_lp(rng, name):
    lines, maximize = feasible_lp(rng, name, rng.randint(3, 20), rng.randint(3, 20))
    # A column in no row, without an upper bound, that improves the objective without end.
    rhs_at = lines.index("RHS")
    lines.insert(rhs_at, "    ray       obj       %s" % (1 if maximize else -1))
    return lines


def knapsack_mip(rng, name):
    items = rng.randint(12, 22)
    weights = [rng.randint(3, 30) for _ in range(items)]
    values = [rng.randint(1, 40) for _ in range(items)]
    lines = ["NAME          " + name, "OBJSENSE", "    MAX", "ROWS", " N  value", " L  weight",
             " L  count", "COLUMNS", "    MARKER                 'MARKER'                 'INTORG'"]
    for j in range(items):
        lines.append("    y%-8d  value     %d" % (j, values[j]))
        lines.append("    y%-8d  weight    %d" % (j, weights[j]))
        lines.append("    y%-8d  count     1" % j)
    lines.append("    MARKER                 'MARKER'                 'INTEND'")
    lines += ["RHS", "    rhs       weight    %d" % (sum(weights) // 3),
              "    rhs       count     %d" % (items // 2), "BOUNDS"]
    for j in range(items):
        lines.append(" UP bnd       y%-8d  %d" % (j, rng.randint(1, 3)))
    lines.append("ENDATA")
    return lines


def main(folder, count):
    rng = random.Random(20261212)
    os.makedirs(folder, exist_ok=True)
    for k in range(count):
        name = "gen%02d" % k
        if k % 10 == 7:
            lines = infeasible_lp(rng, name)
        elif k % 10 == 8:
            lines = unbounded_lp(rng, name)
        elif k % 10 == 9:
            lines = knapsack_mip(rng, name)
        else:
            lines, _ = feasible_lp(rng, name, rng.randint(5, 120), rng.randint(5, 150))
        text = "\n".join(lines) + "\n"
        if k % 10 == 3:
            with gzip.open(os.path.join(folder, name + ".mps.gz"), "wt", encoding="ascii") as stream:
                stream.write(text)
        else:
            suffix = ".MPS" if k % 10 == 5 else ".mps"
            with open(os.path.join(folder, name + suffix), "w", encoding="ascii") as stream:
                stream.write(text)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: make_models.py FOLDER COUNT")
    main(sys.argv[1], int(sys.argv[2]))
