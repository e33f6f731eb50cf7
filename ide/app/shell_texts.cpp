#include "shell_texts.hpp"

namespace {

const LangEntry kShellTexts[] = {
    {"IDS_392", "*keine Parameter*", "*no Parameter*"},
};

}  // namespace

const LangTable& ShellTexts() {
  static const LangTable table{kShellTexts};
  return table;
}
