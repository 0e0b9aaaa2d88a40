/*
 * Provides the reference arithmetic the kernel and table tests compare against, one pixel at a
 * time. The 16-bit channel functions work in double precision and truncate. The blits split the
 * flags into slot, alpha row and option bits, decide whether the pixel is skipped, compute the
 * colour, and then apply the row's rule for bit 15 or the alpha byte. Blit32 follows the plain
 * kernels' P and Q floors, while BlitMmx32 follows the faster kernels' weight-and-divide-by-256
 * rounding. Both 32-bit blits hand their channel function to Compose32, which splits the channels
 * and sets the alpha.
 */
#include "reference_model.h"

#include <algorithm>

namespace raster_ref {

namespace {

// A channel value computed in double precision, truncated toward zero and limited as the tables are.
int Truncate16(double value) {
  // int() truncates toward zero, so 31.9 becomes 31 and -0.5 becomes 0 before the clamp.
  int v = int(value);
  return std::clamp(v, 0, 31);
}

template <class ChannelFunction>
int PerChannel16(uint16_t s, uint16_t d, ChannelFunction f) {
  int result = 0;
  // Three 5-bit channels sit at bits 0, 5 and 10. Bit 15 is not produced here.
  for (int shift : {0, 5, 10}) {
    result |= f((s >> shift) & 31, (d >> shift) & 31) << shift;
  }
  return result;
}

}  // namespace

// For k 16, x 31 and y 0 the value is 15.5, which truncates to 15.
int Blend16(int k, int x, int y) { return Truncate16(y * (1 - k / 32.0) + x * (k / 32.0)); }

int Add16(int k, int x, int y) {
  if (k <= 32) {
    return Truncate16(y + x * (k / 32.0));
  }
  // Above 32 the destination is ignored and the source fades toward 31: k 48 and x 0 give c 0.5,
  // hence 15.5 and then 15.
  double c = (k - 32) / 32.0;
  return Truncate16(x * (1 - c) + 31 * c);
}

int Sub16(int k, int x, int y) { return Truncate16(y - x * (k / 32.0)); }

uint16_t Blit16(const BLTPARAM& param, uint16_t s, uint16_t d, uint16_t rule) {
  // The slot is the low four bits, the row bits 4-7, and the options bits 16-23.
  const uint32_t slot = param.dwFlags & 0xF;
  const uint32_t row = param.dwFlags & 0xF0;
  const uint32_t options = param.dwFlags & 0xFF0000;
  const int k = param.nLevel;
  // The key is compared without bit 15.
  const int key = param.wColorKey & 0x7FFF;
  const bool sourceBit = (s & 0x8000) != 0;
  const bool keyed = (s & 0x7FFF) == key;

  bool skip = false;
  // Effect add and sub skip only a keyed pixel under 0x40000. Effect copy is never skipped here.
  // Every other slot skips on bit 15 under 0x10000, on the key under 0x40000, and on either under
  // 0x50000. Any other option value, such as 0x30000, skips nothing.
  if (slot == BLTOP_EFFECTADD || slot == BLTOP_EFFECTSUB) {
    skip = options == 0x40000 && keyed;
  } else if (slot != BLTOP_EFFECTCOPY) {
    skip = (options == 0x50000 && (sourceBit || keyed)) || (options == 0x40000 && keyed) ||
           (options == 0x10000 && sourceBit);
  }
  if (skip) {
    return d;
  }

  // The colour is worked out on 15 bits; the row adds bit 15 afterwards.
  const uint16_t sc = s & 0x7FFF;
  const uint16_t dc = d & 0x7FFF;
  auto blend = [k](int x, int y) { return Blend16(k, x, y); };
  auto add = [k](int x, int y) { return Add16(k, x, y); };
  auto sub = [k](int x, int y) { return Sub16(k, x, y); };
  // Brighten ignores the destination by passing y 0.
  auto brighten = [k](int x, int) { return Add16(k, x, 0); };
  int colour = 0;
  switch (slot) {
    case BLTOP_COPY:
      colour = sc;
      break;
    case BLTOP_BRIGHTNESS:
      colour = PerChannel16(sc, dc, brighten);
      break;
    case BLTOP_BLEND:
      colour = PerChannel16(sc, dc, blend);
      break;
    case BLTOP_ADD:
      colour = PerChannel16(sc, dc, add);
      break;
    case BLTOP_SUB:
      colour = PerChannel16(sc, dc, sub);
      break;
    case BLTOP_RULE: {
      int m = (rule ^ uint16_t(param.dwRuleXor)) & 0x1F;
      // m 31 gets weight 32, and f shifts the weight by k - 32. For m 15 and k 40, f is 16 + 8 =
      // 24. At k 32, f equals the weight.
      int weight = m == 0 ? 0 : m + 1;
      int f = std::clamp(weight + k - 32, 0, 32);
      colour = PerChannel16(sc, dc, [f](int x, int y) { return Blend16(f, x, y); });
      break;
    }
    case BLTOP_RULEHARD: {
      int m = (rule ^ uint16_t(param.dwRuleXor)) & 0x1F;
      // Level 0 always keeps the destination.
      colour = m < k ? sc : dc;
      break;
    }
    case BLTOP_EFFECTADD:
      colour = sourceBit ? PerChannel16(sc, dc, add) : PerChannel16(sc, dc, brighten);
      break;
    case BLTOP_EFFECTSUB:
      colour = sourceBit ? PerChannel16(sc, dc, sub) : PerChannel16(sc, dc, brighten);
      break;
    case BLTOP_EFFECTCOPY:
      // A plain pixel equal to the key keeps the destination. Pixels with bit 15 blend, and the
      // others copy.
      if (!sourceBit && keyed) {
        return d;
      }
      colour = sourceBit ? PerChannel16(sc, dc, blend) : sc;
      break;
    case BLTOP_XOR:
      colour = sc ^ dc;
      break;
    case BLTOP_DESTBLEND:
      // A destination with bit 15 set takes the source unblended.
      colour = (d & 0x8000) != 0 ? sc : PerChannel16(sc, dc, blend);
      break;
    case BLTOP_DESTKEYBLEND:
      colour = dc == (param.wDestColorKey & 0x7FFF) ? PerChannel16(sc, dc, blend) : sc;
      break;
    case BLTOP_AND:
      colour = sc & param.dwColor & 0x7FFF;
      break;
    default:
      // An unknown slot leaves the destination word as it was.
      return d;
  }

  // The source row keeps the source's bit 15, the add row clears it, the sub row sets it, and any
  // other row inverts the destination's.
  switch (row) {
    case BLTALPHA_SOURCE:
      return uint16_t(colour | (s & 0x8000));
    case BLTALPHA_ADD:
      return uint16_t(colour);
    case BLTALPHA_SUB:
      return uint16_t(colour | 0x8000);
    default:
      return uint16_t(colour | (~d & 0x8000));
  }
}

int P(int x, int k) { return x * k / 255; }
int Q(int x, int k) { return x * k / 256; }

namespace {

// Slots absent from the 32-bit set leave the destination unchanged in both 32-bit models.
bool Exists32(uint32_t slot) { return slot <= BLTOP_RULE || slot == BLTOP_XOR || slot == BLTOP_DESTBLEND; }

// The written pixel: channel(s, d) for blue, green and red of the (already masked) source and the
// destination, and the alpha byte of the row (the destination blend keeps the destination's).
template <class Channel>
uint32_t Compose32(const BLTPARAM& param, uint32_t s, uint32_t d, Channel channel) {
  const uint32_t slot = param.dwFlags & 0xF;
  const uint32_t row = param.dwFlags & 0xF0;
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    out |= uint32_t(channel(int(s >> shift) & 255, int(d >> shift) & 255)) << shift;
  }
  // Opacity is 255 minus the alpha byte, so alpha 0 is fully opaque.
  const int os = 255 - int(s >> 24);
  const int od = 255 - int(d >> 24);
  int opacity = od;
  // The add row caps the sum: os 100 and od 200 give 255, which is alpha 0. The destination blend
  // always keeps the destination's opacity.
  if (slot != BLTOP_DESTBLEND) {
    if (row == BLTALPHA_SOURCE) {
      opacity = os;
    } else if (row == BLTALPHA_ADD) {
      opacity = std::min(255, os + od);
    } else if (row == BLTALPHA_SUB) {
      opacity = std::max(0, od - os);
    }
  }
  return out | uint32_t(255 - opacity) << 24;
}

}  // namespace

