// libFuzzer harness of the Ogg stream reader: opens the input as a stream and decodes it whole,
// looping once across its end, as the streaming buffers would.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/ogg_stream.h"
#include "sound/memory_reader.h"  // tests/sound

namespace {

constexpr uint32_t kRequest = 4096;
constexpr uint32_t kMaxDecodedBytes = 1 << 20;  // longer streams are cut: the harness looks for faults

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IStreamControl* control = CreateOggStreamControl(new SoundTest::MemoryReader(std::vector<uint8_t>(data, data + size)));
  if (control->Open(u"fuzz")) {
    SoundChannel channel;
    channel.format = *control->GetFormat();
    control->SetupChannel(&channel);
    channel.flags |= kChannelLoop;
    std::vector<uint8_t> buffer(kRequest);
    const uint32_t limit = std::min<uint32_t>(channel.total, kMaxDecodedBytes) + kRequest;
    for (uint32_t done = 0; done < limit; done += kRequest) control->Read(&channel, buffer.data(), kRequest);
  }
  control->Release();
  return 0;
}
