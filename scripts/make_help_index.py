#!/usr/bin/env python3
"""Writes the generated parts of the help in ide/help/Tarnis-Pro-Eng and Tarnis-Pro-Ger.

keywords.txt  the keyword index Context Help reads: the fixed topics, then every keyword of both
              lexers, every directive and predefined name, every library routine and constant
keywords.html the keyword index page
library.html  the page that lists the library routines and constants

The words come from ide/editor/syntax/word_lists.cpp, so run this again after the lists change
(the help tests say when a word has no page).  Usage: scripts/make_help_index.py
"""
import html
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = open(os.path.join(ROOT, "ide/editor/syntax/word_lists.cpp"), encoding="utf-8").read()


def words(name):
    body = re.search(r"const char\* const " + name + r"\[\] = \{(.*?)\};", SOURCE, re.S).group(1)
    return re.findall(r'"((?:[^"\\]|\\.)*)"', body)


STYLE = ("<style>\n"
         "body { font-family: sans-serif; margin: 12px; }\n"
         "h1, h2 { color: #1a4d80; }\n"
         "pre { background-color: #eef2f6; font-family: monospace; }\n"
         "th { background-color: #dde6ef; text-align: left; }\n"
         "</style>")
TABLE = '<table border="1" cellspacing="0" cellpadding="3">'


TB = words("kTarnBasicKeywords")
TC = words("kTarnCKeywords")
LEXER_LIB = words("kLibraryNames")
NOT_ON_1_TO_3 = {w.lower() for w in words("kNotOnModels1To3")}
ONLY_ON_1_TO_3 = words("kOnlyOnModels1To3")
MODEL_4 = words("kList4")
CONSTANTS_1_TO_3 = words("kList3")
CONSTANTS_4 = words("kList5")

# Keyword -> page#anchor; the TarnC words the lexer does not list but the parser reads are added.
TC_PAGES = {
    "break": "tc_statements.html#jumps", "continue": "tc_statements.html#jumps",
    "goto": "tc_statements.html#jumps", "return": "tc_statements.html#jumps",
    "case": "tc_statements.html#switch", "default": "tc_statements.html#switch",
    "switch": "tc_statements.html#switch", "do": "tc_statements.html#do",
    "while": "tc_statements.html#while", "for": "tc_statements.html#for",
    "if": "tc_statements.html#if", "else": "tc_statements.html#if",
    "byte": "tc_types.html#types", "char": "tc_types.html#types", "dword": "tc_types.html#types",
    "float": "tc_types.html#types", "int": "tc_types.html#types", "long": "tc_types.html#types",
    "signed": "tc_types.html#types", "unsigned": "tc_types.html#types",
    "void": "tc_types.html#types", "word": "tc_types.html#types", "ptr": "tc_types.html#types",
    "static": "tc_types.html#declarations", "flash": "tc_types.html#flash",
    "struct": "tc_types.html#structs", "union": "tc_types.html#structs",
    "typedef": "tc_types.html#structs", "true": "tc_types.html#literals",
    "false": "tc_types.html#literals", "sizeof": "tc_operators.html#sizeof",
    "extern": "tc_functions.html#functions", "opc": "tc_functions.html#bindings",
    "asm": "tc_functions.html#bindings", "$opc": "tc_functions.html#bindings",
    "$asm": "tc_functions.html#bindings",
}
TB_PAGES = {
    "And": "tb_operators.html#operators", "Or": "tb_operators.html#operators",
    "Xor": "tb_operators.html#operators", "Not": "tb_operators.html#operators",
    "Mod": "tb_operators.html#operators", "SizeOf": "tb_operators.html#operators",
    "As": "tb_types.html#dim", "Dim": "tb_types.html#dim", "Static": "tb_types.html#dim",
    "Flash": "tb_types.html#flash", "Structure": "tb_types.html#structure",
    "Union": "tb_types.html#structure", "Typedef": "tb_types.html#structure",
    "Byte": "tb_types.html#types", "Char": "tb_types.html#types", "Integer": "tb_types.html#types",
    "Long": "tb_types.html#types", "Single": "tb_types.html#types",
    "UInteger": "tb_types.html#types", "ULong": "tb_types.html#types",
    "Word": "tb_types.html#types", "Pointer": "tb_types.html#types",
    "True": "tb_types.html#literals", "False": "tb_types.html#literals",
    "If": "tb_statements.html#if", "Then": "tb_statements.html#if",
    "Else": "tb_statements.html#if", "ElseIf": "tb_statements.html#if",
    "End": "tb_statements.html#if", "Do": "tb_statements.html#do",
    "Loop": "tb_statements.html#do", "While": "tb_statements.html#do",
    "For": "tb_statements.html#for", "To": "tb_statements.html#for",
    "Step": "tb_statements.html#for", "Next": "tb_statements.html#for",
    "Select": "tb_statements.html#select", "Case": "tb_statements.html#select",
    "Switch": "tb_statements.html#select", "Exit": "tb_statements.html#jumps",
    "Goto": "tb_statements.html#jumps", "Lab": "tb_statements.html#jumps",
    "Return": "tb_statements.html#jumps", "Sub": "tb_subs.html#sub",
    "ByRef": "tb_subs.html#sub", "ByVal": "tb_subs.html#sub", "Opc": "tb_subs.html#bindings",
    "Asm": "tb_subs.html#bindings", "$Opc": "tb_subs.html#bindings",
    "$Asm": "tb_subs.html#bindings",
}
# Directives, pragma names and predefined names: one page for both dialects.
PREPROCESSOR = {
    "#include": "include", "#define": "define", "#undef": "define", "#ifdef": "conditions",
    "#ifndef": "conditions", "#if": "conditions", "#elif": "conditions", "#else": "conditions",
    "#endif": "conditions", "#pragma": "pragma", "#thread": "thread", "#line": "markers",
    "#xline": "markers", "Chip": "pragma", "IPLen": "pragma", "IPCS": "pragma",
    "Options": "pragma", "CompLang": "pragma", "Language": "pragma", "Warning": "pragma",
    "Error": "pragma", "Message": "pragma", "TARNC": "predefined", "BASIC": "predefined",
    "KALDO": "predefined", "VIRNA": "predefined", "VIRNANET": "predefined",
    "ORSKA": "predefined", "VIRNA_ARCH": "predefined", "CANBUS_SUPP": "predefined",
    "DEBUG": "predefined", "MAPFILE": "predefined", "__DATE__": "predefined",
    "__TIME__": "predefined", "__LINE__": "predefined", "__FILE__": "predefined",
    "__FUNCTION__": "predefined",
}

