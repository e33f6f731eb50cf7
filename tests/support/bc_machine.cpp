#include "bc_machine.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <unordered_map>

#include "chips.hpp"
#include "linked_disassembler.hpp"
#include "opcodes.hpp"
#include "symbol_file.hpp"
#include "types.hpp"

// ---------------------------------------------------------------------------------------------
// The readings of the module's interpreter this executor takes. Everything the compiler's own
// tables fix (opcode numbers, lengths, operand layout, the header, the case-table layout) comes
// from them; what an instruction computes is taken as follows, and nowhere else.
//
// Machine
//  - Two stacks: the value stack (entries of up to 32 bits, one per value whatever its width)
//    and the data stack in RAM, which grows downward; SP is its lowest used byte.
//  - A 16-bit value occupies the low 16 bits of its entry. Every 16-bit instruction reads only
//    the low 16 bits of its operands and leaves a result with the high 16 bits zero. 8-bit loads
//    zero-extend to 16 bits, the _SExt forms sign-extend to 16 bits (LoadTopAdr16_SExt and its
//    kin sign-extend a 16-bit value to 32 bits).
//  - RAM is 64 KB, little-endian, all zero at the start. A global's address as the code names
//    it (the TopAdr forms, LoadAdrTopRel) is its distance below the top: the byte address is
//    0x10000 minus the operand. A StRel operand is a byte offset from SP.
//  - Execution starts behind the image's first instruction (the start stub's Stop) and ends at
//    the next Stop. Call pushes the return address (the model's return-address size) on the
//    data stack; Ret pops it. DecSP n lowers SP by n, IncSP raises it.
//  - WriteSP1/2/4 pop a value and push its low 1/2/4 bytes on the data stack.
//  - XT loads pop an address (Adr forms: a byte address; StRel forms: an offset from SP); XT
//    stores pop the value, then the address.
//  - AddAdr8/16/32 SigPre/Pst n pop an address, add n (signed 8-bit) to the variable there and
//    push the new (Pre) or old (Pst) value, read as the plain (zero-extending) load reads it.
//  - StorageCopy pops a byte address and copies the content of the data block it names there.
//  - Branches test the low 16 bits (BranchFalse32, BranchTrue32: all 32 bits).
// Arithmetic
//  - Add, Sub, Mul wrap; Mul16Sig and Mul16Unsig give the same low 16 bits.
//  - Div16Sig, Div32Sig: signed quotient truncated toward zero; Div16Unsig, Div32Unsig: unsigned.
//    A division by zero ends the run with an error.
//  - Mod16, Mod32: the operands read as SIGNED (16 and 32 bits), the remainder truncated toward
//    zero (it has the sign of the left operand), as C computes it for int and long.
//  - ShRight16, Shright32: ARITHMETIC shift of the left operand read as signed (the sign bit is
//    copied in), as C computes it on this model's int and long. ShLeft16, Shleft32 shift in
//    zeros. The count is the right operand's low 5 bits; 16 and more clear a 16-bit value.
//  - Comparisons: the Sig forms compare signed, the others unsigned; Eq/Neq compare all bits of
//    the width. Results are 1 or 0. BoolAnd/BoolOr: 1 when both/either operand is nonzero.
//  - Not: 1 when zero; Inv: complement; Min: negation (two's complement), in the width.
//  - Float operations on IEEE single bits; the float comparisons compare as floats.
// Conversions (ConvertOp code plus 1 converts the entry below the top)
//  - ConvertOp 0: unsigned 16-bit to float; 2: signed 16-bit to float; 4: dword to float;
//    6: long to float; 8 and 10: zero-extension of 16 bits to 32; 12: sign-extension to 32.
//  - ConvGLX 0/1: float to int/word, 2/3: float to long/dword, truncated toward zero and cut to
//    the width; 4, 5, 6, 7: long or dword cut to its low 16 bits.
// Switch
//  - Switch pops the selector and compares its LOW 16 BITS with each case of the table in
//    order: relation 0 equal, 2 not equal, 3 <, 4 <=, 5 >, 6 >= (the selector on the left), 16
//    low <= selector <= high, all comparing signed 16-bit values; the first case that holds
//    wins, else the default. Targets are relative to the Switch instruction.
// ---------------------------------------------------------------------------------------------

