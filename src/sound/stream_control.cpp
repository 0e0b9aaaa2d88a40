/*
 * Drives streaming playback of a decoder on a sound channel. StartStream binds a control to a
 * channel and calls Play, which scales the format by the rate, creates an eight-segment looping
 * buffer and prefills its first four segments. StreamNotifyProc takes the sound lock and hands
 * each notification to OnNotify, which refills one segment per played segment or stops the
 * channel. The stream size option, shared by every channel, sets the segment size.
 */
#include "sound/stream_control.h"

#include <cstring>

#include "lib/error.h"
#include "sound/stream_reader.h"

using namespace Platform;

namespace {

constexpr uint32_t kSegmentsPerBuffer = 8;
constexpr uint32_t kSegmentsAhead = 4;
constexpr int kRateFractionBits = 12;  // 4096 is normal speed
constexpr uint32_t kStreamBufferCaps = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLPOSITIONNOTIFY |
                                       DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;

constexpr uint32_t kDefaultStreamSize = 4;
uint32_t g_nStreamSize = kDefaultStreamSize;

// Eight-bit WAV samples are unsigned and centred at 0x80; wider samples are signed and centred at
// 0.
uint8_t SilenceByte(const WAVEFORMATEX& format) { return format.wBitsPerSample == 8 ? 0x80 : 0; }

// The rate factor applied to a per-second field; 0 when the result does not fit 32 bits.
uint32_t ScaleByRate(uint32_t value, uint32_t rate) {
  // Example: 44100 at rate 8192 gives 44100 * 8192 >> 12 = 88200, double speed; the product is
  // taken in 64 bits, so only the shifted result can overflow.
  uint64_t scaled = static_cast<uint64_t>(value) * rate >> kRateFractionBits;
  return scaled > UINT32_MAX ? 0 : static_cast<uint32_t>(scaled);
}

// Clears a channel whose start failed, leaving its control to the caller.
void AbandonChannel(SoundChannel* channel) {
  // Cleared before the release so the channel no longer refers to the control the caller still
  // holds.
  channel->control = nullptr;
  ReleaseSoundChannel(channel);
}

}  // namespace

void SetStreamSize(uint32_t seconds) { g_nStreamSize = seconds; }
std::vector<StateEntry> StreamSizeState() {
  return {StateVariable("stream_control.cpp:g_nStreamSize", g_nStreamSize, kDefaultStreamSize)};
}

uint32_t GetStreamSize() { return g_nStreamSize; }

CStreamControl::CStreamControl(IStreamReader* reader) : m_reader(reader) {}

CStreamControl::~CStreamControl() {
  if (m_reader) m_reader->Release();
}

win::BOOL CStreamControl::Stop(SoundChannel* channel) {
  StopStreamChannel(channel);
  return 1;
}

win::BOOL CStreamControl::Rewind(SoundChannel*) { return 1; }

win::BOOL CStreamControl::Play(SoundChannel* channel, uint32_t rate, int32_t volume, int32_t pan, win::BOOL loop) {
  channel->writeOffset = 0;
  channel->played = 0;
  channel->format = m_format;
  // Only the rate fields are scaled, so the device plays the same samples faster or slower.
  channel->format.nSamplesPerSec = ScaleByRate(m_format.nSamplesPerSec, rate);
  channel->format.nAvgBytesPerSec = ScaleByRate(m_format.nAvgBytesPerSec, rate);
  // Each failure returns 0, and StartStream then abandons the channel.
  if (!SetupChannel(channel)) return 0;
  channel->buffer = CreateStreamBuffer(&channel->format, channel->bufferBytes);
  if (!channel->buffer) return 0;
  channel->flags |= kChannelActive;
  if (loop) channel->flags |= kChannelLoop;
  if (!Prefill(channel)) return 0;
  channel->id = NewSoundPlayId();
  channel->buffer->SetPan(pan);
  channel->buffer->SetVolume(volume);
  channel->buffer->SetCurrentPosition(0);
  channel->buffer->Play(0, 0, DSBPLAY_LOOPING);
  return 1;
}

win::BOOL CStreamControl::SetupChannelSizes(SoundChannel* channel) {
  channel->flags = 0;
  channel->total = channel->remaining = GetLength();
  const uint32_t block = channel->format.nBlockAlign;
  // The segment uses the stream's own rate, not the scaled one. Example: 22050 Hz, block 4, size 1
  // gives 88200 / 8 = 11025 bytes, rounded up to the block as 11028, for a buffer of 88224.
  uint64_t segment = static_cast<uint64_t>(m_format.nSamplesPerSec) * block * g_nStreamSize / 8;
  if (block != 0 && segment % block != 0) segment += block - segment % block;
  // A buffer beyond the largest the device makes is refused rather than cut to 32 bits.
  if (segment * kSegmentsPerBuffer > DSBSIZE_MAX) return 0;
  channel->segmentBytes = static_cast<uint32_t>(segment);
  channel->bufferBytes = channel->segmentBytes * kSegmentsPerBuffer;
  return 1;
}