# The fixed topics of each language (the commands of the Help menu ask for them).
TOPICS = {
    "Eng": [("ASCII", "ascii.html"), ("LCD Matrix", "lcd_matrix.html"),
            ("Pin Assignment Kaldo", "pins_kaldo.html"), ("Pin Assignment Virna", "pins_virna.html"),
            ("Pin Assignment VirnaNet", "pins_virnanet.html"),
            ("Pin Assignment ORSKA", "pins_orska.html")],
    "Ger": [("ASCII", "ascii.html"), ("LCD Matrix", "lcd_matrix.html"),
            ("Pinzuordnung Kaldo", "pins_kaldo.html"), ("Pinzuordnung Virna", "pins_virna.html"),
            ("Pinzuordnung VirnaNet", "pins_virnanet.html"),
            ("Pinzuordnung ORSKA", "pins_orska.html")],
}

TEXT = {
    "Eng": {
        "index_title": "Keyword index", "topics": "Topics", "tc": "TarnC keywords",
        "tb": "TarnBasic keywords", "pre": "Directives, pragmas and predefined names",
        "lib": "Library routines", "back": "Back to the contents",
        "lib_title": "Library routines",
        "lib_intro": (
            "<p>The module's interpreter brings the library routines. A program declares each "
            "routine it calls with its number: <code>$opc(n)</code> in TarnC, "
            "<code>$Opc(n)</code> in TarnBasic (see <a href=\"tc_functions.html#bindings\">TarnC "
            "functions</a> and <a href=\"tb_subs.html#bindings\">TarnBasic Subs</a>). The numbers "
            "come with the module's interpreter: its library files hold the declarations; put them "
            "into the <code>Libraries</code> folder and check them in the project's libraries. "
            "This help names the routines only; their numbers, parameters and results are those "
            "of the library files.</p>\n"
            "<p>Models: K = Kaldo, V = Virna, N = VirnaNet, O = ORSKA. The editor completes the "
            "routines of the project's model and highlights all of them.</p>\n"),
        "example": (
            "<h2>Example</h2>\n<p>A routine declared with the number its library file gives (21 stands "
            "for that number here).</p>\n"),
        "name": "Routine", "models": "Models", "none": "highlighted only",
        "group": "Group", "routines": "Routines", "constants": "Constants",
        "constants_intro": (
            "<p>The library files also define the constants that go with the routines; the "
            "editor completes those of the project's model.</p>\n"),
    },
    "Ger": {
        "index_title": "Stichwortverzeichnis", "topics": "Themen", "tc": "TarnC-Schlüsselwörter",
        "tb": "TarnBasic-Schlüsselwörter", "pre": "Direktiven, Pragmas und vordefinierte Namen",
        "lib": "Bibliotheksroutinen", "back": "Zurück zum Inhalt",
        "lib_title": "Bibliotheksroutinen",
        "lib_intro": (
            "<p>Die Bibliotheksroutinen bringt der Interpreter des Moduls mit. Ein Programm "
            "deklariert jede Routine, die es aufruft, mit ihrer Nummer: <code>$opc(n)</code> in "
            "TarnC, <code>$Opc(n)</code> in TarnBasic (siehe <a "
            "href=\"tc_functions.html#bindings\">TarnC-Funktionen</a> und <a "
            "href=\"tb_subs.html#bindings\">TarnBasic-Subs</a>). Die Nummern kommen mit dem "
            "Interpreter des Moduls: seine Bibliotheksdateien enthalten die Deklarationen; legen "
            "Sie sie in den Ordner <code>Libraries</code> und haken Sie sie in den Bibliotheken "
            "des Projekts an. Diese Hilfe nennt nur die Namen; Nummern, Parameter und Ergebnisse "
            "stehen in den Bibliotheksdateien.</p>\n"
            "<p>Modelle: K = Kaldo, V = Virna, N = VirnaNet, O = ORSKA. Der Editor ergänzt die "
            "Routinen des Projektmodells und hebt alle hervor.</p>\n"),
        "example": (
            "<h2>Beispiel</h2>\n<p>Eine Routine, deklariert mit der Nummer aus ihrer Bibliotheksdatei (21 "
            "steht hier für diese Nummer).</p>\n"),
        "name": "Routine", "models": "Modelle", "none": "nur hervorgehoben",
        "group": "Gruppe", "routines": "Routinen", "constants": "Konstanten",
        "constants_intro": (
            "<p>Die Bibliotheksdateien definieren auch die Konstanten, die zu den Routinen "
            "gehören; der Editor ergänzt die des Projektmodells.</p>\n"),
    },
}

