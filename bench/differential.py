#!/usr/bin/env python3
"""Differential check of two tarncomp builds (run by hand, not a test).

Compiles one corpus with both binaries and compares, input by input, the exit status, the
standard output, the standard error and every file the compiler leaves in its work folder,
byte for byte. Use it around a change that must not change any decision of the compiler:
build the base commit in a separate folder (see --help) and the change in another.

The corpus:
  - every *.tc and *.tbas file of the repository (end-to-end cases, fuzz seeds, examples),
  - the source fragments written as string literals in the compiler's unit tests, each as
    TarnC and, when it looks like TarnBasic, behind a TarnBasic Language line,
  - the bench programs of bench/generate_programs.py at the sizes of --bench-lines,
  - --mutants mutants of each of them (most of them erroneous): tokens deleted, doubled,
    swapped or replaced by keywords, operators and numbers of both dialects, lines deleted or
    doubled, the text cut short, deep nesting inserted.
Every input is compiled once plainly and, for every eighth one, also with -stat -debg.

Usage:
  git worktree add /tmp/base <base commit>      (or: git archive <commit> | tar -x -C /tmp/base)
  cmake -S /tmp/base -B /tmp/base/build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \\
        -DTARN_BUILD_IDE=OFF && cmake --build /tmp/base/build --target tarncomp
  bench/differential.py --before /tmp/base/build/compiler/tarncomp \\
                        --after build-bench/compiler/tarncomp [--mutants 10] [--jobs 6]
Exit status 0 when no input differs, 1 otherwise; --keep DIR keeps every differing input.
"""

import argparse
import concurrent.futures
import hashlib
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Folders of unit tests whose string literals hold compiler input.
FRAGMENT_FOLDERS = ["tests/compiler", "tests/tarnc", "tests/tarnbasic", "tests/codegen",
                    "tests/linker", "tests/decl", "tests/stress", "tests/support"]
TBAS_HEADER = '#pragma Language "TarnBasic" "null"\n'

TC_WORDS = ("int char long byte word dword float ptr void signed unsigned static flash extern "
            "struct union typedef if else while do for switch case default break continue "
            "return goto sizeof true false __LINE__ __FILE__ __FUNCTION__ opc asm line xline "
            "pragma thread").split()
TBAS_WORDS = ("Dim Static Flash As Sub End If Then Else ElseIf Do While Loop For To Step Next "
              "Select Case Exit Return Goto Lab And Or Xor Not Mod ByRef ByVal Integer Byte "
              "Char Word Long ULong UInteger Single Pointer Structure Union Typedef SizeOf "
              "True False Opc Asm").split()
PUNCTUATION = ("( ) { } [ ] [] ; : , . ? = == != < <= > >= << >> <<= >>= <> + - * / % & | ^ ~ "
               "! && || ++ -- += -= *= /= &= |= ^= %= :: $ # ... ' _ \\ ` @ \n").split(" ")
NUMBERS = ["0", "1", "7", "12", "255", "65535", "65536", "99999999999", "1.5", "1.", "1.e",
           "1e3", "1E+", "2e-2", "3f", "4F", "5.5f", "08", "0x1F", "0X", "0x", "0b101", "0b",
           "0B2", "&H1F", "&H", "&", "7u", "7UL", "7L", "9lu", "1..2", "12.34.56", "'a'", "'\\n'",
           "''", '"s"', '"a\\"b"', '"open', '&"c"', "0.0", "1e", "1ee2"]

TOKEN = re.compile(r'\s+|[A-Za-z_][A-Za-z_0-9]*|[0-9][A-Za-z_0-9.]*|"(?:[^"\\\n]|\\.)*"?|'
                   r"'[^'\n]*'?|<<=|>>=|\.\.\.|[-+*/%&|^=!<>]=|&&|\|\||\+\+|--|<<|>>|<>|::|.",
                   re.S)


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode("latin-1")


def looks_basic(text):
    return bool(re.search(r"\b(End Sub|Dim |As (Integer|Byte|Word|Long|Single)|End If|Next)\b",
                          text))


