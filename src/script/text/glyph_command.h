// Message text as glyph commands: a character to draw, or a change of the drawing state (delay,
// colour, effect bits). Text becomes commands with the two name macros "#1" and "#2" expanded into
// the player's names. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace TextScript {

struct GlyphCommand {
  enum Kind : uint32_t {
    kEnd = 0,           // end of the array
    kChar = 1,          // value: a UTF-16 code unit (a high surrogate waits for the low one)
    kDelay = 2,         // value: character delay in milliseconds
    kColour = 4,        // value: text colour, COLORREF
    kBold = 5,          // value: clear or set text-context flag 1
    kDelayEnabled = 6,  // value: delay enabled
    kString = 7,        // value: a string owned by the command; not interpreted
    kShadow = 8,        // value: clear or set text-context flag 2
    kOutline = 9,       // value: clear or set text-context flag 4
  };

  GlyphCommand() = default;
  GlyphCommand(uint32_t kind_, uintptr_t value_) : kind(kind_), value(value_) {}
  GlyphCommand(const GlyphCommand&) = delete;
  GlyphCommand& operator=(const GlyphCommand&) = delete;
  ~GlyphCommand() { FreeString(); }

  // Replaces the command, freeing the string of a kind-7 command first.
  void Reset(uint32_t new_kind, uintptr_t new_value);
  // Makes this a kind-7 command owning a zero-terminated copy of the text.
  void SetString(std::u16string_view text);
  const char16_t* GetString() const;

  uint32_t kind = kEnd;
  uintptr_t value = 0;  // pointer-sized: a kind-7 command keeps its string here

 private:
  void FreeString();
};

// The size of the command array of one message.
constexpr size_t kGlyphCommandCount = 1024;
using GlyphCommandArray = std::unique_ptr<GlyphCommand[]>;
// kGlyphCommandCount commands, each {0, 0}.
GlyphCommandArray MakeGlyphCommandArray();

// The two names of message text, "#1" and "#2": the names the player chose, kept in the save data's
// COMMON record. Each ends at its terminator or at its 64th unit; a null name is empty.
constexpr size_t kPlayerNameLength = 64;
struct PlayerNames {
  const char16_t* first = nullptr;
  const char16_t* second = nullptr;
};

// Fills `output` (room for `capacity` commands) from the zero-terminated text: kind-1 commands for its
// units, then one kind-0 entry. With `names`, "#1" and "#2" are replaced by them (not expanded again);
// without, the text is taken as it is (text that has been expanded already). The text is cut so that
// the end entry always fits inside the array. Returns the position after the end entry, or `output`
// when the capacity is 0 and nothing could be written.
GlyphCommand* TextToGlyphCommands(GlyphCommand* output, size_t capacity, const char16_t* text,
                                  const PlayerNames* names);

}  // namespace TextScript