namespace {

constexpr uint32_t RAM_SIZE = 0x10000;
constexpr uint32_t DATA_STACK_START = 0x8000;

uint32_t sext16(uint32_t v) {
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v & 0xFFFF)));
}
uint32_t sext8to16(uint32_t v) {
  return static_cast<uint32_t>(static_cast<int16_t>(static_cast<int8_t>(v & 0xFF))) & 0xFFFF;
}
int16_t s16(uint32_t v) {
  return static_cast<int16_t>(v & 0xFFFF);
}
int32_t s32(uint32_t v) {
  return static_cast<int32_t>(v);
}
float as_float(uint32_t v) {
  return std::bit_cast<float>(v);
}
uint32_t float_bits(float f) {
  return std::bit_cast<uint32_t>(f);
}
int64_t float_to_int(float f) {
  if (std::isnan(f)) return 0;
  if (f >= 9.2e18f) return INT64_MAX;
  if (f <= -9.2e18f) return INT64_MIN;
  return static_cast<int64_t>(f);
}

struct run_error {
  std::string what;
};

}  // namespace

struct bc_machine::state {
  std::vector<uint8_t> image;
  linked_image_view view;
  chip_info chip = chip_info_of(0);
  std::unordered_map<uint32_t, size_t> index_of;  // module address -> instruction index
  std::vector<uint8_t> ram = std::vector<uint8_t>(RAM_SIZE, 0);
  std::vector<uint32_t> stack;
  uint32_t sp = DATA_STACK_START;
  std::string load_error;

  uint32_t code_origin() const { return view.header.iplen + view.header.addr_base; }

  uint32_t pop() {
    if (stack.empty()) throw run_error{"value stack empty"};
    const uint32_t v = stack.back();
    stack.pop_back();
    return v;
  }
  uint32_t& top(size_t below = 0) {
    if (stack.size() <= below) throw run_error{"value stack too short"};
    return stack[stack.size() - 1 - below];
  }
  void push(uint32_t v) { stack.push_back(v); }

