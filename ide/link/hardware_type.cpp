#include "hardware_type.hpp"

namespace tarn::link {

std::string HardwareDisplayName(int type) {
  switch (type) {
    case KALDO: return "Tarnis KALDO";
    case VIRNA: return "Tarnis VIRNA";
    case VIRNANET: return "Tarnis VIRNANET";
    case ORSKA: return "Tarnis ORSKABit";
    default: return "Unknown Hardware";
  }
}

void GetFlashLayout(int hardware_id, int& block_size, int& limit) {
  switch (HardwareTypeOf(hardware_id)) {
    case KALDO:
      block_size = 128;
      limit = 0x7000;
      break;
    case VIRNA:
    case VIRNANET:
      block_size = 256;
      limit = 0x1F000;
      break;
    case ORSKA:
      block_size = 512;
      limit = 0x78000;
      break;
    default:
      block_size = 0;
      limit = 0;
      break;
  }
}

}  // namespace tarn::link
