// Writing an image into the module's flash block by block, with retries and progress.
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "byte_utils.hpp"
#include "hardware_type.hpp"
#include "link.hpp"

namespace tarn::link {

int Link::WriteFlash(int hardware_id, const std::vector<uint8_t>& image, int start, int total) {
  int size = 0, limit = 0;
  GetFlashLayout(hardware_id, size, limit);
  if (size == 0) {
    Message(BoxKind::Error, "IDS_65");
    return 0;
  }
  if (total > limit) {
    MessageInt(BoxKind::Error, "IDS_66", total);
    return 0;
  }
  return WriteFlashBlocks(image, static_cast<size_t>(start), (total - start - 1) / size + 1,
                          start / size, size);
}

int Link::WriteInterpreter(const std::vector<uint8_t>& image, int length) {
  if (length > kInterpreterLimit) {
    MessageInt(BoxKind::Error, "IDS_66", length);
    return 0;
  }
  return WriteFlashBlocks(image, 0, (length - 1) / kInterpreterBlockSize + 1, 0,
                          kInterpreterBlockSize);
}

int Link::WriteFlashBlocks(const std::vector<uint8_t>& data, size_t offset, int count, int first,
                           int size) {
  Progress(true, 0, {}, ProgressColour::Green);
  const double step = 100.0 / count;
  std::vector<uint8_t> block(static_cast<size_t>(size));
  for (int i = 0; i < count; ++i) {
    // A block that reaches past the caller's buffer is filled up with 0xFF, never read beyond it.
    size_t from = offset + static_cast<size_t>(i) * static_cast<size_t>(size);
    for (size_t k = 0; k < block.size(); ++k)
      block[k] = from + k < data.size() ? data[from + k] : 0xFF;
    int tries = eth_device_ ? 1 : 10;
    const int percent = static_cast<int>(i * step);
    Progress(true, percent, {}, ProgressColour::Green);
    for (;;) {  // a retry keeps the repeat text and colour while the block goes again
      TLinkResult r = WriteFlashBlock(block.data(), size, first + i);
      if (r == lrOk) break;
      if (r == lrLocked) {
        ShowLinkError(lrLocked);
        Progress(false, percent, {}, ProgressColour::Green);
        return 0;
      }
      SendCommand(nullptr, 0, 500);  // an empty command resynchronises the module
      Progress(true, percent, FormatText(Text("IDS_117").c_str(), 10 - tries, percent),
               ProgressColour::Yellow);
      Pause(20);
      if (tries == 0) {
        Progress(true, percent, {}, ProgressColour::Red);
        Message(BoxKind::Error, "IDS_69");
        Progress(false, percent, {}, ProgressColour::Red);
        return 0;
      }
      --tries;
    }
  }
  Progress(false, 100, {}, ProgressColour::Green);
  return 1;
}

TLinkResult Link::WriteFlashBlock(const uint8_t* bytes, int size, int number) {
  std::string text = FormatText("WF%04x", number & 0xFFFF);
  text.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
  TLinkResult r;
  if (eth_device_)
    r = SendUdpCommand(4, reinterpret_cast<const uint8_t*>(text.data()), text.size(), false, 800,
                       static_cast<size_t>(size) + 4);
  else
    r = SendCommand(text, 5000);
  if (r == lrProtection) SendCommand("RL", 500);
  return r;
}

void Link::UploadFile(const std::string& path) {
  // Only a regular file: a folder opens for reading here too and reports an enormous length.
  std::error_code ec;
  std::ifstream in;
  if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open() || !in) {
    Message(BoxKind::Error, "IDS_61", path);
    return;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  in.seekg(0, std::ios::beg);
  if (length < 1) {
    Message(BoxKind::Error, "IDS_62", path);
    return;
  }
  std::vector<uint8_t> buffer;
  // The length travels on as an int: a longer file gets no buffer (and no image is that long).
  if (length > std::numeric_limits<int>::max() - 1024) {
    Message(BoxKind::Error, "IDS_63");
    return;
  }
  try {
    buffer.assign(static_cast<size_t>(length) + 1024, 0xFF);
  } catch (const std::exception&) {  // bad_alloc or length_error
    Message(BoxKind::Error, "IDS_63");
    return;
  }
  in.read(reinterpret_cast<char*>(buffer.data()), length);
  if (in.gcount() < length) {
    Message(BoxKind::Error, "IDS_64", path);
    return;
  }
  const int id = GetHardwareId();
  if (id < 0) return;
  const bool eth = eth_device_.has_value();
  if (eth) socket_.Activate();
  const int len = static_cast<int>(length);
  if (WriteFlash(id, buffer, 0, len)) {
    const std::string text =
        FormatText("CS%05x%04x", len, ByteSum16(buffer.data(), static_cast<size_t>(len)));
    TLinkResult r = eth ? ExecUdpCommand(5, &text, true, false, 800, 0) : ExecCommand(text, 500);
    if (r != lrOk) ReportFailure(r);
  }
  if (socket_.IsActive()) socket_.Deactivate();
}

}  // namespace tarn::link