def cpp_fragments(path):
    """The string literals of a C++ file, adjacent literals joined, escapes decoded."""
    text = read_text(path)
    pieces = []
    raw = re.compile(r'R"([^(\s]*)\((.*?)\)\1"', re.S)
    for m in raw.finditer(text):
        pieces.append(m.group(2))
    text = raw.sub('""', text)
    group = re.compile(r'"(?:[^"\\\n]|\\.)*"(?:\s*"(?:[^"\\\n]|\\.)*")*')
    part = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
    for m in group.finditer(text):
        start = m.start()
        if start > 0 and (text[start - 1] == "'" or text[start - 1].isalnum()):
            continue
        joined = "".join(p.group(1) for p in part.finditer(m.group(0)))
        pieces.append(decode_escapes(joined))
    return [p for p in pieces if len(p) >= 6 and re.search(r"[;\n(=]", p)]


def decode_escapes(s):
    simple = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "'": "'", "\\": "\\", "0": "\0",
              "a": "\a", "b": "\b", "f": "\f", "v": "\v", "?": "?"}

    def one(m):
        e = m.group(1)
        if e[0] == "x":
            return chr(int(e[1:], 16) & 0xFF)
        if e[0] in "01234567" and len(e) > 1:
            return chr(int(e, 8) & 0xFF)
        return simple.get(e, e)

    return re.sub(r"\\(x[0-9A-Fa-f]{1,2}|[0-7]{1,3}|.)", one, s)


def collect_sources(bench_lines, work):
    """(name, extension, text) of every input before mutation, without duplicates."""
    sources = []
    skip = {"build", ".git"}
    for base, dirs, files in os.walk(ROOT):
        dirs[:] = sorted(d for d in dirs if not d.startswith("build") and d not in skip)
        for f in sorted(files):
            if f.endswith(".tc") or f.endswith(".tbas"):
                path = os.path.join(base, f)
                ext = "tbas" if f.endswith(".tbas") else "tc"
                sources.append((os.path.relpath(path, ROOT), ext, read_text(path)))
    for folder in FRAGMENT_FOLDERS:
        full = os.path.join(ROOT, folder)
        if not os.path.isdir(full):
            continue
        for base, _, files in os.walk(full):
            for f in sorted(files):
                if not f.endswith(".cpp"):
                    continue
                path = os.path.join(base, f)
                rel = os.path.relpath(path, ROOT)
                for i, frag in enumerate(cpp_fragments(path)):
                    sources.append(("%s#%d" % (rel, i), "tc", frag))
                    if "tarnbasic" in rel or looks_basic(frag):
                        sources.append(("%s#%d.bas" % (rel, i), "tbas", TBAS_HEADER + frag))
    gen = os.path.join(ROOT, "bench", "generate_programs.py")
    for lines in bench_lines:
        out = os.path.join(work, "bench-%d" % lines)
        os.makedirs(out, exist_ok=True)
        subprocess.run([sys.executable, gen, str(lines), out], check=True,
                       stdout=subprocess.DEVNULL)
        for ext in ("tc", "tbas"):
            sources.append(("bench %d.%s" % (lines, ext), ext,
                            read_text(os.path.join(out, "prog." + ext))))
    seen = set()
    unique = []
    for name, ext, text in sources:
        key = hashlib.sha1((ext + "\0" + text).encode("latin-1", "replace")).digest()
        if key not in seen:
            seen.add(key)
            unique.append((name, ext, text))
    return unique


def mutate(text, rng):
    tokens = TOKEN.findall(text)
    solid = [i for i, t in enumerate(tokens) if not t.isspace()]
    kind = rng.randrange(11)
    if not solid or kind == 0:
        # cut short
        return text[:rng.randrange(len(text) + 1)]
    i = rng.choice(solid)
    pool = rng.choice([TC_WORDS, TBAS_WORDS, PUNCTUATION, NUMBERS, [tokens[rng.choice(solid)]]])
    if kind == 1:
        tokens[i] = ""
    elif kind == 2:
        tokens[i] = tokens[i] + " " + tokens[i]
    elif kind == 3:
        tokens[i] = rng.choice(pool)
    elif kind == 4:
        tokens[i] = rng.choice(pool) + " " + tokens[i]
    elif kind == 5:
        j = rng.choice(solid)
        tokens[i], tokens[j] = tokens[j], tokens[i]
    elif kind == 6:
        tokens[i] = rng.choice(NUMBERS)
    elif kind == 7:
        # glue a number form onto a token (the number rules' look-ahead)
        tokens[i] = tokens[i] + rng.choice(NUMBERS)
    elif kind == 8:
        # deep nesting around a token, near the parsers' nesting limits
        depth = rng.choice([3, 60, 250, 255, 256, 257, 300])
        opener = rng.choice(["(", "-", "!", "+", "Not "])
        tokens[i] = opener * depth + tokens[i] + (")" * depth if opener == "(" else "")
    else:
        lines = text.split("\n")
        k = rng.randrange(len(lines))
        if kind == 9:
            del lines[k]
        else:
            lines.insert(k, lines[rng.randrange(len(lines))])
        return "\n".join(lines)
    return "".join(tokens)