LIB_EXAMPLE = """void Msg_WriteInt $opc(21) (int value);

void main(void)
{
    Msg_WriteInt(42);
}
"""


def library_routines():
    """(name, models) for every routine name, in the lexer's spelling where it has one."""
    on_1_to_3 = {w.lower() for w in LEXER_LIB if w.lower() not in NOT_ON_1_TO_3}
    on_1_to_3 |= {w.lower() for w in ONLY_ON_1_TO_3}
    on_4 = {w.lower() for w in MODEL_4}
    names = {}
    for w in LEXER_LIB + ONLY_ON_1_TO_3 + MODEL_4:
        names.setdefault(w.lower(), w)
    out = []
    for key, name in names.items():
        models = ("KVN" if key in on_1_to_3 else "") + ("O" if key in on_4 else "")
        out.append((name, models))
    return sorted(out, key=lambda e: e[0].lower())


def library_constants():
    """(name, models) for every constant of the completion lists, as typed: without the
    blanks and the parenthesis part that some stored entries carry."""
    def typed(word):
        return word.strip().split("(")[0]
    on_1_to_3 = {typed(w).lower() for w in CONSTANTS_1_TO_3}
    on_4 = {typed(w).lower() for w in CONSTANTS_4}
    names = {}
    for w in CONSTANTS_1_TO_3 + CONSTANTS_4:
        names.setdefault(typed(w).lower(), typed(w))
    out = []
    for key, name in names.items():
        models = ("KVN" if key in on_1_to_3 else "") + ("O" if key in on_4 else "")
        out.append((name, models))
    return sorted(out, key=lambda e: e[0].lower())


def group_of(name):
    return name.split("_")[0] if "_" in name else "-"


def anchor(group):
    return "misc" if group == "-" else group.lower()


def constant_anchor(name):
    return "const_" + anchor(group_of(name))


