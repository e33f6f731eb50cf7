// The listing of a linked image, and the temporary-file write behind every output file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "codegen_fixture.hpp"
#include "image_probe.hpp"
#include "output_file.hpp"

namespace fs = std::filesystem;

namespace {

// Links a small program and compares its disassembly as one text, then feeds broken images to the
// decoder, then drives the output-file writer in scratch folders under the system's temporary
// directory. The listing path runs from the emitters through cg.link() to cg.linked, whose bytes
// the disassembler reads, so linking has to come last. The output tests work on real files: each
// puts its process id in the folder name, clears what an earlier run left, and deletes the folder
// at the end. The protected input path is state that outlives a call, so the test that sets it
// also lifts it.
TEST(linked_listing, header_code_and_data) {
  codegen_harness h;
  codegen& cg = h.cg;
  cg.place_label(begin_program(cg, 2, 0x100));
  const int d = add_data_block(cg, {0xAB, 0xCD});
  cg.gen_op32(StorageCopy, static_cast<uint32_t>(d));
  // Emitted with a 7-byte intermediate form, this takes 5 bytes in the linked image, 0x159 to
  // 0x15D. Its target is main's code label, which the listing shows as 0155, the first instruction
  // after the Stop at 0x154.
  cg.gen_op32_16(ForCheck, static_cast<uint32_t>(cg.fsym->find("main")->attach_value(SLOT_CODE)),
                 6);
  cg.gen_op8(LoadImm8, 7);
  cg.gen_op(Ret);
  cg.link();
  ASSERT_NE(cg.linked, nullptr) << h.out;
  // Code starts at 0x150, which is 80 bytes past the iplen value 0x100. The data block is listed
  // with its length in front: 02, then AB CD.
  EXPECT_EQ(disassemble_linked_image(cg.linked->data(), cg.linked->length()),
            "header  debug:0 chip:2 globals:0 iplen:0x100 ipcs:0\n"
            "threads 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0\n"
            "000150  Stop\n"
            "000151  Call               ->0155\n"
            "000154  Stop\n"
            "000155  StorageCopy_24     ->000162\n"
            "000159  ForCheck           ->0155 frame:6\n"
            "00015E  LoadImm8           7\n"
            "000160  Ret\n"
            "000161  Init_DB\n"
            "000162  data 02 AB CD\n");
}

TEST(linked_listing, damaged_images_are_reported) {
  std::vector<uint8_t> short_image(10, 0);
  EXPECT_FALSE(decode_linked_image(short_image.data(), short_image.size()).ok);
  // Eighty zero bytes are enough to get past the header check, so the Goto that follows is read as
  // the first instruction and fails for lack of its operand.
  std::vector<uint8_t> image(80, 0);
  image.push_back(Goto);  // cut off
  linked_image_view v = decode_linked_image(image.data(), image.size());
  EXPECT_FALSE(v.ok);
  EXPECT_NE(v.error.find("cut off"), std::string::npos);
  // The last opcode is 161, so 200 has no table row. The error must now name the opcode and not
  // the missing bytes.
  image.back() = 200;
  EXPECT_NE(decode_linked_image(image.data(), image.size()).error.find("unknown opcode"),
            std::string::npos);
}

TEST(output_file, replaces_whole_files_only) {
  const fs::path dir = fs::temp_directory_path() / ("tarn_output_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "a.bin").string();
  EXPECT_EQ(write_output_file(path, "hello", 5), OUTPUT_WRITTEN);
  // The second text is shorter on purpose: writing over the old bytes in place would leave
  // "hillo".
  EXPECT_EQ(write_output_file(path, "hi", 2), OUTPUT_WRITTEN);
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "hi");
  EXPECT_EQ(write_output_file(path, "", 0), OUTPUT_WRITTEN);
  EXPECT_EQ(fs::file_size(path), 0u);
  // A missing parent folder is not created, and a folder as the target is refused as well.
  EXPECT_EQ(write_output_file((dir / "no" / "b.bin").string(), "x", 1), OUTPUT_CANNOT_CREATE);
  fs::create_directories(dir / "isdir");
  EXPECT_EQ(write_output_file((dir / "isdir").string(), "x", 1), OUTPUT_CANNOT_CREATE);
  EXPECT_TRUE(remove_output_file(path));
  EXPECT_TRUE(remove_output_file(path));  // already gone
  EXPECT_FALSE(fs::exists(path));
  // Counts what is left besides the folder "isdir". Failed writes are included, so they too must
  // clean up after themselves.
  size_t entries = 0;
  for (const auto& e : fs::directory_iterator(dir))
    entries += e.path().filename() == "isdir" ? 0 : 1;
  EXPECT_EQ(entries, 0u);  // no temporaries left
  fs::remove_all(dir);
}

// The temporary file must not need a longer name than the target: a target whose name has the
// longest length the folder allows is still written.
TEST(output_file, a_name_of_the_longest_allowed_length_is_written) {
  const fs::path dir = fs::temp_directory_path() / ("tarn_output_long_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const long name_max = pathconf(dir.c_str(), _PC_NAME_MAX);
  // Falls back to 255 when the limit is unknown or outside 1 to 1023. With 255 the name is 252
  // letters plus ".bc".
  const size_t length = name_max > 0 && name_max < 1024 ? static_cast<size_t>(name_max) : 255;
  const std::string path = (dir / (std::string(length - 3, 'p') + ".bc")).string();
  EXPECT_EQ(write_output_file(path, "image", 5), OUTPUT_WRITTEN);
  EXPECT_TRUE(fs::exists(path) && fs::file_size(path) == 5u);
  size_t entries = 0;
  for (const auto& e : fs::directory_iterator(dir)) entries += e.path() == path ? 0 : 1;
  EXPECT_EQ(entries, 0u);  // no temporary left
  fs::remove_all(dir);
}

// The output names are made from the input's name, so an input named like an output must
// survive the writers: it is neither replaced nor deleted, also through another path to it.
TEST(output_file, the_input_file_is_never_replaced_or_removed) {
  const fs::path dir =
      fs::temp_directory_path() / ("tarn_output_input_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "sub");
  const std::string source = (dir / "prog.map").string();
  { std::ofstream(source) << "void main(void) {}\n"; }
  protect_input_file(source);
  // The same file spelled differently, so comparing path texts would not recognise it.
  const std::string other_path = (dir / "sub" / ".." / "prog.map").string();
  EXPECT_EQ(write_output_file(source, "x", 1), OUTPUT_CANNOT_CREATE);
  EXPECT_EQ(write_output_file(other_path, "x", 1), OUTPUT_CANNOT_CREATE);
  EXPECT_FALSE(remove_output_file(other_path));
  // The source line is 18 characters and a newline; an unchanged size shows that no refused call
  // touched it.
  EXPECT_EQ(fs::file_size(source), 19u);
  EXPECT_EQ(write_output_file((dir / "prog.bc").string(), "x", 1), OUTPUT_WRITTEN);
  // Without this the path would stay protected for later tests in the process, and the removal
  // below would be refused.
  protect_input_file("");  // nothing protected any more
  EXPECT_TRUE(remove_output_file(source));
  fs::remove_all(dir);
}

}  // namespace
