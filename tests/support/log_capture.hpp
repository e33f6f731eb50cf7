#pragma once
// Test fixture helpers: capture the log into memory and standard output into a string.

#include "output_channels.hpp"
#include "tarn_log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class captured_output : public ::testing::Test {
 protected:
  void SetUp() override {
    tarnlog::set_memory_sink(&log);
    set_console_capture(&console);
    install_binobj_fault_log();
  }
  void TearDown() override {
    tarnlog::set_memory_sink(nullptr);
    set_console_capture(nullptr);
  }

  bool logged(int level, const std::string& text) const {
    for (const auto& r : log)
      if (r.level == level && r.text == text) return true;
    return false;
  }

  std::vector<tarnlog::record> log;
  std::string console;
};
