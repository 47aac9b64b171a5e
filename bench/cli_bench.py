#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The command line's solve mode against glpsol, ojAlgo and Apache Commons Math, on the netlib LPs
and CoinUtils MIPs that Debian ships (coinor-libcoinutils-dev). Prints markdown tables.

    python3 bench/cli_bench.py [BUILD_DIR] [RUNS] [start]

With "start", only the start and --jobs figures.

BUILD_DIR (default build) holds kestrovan.jar and bench/kestrovan_peer_bench.jar (cmake --build
BUILD_DIR --target kestrovan_jar kestrovan_peer_bench). Packages: scripts/packages-bench.txt.

- The start: the launcher (BUILD_DIR/kestrovan, with its class-data archive) solving afiro, wall
  time, against a JVM that prints one line and against java -jar kestrovan.jar (target: the
  launcher at most 1.5x the JVM printing one line); medians of START_RUNS (default 11) runs.
- --jobs: a batch of 40 generated transportation LPs of 50-200 ms each, solved by the launcher
  with --jobs 1 and --jobs 2 (target: --jobs 2 at least 1.6x as fast on two cores); medians of
  RUNS runs, and each model's own time from the --jobs 1 run. Beside them the machine's own ceiling
  for two at once: two launcher processes started together, each with --jobs 1 on half the batch.
- Per model: the solve mode's own time to read and solve it (the "time" of its JSON, measured
  inside the process; every model in one JVM with --jobs 1, the best of RUNS runs) against
  glpsol's wall time on the same file (glpsol --mps FILE, the best of RUNS runs). Both solve
  without presolve and with integer columns honoured. The JVM's start is measured once, apart.
- The whole set in one process with --jobs 1 and with --jobs 2 (wall time, best of RUNS).
- ojAlgo and Commons Math on the models without integer columns, through their own APIs, one JVM
  per model and library, with the objective each reaches (60 s limit each).
