#include "script/text/glyph_command.h"

#include <algorithm>

namespace TextScript {

void GlyphCommand::SetString(std::u16string_view text) {
  FreeString();
  auto* copy = new char16_t[text.size() + 1];
  std::copy(text.begin(), text.end(), copy);
  copy[text.size()] = u'\0';
  kind = kString;
  value = reinterpret_cast<uintptr_t>(copy);
}

void GlyphCommand::Reset(uint32_t new_kind, uintptr_t new_value) {
  FreeString();
  kind = new_kind;
  value = new_value;
}

const char16_t* GlyphCommand::GetString() const {
  return kind == kString ? reinterpret_cast<const char16_t*>(value) : nullptr;
}

void GlyphCommand::FreeString() {
  if (kind == kString) delete[] reinterpret_cast<char16_t*>(value);
  kind = kEnd;
  value = 0;
}

GlyphCommandArray MakeGlyphCommandArray() { return std::make_unique<GlyphCommand[]>(kGlyphCommandCount); }

namespace {

// Writes kind-1 commands for the units of `text` (at most `length` units, up to its terminator) while
// room is left before the end entry; expands the names when `names` is given. Returns the number of
// commands written.
size_t AppendUnits(GlyphCommand* output, size_t room, const char16_t* text, size_t length,
                   const PlayerNames* names) {
  size_t written = 0;
  for (size_t i = 0; i < length && text[i] != u'\0' && written < room; ++i) {
    if (names && text[i] == u'#' && i + 1 < length && (text[i + 1] == u'1' || text[i + 1] == u'2')) {
      const char16_t* name = text[i + 1] == u'1' ? names->first : names->second;
      if (name) written += AppendUnits(output + written, room - written, name, kPlayerNameLength, nullptr);
      ++i;
      continue;
    }
    output[written].Reset(GlyphCommand::kChar, text[i]);
    ++written;
  }
  return written;
}

}  // namespace

GlyphCommand* TextToGlyphCommands(GlyphCommand* output, size_t capacity, const char16_t* text,
                                  const PlayerNames* names) {
  if (capacity == 0) return output;
  const size_t written = text ? AppendUnits(output, capacity - 1, text, SIZE_MAX, names) : 0;
  output[written].Reset(GlyphCommand::kEnd, 0);
  return output + written + 1;
}

}  // namespace TextScript