  uint32_t read(uint32_t addr, int size) const {
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) {
      if (addr + i >= RAM_SIZE) throw run_error{"read outside RAM"};
      v |= static_cast<uint32_t>(ram[addr + i]) << (8 * i);
    }
    return v;
  }
  void write(uint32_t addr, int size, uint32_t v) {
    for (int i = 0; i < size; ++i) {
      if (addr + i >= RAM_SIZE) throw run_error{"write outside RAM"};
      ram[addr + i] = static_cast<uint8_t>(v >> (8 * i));
    }
  }
  static uint32_t global_addr(uint32_t operand) { return (RAM_SIZE - operand) & 0xFFFF; }
  uint32_t frame_addr(uint32_t offset) const { return (sp + offset) & 0xFFFF; }

  // Image offset of a module address in the data area or code.
  size_t image_pos(uint32_t address) const {
    const uint32_t origin = code_origin();
    if (address < origin || address - origin >= image.size())
      throw run_error{"address outside the image"};
    return address - origin;
  }
  // A data block's content: the length field at pos, then the bytes.
  std::vector<uint8_t> data_block(uint32_t address) const {
    size_t pos = image_pos(address);
    size_t len = image[pos++];
    if (len == 0) {
      if (pos + 2 > image.size()) throw run_error{"cut data block"};
      len = image[pos] | image[pos + 1] << 8;
      pos += 2;
    }
    if (pos + len > image.size()) throw run_error{"cut data block"};
    return {image.begin() + static_cast<long>(pos), image.begin() + static_cast<long>(pos + len)};
  }

  size_t jump(uint32_t address) const {
    auto it = index_of.find(address);
    if (it == index_of.end()) throw run_error{"jump to no instruction"};
    return it->second;
  }

  size_t do_switch(const linked_insn& in) {
    const int16_t sel = s16(pop());
    const std::vector<uint8_t> table = data_block(in.value);
    if (table.size() < 2 || (table.size() - 2) % 7 != 0) throw run_error{"bad case table"};
    auto u16 = [&](size_t p) { return static_cast<uint16_t>(table[p] | table[p + 1] << 8); };
    const size_t cases = (table.size() - 2) / 7;
    uint16_t target = u16(cases * 7);
    for (size_t i = 0; i < cases; ++i) {
      const uint8_t rel = table[i * 7];
      const int16_t low = static_cast<int16_t>(u16(i * 7 + 1));
      const int16_t high = static_cast<int16_t>(u16(i * 7 + 3));
      bool hit = false;
      switch (rel) {
        case 0: hit = sel == low; break;
        case 2: hit = sel != low; break;
        case 3: hit = sel < low; break;
        case 4: hit = sel <= low; break;
        case 5: hit = sel > low; break;
        case 6: hit = sel >= low; break;
        case 16: hit = low <= sel && sel <= high; break;
        default: throw run_error{"unknown case relation"};
      }
      if (hit) {
        target = u16(i * 7 + 5);
        break;
      }
    }
    return jump(in.address + target);
  }

  uint32_t convert_op(uint32_t code, uint32_t v) const {
    switch (code) {
      case 0: return float_bits(static_cast<float>(v & 0xFFFF));
      case 2: return float_bits(static_cast<float>(s16(v)));
      case 4: return float_bits(static_cast<float>(v));
      case 6: return float_bits(static_cast<float>(s32(v)));
      case 8:
      case 10: return v & 0xFFFF;
      case 12: return sext16(v);
      default: throw run_error{"unknown ConvertOp code"};
    }
  }
  static uint32_t conv_glx(uint32_t code, uint32_t v) {
    switch (code) {
      case 0:
      case 1: return static_cast<uint32_t>(float_to_int(as_float(v))) & 0xFFFF;
      case 2:
      case 3: return static_cast<uint32_t>(float_to_int(as_float(v)));
      case 4:
      case 5:
      case 6:
      case 7: return v & 0xFFFF;
      default: throw run_error{"unknown ConvGLX code"};
    }
  }

  static std::optional<uint32_t> binary16(uint8_t op, uint32_t a, uint32_t b) {
    const uint16_t ua = a & 0xFFFF, ub = b & 0xFFFF;
    const int16_t sa = s16(a), sb = s16(b);
    switch (op) {
      case Add16Sig: return (ua + ub) & 0xFFFF;
      case Sub16Sig: return (ua - ub) & 0xFFFF;
      case Mul16Sig:
      case Mul16Unsig: return (static_cast<uint32_t>(ua) * ub) & 0xFFFF;
      case Div16Sig:
        if (sb == 0) throw run_error{"division by zero"};
        return static_cast<uint32_t>(sa / sb) & 0xFFFF;
      case Div16Unsig:
        if (ub == 0) throw run_error{"division by zero"};
        return ua / ub;
      case Mod16:
        if (sb == 0) throw run_error{"division by zero"};
        return static_cast<uint32_t>(sa % sb) & 0xFFFF;
      case BitAnd16: return ua & ub;
      case BitOr16: return ua | ub;
      case BitXOr16: return ua ^ ub;
      case BoolAnd16: return ua != 0 && ub != 0;
      case BoolOr16: return ua != 0 || ub != 0;
      case ShLeft16: return (ub & 31) >= 16 ? 0 : (ua << (ub & 31)) & 0xFFFF;
      case ShRight16:
        return static_cast<uint32_t>(sa >> ((ub & 31) >= 16 ? 15 : (ub & 31))) & 0xFFFF;
      case Lt16Bit: return ua < ub;
      case Le16Bit: return ua <= ub;
      case Gr16Bit: return ua > ub;
      case Ge16Bit: return ua >= ub;
      case Lt16BitSig: return sa < sb;
      case Le16BitSig: return sa <= sb;
      case Gr16BitSig: return sa > sb;
      case Ge16BitSig: return sa >= sb;
      case Eq16Bit: return ua == ub;
      case Neq16Bit: return ua != ub;
      default: return std::nullopt;
    }
  }

  static std::optional<uint32_t> binary32(uint8_t op, uint32_t a, uint32_t b) {
    const int32_t sa = s32(a), sb = s32(b);
    switch (op) {
      case Add132Sig: return a + b;
      case Sub132Sig: return a - b;
      case Mul32Sig:
      case Mul32Unsig: return a * b;
      case Div32Sig:
        if (sb == 0) throw run_error{"division by zero"};
        if (sa == INT32_MIN && sb == -1) return a;
        return static_cast<uint32_t>(sa / sb);
      case Div32Unsig:
        if (b == 0) throw run_error{"division by zero"};
        return a / b;
      case Mod32:
        if (sb == 0) throw run_error{"division by zero"};
        if (sb == -1) return 0;
        return static_cast<uint32_t>(sa % sb);
      case BitAnd32: return a & b;
      case BitOr32: return a | b;
      case BitXor32: return a ^ b;
      case BoolAnd32: return a != 0 && b != 0;
      case BoolOr32: return a != 0 || b != 0;
      case Shleft32: return a << (b & 31);
      case Shright32: return static_cast<uint32_t>(sa >> (b & 31));
      case Lt32Bit: return a < b;
      case Le32Bit: return a <= b;
      case Gt32Bit: return a > b;
      case Ge32Bit: return a >= b;
      case Lt32BitSig: return sa < sb;
      case Le32BitSig: return sa <= sb;
      case Gt32BitSig: return sa > sb;
      case Ge32BitSig: return sa >= sb;
      case Eq32Bit: return a == b;
      case Neq32Bit: return a != b;
      default: return std::nullopt;
    }
  }

  static std::optional<uint32_t> binary_float(uint8_t op, uint32_t a, uint32_t b) {
    const float fa = as_float(a), fb = as_float(b);
    switch (op) {
      case AddFloat: return float_bits(fa + fb);
      case SubFloat: return float_bits(fa - fb);
      case MultFloat: return float_bits(fa * fb);
      case DivFloat: return float_bits(fa / fb);
      case LtFloat: return fa < fb;
      case LeFloat: return fa <= fb;
      case GrFloat: return fa > fb;
      case GeFloat: return fa >= fb;
      case EqFloat: return fa == fb;
      case NeqFloat: return fa != fb;
      default: return std::nullopt;
    }
  }

  // Executes one instruction; returns the index of the next one, or SIZE_MAX at Stop.
  size_t step(size_t i) {
    const linked_insn& in = view.code[i];
    const uint32_t v = in.value;
    const size_t next = i + 1;
    switch (in.op) {
      case Ignore:
      case NOP:
      case Line:
      case Label: return next;
      case Stop: return SIZE_MAX;
      case Goto:
      case Goto_24: return jump(v);
      case Call:
      case Call_24: {
        if (next >= view.code.size()) throw run_error{"call at the end of the code"};
        sp -= chip.return_address_size;
        write(sp, chip.return_address_size, view.code[next].address);
        return jump(v);
      }
      case Ret: {
        const uint32_t back = read(sp, chip.return_address_size);
        sp += chip.return_address_size;
        return jump(back);
      }
      case DecSP: sp -= v; return next;
      case IncSP_16Bit:
      case IncSP_8Bit: sp += v; return next;
      case LoadImm8:
      case LoadImm16:
      case LoadImm32: push(v); return next;
      case LoadTopAdr8: push(read(global_addr(v), 1)); return next;
      case LoadTopAdr8_SExt: push(sext8to16(read(global_addr(v), 1))); return next;
      case LoadTopAdr16: push(read(global_addr(v), 2)); return next;
      case LoadTopAdr16_SExt: push(sext16(read(global_addr(v), 2))); return next;
      case LoadTopAdr32: push(read(global_addr(v), 4)); return next;
      case LoadStRel8: push(read(frame_addr(v), 1)); return next;
      case LoadStRel8_SExt: push(sext8to16(read(frame_addr(v), 1))); return next;
      case LoadStRel16: push(read(frame_addr(v), 2)); return next;
      case LoadStRel16_SExt: push(sext16(read(frame_addr(v), 2))); return next;
      case LoadStRel32: push(read(frame_addr(v), 4)); return next;
      case StoreTopAdr8: write(global_addr(v), 1, pop()); return next;
      case StoreTopAdr16: write(global_addr(v), 2, pop()); return next;
      case StoreTopAdr32: write(global_addr(v), 4, pop()); return next;
      case StoreStRel8: write(frame_addr(v), 1, pop()); return next;
      case StoreStRel16: write(frame_addr(v), 2, pop()); return next;
      case StoreStRel32: write(frame_addr(v), 4, pop()); return next;
      case LoadAdr8XT: top() = read(top() & 0xFFFF, 1); return next;
      case LoadAdr8XT_SExt: top() = sext8to16(read(top() & 0xFFFF, 1)); return next;
      case LoadAdr16XT: top() = read(top() & 0xFFFF, 2); return next;
      case LoadAdr16XT_SExt: top() = sext16(read(top() & 0xFFFF, 2)); return next;
      case LoadAdr32XT: top() = read(top() & 0xFFFF, 4); return next;
      case LoadStRel8XT: top() = read(frame_addr(top()), 1); return next;
      case LoadStRel8XT_SExt: top() = sext8to16(read(frame_addr(top()), 1)); return next;
      case LoadStRel16XT: top() = read(frame_addr(top()), 2); return next;
      case LoadStRel16XT_SExt: top() = sext16(read(frame_addr(top()), 2)); return next;
      case LoadStRel32XT: top() = read(frame_addr(top()), 4); return next;
      case StoreAdr8XT:
      case StoreAdr16XT:
      case StoreAdr32XT:
      case StoreStRel8XT:
      case StoreStRel16XT:
      case StoreStRel32XT: {
        const uint32_t value = pop();
        const uint32_t where = pop();
        const bool frame = in.op >= StoreStRel8XT;
        const int size = 1 << ((in.op - (frame ? StoreStRel8XT : StoreAdr8XT)));
        write(frame ? frame_addr(where) : where & 0xFFFF, size, value);
        return next;
      }
      case WriteSP1:
      case WriteSP2:
      case WriteSP4: {
        const int size = in.op == WriteSP1 ? 1 : in.op == WriteSP2 ? 2 : 4;
        sp -= size;
        write(sp, size, pop());
        return next;
      }
      case LoadAdrStRel: push(frame_addr(v)); return next;
      case AddAdrStRel: top() = frame_addr(top()); return next;
      case LoadAdrTopRel: push(global_addr(v)); return next;
      case AddAdr8SigPre:
      case AddAdr8SigPst:
      case AddAdr16SigPre:
      case AddAdr16SigPst:
      case AddAdr32SigPre:
      case AddAdr32SigPst: {
        const int size = in.op == AddAdr8SigPre || in.op == AddAdr8SigPst     ? 1
                         : in.op == AddAdr16SigPre || in.op == AddAdr16SigPst ? 2
                                                                              : 4;
        const bool pre =
            in.op == AddAdr8SigPre || in.op == AddAdr16SigPre || in.op == AddAdr32SigPre;
        const uint32_t where = top() & 0xFFFF;
        const uint32_t old = read(where, size);
        const uint32_t mask = size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
        const uint32_t now =
            (old + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v)))) & mask;
        write(where, size, now);
        top() = pre ? now : old;
        return next;
      }
      case QuickAddSig8:
        top() = (top() + static_cast<uint32_t>(static_cast<int8_t>(v))) & 0xFFFF;
        return next;
      case Drop:
        for (uint32_t n = 0; n < v; ++n) pop();
        return next;
      case Dup: push(top()); return next;
      case Swap16:
      case Swap32: std::swap(top(), top(1)); return next;
      case Not16: top() = (top() & 0xFFFF) == 0; return next;
      case Inv16: top() = ~top() & 0xFFFF; return next;
      case Min16: top() = (0u - top()) & 0xFFFF; return next;
      case Not32: top() = top() == 0; return next;
      case Inv32: top() = ~top(); return next;
      case Min32: top() = 0u - top(); return next;
      case MinFloat: top() ^= 0x80000000u; return next;
      case BranchFalse:
      case BranchFalse_24: return (pop() & 0xFFFF) == 0 ? jump(v) : next;
      case BranchTrue:
      case BranchTrue_24: return (pop() & 0xFFFF) != 0 ? jump(v) : next;
      case BranchFalse32: return pop() == 0 ? jump(v) : next;
      case BranchTrue32: return pop() != 0 ? jump(v) : next;
      case ConvertOp: {
        uint32_t& entry = top(v & 1);
        entry = convert_op(v & ~1u, entry);
        return next;
      }
      case ConvGLX: top() = conv_glx(v, top()); return next;
      case StorageCopy:
      case StorageCopy_24: {
        const uint32_t where = pop() & 0xFFFF;
        const std::vector<uint8_t> block = data_block(v);
        for (size_t k = 0; k < block.size(); ++k)
          write(where + static_cast<uint32_t>(k), 1, block[k]);
        return next;
      }
      case Switch:
      case Switch_24: return do_switch(in);
      case IndexCheck:
        if ((top() & 0xFFFF) >= v) throw run_error{"index out of bounds"};
        return next;
      default: break;
    }
    const uint32_t b = top();
    const uint32_t a = top(1);
    std::optional<uint32_t> r = binary16(in.op, a, b);
    if (!r) r = binary32(in.op, a, b);
    if (!r) r = binary_float(in.op, a, b);
    if (!r) throw run_error{"instruction not supported by the test executor"};
    pop();
    top() = *r;
    return next;
  }
};

