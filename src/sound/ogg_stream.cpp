/*
 * Decodes Ogg Vorbis data into 16-bit PCM for a stream channel through vorbisfile. vorbisfile
 * pulls its bytes from the control's reader through four callbacks, which reach the control
 * through the DecoderBlock whose control pointer Open sets. Open must succeed before Read. Each
 * Read fills the whole request, pads it with silence and, on a looping channel, rewinds as often
 * as it needs. StartOggStream picks an archive or file reader, opens a control on it and hands the
 * control to a channel; PlayOggStream does the same under the sound lock.
 */
#include "sound/ogg_stream.h"

#include <vorbis/vorbisfile.h>

#include <climits>
#include <cstring>
#include <memory>

#include "lib/counted_ptr.h"

using namespace Platform;

namespace {

// Consecutive decoding errors after which a stream counts as ended.
constexpr int kMaxDecodeErrors = 32;

class CStreamControl_Ogg;

// What vorbisfile's callbacks get as their data source.
struct DecoderBlock {
  // The decoder state that ov_open_callbacks fills and that every ov_* call here works on.
  OggVorbis_File file;
  // Set by Open before vorbisfile's first callback; the callbacks reach the reader through it.
  CStreamControl_Ogg* control;
};

class CStreamControl_Ogg : public CStreamControl {
 public:
  // The block is value-initialised, so the decoder state starts zeroed and the control pointer
  // null until Open.
  explicit CStreamControl_Ogg(IStreamReader* reader) : CStreamControl(reader), m_block(new DecoderBlock{}) {}

  // The decoder is cleared first, and the reader closed after it, because CloseCallback leaves the
  // reader to the control.
  ~CStreamControl_Ogg() override {
    ov_clear(&m_block->file);
    if (m_reader) m_reader->Close();
  }

  win::BOOL Open(const char16_t* path) override;
  win::BOOL NoOp() override { return 1; }
  // Seeks to PCM frame 0 and ignores the seek's result; the caller resets the channel's counters
  // itself.
  win::BOOL Rewind(SoundChannel*) override {
    ov_pcm_seek(&m_block->file, 0);
    return 1;
  }
  uint32_t Read(SoundChannel* channel, void* buffer, uint32_t bytes) override;
  // The PCM byte length worked out by Open; 0 before a successful Open.
  uint32_t GetLength() override { return m_nTotal; }
  win::BOOL SetupChannel(SoundChannel* channel) override { return SetupChannelSizes(channel); }

  win::BOOL Close() {
    ov_clear(&m_block->file);
    if (m_reader) m_reader->Close();
    return 1;
  }

 private:
  uint32_t Decode(uint8_t* buffer, uint32_t bytes);
  // 8-bit PCM is unsigned with its midpoint at 0x80, while 16-bit silence is 0. After Open the
  // format is always 16-bit.
  void FillSilence(uint8_t* from, uint32_t bytes) { std::memset(from, m_format.wBitsPerSample == 8 ? 0x80 : 0, bytes); }

  // Whole-stream PCM bytes: frames times block align.
  uint32_t m_nTotal = 0;
  std::unique_ptr<DecoderBlock> m_block;
};

// `source` is the DecoderBlock given to ov_open_callbacks.
IStreamReader* ReaderOf(void* source) { return static_cast<DecoderBlock*>(source)->control->GetReader(); }

size_t ReadCallback(void* pointer, size_t size, size_t count, void* source) {
  // A zero element size, or a product that would overflow size_t, reads nothing, which vorbisfile
  // takes as the end of the data.
  if (size == 0 || count > SIZE_MAX / size) return 0;
  // Bytes read are turned back into whole elements; with size 1 and count 4096, the result is the
  // byte count.
  return ReaderOf(source)->Read(pointer, size * count) / size;
}

// A refused seek is reported, so that vorbisfile does not take the old position for the new one.
int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  return ReaderOf(source)->Seek(offset, whence) < 0 ? -1 : 0;
}

int CloseCallback(void*) { return 0; }  // the control closes the reader itself

// The reader's position narrowed to vorbisfile's long.
long TellCallback(void* source) { return static_cast<long>(ReaderOf(source)->Tell()); }

// The order is vorbisfile's own: read, seek, close, tell.
const ov_callbacks kCallbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};

