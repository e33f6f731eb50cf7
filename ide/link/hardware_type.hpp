// Hardware type of a module as derived from its 16-bit hardware id, and its flash layout. The
// types and their facts are those of the models' table that the compiler reads too.
#pragma once

#include <cstdint>
#include <string>

#include "chips.hpp"

namespace tarn::link {

// Ids of a type above the last model (1280 and more) are refused by the users of the id.
constexpr int kFirstRefusedHardwareId = (CHIP_COUNT + 1) << 8;

inline int HardwareTypeOf(int hardware_id) {
  return hardware_id >> 8;
}
inline int HardwareRevisionOf(int hardware_id) {
  return hardware_id & 0xFF;
}

// "Tarnis KALDO" ...; "Unknown Hardware" for type 0 and any other.
std::string HardwareDisplayName(int type);

// Flash block size and largest image length of a hardware id; block size 0 for an unknown CPU.
void GetFlashLayout(int hardware_id, int& block_size, int& limit);

// The 32-bit unit's interpreter image is written with its own blocks.
constexpr int kInterpreterBlockSize = 532;
constexpr int kInterpreterLimit = 510720;

}  // namespace tarn::link