win::BOOL CStreamControl::Prefill(SoundChannel* channel) {
  void *part = nullptr, *part2 = nullptr;
  uint32_t length = 0, length2 = 0;
  const uint32_t segment = channel->segmentBytes;
  // The prefill starts at 0 and covers half the buffer, so the lock cannot wrap into a second
  // part.
  if (win::FAILED(channel->buffer->Lock(0, kSegmentsAhead * segment, &part, &length, &part2, &length2, 0))) return 0;
  if (part2 != nullptr) AssertFailed("lpWrite2 == NULL", "sound/stream", 340);
  if (length2 != 0) AssertFailed("dwLen2 == 0", "sound/stream", 341);
  // A looping stream shorter than the prefill comes back from the decoder already repeated end to
  // end, and the decoder goes on from where the prefill stopped: the part is used as read.
  Read(channel, part, length);
  channel->writeOffset = length;
  channel->trigger = segment - 1;
  channel->played = 0;
  channel->buffer->Unlock(part, length, part2, length2);
  return 1;
}

win::BOOL CStreamControl::OnNotify(SoundChannel* channel, int reason) {
  if (channel->flags & kChannelStopRequest) {
    channel->buffer->Stop();
    StopStreamChannel(channel);
    return 1;
  }
  // A looping stream never counts as ended, even when its data runs out.
  const bool ended = (channel->flags & (kChannelEndOfData | kChannelLoop)) == kChannelEndOfData;
  if (reason == kNotifySegmentPlayed) {
    void *part = nullptr, *part2 = nullptr;
    uint32_t length = 0, length2 = 0;
    const uint32_t segment = channel->segmentBytes;
    // Example: with 88200-byte segments the prefill leaves writeOffset at 352800; refills go to
    // 352800, 441000, up to 617400, then wrap to 0. A segment never crosses the buffer end because
    // the buffer holds exactly eight segments.
    if (win::FAILED(channel->buffer->Lock(channel->writeOffset, segment, &part, &length, &part2, &length2, 0))) return 0;
    // Once ended, segments get silence, so the cursor plays no stale data until the end check
    // stops the buffer.
    if (ended)
      std::memset(part, SilenceByte(channel->format), length);
    else
      Read(channel, part, length);
    channel->buffer->Unlock(part, length, part2, length2);
    channel->writeOffset = (channel->writeOffset + segment) % channel->bufferBytes;
    return 1;
  }
  // Other reasons, and an end check on a stream still playing, return 1 with no action.
  if (reason == kNotifyEndCheck && ended) {
    channel->buffer->Stop();
    StopStreamChannel(channel);
  }
  return 1;
}

int StartStream(int index, IStreamControl* control, uint32_t rate, int32_t volume, int32_t pan, win::BOOL loop) {
  if (index == -1) index = FindFreeSoundChannel();
  SoundChannel* channel = GetSoundChannel(index);
  // A null channel, a channel that already holds a buffer or a null control gives -1 without
  // touching the channel.
  if (!channel || channel->buffer || !control) return -1;
  channel->notify = StreamNotifyProc;
  channel->control = control;
  if (!control->Play(channel, rate, volume, pan, loop)) {
    AbandonChannel(channel);
    return -1;
  }
  return channel->id;
}

int StreamNotifyProc(SoundChannel* channel, int reason) {
  if (!channel || !channel->control) return 0;
  // The lock is held for each notification, since OnNotify writes the buffer and may release the
  // channel.
  SoundLockGuard lock;
  return channel->control->OnNotify(channel, reason);
}

IDirectSoundBuffer* CreateStreamBuffer(const WAVEFORMATEX* format, uint32_t bytes) {
  DSBUFFERDESC desc{kBufferDescSize, kStreamBufferCaps, bytes, 0, format};
  IDirectSoundBuffer* buffer = nullptr;
  // Without a device the call fails as DSERR_NODRIVER and goes to the same error box.
  win::HRESULT hr = GetDirectSound() ? GetDirectSound()->CreateSoundBuffer(&desc, &buffer) : DSERR_NODRIVER;
  if (win::SUCCEEDED(hr)) return buffer;
  SoundErrorBox(u"DirectSound",
                  u"CreateStreamBuffer(%X)\r\n  wFormatTag=%4X\r\n  nChannels=%d\r\n  nSamplesPerSec=%d\r\n"
                  u"  nAvgBytesPerSec=%d\r\n  nBlockAlign=%d\r\n  wBitsPerSample=%d\r\n  cbSize=%d\r\n",
                  static_cast<uint32_t>(hr), format->wFormatTag, format->nChannels, format->nSamplesPerSec,
                  format->nAvgBytesPerSec, format->nBlockAlign, format->wBitsPerSample, format->cbSize);
  return nullptr;
}

void StopStreamChannel(SoundChannel* channel) {
  if (channel->buffer) {
    void *part = nullptr, *part2 = nullptr;
    uint32_t length = 0, length2 = 0;
    // Only the first four segments are zeroed; if the lock fails, clearing is skipped and the
    // channel is released anyway.
    if (win::SUCCEEDED(channel->buffer->Lock(0, kSegmentsAhead * channel->segmentBytes, &part, &length, &part2, &length2, 0))) {
      std::memset(part, 0, length);
      channel->buffer->Unlock(part, length, part2, length2);
    }
  }
  ReleaseSoundChannel(channel);
}
