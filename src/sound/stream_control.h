// Streaming buffers: a decoder (`IStreamControl`) feeds a looping buffer of eight segments, four
// segments ahead of the play cursor, one segment each time the service pass sees the cursor finish
// one. `CStreamControl` does the buffer work for any decoder; the decoders supply Open, Read,
// GetLength and SetupChannel.
//
// Volume and pan are in hundredths of a decibel (-10000 to 0; pan -10000 to 10000); the rate is a
// factor with 12 fraction bits, 4096 being normal speed.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/combase.h"
#include "platform/audio/audio_device.h"
#include "platform/system/state_entry.h"
#include "sound/sound_channels.h"

struct IStreamReader;


class CStreamControl : public CComImpl<IStreamControl> {
 public:
  // Takes over the reader's reference (null allowed).
  explicit CStreamControl(IStreamReader* reader);
  ~CStreamControl() override;

  win::BOOL Stop(SoundChannel* channel) override;
  win::BOOL Play(SoundChannel* channel, uint32_t rate, int32_t volume, int32_t pan, win::BOOL loop) override;
  win::BOOL Rewind(SoundChannel* channel) override;
  const Platform::WAVEFORMATEX* GetFormat() override { return &m_format; }
  IStreamReader* GetReader() override { return m_reader; }
  win::BOOL OnNotify(SoundChannel* channel, int reason) override;
  win::BOOL Prefill(SoundChannel* channel) override;

 protected:
  // The segment and buffer sizes from the stream's own rate and the stream size option; false
  // when the buffer would be larger than a buffer can be.
  win::BOOL SetupChannelSizes(SoundChannel* channel);

  Platform::WAVEFORMATEX m_format;  // zero until Open
  IStreamReader* m_reader;
};

// The stream size option: a segment holds StreamSize / 8 seconds, the buffer StreamSize seconds.
void SetStreamSize(uint32_t seconds);
// The stream size's entry of the program-wide state (sound/sound_state.h).
std::vector<StateEntry> StreamSizeState();
uint32_t GetStreamSize();

// Starts the control on the channel (-1: the first free one); the caller holds the sound lock.
// The new play id, and the channel owns the caller's reference; -1 when no channel is free, the
// channel is busy or the start fails (the caller keeps its reference then).
int StartStream(int channel, IStreamControl* control, uint32_t rate, int32_t volume, int32_t pan, win::BOOL loop);
int StreamNotifyProc(SoundChannel* channel, int reason);
// A streaming buffer; null when it cannot be made, with the "DirectSound" box (shown once the
// caller leaves the sound lock).
Platform::IDirectSoundBuffer* CreateStreamBuffer(const Platform::WAVEFORMATEX* format, uint32_t bytes);
void StopStreamChannel(SoundChannel* channel);
