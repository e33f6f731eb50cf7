#!/usr/bin/env python3
"""Compiles the generated programs with tarncomp (TarnC and TarnBasic) and, side by side,
the plain C one with tcc, and prints lines per second, the ratio to tcc and the peak
memory (maximum resident set) of each compiler run, per program size.

Usage: bench.py TARNCOMP [--sizes 2000 50000] [--runs 3] [--check STACK_CHECK]"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run(cmd, cwd):
    """Runs cmd once; returns (seconds, peak resident kilobytes, exit status, output).

    The peak is measured by GNU time: a child forked from this (much larger) Python process
    would carry Python's resident pages into its own maximum."""
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.perf_counter()
        proc = subprocess.run(["/usr/bin/time", "-q", "-f", "%M", "-o", peak.name] + cmd, cwd=cwd,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        seconds = time.perf_counter() - start
        text = peak.read().strip().splitlines()
    kb = int(text[-1]) if text and text[-1].isdigit() else 0
    return seconds, kb, proc.returncode, proc.stdout.decode(errors="replace")


def best_of(cmd, cwd, runs):
    results = [run(cmd, cwd) for _ in range(runs)]
    failed = [r for r in results if r[2] != 0]
    if failed:
        sys.exit(f"{' '.join(cmd)} failed (exit {failed[0][2]}):\n{failed[0][3][-3000:]}")
    return min(r[0] for r in results), max(r[1] for r in results)


def count_lines(path):
    with open(path, "rb") as f:
        return f.read().count(b"\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tarncomp")
    ap.add_argument("--sizes", type=int, nargs="+", default=[2000, 50000])
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--check", help="tarn_stack_check: check each image's stack balance too")
    ap.add_argument("--keep", help="folder for the generated programs (default: a temporary one)")
    args = ap.parse_args()
    tarncomp = os.path.abspath(args.tarncomp)

    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        for size in args.sizes:
            folder = os.path.join(args.keep or tmp, f"lines-{size}")
            subprocess.run([sys.executable, os.path.join(HERE, "generate_programs.py"), str(size), folder],
                           check=True, stdout=subprocess.DEVNULL)
            row = {"size": size}
            for lang in ("tc", "tbas"):
                src = os.path.join(folder, f"prog.{lang}")
                seconds, kb = best_of([tarncomp, src], folder, args.runs)
                row[lang] = (count_lines(src), seconds, kb)
                if args.check:
                    subprocess.run([args.check, os.path.join(folder, "prog.bc")], check=True)
            src = os.path.join(folder, "prog.c")
            seconds, kb = best_of(["tcc", "-c", src, "-o", os.path.join(folder, "prog.o")], folder, args.runs)
            row["c"] = (count_lines(src), seconds, kb)
            rows.append(row)

    print(f"best of {args.runs} runs; peak memory = maximum resident set of the compiler process")
    print(f"{'lines':>7} {'compiler':<18} {'seconds':>9} {'lines/s':>11} {'vs tcc':>7} {'peak MB':>8}")
    for row in rows:
        tcc_rate = row["c"][0] / row["c"][1]
        for key, name in (("tc", "tarncomp TarnC"), ("tbas", "tarncomp TarnBasic"), ("c", "tcc C")):
            lines, seconds, kb = row[key]
            rate = lines / seconds
            print(f"{lines:>7} {name:<18} {seconds:>9.3f} {rate:>11,.0f} {rate / tcc_rate:>7.2f} {kb / 1024:>8.1f}")
    if len(rows) >= 2:
        small, large = rows[0], rows[-1]
        for key, name in (("tc", "TarnC"), ("tbas", "TarnBasic")):
            grow_lines = large[key][0] / small[key][0]
            grow_mem = large[key][2] / small[key][2]
            print(f"tarncomp {name}: program x{grow_lines:.1f}, peak memory x{grow_mem:.1f}")


if __name__ == "__main__":
    main()