win::BOOL CStreamControl_Ogg::Open(const char16_t* path) {
  if (!m_reader || !m_reader->Open(path)) return 0;
  m_block->control = this;
  // No bytes were read ahead, so the initial buffer is null with length 0.
  if (ov_open_callbacks(m_block.get(), &m_block->file, nullptr, 0, kCallbacks) != 0) {
    Close();
    return 0;
  }
  // -1 asks for the current logical bitstream's info.
  vorbis_info* info = ov_info(&m_block->file, -1);
  if (!info || info->channels < 1 || info->rate < 1) return 0;
  m_format.wFormatTag = WAVE_FORMAT_PCM;
  m_format.nChannels = static_cast<uint16_t>(info->channels);
  m_format.nSamplesPerSec = static_cast<uint32_t>(info->rate);
  m_format.wBitsPerSample = 16;
  // Two bytes per sample per channel. Stereo at 44100 Hz gives a block of 4 and 176400 bytes a
  // second; the 64-bit product keeps a large rate from wrapping.
  m_format.nBlockAlign = static_cast<uint16_t>(info->channels * 2);
  m_format.nAvgBytesPerSec = static_cast<uint32_t>(static_cast<uint64_t>(m_format.nBlockAlign) * m_format.nSamplesPerSec);
  m_format.cbSize = 0;
  // A length that vorbisfile cannot give, or one beyond 32 bits of bytes (a damaged last page
  // claims any length), is refused rather than wrapped.
  const ogg_int64_t frames = ov_pcm_total(&m_block->file, -1);
  // ov_pcm_total is negative for an unseekable stream. For example, 1,000,000 stereo frames is
  // 4,000,000 bytes, which is accepted.
  if (frames < 0 || static_cast<uint64_t>(frames) * m_format.nBlockAlign > UINT32_MAX) return 0;
  m_nTotal = static_cast<uint32_t>(frames * m_format.nBlockAlign);
  return 1;
}

// Calls ov_read until `bytes` are written, the stream ends or errors run out. It returns the bytes
// written, which may be fewer than requested.
uint32_t CStreamControl_Ogg::Decode(uint8_t* buffer, uint32_t bytes) {
  uint32_t done = 0;
  int errors = 0;
  while (done < bytes) {
    int section = 0;
    // ov_read takes an int length, so each request is capped at INT_MAX.
    const int request = static_cast<int>(std::min<uint32_t>(bytes - done, INT_MAX));
    // Arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples.
    long result = ov_read(&m_block->file, reinterpret_cast<char*>(buffer + done), request, 0, 2, 1, &section);
    if (result == 0) break;
    if (result < 0) {
      if (++errors >= kMaxDecodeErrors) break;  // a hole is passed over; a run of them ends the stream
      continue;
    }
    errors = 0;
    done += static_cast<uint32_t>(result);
  }
  return done;
}

uint32_t CStreamControl_Ogg::Read(SoundChannel* channel, void* buffer, uint32_t bytes) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  const bool loop = (channel->flags & kChannelLoop) != 0;
  // Entered after the end: a one-shot channel gets pure silence and 0, while a looping one starts
  // over with its full count.
  if (channel->flags & kChannelEndOfData) {
    if (!loop) {
      FillSilence(out, bytes);
      return 0;
    }
    channel->remaining = channel->total;
    channel->flags &= ~kChannelEndOfData;
    Rewind(channel);
  }
  // The remaining count drops by the whole request even when decoding fell short. The shortfall is
  // silence, so the count follows the buffer, not the decoder.
  if (channel->remaining >= bytes) {
    uint32_t n = Decode(out, bytes);
    FillSilence(out + n, bytes - n);
    channel->remaining -= bytes;
    if (channel->remaining == 0) channel->flags |= kChannelEndOfData;
    return n;
  }
  // Only the tail is left. It is decoded, and its shortfall is padded; `n` then counts the whole
  // tail. For example, 1000 remaining of a 4096 request gives 1000 from the stream and 3096 bytes
  // of silence.
  uint32_t n = Decode(out, channel->remaining);
  FillSilence(out + n, channel->remaining - n);
  n = channel->remaining;
  if (!loop) {
    FillSilence(out + n, bytes - n);
    channel->flags |= kChannelEndOfData;
    channel->remaining = 0;
    return n;
  }
  // Looping: from the start again, as many times as the request needs; a stream that gives
  // nothing after a rewind leaves silence.
  uint32_t m = 0;
  // Each pass rewinds and decodes what is still missing; `m` keeps the last pass's yield.
  while (n < bytes) {
    Rewind(channel);
    m = Decode(out + n, bytes - n);
    if (m == 0) {
      FillSilence(out + n, bytes - n);
      break;
    }
    n += m;
  }
  // The next Read continues past the last pass's bytes. For example, total 10000 and m 3096 leave
  // 6904.
  channel->remaining = channel->total > m ? channel->total - m : 0;
  return n;
}

}  // namespace

IStreamControl* CreateOggStreamControl(IStreamReader* reader) { return new CStreamControl_Ogg(reader); }

// The counted_ptr releases the control, and with it the reader, when Open or StartStream fails; on
// success its reference goes to the channel.
int StartOggStream(IArchive* archive, const char16_t* path, int channel, win::BOOL loop, uint32_t rate,
                   int32_t volume, int32_t pan) {
  if (!IsSoundEnabled()) return -1;
  IStreamReader* reader = archive ? CreateStreamArchiveReader(archive) : CreateStreamFileReader();
  counted_ptr<IStreamControl> control(CreateOggStreamControl(reader));
  if (!control->Open(path)) return -1;
  const int id = StartStream(channel, control.get(), rate, volume, pan, loop);
  if (id != -1) static_cast<void>(control.release());  // the channel owns it now
  return id;
}

int PlayOggStream(IArchive* archive, const char16_t* path, int channel, win::BOOL loop, uint32_t rate, int32_t volume,
                  int32_t pan) {
  SoundLockGuard lock;
  return StartOggStream(archive, path, channel, loop, rate, volume, pan);
}
