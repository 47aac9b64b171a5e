#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compares what the JNI test host wrote for one platform's library with what it wrote for the
Linux library (natives/test-platform.sh):

    compare-outputs.py LINUX_TEXT PLATFORM_TEXT PLATFORM_NAME

Both texts have "\\n" line ends. Every line must be the same, except the "arg OBJECT.FIELD: ..."
lines of a solver call (the fields of the result the call filled), whose numbers must agree within 1e-9 relative to the
larger of the two and 1 (so values that should be zero may differ by 1e-9); everything else on
them, "time" and nan included, must be the same, but for the iteration and node counts
("iterations=N", "nodes=N"), which are effort rather than result: a different count is reported,
not failed (branch and bound may take another path where the C library sorts equal keys in another
order; an LP's simplex path is held to the byte by runGLPK's text). Prints the first differences and exits 1 if there
are any."""
import math
import sys

TOLERANCE = 1e-9


def number(token):
    try:
        return float(token)
    except ValueError:
        return None


# Counts of effort rather than results: branch and bound may take another path where the C
# library sorts equal keys in another order, so a different count is reported, not failed.
EFFORT = ("iterations=", "nodes=")


def effort(token):
    return token.startswith(EFFORT)


def same_numbers(a, b):
    if effort(a) and effort(b) and a.split("=")[0] == b.split("=")[0]:
        return True
    x, y = number(a), number(b)
    if x is None or y is None:
        return a == b
    if math.isnan(x) or math.isnan(y):
        return math.isnan(x) and math.isnan(y)
    if math.isinf(x) or math.isinf(y):
        return x == y
    return abs(x - y) <= TOLERANCE * max(1.0, abs(x), abs(y))


def main():
    linux_path, target_path, platform = sys.argv[1:4]
    with open(linux_path, "rb") as f:
        linux = f.read().decode("utf-8", "replace").split("\n")
    with open(target_path, "rb") as f:
        target = f.read().decode("utf-8", "replace").split("\n")
    differences = []
    notes = []
    call = ""
    largest = 0.0
    for number_, (a, b) in enumerate(zip(linux, target), 1):
        if a.startswith("=== "):
            call = a
        if a == b:
            continue
        ta, tb = a.split(" "), b.split(" ")
        if a.startswith("arg ") and call.startswith("=== solve ") and len(ta) == len(tb) and \
                all(same_numbers(x, y) for x, y in zip(ta, tb)):
            for x, y in zip(ta, tb):
                if effort(x) and x != y:
                    notes.append("%s: %s on Linux, %s on %s" % (call, x, y, platform))
                elif x != y:
                    largest = max(largest, abs(float(x) - float(y)) / max(1.0, abs(float(x)), abs(float(y))))
            continue
        differences.append("line %d (%s):\n  linux:    %s\n  %-9s %s" % (number_, call, a[:300], platform + ":", b[:300]))
    if len(linux) != len(target):
        differences.append("linux wrote %d lines, %s %d" % (len(linux), platform, len(target)))
    if differences:
        print("FAILED: %s differs from Linux in %d place(s):" % (platform, len(differences)))
        print("\n".join(differences[:10]))
        return 1
    for note in notes:
        print("note: " + note)
    if largest > 0:
        print("%s: the solver's numbers differ from Linux's by at most %.3g (relative)" % (platform, largest))
    return 0


if __name__ == "__main__":
    sys.exit(main())
