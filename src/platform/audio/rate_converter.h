// The conversion of a voice's frames to the output's rate: band-limited interpolation through a
// Kaiser-windowed sinc whose cut-off lies at half the lower of the two rates. Tones up to 40 % of
// the lower rate pass within a hundredth of a decibel; their images, and anything from 60 % of the
// output rate up in a faster source, are stopped by more than 70 dB. The filter is 24 frames wide
// at the lower rate, so it widens with the ratio when the source is faster.
//
// The table is built once, with the converter; converting only reads it, so that it suits the
// output's thread (no allocation, no lock). The values depend on the frames and positions alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform::Audio {

// The frames of the source around an output frame that make its value: `taps` frames from `before`
// frames before the source frame at or just before it.
struct FilterReach {
  uint32_t before;
  uint32_t taps;  // a multiple of 4
};

class RateConverter {
 public:
  RateConverter();

  // The reach of the filter for a source of `frequency` frames a second made into `output_rate`.
  static FilterReach ReachFor(uint32_t frequency, uint32_t output_rate);

  // A source's frames as the converter reads them: decoded, each channel's frames in a row.
  struct Source {
    const float* frames;  // the first channel's
    size_t channel_stride;  // from a channel's frames to the next channel's
    uint32_t channels;  // 1 or 2
    uint32_t frequency;
  };

  // Writes `frames` output frames, each channel's in a row (`frames` apart), into `out`. Output frame
  // k lies at `position` + k * `step` source frames, counted from the source frame `before` (of
  // ReachFor) after `source.frames`, in 32.32 fixed point: its taps start at the whole part.
  void Convert(const Source& source, uint32_t output_rate, uint64_t position, uint64_t step, uint32_t frames,
               float* out) const noexcept;

 private:
  // A source no faster than the output: the kernel at its own width, from the rows.
  void ConvertSlowerSource(const Source& source, uint64_t position, uint64_t step, uint32_t frames,
                           float* out) const noexcept;
  // A faster source: the kernel widened by the ratio, from the line.
  void ConvertFasterSource(const Source& source, uint32_t output_rate, uint64_t position, uint64_t step,
                           uint32_t frames, float* out) const noexcept;

  // The kernel by phases: row p holds its value at p / kPhases + (kHalfWidth - 1 - j) for the
  // taps j = 0 .. 2 * kHalfWidth - 1; one row more (the first shifted by a frame) ends the last
  // interval, between rows the values are interpolated linearly.
  std::vector<float> m_rows;
  // The kernel along its width for a faster source: each value followed by the difference to the
  // next.
  std::vector<float> m_line;
};

}  // namespace Platform::Audio
