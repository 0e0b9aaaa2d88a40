// The numeric edge cases of the kernels, one pixel each, with the expected words worked out by hand.
#include <gtest/gtest.h>

#include "dxdraw/raster/blt.h"
#include "param_name.h"

namespace {

// One pixel through one kernel: flags choose the table entry and its options, and level, source
// and destination give the expected word. Fields after expected default, so most cases list only
// seven values.
struct EdgeCase {
  const char* what;
  int bits;  // 16 or 32
  uint32_t flags;
  int level;
  uint32_t source;
  uint32_t dest;
  uint32_t expected;
  // The rule pixel read by the rule kernels. Under 16 bits 0x001F is blue 31 and 0x7FE0 is blue 0,
  // which decides whether source or destination shows at level 32.
  uint32_t rule = 0;
  uint16_t key = 0;
  uint32_t colour = 0xFFFFFFFF;  // 16-bit AND colour or 32-bit colour mask, as the dispatchers leave it
  // Copied into dwRuleXor. The inverted rule cases set every bit, swapping which rule pixels show
  // the source.
  uint64_t ruleXor = 0;
};

// Expected words are worked by hand per 5-bit or 8-bit channel. In "add saturates at 32", 0x4210
// has red, green and blue of 16 each, and 0x4631 has 17 each; each sum of 33 clamps to 31, giving
// 0x7FFF. In "blend at 128 of 255 over 0", 255*128/256 = 127.5 becomes 0x7F.
const EdgeCase kEdgeCases[] = {
    // 16-bit option modes and keys
    {"copy keeps a transparent source bit for bit", 16, BLTOP_COPY, 0, 0xABCD, 0x1234, 0xABCD},
    {"transparent option skips bit-15 sources", 16, BLTOP_COPY | BLT_TRANSPARENT, 0, 0x8123, 0x4567, 0x4567},
    {"rule invert left set matches no option mode", 16, BLTOP_COPY | 0x30000, 0, 0x8123, 0x4567, 0x8123},
    {"both options skip the key", 16, BLTOP_COPY | 0x50000, 0, 0x0123, 0x4567, 0x4567, 0, 0x0123},
    {"both options skip bit 15", 16, BLTOP_COPY | 0x50000, 0, 0x8124, 0x4567, 0x4567, 0, 0x0123},
    {"key alone draws a transparent non-key source", 16, BLTOP_COPY | BLT_COLORKEY, 0, 0x8124, 0x4567, 0x8124, 0,
     0x0123},
    {"key 0x8000 equals key 0", 16, BLTOP_COPY | BLT_COLORKEY, 0, 0x0000, 0x1111, 0x1111, 0, 0x8000},
    // 16-bit levels
    {"blend at 32 is the source", 16, BLTOP_BLEND, 32, 0x1234, 0x5678, 0x1234},
    {"blend at 0 is the destination", 16, BLTOP_BLEND, 0, 0x1234, 0x5678, 0x5678},
    {"brightness at 32 is unchanged", 16, BLTOP_BRIGHTNESS, 32, 0x1234, 0x5678, 0x1234},
    {"brightness at 0 is black", 16, BLTOP_BRIGHTNESS, 0, 0x1234, 0x5678, 0x0000},
    {"brightness at 64 is white", 16, BLTOP_BRIGHTNESS, 64, 0x1234, 0x5678, 0x7FFF},
    {"add at 64 is white", 16, BLTOP_ADD, 64, 0x0000, 0x1234, 0x7FFF},
    {"add above 32 ignores the destination", 16, BLTOP_ADD, 33, 0x0000, 0x7FFF, 0x0000},
    {"add saturates at 32", 16, BLTOP_ADD, 32, 0x4210, 0x4210 | 0x0421, 0x7FFF},
    {"sub at 32 stops at 0", 16, BLTOP_SUB, 32, 0x7FFF, 0x4210, 0x0000},
    // 16-bit rules
    {"rule at 32 shows the source under blue 31", 16, BLTOP_RULE, 32, 0x1234, 0x5678, 0x1234, 0x001F},
    {"rule at 32 keeps the destination under blue 0", 16, BLTOP_RULE, 32, 0x1234, 0x5678, 0x5678, 0x7FE0},
    {"inverted rule swaps bright and dark", 16, BLTOP_RULE, 32, 0x1234, 0x5678, 0x5678, 0x001F, 0, 0xFFFF, ~0ull},
    {"inverted rule shows the source under blue 0", 16, BLTOP_RULE, 32, 0x1234, 0x5678, 0x1234, 0x0000, 0, 0xFFFF,
     ~0ull},
    {"rule at 0 is the destination", 16, BLTOP_RULE, 0, 0x1234, 0x5678, 0x5678, 0x001F},
    {"rule at 64 is the source", 16, BLTOP_RULE, 64, 0x1234, 0x5678, 0x1234, 0x0000},
    {"hard rule at 0 is the destination", 16, BLTOP_RULEHARD, 0, 0x1234, 0x5678, 0x5678, 0x0000},
    {"hard rule at 32 is the source", 16, BLTOP_RULEHARD, 32, 0x1234, 0x5678, 0x1234, 0x001F},
    {"hard rule keeps the destination with the source's bit", 16, BLTOP_RULEHARD, 5, 0x9234, 0x5678, 0xD678, 0x0005},
    // 16-bit bitwise and effect slots
    {"xor with the key alone keeps the source bit", 16, BLTOP_XOR | BLT_COLORKEY, 0, 0x8F0F, 0x00FF, 0x8FF0, 0, 0x0123},
    {"and never clears bit 15 in row 0", 16, BLTOP_AND, 0, 0x9234, 0x0000, 0x9000, 0, 0, 0x8000 | 0x7C00},
    {"effect add with both options draws keyed pixels", 16, BLTOP_EFFECTADD | 0x50000, 32, 0x0123, 0x0000, 0x0123, 0,
     0x0123},
    {"effect add with the key alone skips them", 16, BLTOP_EFFECTADD | BLT_COLORKEY, 32, 0x0123, 0x0000, 0x0000, 0,
     0x0123},
    {"effect copy skips a keyed plain pixel without options", 16, BLTOP_EFFECTCOPY, 16, 0x0123, 0x4444, 0x4444, 0,
     0x0123},
    {"effect copy writes an effect pixel with bit 15", 16, BLTOP_EFFECTCOPY, 32, 0xFFFF, 0x0000, 0xFFFF},
    {"destination blend onto transparent copies the source", 16, BLTOP_DESTBLEND | BLTALPHA_ADD, 16, 0x1234, 0xFFFF,
     0x1234},
    {"destination blend onto transparent, keep row, is opaque", 16, BLTOP_DESTBLEND | BLTALPHA_KEEP, 16, 0x1234, 0xFFFF,
     0x1234},
    {"destination key blend outside the key copies", 16, BLTOP_DESTKEYBLEND, 0, 0x1234, 0x5678, 0x1234},

    // 32-bit
    {"transparent copy of an opaque source is exact", 32, BLTOP_COPY | BLT_TRANSPARENT, 0, 0x00123456, 0x00ABCDEF,
     0x00123456},
    {"transparent copy of a clear source keeps the colour, takes its alpha", 32, BLTOP_COPY | BLT_TRANSPARENT, 0,
     0xFF123456, 0x00ABCDEF, 0xFFABCDEF},
    {"blend at 128 of 255 over 0", 32, BLTOP_BLEND, 128, 0x00FFFFFF, 0x00000000, 0x007F7F7F},
    {"blend at 128 of 0 over 255", 32, BLTOP_BLEND, 128, 0x00000000, 0x00FFFFFF, 0x007F7F7F},
    {"add saturates", 32, BLTOP_ADD, 256, 0x00FFFFFF, 0x00808080, 0x00FFFFFF},
    {"sub stops at 0", 32, BLTOP_SUB, 256, 0x00FFFFFF, 0x00808080, 0x00000000},
    {"add row of two half-opaque pixels", 32, BLTOP_COPY | BLTALPHA_ADD, 0, 0x80000000, 0x80000000, 0x01000000},
    {"add row of two pixels of opacity 128", 32, BLTOP_COPY | BLTALPHA_ADD, 0, 0x7F000000, 0x7F000000, 0x00000000},
    {"sub row with a more opaque source", 32, BLTOP_COPY | BLTALPHA_SUB, 0, 0x00000000, 0x80000000, 0xFF000000},
    {"rule at 256 under blue 255 is the source", 32, BLTOP_RULE, 256, 0x00112233, 0x00445566, 0x00112233, 0xFF},
    {"rule at 256 under blue 0 is the destination", 32, BLTOP_RULE, 256, 0x00112233, 0x00445566, 0x00445566,
     0xFFFFFF00},
    {"xor at 256 is exact", 32, BLTOP_XOR, 256, 0x000F0F0F, 0x00FF00FF, 0x00F00FF0},
    {"xor at 0 keeps the destination", 32, BLTOP_XOR, 0, 0x000F0F0F, 0x00FF00FF, 0x00FF00FF},
    {"colour key with a green byte of 0", 32, BLTOP_COPY | BLT_COLORKEY, 0, 0x00123456, 0x00000000, 0x00120056, 0, 0,
     0xFFFF00FF},
    {"destination blend onto a clear destination", 32, BLTOP_DESTBLEND, 256, 0x00ABCDEF, 0xFF123456, 0xFF123456},
    {"brightness at 256 is unchanged", 32, BLTOP_BRIGHTNESS, 256, 0x00123456, 0x00000000, 0x00123456},
    {"brightness at 512 is white", 32, BLTOP_BRIGHTNESS, 512, 0x00123456, 0x00000000, 0x00FFFFFF},
    {"brightness at 257 is one step darker", 32, BLTOP_BRIGHTNESS, 257, 0x00808080, 0x00000000, 0x007F7F7F},
    {"blend above 256 brightens and ignores the destination", 32, BLTOP_BLEND, 512, 0x00000000, 0x00123456, 0x00FFFFFF},
};

// gtest finds this overload for parameter printing. The level is printed in decimal and everything
// else in hex, and the stream is put back to decimal so later output is not left in hex.
void PrintTo(const EdgeCase& c, std::ostream* os) {
  *os << c.what << " (" << c.bits << " bits, flags 0x" << std::hex << c.flags << ", level "
      << std::dec << c.level << std::hex << ", source 0x" << c.source << ", destination 0x" << c.dest << ", rule 0x"
      << c.rule << ", key 0x" << c.key << ", colour 0x" << c.colour << ", rule xor 0x" << c.ruleXor << " -> 0x"
      << c.expected << ")" << std::dec;
}

class EdgeCases : public ::testing::TestWithParam<EdgeCase> {};

// Builds the BLTPARAM the dispatchers would pass and runs one pixel. Width and height are 1, and
// each pitch equals the pixel size, 2 or 4 bytes. The rule pointer is passed even to kernels that
// do not read it. nLevel is narrowed to int16_t, which holds every level used here, up to 512.
TEST_P(EdgeCases, GiveTheStatedWord) {
  const EdgeCase& c = GetParam();
  BLTPARAM param;
  param.dwFlags = c.flags;
  param.nLevel = int16_t(c.level);
  param.wColorKey = c.key;
  // The 16-bit kernels see only the low word of the colour, as the dispatchers leave it, so the
  // default 0xFFFFFFFF becomes 0xFFFF.
  param.dwColor = c.bits == 16 ? c.colour & 0xFFFF : c.colour;
  param.dwRuleXor = c.ruleXor;
  if (c.bits == 16) {
    uint16_t s = uint16_t(c.source), d = uint16_t(c.dest), rule = uint16_t(c.rule);
    // Arguments in kernel order: destination, source, rule, width, parameters, then destination,
    // source and rule pitches, and height. The kernel writes its result into d.
    FindBltKernel(g_BltTable16, c.flags)(&d, &s, &rule, 1, &param, 2, 2, 2, 1);
    EXPECT_EQ(d, c.expected) << c.what;
  } else {
    uint32_t s = c.source, d = c.dest, rule = c.rule;
    FindBltKernel(g_BltTable32, c.flags)(&d, &s, &rule, 1, &param, 4, 4, 4, 1);
    EXPECT_EQ(d, c.expected) << c.what;
  }
}

// One test instance per kEdgeCases entry, with each instance named from the entry's what text.
INSTANTIATE_TEST_SUITE_P(Kernels, EdgeCases, ::testing::ValuesIn(kEdgeCases), TestSupport::NameFrom<&EdgeCase::what>());

}  // namespace