bc_machine::bc_machine(std::vector<uint8_t> image) : s_(new state) {
  s_->image = std::move(image);
  s_->view = decode_linked_image(s_->image.data(), s_->image.size());
  if (!s_->view.ok) {
    s_->load_error = "damaged image: " + s_->view.error;
    return;
  }
  s_->chip = chip_info_of(s_->view.header.chip);
  if (s_->chip.number == 0 || s_->chip.is_32bit() || s_->chip.big_endian)
    s_->load_error = "the test executor runs the 16-bit models only";
  for (size_t i = 0; i < s_->view.code.size(); ++i) s_->index_of[s_->view.code[i].address] = i;
}

bc_machine::~bc_machine() {
  delete s_;
}

bc_run_result bc_machine::run(uint64_t max_steps) {
  bc_run_result result;
  if (!s_->load_error.empty()) {
    result.error = s_->load_error;
    return result;
  }
  if (s_->view.code.empty()) {
    result.error = "no code";
    return result;
  }
  size_t i = 1;
  try {
    while (true) {
      if (i >= s_->view.code.size()) throw run_error{"ran off the code"};
      if (result.steps++ >= max_steps) throw run_error{"step limit reached"};
      const size_t next = s_->step(i);
      if (next == SIZE_MAX) break;
      i = next;
    }
    result.ok = true;
  } catch (const run_error& e) {
    const linked_insn& in = s_->view.code[std::min(i, s_->view.code.size() - 1)];
    const opcode_info* info = find_opcode(in.op);
    char where[64];
    std::snprintf(where, sizeof where, "%06X %s: ", in.address, info ? info->name : "?");
    result.error = where + e.what;
  }
  return result;
}