def run_one(binary, work, ext, data, args):
    os.makedirs(work)
    src = "prog." + ext
    with open(os.path.join(work, src), "wb") as f:
        f.write(data)
    try:
        p = subprocess.run([binary] + args + [src], cwd=work, capture_output=True, timeout=120)
        result = [("exit", str(p.returncode).encode()), ("stdout", p.stdout),
                  ("stderr", p.stderr)]
    except subprocess.TimeoutExpired:
        result = [("exit", b"timeout")]
    for f in sorted(os.listdir(work)):
        with open(os.path.join(work, f), "rb") as h:
            result.append(("file " + f, h.read()))
    shutil.rmtree(work)
    return result


def compare(job):
    index, name, ext, data, args, before, after, tmp = job
    a = run_one(before, os.path.join(tmp, "b%d" % index), ext, data, args)
    b = run_one(after, os.path.join(tmp, "a%d" % index), ext, data, args)
    if a == b:
        return None
    da, db = dict(a), dict(b)
    differing = sorted(k for k in set(da) | set(db) if da.get(k) != db.get(k))
    return index, name, ext, data, args, differing


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--before", required=True, help="tarncomp of the base")
    ap.add_argument("--after", required=True, help="tarncomp of the change")
    ap.add_argument("--mutants", type=int, default=10, help="mutants per source (10)")
    ap.add_argument("--seed", type=int, default=1, help="seed of the mutations (1)")
    ap.add_argument("--jobs", type=int, default=6, help="parallel compilations (6)")
    ap.add_argument("--bench-lines", type=int, nargs="*", default=[2000, 50000],
                    help="sizes of the bench programs (2000 50000)")
    ap.add_argument("--keep", help="folder that receives every differing input")
    opts = ap.parse_args()
    before = os.path.abspath(opts.before)
    after = os.path.abspath(opts.after)

    tmp = tempfile.mkdtemp(prefix="tarn-diff-")
    try:
        sources = collect_sources(opts.bench_lines, tmp)
        rng = random.Random(opts.seed)
        inputs = []
        for name, ext, text in sources:
            inputs.append((name, ext, text))
            # Large programs get few mutants: each costs a whole compilation.
            count = opts.mutants if len(text) < 100000 else min(opts.mutants, 2)
            for m in range(count):
                inputs.append(("%s~%d" % (name, m), ext, mutate(text, rng)))
        jobs = []
        for i, (name, ext, text) in enumerate(inputs):
            data = text.encode("latin-1", "replace")
            jobs.append((len(jobs), name, ext, data, [], before, after, tmp))
            if i % 8 == 0:
                jobs.append((len(jobs), name, ext, data, ["-stat", "-debg"], before, after,
                             tmp))
        print("%d sources, %d inputs, %d compilations per binary" %
              (len(sources), len(inputs), len(jobs)), flush=True)
        failures = []
        with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
            for done, outcome in enumerate(pool.map(compare, jobs), 1):
                if outcome:
                    failures.append(outcome)
                    print("DIFFERS: %s (%s) %s: %s" % (outcome[1], outcome[2],
                                                       " ".join(outcome[4]),
                                                       ", ".join(outcome[5])), flush=True)
                if done % 2000 == 0:
                    print("%d/%d compared" % (done, len(jobs)), flush=True)
        if opts.keep and failures:
            os.makedirs(opts.keep, exist_ok=True)
            for index, name, ext, data, args, _ in failures:
                with open(os.path.join(opts.keep, "%d.%s" % (index, ext)), "wb") as f:
                    f.write(data)
        print("%d compilations compared, %d differ" % (len(jobs), len(failures)))
        return 1 if failures else 0
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
