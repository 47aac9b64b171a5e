#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Models from strangers through the command line, beside glpsol: exit status, seconds and peak
resident memory (GNU time) for deep nesting, printf's wide fields, a statement writing a file, a
read that never ends under --time-limit, and a model printing 2,000,000 lines (110 MB) with
--log; and when the first line of a model that then loops reaches the log. Prints a table, with
the machine's load.

  python3 bench/untrusted_models.py [BUILD_DIR]     (default: build; needs glpsol, /usr/bin/time)
"""
import os
import subprocess
import sys
import tempfile
import time


def fixtures(work):
    def nested(n):
        return "param p := " + "(" * n + "1" + ")" * n + ";\nvar x >= p;\nminimize z: x;\nend;\n"

    def recursive(n):
        return ("param f{i in 1..%d} := if i = 1 then 1 else f[i-1] + 1;\nvar x >= f[%d];\n"
                "minimize z: x;\nend;\n" % (n, n))

    models = {
        "parentheses-1000": nested(1000),
        "parentheses-100000": nested(100000),
        "recursion-1000": recursive(1000),
        "recursion-100000": recursive(100000),
        "printf-wide": 'printf "%2000d|%.3000f|%3000s\\n", 1, 2, "s";\nvar x >= 0;\nminimize z: x;\nend;\n',
        "writes-file": 'var x >= 0;\nminimize z: x;\nprintf "x\\n" > "%s";\nend;\n'
                       % os.path.join(work, "written.txt"),
        "endless": "param N := 2e9;\ncheck {i in 1..N}: i > 0;\nvar x;\nminimize z: x;\nend;\n",
        "flood": 'printf {i in 1..2000000} "line %7d of a flood of text printed by a model ......\\n", i;\n'
                 "var x >= 0;\nminimize z: x;\nend;\n",
        "line-then-loop": 'printf "before the loop\\n";\nparam N := 2e9;\ncheck {i in 1..N}: i > 0;\n'
                          "var x;\nminimize z: x;\nend;\n",
    }
    paths = {}
    for name, text in models.items():
        paths[name] = os.path.join(work, name + ".mod")
        with open(paths[name], "w", encoding="ascii") as out:
            out.write(text)
    return paths


def measured(command, work):
    """Exit status, seconds and peak resident kB of the command, its output thrown away."""
    stats = os.path.join(work, "time.txt")
    start = time.monotonic()
    run = subprocess.run(["/usr/bin/time", "-o", stats, "-f", "%x %M"] + command,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=600)
    seconds = time.monotonic() - start
    with open(stats, encoding="ascii") as f:
        fields = f.read().split()
    # GNU time writes "Command terminated by signal N" first for a killed command.
    status = int(fields[-2]) if fields[-2].lstrip("-").isdigit() else fields[-2]
    if run.returncode < 0 or run.returncode > 128:
        status = "signal %d" % (-run.returncode if run.returncode < 0 else run.returncode - 128)
    message = run.stderr.decode("utf-8", "replace").strip().splitlines()
    return status, seconds, int(fields[-1]), (message[-1][:90] if message else "")


def first_line_seconds(command):
    """Seconds until the process writes its first line to standard error."""
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    first = None
    for line in process.stderr:
        if b"before the loop" in line and first is None:
            first = time.monotonic() - start
    process.wait()
    return first, time.monotonic() - start


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    jar = os.path.join(build, "kestrovan.jar")
    with tempfile.TemporaryDirectory() as work:
        paths = fixtures(work)
        print("| model | program | exit | seconds | peak MB | message |")
        print("|---|---|---|---|---|---|")
        cases = [
            ("parentheses-1000", []), ("parentheses-100000", []), ("recursion-1000", []),
            ("recursion-100000", []), ("printf-wide", []), ("writes-file", []),
            ("endless", ["--time-limit", "2"]), ("flood", ["--log"]),
        ]
        for name, options in cases:
            ours = ["java", "-jar", jar, "solve"] + options + [paths[name]]
            reference = ["glpsol", "-m", paths[name]] + (["--tmlim", "2"] if name == "endless" else [])
            for program, command in (("kestrovan", ours), ("glpsol", reference)):
                if name == "endless" and program == "glpsol":
                    command = ["timeout", "30"] + command  # glpsol's --tmlim covers the solve only
                status, seconds, peak, message = measured(command, work)
                print("| %s | %s | %s | %.2f | %.1f | %s |" % (name, program, status, seconds, peak / 1024,
                                                               message.replace("|", "/").replace(work, "TMP")))
        first, total = first_line_seconds(["java", "-jar", jar, "solve", "--log", "--time-limit", "8",
                                           paths["line-then-loop"]])
        print("\nline-then-loop with --log --time-limit 8: first line on the log at %.2f s, stopped at %.2f s"
              % (first, total))
    print("load: " + subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip())


if __name__ == "__main__":
    main()
