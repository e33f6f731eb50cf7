/*
 * Runs the whole compiler inside this process on a source held in memory. Each run empties the
 * work folder and resets the global generator, drives the compilation with its output captured,
 * then passes a written image to the stack checker. Runs share that global state and one folder
 * per process, so they must not overlap.
 */
#include "compile_buffer.hpp"

#include <cstdlib>
#include <filesystem>
#include <new>
#include <unistd.h>

#include "catalogue.hpp"
#include "codegen.hpp"
#include "compile_driver.hpp"
#include "directives.hpp"
#include "output_channels.hpp"
#include "source_reader.hpp"
#include "stack_checker.hpp"

namespace fs = std::filesystem;

namespace {

// The temporary folder of this process; removed when the process ends.
struct work_folder {
  std::string path;
  work_folder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarn-compile-XXXXXX";
    // mkdtemp fills in the X's in place; on failure path stays empty, which makes compile_buffer
    // abort.
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~work_folder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  void empty() const {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(path, ec)) fs::remove_all(entry.path(), ec);
  }
};

const work_folder& folder() {
  static work_folder f;
  return f;
}

// A fresh code generator, as a new tarncomp process would have it.
void rebuild_code_generator() {
  g_codegen.~codegen();
  new (&g_codegen) codegen();
  g_dialects = dialect_links();
  g_type_names = tc_type_names.data();
}

}  // namespace

compile_buffer_result compile_buffer(const uint8_t* data, size_t size, bool debug) {
  compile_buffer_result r;
  static const bool catalogue_ready = create_catalogue() != nullptr;
  if (!catalogue_ready || folder().path.empty()) std::abort();
  set_language(LANG_ENGLISH);
  // Must come before the compilation: an image left by the previous run would pass the
  // is_regular_file test below.
  folder().empty();
  rebuild_code_generator();

  const std::string source_path = folder().path + "/fuzz.tc";
  text_source source(text_mode_filter(std::string_view(reinterpret_cast<const char*>(data), size)));
  set_console_capture(&r.output);
  r.exit_code = compile_driver_run(source, source_path, false, debug);
  // The capture points into r, so it is detached before r is returned.
  set_console_capture(nullptr);

  const std::string image = folder().path + "/fuzz.bc";
  std::error_code ec;
  r.image_written = fs::is_regular_file(image, ec);
  if (r.image_written) {
    const stack_check_result balance = check_stack_balance_file(image);
    r.image_balanced = balance.balanced;
    r.balance_report = describe(balance);
  }
  return r;
}