"""

import glob
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SAMPLES = "/usr/share/coin/Data/Sample"
# GLPK's branch and bound (no cuts, as glpsol runs it) takes minutes to hours on retail3 and
# wedding_16; p0548 takes 16-23 s of CPU time in glpsol and in solve, more than the rest together.
TOO_HARD = {"p0548", "retail3", "wedding_16"}
PEER_LIMIT = 60


def wall(command, **kwargs):
    start = time.perf_counter()
    completed = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kwargs)
    return time.perf_counter() - start, completed


def load():
    return "load %.2f %.2f %.2f" % os.getloadavg()


def transport_lp(path, sources, sinks, seed):
    """A balanced transportation problem with random costs, in fixed MPS."""
    rnd = random.Random(seed)
    supply = [rnd.randint(50, 150) for _ in range(sources)]
    total = sum(supply)
    demand = [total // sinks] * sinks
    demand[-1] += total - sum(demand)
    with open(path, "w", encoding="ascii") as out:
        out.write("NAME          T%d\nROWS\n N  COST\n" % seed)
        out.writelines(" L  S%d\n" % i for i in range(sources))
        out.writelines(" G  D%d\n" % j for j in range(sinks))
        out.write("COLUMNS\n")
        for i in range(sources):
            for j in range(sinks):
                # Fixed columns: names in 5-12, 15-22 and 40-47, numbers in 25-36 and 50-61.
                name = "X%d_%d" % (i, j)
                out.write("    %-8s  %-8s  %12d   %-8s  %12d\n" % (name, "COST", rnd.randint(1, 100), "S%d" % i, 1))
                out.write("    %-8s  %-8s  %12d\n" % (name, "D%d" % j, 1))
        out.write("RHS\n")
        out.writelines("    %-8s  %-8s  %12d\n" % ("RHS", "S%d" % i, supply[i]) for i in range(sources))
        out.writelines("    %-8s  %-8s  %12d\n" % ("RHS", "D%d" % j, demand[j]) for j in range(sinks))
        out.write("ENDATA\n")


def mark(met):
    return "met" if met else "NOT met"


def start_and_jobs(build, jar, work, runs):
    """The launcher's start against a bare JVM and java -jar; --jobs 1 against --jobs 2."""
    launcher = os.path.join(build, "kestrovan")
    afiro = os.path.join(SAMPLES, "afiro.mps")
    with open(os.path.join(work, "Hello.java"), "w", encoding="ascii") as out:
        out.write("public class Hello { public static void main(String[] a) { System.out.println(\"hello\"); } }\n")
    subprocess.run(["javac", "-d", work, os.path.join(work, "Hello.java")], check=True)
    start_runs = int(os.environ.get("START_RUNS", "11"))
    commands = {
        "hello": ["java", "-cp", work, "Hello"],
        "launcher": [launcher, "solve", afiro],
        "jar": ["java", "-jar", jar, "solve", afiro],
    }
    times = {name: [] for name in commands}
    load_start = load()
    for _ in range(start_runs):  # interleaved, so that a busy moment burdens each alike
        for name, command in commands.items():
            seconds, completed = wall(command)
            if completed.returncode != 0:
                sys.exit("cli_bench: %s failed: %s" % (" ".join(command), completed.stderr))
            times[name].append(seconds)
    hello, ours, jar_time = (statistics.median(times[n]) for n in ("hello", "launcher", "jar"))
    load_after_start = load()

    batch = os.path.join(work, "batch")
    os.makedirs(batch)
    # The same batch in two halves, for the machine's own ceiling: two processes at once, each
    # with --jobs 1 on one half, share nothing but the machine.
    halves = [os.path.join(work, "half%d" % h) for h in (0, 1)]
    for half in halves:
        os.makedirs(half)
    for k in range(40):
        size = 85 + (k * 7) % 51
        path = os.path.join(batch, "t%02d.mps" % k)
        transport_lp(path, size, size + 5, 1000 + k)
        shutil.copy(path, halves[k % 2])
    jobs = {1: [], 2: []}
    apart = []
    model_times = []
    for run in range(runs):
        for count in (1, 2):
            out = os.path.join(work, "jobs%d-%d" % (run, count))
            seconds, completed = wall([launcher, "solve", "--jobs", str(count), "--output", out + "/", batch])
            if completed.returncode != 0:
                sys.exit("cli_bench: --jobs %d failed: %s" % (count, completed.stderr))
            jobs[count].append(seconds)
            if count == 1 and run == 0:
                for path in glob.glob(os.path.join(out, "*.json")):
                    with open(path, encoding="utf-8") as stream:
                        model_times.append(json.load(stream)["time"])
        start = time.perf_counter()
        both = [subprocess.Popen([launcher, "solve", "--jobs", "1", "--output",
                                  os.path.join(work, "apart%d-%d/" % (run, h)), halves[h]],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE) for h in (0, 1)]
        for process in both:
            if process.wait() != 0:
                sys.exit("cli_bench: a half of the batch failed: %s" % process.stderr.read().decode())
            process.stderr.close()
        apart.append(time.perf_counter() - start)
    one, two = statistics.median(jobs[1]), statistics.median(jobs[2])
    halves_time = statistics.median(apart)
    model_times.sort()

    rows = [
        "| figure | wall time (s) | ratio | target |",
        "|---|---:|---:|---|",
        "| a JVM printing one line | %.3f | | |" % hello,
        "| `build/kestrovan solve afiro.mps` (the launcher) | %.3f | %.2f of the one-line JVM | <= 1.5: %s |"
        % (ours, ours / hello, mark(ours / hello <= 1.5)),
        "| `java -jar kestrovan.jar solve afiro.mps` | %.3f | %.2f of the one-line JVM; the launcher %.2f of it | |"
        % (jar_time, jar_time / hello, ours / jar_time),
        "| 40 LPs, `--jobs 1` | %.3f | | |" % one,
        "| 40 LPs, `--jobs 2` | %.3f | %.2fx as fast as --jobs 1 | >= 1.6: %s |" % (two, one / two, mark(one / two >= 1.6)),
        "| the machine's ceiling: two processes at once, `--jobs 1` on 20 LPs each | %.3f | %.2fx as fast as --jobs 1 | |"
        % (halves_time, one / halves_time),
        "",
        "Medians: start over %d runs (%s before, %s after), --jobs over %d runs (%s after). The 40 LPs are"
        " transportation problems of 85x90 to 135x140 (bench/cli_bench.py); each took %.3f to %.3f s (median %.3f)"
        " in the --jobs 1 run. Machine: %d cores, %s."
        % (start_runs, load_start, load_after_start, runs, load(), model_times[0], model_times[-1],
           statistics.median(model_times), os.cpu_count(), time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())),
    ]
    print("### Start and --jobs\n")
    print("\n".join(rows))
    print()
    write_readme_block("cli-start-table", "\n".join(rows))


def write_readme_block(marker, block):
    """Puts block between the lines <!-- marker --> and <!-- /marker --> of the command line's
    performance page, if it has them."""
    readme = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs", "cli-performance.md")
    with open(readme, encoding="utf-8") as stream:
        lines = stream.read().split("\n")
    start, end = "<!-- %s -->" % marker, "<!-- /%s -->" % marker
    if start not in lines or end not in lines:
        return
    first, last = lines.index(start), lines.index(end)
    lines[first + 1:last] = block.split("\n")
    with open(readme, "w", encoding="utf-8") as stream:
        stream.write("\n".join(lines))


