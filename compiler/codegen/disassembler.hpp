#pragma once
// Listing of intermediate code as text, one instruction per line: the opcode's name and
// its operands in decimal ("LoadTopAdr16 14", "Goto 7", "Line 0 12", "ForCheck 3 6").
// Tests compare listings instead of bytes. Listings of linked images are in
// linked_disassembler.hpp.

#include <cstdint>
#include <string>
#include <vector>

class binobj;

// One line per instruction of the intermediate code in [code, code + len). An opcode
// number that does not exist gives "?? <number>" and ends the listing; an instruction
// cut off by the end gives "<name> <cut>" and ends it.
std::vector<std::string> disassemble_intermediate(const uint8_t* code, int len);
std::vector<std::string> disassemble_intermediate(const binobj& code);

// The same lines joined with "\n" (and a final "\n" when not empty).
std::string intermediate_listing(const binobj& code);

// Listing of a data area (codegen::data): "StorageLabel <label>" and, for the data block
// behind it, "Block <length>: <bytes in hex>". chip's byte order selects the length-prefix
// form (big-endian u16, else one byte or 0 and a little-endian u16).
std::vector<std::string> disassemble_data_area(const binobj& data, int chip);
