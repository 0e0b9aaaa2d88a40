// The mixer's conversion of a voice to the output's rate, read from what it mixes: tones across the
// band keep their level and leave no image or alias within 60 dB of them, for every source rate the
// game's sounds use and every output rate it offers; a tone follows its ideal curve across loop
// points, blocks and changes of rate, and from its start to its end; and the same voices mix to the
// same samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/mixer_harness.h"

namespace {

using namespace mixer_harness;

constexpr double kAmplitude = 16000;
constexpr uint32_t kSourceRates[] = {11025, 22050, 32000, 44100, 48000};
constexpr uint32_t kOutputRates[] = {44100, 22050, 11025};

// `frames` frames of a sine of `cycles` per frame, starting at 0.
std::vector<int16_t> Tone(double cycles, uint32_t frames) {
  std::vector<int16_t> samples(frames);
  for (uint32_t i = 0; i < frames; ++i)
    samples[i] = static_cast<int16_t>(std::lround(kAmplitude * std::sin(2 * std::numbers::pi * cycles * i)));
  return samples;
}

double Decibels(double power_ratio) { return 10 * std::log10(power_ratio); }

// A tone of `frequency` Hz from a source at `source_rate`, mixed into `output_rate` in blocks as an
// output asks for them, from well inside the sound (the filter reads the tone on both sides from the
// start). The left channel of the output.
std::vector<double> MixTone(uint32_t source_rate, uint32_t output_rate, double frequency) {
  constexpr uint32_t kBlocks = 4;
  constexpr uint32_t kBlockFrames = 512;
  constexpr uint32_t kStart = 512;
  const auto frames = static_cast<uint32_t>(kStart + kBlocks * kBlockFrames * (static_cast<double>(source_rate) / output_rate) + 1024);
  Voice voice = VoiceOf(Tone(frequency / source_rate, frames), 1, source_rate, false);
  voice.frame = kStart;
  BlockDriver driver(Pcm(2, output_rate));
  std::vector<double> left;
  for (uint32_t block = 0; block < kBlocks; ++block) {
    const std::vector<double> part = ChannelOf(driver.Block({&voice}, kBlockFrames), 2, 0);
    left.insert(left.end(), part.begin(), part.end());
  }
  return left;
}

// The tone of `cycles` per frame in `signal` (fitted by least squares) and the rest: its level
// against kAmplitude, and the power of everything else against the tone's, both in decibels. The
// rest holds every image and alias, so each is below it.
struct ToneFit {
  double level_db;
  double rest_db;
};

ToneFit FitTone(const std::vector<double>& signal, double cycles) {
  double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;
  for (size_t k = 0; k < signal.size(); ++k) {
    const double c = std::cos(2 * std::numbers::pi * cycles * static_cast<double>(k));
    const double s = std::sin(2 * std::numbers::pi * cycles * static_cast<double>(k));
    cc += c * c, ss += s * s, cs += c * s, yc += signal[k] * c, ys += signal[k] * s;
  }
  const double det = cc * ss - cs * cs;
  const double a = (yc * ss - ys * cs) / det;
  const double b = (ys * cc - yc * cs) / det;
  double tone = 0, rest = 0;
  for (size_t k = 0; k < signal.size(); ++k) {
    const double fitted = a * std::cos(2 * std::numbers::pi * cycles * static_cast<double>(k)) +
                          b * std::sin(2 * std::numbers::pi * cycles * static_cast<double>(k));
    tone += fitted * fitted;
    rest += (signal[k] - fitted) * (signal[k] - fitted);
  }
  return {20 * std::log10(std::hypot(a, b) / kAmplitude), Decibels(rest / tone)};
}

std::string CaseName(uint32_t source_rate, uint32_t output_rate, double frequency) {
  return std::to_string(source_rate) + " Hz into " + std::to_string(output_rate) + " Hz, tone of " +
         std::to_string(std::lround(frequency)) + " Hz";
}

TEST(AudioRateConversion, TonesUpToFortyPercentOfTheLowerRateKeepTheirLevelWithNoImageOrAlias) {
  for (uint32_t source_rate : kSourceRates)
    for (uint32_t output_rate : kOutputRates) {
      const double lower = std::min(source_rate, output_rate);
      for (double fraction : {0.02, 0.1, 0.2, 0.3, 0.35, 0.4}) {
        const double frequency = fraction * lower;
        const ToneFit fit = FitTone(MixTone(source_rate, output_rate, frequency), frequency / output_rate);
        EXPECT_NEAR(fit.level_db, 0, 0.5) << CaseName(source_rate, output_rate, frequency);
        EXPECT_LT(fit.rest_db, -60) << CaseName(source_rate, output_rate, frequency);
      }
    }
}

TEST(AudioRateConversion, ToneAboveSixtyPercentOfTheOutputRateFromAFasterSourceIsStopped) {
  // From 60 % of the output rate up to 45 % of the source's.
  for (uint32_t source_rate : kSourceRates)
    for (uint32_t output_rate : kOutputRates) {
      const double lowest = 0.6 * output_rate;
      const double highest = 0.45 * source_rate;
      if (highest < lowest) continue;
      for (double along : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const double frequency = lowest + along * (highest - lowest);
        double power = 0;
        const std::vector<double> left = MixTone(source_rate, output_rate, frequency);
        for (double value : left) power += value * value;
        const double tone_power = kAmplitude * kAmplitude / 2 * static_cast<double>(left.size());
        EXPECT_LT(Decibels(power / tone_power), -60) << CaseName(source_rate, output_rate, frequency);
      }
    }
}

TEST(AudioRateConversion, ToneFollowsItsCurveAcrossLoopPointsBlocksAndRateChanges) {
  // A loop shorter than the filter, of whole periods, so that the voice is one endless sine; blocks
  // of odd sizes, each after a change of the voice's rate (some faster than the output's). Each
  // output frame lies at the voice's cursor plus the output frames before it times the rate: the
  // sine there is what the output must hold, to a part in a thousand.
  struct Block {
    uint32_t frames;
    uint32_t frequency;
  };
  struct Case {
    uint32_t loop_frames;
    uint32_t periods;
    uint32_t output_rate;
    std::vector<Block> blocks;
  } cases[] = {
      {21, 4, 44100, {{1, 22050}, {7, 22050}, {100, 30000}, {333, 17000}, {64, 52000}, {257, 44100}, {500, 11025},
                      {129, 60000}, {300, 22050}}},
      {10, 1, 11025, {{200, 22050}, {77, 40000}, {150, 11025}, {301, 8000}, {99, 30000}, {256, 22050}}},
  };
  constexpr double kTolerance = kAmplitude / 1000 + 2;
  for (const Case& c : cases) {
    const double cycles = static_cast<double>(c.periods) / c.loop_frames;
    Voice voice = VoiceOf(Tone(cycles, c.loop_frames), 1, 22050, true);
    BlockDriver driver(Pcm(2, c.output_rate));
    double worst = 0;
    for (const Block& block : c.blocks) {
      voice.frequency = block.frequency;
      const uint32_t frame = voice.frame;
      const uint32_t phase = voice.phase;
      const std::vector<double> left = ChannelOf(driver.Block({&voice}, block.frames), 2, 0);
      for (uint32_t k = 0; k < block.frames; ++k) {
        const double position = frame + (phase + static_cast<double>(k) * block.frequency) / c.output_rate;
        const double ideal = kAmplitude * std::sin(2 * std::numbers::pi * cycles * position);
        worst = std::max(worst, std::abs(left[k] - ideal));
      }
    }
    EXPECT_LT(worst, kTolerance) << "loop of " << c.loop_frames << " frames into " << c.output_rate << " Hz";
  }
}

TEST(AudioRateConversion, VoiceStartsAndEndsOnItsCurveWithoutAStep) {
  // A sound played once that fades in from silence and out to it (a raised cosine over three
  // periods at each end), mixed from before its start to past its end: every output frame holds
  // the sound's curve at its position, and silence once the sound has stopped.
  struct Case {
    uint32_t source_rate;
    uint32_t output_rate;
  } cases[] = {{22050, 44100}, {11025, 44100}, {32000, 22050}, {48000, 22050}, {44100, 11025}};
  constexpr double kPeriod = 100;  // frames of the source
  constexpr double kFade = 3 * kPeriod;
  constexpr uint32_t kFrames = 2000;
  auto curve = [&](double position) {
    if (position <= 0 || position >= kFrames) return 0.0;
    const double edge = std::min({position, kFrames - position, kFade}) / kFade;
    return kAmplitude * 0.5 * (1 - std::cos(std::numbers::pi * edge)) *
           std::sin(2 * std::numbers::pi * position / kPeriod);
  };
  constexpr double kTolerance = kAmplitude / 1000 + 2;
  for (const Case& c : cases) {
    std::vector<int16_t> samples(kFrames);
    for (uint32_t i = 0; i < kFrames; ++i) samples[i] = static_cast<int16_t>(std::lround(curve(i)));
    Voice voice = VoiceOf(samples, 1, c.source_rate, false);
    BlockDriver driver(Pcm(2, c.output_rate));
    std::vector<double> left;
    for (int block = 0; block < 40 && voice.playing; ++block) {
      const std::vector<double> part = ChannelOf(driver.Block({&voice}, 256), 2, 0);
      left.insert(left.end(), part.begin(), part.end());
    }
    EXPECT_FALSE(voice.playing);
    double worst = 0;
    for (size_t k = 0; k < left.size(); ++k) {
      const double position = static_cast<double>(k) * c.source_rate / c.output_rate;
      worst = std::max(worst, std::abs(left[k] - curve(position)));
    }
    EXPECT_LT(worst, kTolerance) << c.source_rate << " Hz into " << c.output_rate << " Hz";
  }
}

TEST(AudioRateConversion, SameVoicesMixToTheSameSamples) {
  // Voices at several rates, mono and stereo, looping and not, with volume and pan; mixed by a new
  // mixer and by one that has mixed other voices before (its buffers hold their frames).
  auto mix = [](BlockDriver& driver) {
    Voice slow = VoiceOf(Tone(0.03, 3000), 1, 22050, true, 1);
    std::vector<int16_t> stereo(4000);
    for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = static_cast<int16_t>(static_cast<int>(i * 7919 % 20000) - 10000);
    Voice other = VoiceOf(stereo, 2, 32000, false, 2);
    other.volume = -300;
    other.pan = 2500;
    Voice fast = VoiceOf(Tone(0.11, 5000), 1, 48000, true, 3);
    fast.frequency = 61000;
    std::vector<uint8_t> bytes;
    for (uint32_t frames : {700u, 1u, 1024u, 333u}) {
      const std::vector<uint8_t> block = driver.Block({&slow, &other, &fast}, frames);
      bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return bytes;
  };
  BlockDriver fresh(Pcm(2, 44100));
  BlockDriver used(Pcm(2, 44100));
  Voice before = VoiceOf(std::vector<int16_t>(50000, 12345), 2, 11025, true, 9);
  used.Block({&before}, 4096);
  const std::vector<uint8_t> first = mix(fresh);
  EXPECT_EQ(mix(used), first);
  EXPECT_EQ(mix(fresh), first);
}

}  // namespace