def main(argv):
    build = argv[0] if argv else "build"
    runs = int(argv[1]) if len(argv) > 1 else 3
    jar = os.path.join(build, "kestrovan.jar")
    peer_jar = os.path.join(build, "bench", "kestrovan_peer_bench.jar")
    for needed in (jar, peer_jar, shutil.which("glpsol")):
        if not needed or not os.path.exists(needed):
            sys.exit("cli_bench: missing %s (build the jars; install scripts/packages-bench.txt)" % needed)
    models = sorted(f for f in glob.glob(os.path.join(SAMPLES, "*.mps"))
                    if os.path.basename(f)[:-4] not in TOO_HARD)
    work = tempfile.mkdtemp()
    try:
        print("Machine: %d cores; load before: %s" % (os.cpu_count(), os.getloadavg()))
        start_and_jobs(build, jar, work, runs)
        if len(argv) > 2 and argv[2] == "start":
            return
        start_times = [wall(["java", "-jar", jar, "solve", "--help"])[0] for _ in range(runs)]
        print("JVM start (java -jar kestrovan.jar solve --help): %.3f s (best of %d)" % (min(start_times), runs))

        # The solve mode: every model in one process, --jobs 1; per-model times from the JSON.
        ours = {}
        totals = {1: [], 2: []}
        for run in range(runs):
            for jobs in (1, 2):
                out = os.path.join(work, "run%d-%d" % (run, jobs))
                seconds, _ = wall(["java", "-jar", jar, "solve", "--jobs", str(jobs), "--output", out + "/"] + models)
                totals[jobs].append(seconds)
                if jobs != 1:
                    continue
                for path in glob.glob(os.path.join(out, "*.json")):
                    with open(path, encoding="utf-8") as stream:
                        result = json.load(stream)
                    best = ours.get(result["model"])
                    if best is None or result["time"] < best["time"]:
                        ours[result["model"]] = result

        glpsol = {}
        for model in models:
            stem = os.path.basename(model)[:-4]
            times = []
            # glpsol wants to be told free MPS (atm_5_10_1 is free MPS in a .mps file).
            form = "--mps"
            if wall(["glpsol", form, model])[1].returncode != 0:
                form = "--freemps"
            for _ in range(runs):
                seconds, completed = wall(["glpsol", form, model])
                times.append(seconds)
            glpsol[stem] = (min(times), completed.returncode)

        print()
        print("| model | status | objective | solve mode: read + solve (s) | glpsol wall (s) | ratio |")
        print("|---|---|---|---:|---:|---:|")
        ratios = []
        for model in models:
            stem = os.path.basename(model)[:-4]
            result = ours.get(stem)
            if result is None:
                continue
            theirs = glpsol[stem][0]
            if result["status"] == "ERROR":
                print("| %s | ERROR (refused: %s) | | | %s | |" % (
                    stem, result.get("error", "").split(": ", 1)[-1][:50],
                    "%.3f" % theirs if glpsol[stem][1] == 0 else "refused too"))
                continue
            mine = result["time"]
            slow = max(mine, theirs) >= 0.05
            ratio = mine / theirs
            if slow:
                ratios.append(ratio)
            objective = result["objective"]
            print("| %s | %s | %s | %.3f | %.3f | %s |" % (
                stem, result["status"], "" if objective is None else "%.10g" % objective, mine, theirs,
                "%.2f" % ratio if slow else "(under 50 ms)"))
        if ratios:
            print("\nModels of 50 ms or more: %d; ratio solve mode / glpsol: best %.2f, worst %.2f"
                  % (len(ratios), min(ratios), max(ratios)))

        one, two = min(totals[1]), min(totals[2])
        print("\nThe whole set (%d models) in one process: --jobs 1 %.2f s, --jobs 2 %.2f s: %.2fx"
              % (len(models), one, two, one / two))
        longest = max(ours.values(), key=lambda r: r["time"])
        print("(the longest model, %s, takes %.2f s of the %.2f s)"
              % (longest["model"], longest["time"], sum(r["time"] for r in ours.values())))

        print()
        print("| LP | kestrovan objective | time (s) | ojAlgo objective | time (s) | Commons Math objective | time (s) |")
        print("|---|---|---:|---|---:|---|---:|")
        classpath = ":".join([jar, "/usr/share/java/ojalgo.jar", "/usr/share/java/commons-math3.jar", peer_jar])
        for model in models:
            stem = os.path.basename(model)[:-4]
            result = ours.get(stem)
            if result is None or result["status"] == "ERROR":
                continue
            # A model with integer columns (markers, or BV/LI/UI bounds) has no reduced costs.
            if result["status"] == "OPTIMAL" and all(c["reducedCost"] is None for c in result["columns"]):
                continue
            cells = ["%s" % ("%.10g" % result["objective"] if result["objective"] is not None else result["status"]),
                     "%.3f" % result["time"]]
            for library in ("ojalgo", "commons-math"):
                try:
                    _, completed = wall(["java", "-cp", classpath, "PeerLpBench", library, model], timeout=PEER_LIMIT)
                    # ojAlgo writes a note on its hardware profile first: the answer is the last line.
                    lines = completed.stdout.strip().splitlines()
                    fields = lines[-1].split() if lines else []
                    if completed.returncode != 0 or len(fields) < 3:
                        cells += ["failed (exit %d)" % completed.returncode, ""]
                    else:
                        value = float(fields[0])
                        cells += [("%.10g" % value if value == value else "-") + " " + fields[2], fields[1]]
                except subprocess.TimeoutExpired:
                    cells += ["no answer in %d s" % PEER_LIMIT, ""]
            print("| %s | %s |" % (stem, " | ".join(cells)))
        print("\nLoad after: %s" % (os.getloadavg(),))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1:])