def keyword_lines(lang):
    lines = ["# keyword=page: Context Help and the Help menu open these pages; a word that is not",
             "# here opens keywords.html. \"tc:\" and \"tbas:\" entries count only in that dialect.",
             "# Written by scripts/make_help_index.py."]
    lines += [f"{k}={p}" for k, p in TOPICS[lang]]
    for word in sorted(set(TC) | set(TC_PAGES)):
        lines.append(f"tc:{word}={TC_PAGES[word]}")
    for word in sorted(set(TB) | set(TB_PAGES)):
        lines.append(f"tbas:{word}={TB_PAGES[word]}")
    # For a file of neither dialect: TarnC's meaning first, then TarnBasic's.
    seen = set()
    for table in (TC_PAGES, TB_PAGES):
        for word in sorted(table):
            if word.lower() not in seen:
                seen.add(word.lower())
                lines.append(f"{word}={table[word]}")
    for word in sorted(PREPROCESSOR):
        lines.append(f"{word}=preprocessor.html#{PREPROCESSOR[word]}")
    for name, _ in library_routines():
        lines.append(f"{name}=library.html#{anchor(group_of(name))}")
    for name, _ in library_constants():
        lines.append(f"{name}=library.html#{constant_anchor(name)}")
    return lines


def page(lang, title, body):
    code = "en" if lang == "Eng" else "de"
    return (f"<!DOCTYPE html>\n<html lang=\"{code}\">\n<head><meta charset=\"utf-8\">"
            f"<title>{title}</title>\n{STYLE}</head>\n"
            f"<body>\n<h1>{title}</h1>\n{body}</body>\n</html>\n")


def keyword_page(lang):
    t = TEXT[lang]
    body = ""

    def section(title, entries):
        items = ", ".join(f"<a href=\"{p}\">{html.escape(k)}</a>" for k, p in entries)
        return f"<h2>{title}</h2>\n<p>{items}</p>\n"

    body += section(t["topics"], TOPICS[lang])
    body += section(t["tc"], [(w, TC_PAGES[w]) for w in sorted(set(TC) | set(TC_PAGES))])
    body += section(t["tb"], [(w, TB_PAGES[w]) for w in sorted(set(TB) | set(TB_PAGES),
                                                              key=str.lower)])
    body += section(t["pre"], [(w, "preprocessor.html#" + PREPROCESSOR[w])
                               for w in sorted(PREPROCESSOR, key=str.lower)])
    body += section(t["lib"], [(n, "library.html#" + anchor(group_of(n)))
                               for n, _ in library_routines()])
    body += section(t["constants"], [(n, "library.html#" + constant_anchor(n))
                                     for n, _ in library_constants()])
    body += f"<p><a href=\"index.html\">{t['back']}</a></p>\n"
    return page(lang, t["index_title"], body)


def group_table(t, title, entries, anchor_of):
    """A table of names grouped by the part before the first underscore."""
    groups = {}
    for name, models in entries:
        groups.setdefault(group_of(name), []).append((name, models))
    body = f"<h2>{title}</h2>\n{TABLE}\n"
    body += f"<tr><th>{t['group']}</th><th>{t['name']} ({t['models']})</th></tr>\n"
    for group in sorted(groups, key=lambda g: (g == "-", g.lower())):
        cells = ", ".join(f"{html.escape(n)} ({m or t['none']})" for n, m in groups[group])
        label = "&nbsp;" if group == "-" else group
        body += f"<tr><td><a id=\"{anchor_of(group)}\"></a>{label}</td><td>{cells}</td></tr>\n"
    return body + "</table>\n"


def library_page(lang):
    t = TEXT[lang]
    body = t["lib_intro"] + t["example"]
    body += "<pre class=\"tc\">" + html.escape(LIB_EXAMPLE) + "</pre>\n"
    body += group_table(t, t["routines"], library_routines(), anchor)
    body += t["constants_intro"]
    body += group_table(t, t["constants"], library_constants(), lambda g: "const_" + anchor(g))
    body += f"<p><a href=\"index.html\">{t['back']}</a></p>\n"
    return page(lang, t["lib_title"], body)


def main():
    for lang in ("Eng", "Ger"):
        folder = os.path.join(ROOT, "ide/help/Tarnis-Pro-" + lang)
        with open(os.path.join(folder, "keywords.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(keyword_lines(lang)) + "\n")
        with open(os.path.join(folder, "keywords.html"), "w", encoding="utf-8") as f:
            f.write(keyword_page(lang))
        with open(os.path.join(folder, "library.html"), "w", encoding="utf-8") as f:
            f.write(library_page(lang))


if __name__ == "__main__":
    main()
