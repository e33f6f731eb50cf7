#!/usr/bin/env python3
"""Compiles the generated programs with tarncomp (TarnC and TarnBasic) and, in the same
rounds, the plain C one with tcc, and prints per program size each compiler's median and
best time, lines per second, the ratio to tcc's lines per second and the peak memory
(maximum resident set) of the compiler process.

Usage: bench.py TARNCOMP --spawn SPAWN [--sizes 2000 50000 200000] [--runs 5]
                [--check STACK_CHECK] [--keep DIR]

Each run is one whole compiler process, timed from its spawn to its end by SPAWN (the small
tarn_bench_spawn program, which also reads the peak from wait4): no wrapper runs inside the
timed span, and the peak is not raised by this interpreter's own memory, which a child
spawned from here would start with. The runs are interleaved: round after round, each
compiler once, in an order that turns every round, so that a change of the machine's load
falls on all compilers alike. Exit status 77 (a skip for ctest) when tcc is missing."""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
COMPILERS = (("tc", "tarncomp TarnC"), ("tbas", "tarncomp TarnBasic"), ("c", "tcc C"))


def run_once(spawn, cmd, cwd):
    """One run of cmd through spawn; (seconds, peak kilobytes, processor seconds). Exits on a
    failed run."""
    with tempfile.NamedTemporaryFile("r") as result, tempfile.TemporaryFile("w+") as output:
        subprocess.run([spawn, result.name] + cmd, cwd=cwd, stdout=output, stderr=subprocess.STDOUT,
                       check=True)
        seconds, kb, status, cpu = result.read().split()
        if int(status) != 0:
            output.seek(0)
            sys.exit(f"{' '.join(cmd)} failed (exit {status}):\n{output.read()[-3000:]}")
    return float(seconds), int(kb), float(cpu)


def count_lines(path):
    with open(path, "rb") as f:
        return f.read().count(b"\n")


def commands(tarncomp, folder):
    return {
        "tc": [tarncomp, os.path.join(folder, "prog.tc")],
        "tbas": [tarncomp, os.path.join(folder, "prog.tbas")],
        "c": ["tcc", "-c", os.path.join(folder, "prog.c"), "-o", os.path.join(folder, "prog.o")],
    }


def measure(size, args, tarncomp, root):
    folder = os.path.join(root, f"lines-{size}")
    subprocess.run([sys.executable, os.path.join(HERE, "generate_programs.py"), str(size), folder],
                   check=True, stdout=subprocess.DEVNULL)
    cmds = commands(tarncomp, folder)
    times = {key: [] for key, _ in COMPILERS}
    peaks = {key: [] for key, _ in COMPILERS}
    cpus = {key: [] for key, _ in COMPILERS}
    keys = [key for key, _ in COMPILERS]
    for round_number in range(args.runs):
        turn = round_number % len(keys)
        for key in keys[turn:] + keys[:turn]:
            seconds, kb, cpu = run_once(args.spawn, cmds[key], folder)
            times[key].append(seconds)
            peaks[key].append(kb)
            cpus[key].append(cpu)
            if key != "c" and args.check:
                subprocess.run([args.check, os.path.join(folder, "prog.bc")], check=True,
                               stdout=subprocess.DEVNULL)
    row = {"size": size}
    for key, _ in COMPILERS:
        src = cmds[key][-1] if key != "c" else cmds[key][2]
        row[key] = {"lines": count_lines(src), "median": statistics.median(times[key]),
                    "best": min(times[key]), "kb": max(peaks[key]),
                    "cpu": statistics.median(cpus[key])}
    return row


def print_table(rows, runs, floor_kb):
    print(f"{runs} interleaved runs per compiler and size; times of the whole compiler process;")
    print("lines/s and the ratio to tcc from the median; cpu s = median processor time (user and")
    print("system), steadier than the clock on a busy machine; peak = largest maximum resident set")
    print(f"(the spawning program's own {floor_kb / 1024:.1f} MB is the lowest peak it can show)")
    print(f"{'lines':>7} {'compiler':<18} {'median s':>9} {'best s':>8} {'lines/s':>10} "
          f"{'best l/s':>10} {'vs tcc':>7} {'cpu s':>7} {'cpu vs tcc':>10} {'peak MB':>8}")
    for row in rows:
        tcc_rate = row["c"]["lines"] / row["c"]["median"]
        tcc_cpu_rate = row["c"]["lines"] / max(row["c"]["cpu"], 1e-6)
        for key, name in COMPILERS:
            r = row[key]
            rate = r["lines"] / r["median"]
            best_rate = r["lines"] / r["best"]
            cpu_rate = r["lines"] / max(r["cpu"], 1e-6)
            print(f"{r['lines']:>7} {name:<18} {r['median']:>9.3f} {r['best']:>8.3f} {rate:>10,.0f} "
                  f"{best_rate:>10,.0f} {rate / tcc_rate:>7.3f} {r['cpu']:>7.3f} "
                  f"{cpu_rate / tcc_cpu_rate:>10.3f} {r['kb'] / 1024:>8.1f}")
    if len(rows) >= 2:
        small, large = rows[0], rows[-1]
        for key, name in COMPILERS:
            grow_lines = large[key]["lines"] / small[key]["lines"]
            grow_mem = large[key]["kb"] / small[key]["kb"]
            print(f"{name}: program x{grow_lines:.1f}, peak memory x{grow_mem:.1f}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarncomp")
    ap.add_argument("--spawn", required=True, help="tarn_bench_spawn: times one run, reads its peak")
    ap.add_argument("--sizes", type=int, nargs="+", default=[2000, 50000, 200000])
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--check", help="tarn_stack_check: check each image's stack balance too")
    ap.add_argument("--keep", help="folder for the generated programs (default: a temporary one)")
    args = ap.parse_args()
    if shutil.which("tcc") is None:
        print("tcc is missing (bench/setup.sh installs it): benchmark skipped")
        sys.exit(77)
    tarncomp = os.path.abspath(args.tarncomp)
    args.spawn = os.path.abspath(args.spawn)

    with tempfile.TemporaryDirectory() as tmp:
        root = args.keep or tmp
        _, floor_kb, _ = run_once(args.spawn, ["true"], root)
        rows = [measure(size, args, tarncomp, root) for size in args.sizes]
    print_table(rows, args.runs, floor_kb)


if __name__ == "__main__":
    main()