uint32_t Blit32(const BLTPARAM& param, uint32_t s, uint32_t d, uint32_t rule) {
  const uint32_t slot = param.dwFlags & 0xF;
  const uint32_t options = param.dwFlags & 0xFF0000;
  const int L = param.nLevel;
  if (!Exists32(slot)) {
    return d;
  }
  // Option values 0x50000 and 0x10000 make the blit transparent, and 0x50000 and 0x40000 mask the
  // source. The rule slot ignores that table: transparency follows the 0x10000 bit alone, and the
  // source is always masked.
  bool transparent = options == 0x50000 || options == 0x10000;
  bool masked = options == 0x50000 || options == 0x40000;
  if (slot == BLTOP_RULE) {
    transparent = (param.dwFlags & 0x10000) != 0;
    masked = true;
  }
  if (masked) {
    // ORing in 0xFF000000 keeps the source's alpha byte through the mask.
    s &= param.dwColor | 0xFF000000u;
  }
  const int os = 255 - int(s >> 24);
  const int od = 255 - int(d >> 24);
  // Each side is floored separately, so c 255, dv 0 and a 128 give 128 + 0 = 128.
  auto blend = [](int c, int dv, int a) { return P(c, a) + P(dv, 255 - a); };
  // Above 256 the source fades toward 255: L 384 gives Q(sv, 128) + Q(255, 128), which is floor(sv
  // / 2) + 127.
  auto brightness = [L](int sv) { return L <= 256 ? Q(sv, L) : Q(sv, 512 - L) + Q(255, L - 256); };
  // At L 256 the threshold is the rule byte itself; at L 511 a rule byte of 0 gives 255.
  const int t = std::clamp(int(rule & 255) + L - 256, 0, 255);

  return Compose32(param, s, d, [&](int sv, int dv) {
    switch (slot) {
      case BLTOP_COPY:
        return transparent ? blend(sv, dv, os) : sv;
      case BLTOP_BRIGHTNESS:
        return transparent ? blend(brightness(sv), dv, os) : brightness(sv);
      case BLTOP_BLEND:
        if (L > 256) {
          return transparent ? blend(brightness(sv), dv, os) : brightness(sv);
        }
        // At or below 256 the level mixes by L / 256. When transparent, the source opacity is
        // scaled by L instead.
        return transparent ? blend(sv, dv, Q(os, L)) : Q(sv, L) + Q(dv, 256 - L);
      case BLTOP_ADD:
        return std::min(255, dv + (transparent ? P(Q(sv, L), os) : Q(sv, L)));
      case BLTOP_SUB:
        return std::max(0, dv - (transparent ? P(Q(sv, L), os) : Q(sv, L)));
      case BLTOP_RULE:
        return blend(sv, dv, transparent ? P(os, t) : t);
      case BLTOP_XOR:
        return dv ^ (transparent ? P(Q(sv, L), os) : Q(sv, L));
      default:
        // The weight comes from the destination's opacity scaled by L, and from the source's as
        // well when transparent.
        return blend(sv, dv, Q(transparent ? P(os, od) : od, L));  // BLTOP_DESTBLEND
    }
  });
}

