/*
 * Looks up names and flash limits in the shared chip table; a hardware id is first reduced to its
 * type.
 */
#include "hardware_type.hpp"

namespace tarn::link {

std::string HardwareDisplayName(int type) {
  return chip_info_of(type).display_name;
}

void GetFlashLayout(int hardware_id, int& block_size, int& limit) {
  const chip_info& model = chip_info_of(HardwareTypeOf(hardware_id));
  block_size = model.flash_block_size;
  limit = model.flash_limit;
}

}  // namespace tarn::link