uint32_t bc_machine::global_bits(uint32_t top_distance, int size) const {
  return s_->read(state::global_addr(top_distance), size);
}

std::string format_global(uint16_t type, uint32_t bits) {
  switch (type) {
    case TYP_CHAR: return std::to_string(static_cast<int8_t>(bits & 0xFF));
    case TYP_BYTE: return std::to_string(bits & 0xFF);
    case TYP_INT: return std::to_string(static_cast<int16_t>(bits & 0xFFFF));
    case TYP_WORD: return std::to_string(bits & 0xFFFF);
    case TYP_LONG: return std::to_string(static_cast<int32_t>(bits));
    case TYP_DWORD: return std::to_string(bits);
    case TYP_FLOAT: {
      char buf[32];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, as_float(bits));
      return ec == std::errc() ? std::string(buf, end) : "?";
    }
    default: return "?";
  }
}

namespace {
int type_size(uint16_t type) {
  switch (type) {
    case TYP_CHAR:
    case TYP_BYTE: return 1;
    case TYP_INT:
    case TYP_WORD: return 2;
    case TYP_LONG:
    case TYP_DWORD:
    case TYP_FLOAT: return 4;
    default: return 0;
  }
}
}  // namespace

bc_program_run run_bc_program(const std::string& bc_path, const std::string& tcsym_path) {
  bc_program_run out;
  std::ifstream in(bc_path, std::ios::binary);
  if (!in) {
    out.error = "cannot read " + bc_path;
    return out;
  }
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), {});
  symbol_file symbols;
  std::string error;
  if (!load_symbol_file(tcsym_path, symbols, &error)) {
    out.error = tcsym_path + ": " + error;
    return out;
  }
  bc_machine machine(std::move(image));
  const bc_run_result run = machine.run();
  if (!run.ok) {
    out.error = run.error;
    return out;
  }
  for (const TSymScope& scope : symbols.scopes) {
    if (scope.name != "$GLOBAL$") continue;
    for (const TSymVar& var : scope.vars) {
      const int size = type_size(var.type);
      if ((var.flags & MOD_ARRAY) || size == 0) continue;
      out.globals[var.name] = format_global(var.type, machine.global_bits(var.address, size));
    }
  }
  out.ok = true;
  return out;
}