uint32_t BlitMmx32(const BLTPARAM& param, uint32_t s, uint32_t d, uint32_t rule) {
  const uint32_t slot = param.dwFlags & 0xF;
  const bool transparent = (param.dwFlags & BLT_TRANSPARENT) != 0;
  const int L = param.nLevel;
  if (!Exists32(slot)) {
    return d;
  }
  // Unlike Blit32, the mask applies in every option mode.
  s &= param.dwColor | 0xFF000000u;
  const int as = int(s >> 24);
  const int ad = int(d >> 24);
  const int os = 255 - as;
  const int od = 255 - ad;
  // w maps 255 to 256, so a full weight divides exactly: mixW(x, y, 255) is x.
  auto w = [](int a) { return a == 0 ? 0 : a + 1; };
  auto mixW = [w](int x, int y, int a) { return (x * w(a) + y * (256 - w(a))) / 256; };
  // mixA gives the destination weight w(A), so alpha 0 yields the source and alpha 255 the
  // destination.
  auto mixA = [w](int x, int y, int A) { return (x * (256 - w(A)) + y * w(A)) / 256; };
  // Above 256 there is a single division: L 257 and sv 128 give 128, where Blit32 gives 127.
  auto brightness = [L](int sv) { return L <= 256 ? Q(sv, L) : (sv * (512 - L) + 255 * (L - 256)) / 256; };
  const int t = std::clamp(int(rule & 255) + L - 256, 0, 255);

  return Compose32(param, s, d, [&](int sv, int dv) {
    switch (slot) {
      case BLTOP_COPY:
        return transparent ? mixA(sv, dv, as) : sv;
      case BLTOP_BRIGHTNESS:
        return transparent ? mixA(brightness(sv), dv, as) : brightness(sv);
      case BLTOP_BLEND:
        if (L > 256) {
          return transparent ? mixA(brightness(sv), dv, as) : brightness(sv);
        }
        return transparent ? mixW(sv, dv, Q(os, L)) : (sv * L + dv * (256 - L)) / 256;
      case BLTOP_ADD:
        return std::min(255, dv + (transparent ? sv * w(Q(os, L)) / 256 : Q(sv, L)));
      case BLTOP_SUB:
        // 256 * dv minus the product is floored at 0 before one division: dv 10, sv 255 and L 1
        // give 2305 / 256 = 9.
        return std::max(0, 256 * dv - sv * (transparent ? w(Q(os, L)) : L)) / 256;
      case BLTOP_RULE:
        // When transparent, t is scaled by the source opacity's weight.
        return mixW(sv, dv, transparent ? t * w(os) / 256 : t);
      case BLTOP_XOR:
        return dv ^ (transparent ? sv * w(Q(os, L)) / 256 : Q(sv, L));
      default:
        // When transparent, Q(os, L) is reduced by the destination alpha's weight: alpha 255 gives
        // 0 and leaves the destination.
        return mixW(sv, dv, transparent ? Q(os, L) * (256 - w(ad)) / 256 : Q(od, L));  // BLTOP_DESTBLEND
    }
  });
}

}  // namespace raster_ref
