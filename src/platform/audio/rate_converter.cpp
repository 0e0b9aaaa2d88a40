#include "platform/audio/rate_converter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace Platform::Audio {
namespace {

// Frames of the lower rate on either side of the centre; with the window's shape they set the
// transition from 40 % to 60 % of the lower rate and the attenuation beyond it (about 76 dB).
constexpr uint32_t kHalfWidth = 12;
constexpr uint32_t kTaps = 2 * kHalfWidth;
constexpr double kKaiserBeta = 7.5;
// Rows of the table per frame: interpolating between them keeps the kernel's error near -90 dB.
constexpr uint32_t kPhaseBits = 8;
constexpr uint32_t kPhases = 1u << kPhaseBits;
constexpr uint32_t kWeightBits = 32 - kPhaseBits;
// A source faster than this many times the output is filtered as if it were this much faster, so
// that the filter's width stays bounded (the game's rates stay far below: 48,000 Hz into 11,025 Hz
// is 4.4 times).
constexpr uint32_t kMaxDecimation = 32;
constexpr uint32_t kMaxTaps = (2 * kHalfWidth * kMaxDecimation + 3) / 4 * 4;
// The kernel along its width for a faster source, whose taps fall between the rows' phases: by
// steps of 1/kLineSteps frame, from kLineStart frames before its centre. The taps of a filter
// widened by a ratio reach at most 4 frames (of the output's rate) past one end and 1 past the
// other: the line has zeros there.
constexpr uint32_t kLineSteps = 128;
constexpr uint32_t kLinePadding = 5;
constexpr uint32_t kLineStart = kHalfWidth + kLinePadding;
constexpr uint32_t kLineLength = 2 * kLineStart * kLineSteps + 1;

static_assert(kTaps % 4 == 0);

// The zeroth modified Bessel function of the first kind, by its series.
double BesselI0(double x) {
  double sum = 1;
  double term = 1;
  for (int k = 1; k < 64 && term > sum * 1e-17; ++k) {
    const double half = x / (2 * k);
    term *= half * half;
    sum += term;
  }
  return sum;
}

// The windowed sinc at `u` frames of the lower rate from its centre; exactly 0 at the other whole
// frames, so that a source at the output's rate passes unchanged.
double Kernel(double u) {
  if (std::fabs(u) >= kHalfWidth) return 0;
  if (u == 0) return 1;
  if (u == std::round(u)) return 0;
  const double ratio = u / kHalfWidth;
  const double window = BesselI0(kKaiserBeta * std::sqrt(1 - ratio * ratio)) / BesselI0(kKaiserBeta);
  return std::sin(std::numbers::pi * u) / (std::numbers::pi * u) * window;
}

// Four floats or integers in one vector register (SSE on x86-64), through the compiler's vector
// extension.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

Float4 Load4(const float* at) {
  Float4 value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// The sum of `taps` frames from `frames` on, each by its coefficient. The lanes are added in a
// fixed order, so the value is the same on every run.
float Dot(const float* coefficients, uint32_t taps, const float* frames) noexcept {
  Float4 sum{};
  for (uint32_t i = 0; i < taps; i += 4) sum += Load4(coefficients + i) * Load4(frames + i);
  return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

}  // namespace

RateConverter::RateConverter() : m_rows(size_t{kPhases + 1} * kTaps), m_line(size_t{kLineLength} * 2) {
  for (uint32_t phase = 0; phase <= kPhases; ++phase)
    for (uint32_t tap = 0; tap < kTaps; ++tap) {
      const double u = static_cast<double>(phase) / kPhases + (static_cast<double>(kHalfWidth) - 1 - tap);
      m_rows[size_t{phase} * kTaps + tap] = static_cast<float>(Kernel(u));
    }
  for (uint32_t i = 0; i < kLineLength; ++i) {
    const double u = static_cast<double>(i) / kLineSteps - kLineStart;
    const auto value = static_cast<float>(Kernel(u));
    m_line[size_t{i} * 2] = value;
    m_line[size_t{i} * 2 + 1] = static_cast<float>(Kernel(u + 1.0 / kLineSteps)) - value;
  }
}

FilterReach RateConverter::ReachFor(uint32_t frequency, uint32_t output_rate) {
  if (frequency <= output_rate) return {kHalfWidth - 1, kTaps};
  const uint64_t faster = std::min<uint64_t>(frequency, uint64_t{output_rate} * kMaxDecimation);
  const auto half = static_cast<uint32_t>((kHalfWidth * faster + output_rate - 1) / output_rate);
  return {half - 1, (2 * half + 3) / 4 * 4};
}

void RateConverter::Convert(const Source& source, uint32_t output_rate, uint64_t position, uint64_t step,
                            uint32_t frames, float* out) const noexcept {
  if (source.frequency > output_rate) {
    ConvertFasterSource(source, output_rate, position, step, frames, out);
  } else if (step == uint64_t{1} << 32 && static_cast<uint32_t>(position) == 0) {
    // Whole frames: the kernel is 1 at its centre and 0 at the other taps.
    const uint32_t before = ReachFor(source.frequency, output_rate).before;
    for (uint32_t channel = 0; channel < source.channels; ++channel)
      std::copy_n(source.frames + channel * source.channel_stride + (position >> 32) + before, frames,
                  out + size_t{channel} * frames);
  } else {
    ConvertSlowerSource(source, position, step, frames, out);
  }
}

void RateConverter::ConvertSlowerSource(const Source& source, uint64_t position, uint64_t step, uint32_t frames,
                                     float* out) const noexcept {
  constexpr float kWeightUnit = 1.0f / (1u << kWeightBits);
  for (uint32_t k = 0; k < frames; ++k, position += step) {
    const auto fraction = static_cast<uint32_t>(position);
    const float* row = m_rows.data() + size_t{fraction >> kWeightBits} * kTaps;
    const float weight = static_cast<float>(fraction & ((1u << kWeightBits) - 1)) * kWeightUnit;
    alignas(16) float coefficients[kTaps];
    for (uint32_t i = 0; i < kTaps; i += 4) {
      const Float4 here = Load4(row + i);
      const Float4 value = here + (Load4(row + kTaps + i) - here) * weight;
      std::memcpy(coefficients + i, &value, sizeof value);
    }
    const float* first = source.frames + (position >> 32);
    for (uint32_t channel = 0; channel < source.channels; ++channel)
      out[size_t{channel} * frames + k] = Dot(coefficients, kTaps, first + channel * source.channel_stride);
  }
}

void RateConverter::ConvertFasterSource(const Source& source, uint32_t output_rate, uint64_t position, uint64_t step,
                                        uint32_t frames, float* out) const noexcept {
  // The kernel stretched by the ratio (`scale` below 1): its cut-off at half the output rate, its
  // sum still 1. The taps step through the line in 16.16 fixed point, `stride` steps of it apart.
  const FilterReach reach = ReachFor(source.frequency, output_rate);
  const uint64_t faster = std::min<uint64_t>(source.frequency, uint64_t{output_rate} * kMaxDecimation);
  const double scale = static_cast<double>(output_rate) / static_cast<double>(faster);
  constexpr double kFixedSteps = kLineSteps * 65536.0;
  const auto stride = static_cast<uint32_t>(std::llround(scale * kFixedSteps));
  const uint32_t start = kLineStart * kLineSteps * 65536 + reach.before * stride;
  constexpr float kWeightUnit = 1.0f / 65536;
  const Int4 strides{0, static_cast<int32_t>(stride), static_cast<int32_t>(2 * stride), static_cast<int32_t>(3 * stride)};
  const auto four_strides = static_cast<int32_t>(4 * stride);
  const float* line = m_line.data();
  alignas(16) float coefficients[kMaxTaps];
  for (uint32_t k = 0; k < frames; ++k, position += step) {
    // The first tap lies `before` frames and the fraction before the output frame.
    const uint64_t fraction = static_cast<uint32_t>(position);
    Int4 at = static_cast<int32_t>(start + (fraction * stride >> 32)) - strides;
    for (uint32_t tap = 0; tap < reach.taps; tap += 4, at -= four_strides) {
      const Int4 index = (at >> 16) * 2;
      const Float4 weight = __builtin_convertvector(at & 0xFFFF, Float4) * kWeightUnit;
      const Float4 values{line[index[0]], line[index[1]], line[index[2]], line[index[3]]};
      const Float4 differences{line[index[0] + 1], line[index[1] + 1], line[index[2] + 1], line[index[3] + 1]};
      const Float4 value = values + differences * weight;
      std::memcpy(coefficients + tap, &value, sizeof value);
    }
    const float* first = source.frames + (position >> 32);
    const auto gain = static_cast<float>(scale);
    for (uint32_t channel = 0; channel < source.channels; ++channel)
      out[size_t{channel} * frames + k] = gain * Dot(coefficients, reach.taps, first + channel * source.channel_stride);
  }
}

}  // namespace Platform::Audio
