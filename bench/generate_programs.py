#!/usr/bin/env python3
"""Writes one large program three times, as TarnC, as TarnBasic and as plain C: the same
functions, each with a counted loop, a condition inside it, a pre-test loop, a multi-way
branch, a run of straight-line arithmetic and array reads and writes, and a main that calls
every function.

Usage: generate_programs.py LINES OUTDIR   (writes prog.tc, prog.tbas and prog.c)
The programs grow in whole functions until each has at least LINES lines.

A case table can name labels up to 65535 only, and the labels are numbered through the
whole program, so a switch must come before the compiler's 65536th label. A function
takes about 13 labels in about 48 lines: the programs stay valid up to MAX_LINES."""

import os
import sys

# Labels of one function (loops, branches, the switch and its cases) and its lines, measured
# on the TarnC program, with room to spare below the 65535 a case table can name.
MAX_LINES = 230000
STRAIGHT_LINES = 24


def straight_line(k, index, bit_and):
    """STRAIGHT_LINES statements without a branch: sums, products and masks of array
    elements, in the dialect's array index and bit-and notation."""
    lines = []
    for j in range(STRAIGHT_LINES // 3):
        a, b, c = (k + 3 * j) % 64, (k + 3 * j + 1) % 64, (k + 3 * j + 2) % 64
        lines.append(f"  s = s + {index(a)} * {(k + j) % 7 + 2}\n")
        lines.append(f"  {index(b)} = {index(c)} + s - {j + 1}\n")
        lines.append(f"  s = s - {bit_and(index(a), (k + j) % 15 + 1)}\n")
    return "".join(lines)


def c_statements(k):
    return straight_line(k, lambda i: f"data[{i}]", lambda x, m: f"({x} & {m})").replace("\n", ";\n")


def basic_statements(k):
    return straight_line(k, lambda i: f"data({i})", lambda x, m: f"({x} And {m})")


def tarnc_function(k):
    return f"""int f{k}(int n)
{{
  int i;
  int s;
  s = {k};
{c_statements(k)}  for (i = 0; i < n; i = i + 1) {{
    if (data[i & 63] > {k % 50}) {{
      s = s + data[(i + {k}) & 63] * 2;
    }} else {{
      s = s - i;
    }}
  }}
  while (s > 1000) {{
    s = s / 2;
  }}
  switch (s & 3) {{
    case 0: data[{k % 64}] = s; break;
    case 1: s = s + 1; break;
    default: s = s - 1;
  }}
  return s;
}}
"""


def tarnbasic_function(k):
    return f"""Sub f{k}(n As Integer) As Integer
  Dim i As Integer
  Dim s As Integer
  s = {k}
{basic_statements(k)}  For i = 0 To n - 1
    If data(i And 63) > {k % 50} Then
      s = s + data((i + {k}) And 63) * 2
    Else
      s = s - i
    End If
  Next
  Do While s > 1000
    s = s / 2
  End While
  Select Case s And 3
    Case 0
      data({k % 64}) = s
    Case 1
      s = s + 1
    Else
      s = s - 1
  End Select
  Return s
End Sub
"""


HEADERS = {
    "tc": '#pragma Chip "ORSKA"\n#pragma IPLen "4096"\n#pragma Language "TarnC" "null"\nint data[64];\n',
    "tbas": '#pragma Chip "ORSKA"\n#pragma IPLen "4096"\n#pragma Language "TarnBasic" "null"\nDim data(64) As Integer\n',
    "c": "int data[64];\n",
}
FUNCTIONS = {"tc": tarnc_function, "tbas": tarnbasic_function, "c": tarnc_function}


def main_function(lang, count):
    if lang == "tbas":
        calls = "".join(f"  t = t + f{k}(10)\n" for k in range(count))
        return f"Sub main()\n  Dim t As Integer\n  t = 0\n{calls}End Sub\n"
    calls = "".join(f"  t = t + f{k}(10);\n" for k in range(count))
    head = "int main(void)" if lang == "c" else "void main(void)"
    tail = "  return t;\n" if lang == "c" else ""
    return f"{head}\n{{\n  int t;\n  t = 0;\n{calls}{tail}}}\n"


def program(lang, count):
    return HEADERS[lang] + "".join(FUNCTIONS[lang](k) for k in range(count)) + main_function(lang, count)


def functions_for(lines):
    """Smallest function count whose programs all reach the given number of lines."""
    count = 1
    while min(program(lang, count).count("\n") for lang in HEADERS) < lines:
        per_function = max(1, program("c", count).count("\n") // count)
        missing = lines - min(program(lang, count).count("\n") for lang in HEADERS)
        count += max(1, missing // (per_function + 1))
    return count


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    lines, outdir = int(sys.argv[1]), sys.argv[2]
    if lines > MAX_LINES:
        sys.exit(f"at most {MAX_LINES} lines: a switch further on would need a case label above 65535")
    os.makedirs(outdir, exist_ok=True)
    count = functions_for(lines)
    for lang in HEADERS:
        with open(os.path.join(outdir, f"prog.{lang}"), "w") as f:
            f.write(program(lang, count))
    print(count)


if __name__ == "__main__":
    main()
