/*
 * Holds the build's messages in German and English and turns one of them into a finished line.
 * BuildText looks the key up in the one shared table, in the language asked for, then copies the
 * text and fills its places from left to right. Arguments arrive as strings, so numbers are
 * already formatted when they get here, and the letter after "%" does not change how a value
 * appears. Callers are bound to the table by the key and by the order of a text's places.
 */
#include "build_texts.hpp"

namespace tarn::build {

namespace {

// An entry is a key, then the German text, then the English one. One argument list serves both
// languages, so where both texts are filled in, their places must agree in number and order:
// BUILD_INCLUDE_TOO_DEEP takes file, line, included name and depth in either language. Adding,
// dropping or swapping a place changes what callers have to pass. BUILD_SOURCE_FAULT has places
// for file, line and column and a last one for the fault, while texts such as BUILD_OPEN_COMMENT
// name no position themselves.
const LangEntry kBuildTexts[] = {
    {"IDS_5", "Bytecode zu groß für Assembler Aufruf", "Bytecode too large Assembler Execution"},
    {"IDS_56", "Keine Dateien mit Endung .tc, .tpas oder .tbas im Projekt",
     "No files of type .tc, .tpas or .tbas in project."},
    {"IDS_57",
     "Nicht alle Projektdateien wurden gespeichert. Sollen vor dem Kompilieren alle Dateien "
     "gesichert werden?",
     "Not all project files has been saved. Save all files before compile?"},
    {"IDS_58", "Linker Warnung: Keine Assembler Aufrufe", "Linker Warning: No Assembler calls"},
    {"IDS_66", "Interpreter Code %s existiert nicht", "Interpreter Code %s does not exist"},
    {"IDS_70", "Starte AVRA Assembler", "Starting AVRA Assembler"},
    {"IDS_77", "Kann Assembler nicht ausführen - Error: %d",
     "Cannot execute Assembler - Error: %d"},
    {"IDS_79", "Linker Fehler: Kann Assembler Hex Datei nicht lesen",
     "Linker Error: Cannot  read Assembler Hex file"},
    {"IDS_80", "Linker Fehler: Assembler Hex Datei fehlerhaft",
     "Linker Error: Assembler Hex file corrupt"},
    {"IDS_83", "Linker Fehler: Assembler MAP Datei fehlt",
     "Linker Error: Assembler map file missing"},
    {"IDS_85", "Linker Fehler: Kann Bytecode nicht schreiben",
     "Linker Error: Cannot write bytecode"},
    {"IDS_86", "Linken der Assembler Adressen erfolgreich",
     "linking of assembler instructions successful"},
    {"IDS_90", "Übersetze Projekt %s", "Compiling Project %s"},
    {"IDS_94", "Kann Preprozessor nicht ausführen - %d", "cannot execute Preprocessor- %d"},
    // The English text names the routine as the German one does.
    {"IDS_98", "Linker Fehler: Aufruf von %s nicht in map Datei",
     "Linker Error: call of %s not in map file"},
    {"IDS_100", "Kann Compiler nicht ausführen - %d", "cannot execute Compiler - %d"},
    {"IDS_148", "Datei %s existiert nicht", "file %s does not exist"},
    {"IDS_171", "Bytecode Datei %s existiert nicht", "Bytecode FIle %s does not exist"},
    {"IDS_178", "Tarnis Pro Compiler", ""},
    // Texts of this system's own checks.
    {"BUILD_BAD_PATH", "Pfad %s kann nicht übersetzt werden (enthält \" oder einen Zeilenumbruch)",
     "Path %s cannot be compiled (it holds \" or a line break)"},
    {"BUILD_BAD_NAME", "Projektname %s ist kein einfacher Dateiname",
     "Project name %s is no plain file name"},
    {"BUILD_BAD_CHIP",
     "Der Prozessor des Projekts (PrjChip %d) ist keiner der Prozessoren 1 bis 4: unter Projekt > "
     "Optionen einen wählen",
     "The project's processor (PrjChip %d) is none of the processors 1 to 4: choose one under "
     "Project > Options"},
    {"BUILD_FILE_AT_OUTPUT_NAME",
     "%s gehört zum Projekt, trägt aber den Namen einer Datei, die die Übersetzung schreibt: bitte "
     "umbenennen",
     "%s is a file of the project but bears the name of a file the build writes: rename it"},
    {"BUILD_ASM_OUTPUT_CUT", "%s konnte %s nicht ganz schreiben: %s",
     "%s could not write %s whole: %s"},
    {"BUILD_FILE_ENDS_EARLY", "die Datei endet vor ihrer letzten Zeile",
     "the file ends before its last line"},
    {"BUILD_WRITE_FAILED", "Kann Datei %s nicht schreiben: %s", "Cannot write file %s: %s"},
    {"BUILD_TOOL_NOT_FOUND", "%s nicht gefunden (gesucht in: %s)", "%s not found (searched: %s)"},
    {"BUILD_TOOL_NOT_STARTED", "%s kann nicht gestartet werden: %s", "%s cannot be started: %s"},
    {"BUILD_KILLED", "%s wurde abgebrochen: %s", "%s was stopped: %s"},
    {"BUILD_STOPPED", "Übersetzung abgebrochen: %s beendet", "Build stopped: %s ended"},
    {"BUILD_STOP_TO_CLOSE",
     "Eine Übersetzung läuft noch. Soll sie abgebrochen und die IDE geschlossen werden?",
     "A build is still running. Stop it and close the IDE?"},
    {"BUILD_EXCEPTION", "Die Übersetzung ist an einem internen Fehler gescheitert: %s",
     "The build failed with an internal error: %s"},
    {"BUILD_STATUS", "Compiler beendet mit Status %d", "Compiler ended with status %d"},
    {"BUILD_BC_DELETED", "Bytecode %s gelöscht: Assembler Code nicht gelinkt",
     "Bytecode %s deleted: assembler code not linked"},
    {"BUILD_LINK_REFUSED",
     "%s ist ein symbolischer Link: die Übersetzung schreibt nicht durch Links",
     "%s is a symbolic link: the build does not write through links"},
    {"BUILD_WAITING", "Warte auf eine andere Übersetzung von %s in %s",
     "Waiting for another build of %s in %s"},
    {"BUILD_SOURCE_MISSING", "Quelldatei %s existiert nicht", "Source file %s does not exist"},
    {"BUILD_SOURCE_TOO_LARGE",
     "Quelldatei %s ist %s Bytes groß; Dateien über %s Bytes werden nicht übersetzt",
     "Source file %s is %s bytes large; files over %s bytes are not built"},
    {"BUILD_LIBRARY_MISSING",
     "Bibliothek %s existiert nicht: die Auswahl der Bibliotheken ändern unter Projekt > "
     "Optionen > Bibliothek Konfigurieren",
     "Library %s does not exist: change the selection of libraries under Project > Options > "
     "Configure Libraries"},
    {"BUILD_SOURCE_NOT_FILE", "Quelldatei %s ist keine Datei", "Source file %s is not a file"},
    {"BUILD_SOURCE_UNREADABLE", "Quelldatei %s kann nicht gelesen werden",
     "Source file %s cannot be read"},
    {"BUILD_INCLUDE_NOT_FILE", "%s(%d): Fehler - #include nennt %s, das ist keine Datei",
     "%s(%d): Error - #include names %s, which is not a file"},
    {"BUILD_INCLUDE_TOO_LARGE",
     "%s(%d): Fehler - #include nennt %s, das ist %s Bytes groß; Dateien über %s Bytes werden "
     "nicht gelesen",
     "%s(%d): Error - #include names %s, which is %s bytes large; files over %s bytes are not "
     "read"},
    {"BUILD_INCLUDE_UNREADABLE",
     "%s(%d): Fehler - #include nennt %s, das kann nicht gelesen werden: %s",
     "%s(%d): Error - #include names %s, which cannot be read: %s"},
    {"BUILD_INCLUDE_TOO_DEEP",
     "%s(%d): Fehler - #include \"%s\": Includes sind tiefer als %d Ebenen verschachtelt",
     "%s(%d): Error - #include \"%s\": includes nest deeper than %d levels"},
    {"BUILD_GPP_TOO_DEEP",
     "%s(%d): Fehler - tiefer verschachtelt, als der Preprozessor liest (48 Ebenen von "
     "Includes, mit den #if und Makroaufrufen darin)",
     "%s(%d): Error - nested deeper than the preprocessor reads (48 levels of includes, with the "
     "#if and macro calls inside them)"},
    {"BUILD_GPP_STATUS", "Preprozessor beendet mit Status %d", "Preprocessor ended with status %d"},
    {"BUILD_OUTPUT_TOO_LARGE",
     "%s wurde beendet: seine Ausgabe wuchs über %s Bytes (eine Makro-Erweiterung ohne Ende?)",
     "%s was stopped: its output grew beyond %s bytes (a macro expansion without end?)"},
    {"BUILD_FILE_SIZE_LIMIT", "%s wurde von der Grenze der Dateigröße beendet (ulimit -f)",
     "%s was stopped by the file size limit (ulimit -f)"},
    {"BUILD_ASM_EMPTY", "Assembler Datei %s ist leer", "Assembler file %s is empty"},
    {"BUILD_ASM_NO_CODE", "Die Assembler Dateien enthalten keinen Code: %s",
     "The assembler files hold no code: %s"},
    {"BUILD_CALL_OUTSIDE", "Linker Fehler: Aufruf %s liegt außerhalb des Bytecodes",
     "Linker Error: call %s lies outside the bytecode"},
    // A source's faults that the build finds itself, in the compiler's form.
    {"BUILD_SOURCE_FAULT", "%s(%d,%d): Syntax Fehler - %s", "%s(%d,%d): Syntax Error - %s"},
    {"BUILD_OPEN_COMMENT", "Kommentar bis zum Dateiende nicht geschlossen",
     "comment not closed before the end of the file"},
    {"BUILD_OPEN_CONDITIONAL", "#%s ohne #endif bis zum Dateiende",
     "#%s without #endif before the end of the file"},
    {"BUILD_OPEN_STRING", "String in seiner Zeile nicht geschlossen",
     "string not closed on its line"},
    {"BUILD_OPEN_CHAR", "Zeichenkonstante in ihrer Zeile nicht geschlossen",
     "character constant not closed on its line"},
    {"BUILD_STRAY_DIRECTIVE", "#%s ohne #if in seiner Datei", "#%s without #if in its file"},
    {"BUILD_END_OF_TEXT",
     "Das Byte 0x1A beendet den Text für den Compiler: hier ist es nicht erlaubt",
     "the byte 0x1A ends the text for the compiler: it is not allowed here"},
    {"BUILD_DIRECTIVE_TAIL",
     "Text nach einem Kommentar über mehrere Zeilen gehört zur #%s Zeile: den Kommentar in seiner "
     "Zeile schließen oder den Text in eine eigene Zeile setzen",
     "text after a comment spanning lines belongs to the #%s line: close the comment on its line "
     "or put the text on a line of its own"},
};

}  // namespace

const LangTable& BuildTexts() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // returned reference. C++ runs this initialisation once, even when several threads make the
  // first call together.
  static const LangTable table{kBuildTexts};
  return table;
}

