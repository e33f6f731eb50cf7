#include "compiler_main.hpp"

#include "catalogue.hpp"
#include "compile_driver.hpp"
#include "output_channels.hpp"
#include "source_reader.hpp"
#include "tarn_log.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The options in table order; the index is the bit of the option mask. An argument
// matches an option when it begins with it (so -verbose is taken as -ver).
const char* const option_table[] = {"-stat", "-ver", "-lang_eng", "-lang_ger", "-debg"};

// Every argument that does not begin with "-" names the source file: "9a.tc", "./prog.tc" and
// "../x.tc" as well as "prog.tc" or "/abs/prog.tc". An empty argument names nothing.
bool is_file_name(const char* arg) {
  return arg[0] != '\0' && arg[0] != '-';
}

int option_index(const char* arg) {
  int i = 0;
  for (const char* option : option_table) {
    if (std::strncmp(arg, option, std::strlen(option)) == 0) return i;
    ++i;
  }
  return -1;
}

bool has(int mask, compiler_option option) {
  return (mask & (1 << option)) != 0;
}

int finish(int code) {
  std::fflush(stdout);
  destroy_catalogue();
  tarnlog::shutdown();
  return code;
}

}  // namespace

void print_usage() {
  con_print("%s", ids_text("IDS_16"));
  con_print("%s", ids_text("IDS_17"));
  con_print("%s", ids_text("IDS_18"));
}

int compiler_main(int argc, char** argv) {
  tarnlog::setup("Compiler");
  install_binobj_fault_log();
  if (!create_catalogue()) {
    std::printf("can't initialize multi-language\n!");
    tarnlog::shutdown();
    return EXIT_VERSION;
  }
  set_language(LANG_ENGLISH);
  con_print("%s", ids_text("IDS_19"));

  if (argc < 2) {
    print_usage();
    return finish(EXIT_NO_ARGUMENTS);
  }

  int mask = 0;
  int file_count = 0;
  std::string file_name;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i] ? argv[i] : "";
    if (is_file_name(arg)) {
      ++file_count;
      file_name = arg;
      log_print(ids_text("IDS_20"), arg);
    } else if (arg[0] == '-') {
      int index = option_index(arg);
      if (index < 0) {
        con_print(ids_text("IDS_21"), arg);
        print_usage();
        return finish(EXIT_UNKNOWN_OPTION);
      }
      mask |= 1 << index;
    }
    // Anything else (a digit, ".", a quote, an empty argument) is ignored.
  }

  if (has(mask, OPTION_VER)) {
    con_print(ids_text("IDS_22"), compiler_version, compiler_version_date);
    return finish(EXIT_VERSION);
  }
  if (has(mask, OPTION_LANG_ENG)) set_language(LANG_ENGLISH);
  if (has(mask, OPTION_LANG_GER)) set_language(LANG_GERMAN);

  if (file_count == 0) {
    con_print("%s", ids_text("IDS_23"));
    return finish(EXIT_NO_FILE);
  }
  if (file_count > 1) {
    con_print("%s", ids_text("IDS_24"));
    return finish(EXIT_TWO_FILES);
  }

  std::string text;
  if (!read_source_text(file_name, text)) {
    con_print(ids_text("IDS_25"), file_name.c_str());
    return finish(EXIT_CANNOT_READ);
  }
  std::fflush(stdout);

  text_source source(std::move(text));
  int result =
      compile_driver_run(source, file_name, has(mask, OPTION_STAT), has(mask, OPTION_DEBG));
  return finish(result);
}