// With the arguments "a.tc", "3", "7" and "x", the English BUILD_SOURCE_FAULT "%s(%d,%d): Syntax
// Error - %s" becomes "a.tc(3,7): Syntax Error - x". Arguments beyond the last place are ignored.
QString BuildText(const char* key, int language, const QStringList& args) {
  const QString format = BuildTexts().GetLangText(key, language);
  QString out;
  // Room for short arguments without growing the string again; longer ones still fit, as the
  // string grows on demand.
  out.reserve(format.size() + 32);
  // Counts the places filled so far, whatever their letter, so "%s" and "%d" draw from the same
  // list.
  qsizetype next = 0;
  // The text is read once and arguments go straight to the output, so a "%s" or "%%" inside an
  // argument, say in a file name, is kept as it is. Replacing the places one after another in the
  // whole string would lose that.
  for (qsizetype i = 0; i < format.size(); ++i) {
    // A "%" that ends the text has no letter after it; the length test keeps the read below in
    // range and the "%" is copied as text.
    if (format[i] == u'%' && i + 1 < format.size()) {
      const QChar c = format[i + 1];
      // Tested before the letters and skipped as a pair, so "%%s" gives "%s" and uses up no
      // argument.
      if (c == u'%') {
        out += u'%';
        ++i;
        continue;
      }
      // Only these bare letters make a place. Widths are not understood: "%02d" would come out
      // unchanged and take no argument.
      if (c == u's' || c == u'd' || c == u'x') {
        // QList::value gives an empty string past the end of the list, so a call with too few
        // arguments leaves the remaining places blank instead of reading out of range.
        out += args.value(next++);
        // Passes the letter; the loop's own step then passes the rest of the pair.
        ++i;
        continue;
      }
    }
    // Also reached by a "%" before some other character, which is then copied on the next turn.
    out += format[i];
  }
  return out;
}

}  // namespace tarn::build
