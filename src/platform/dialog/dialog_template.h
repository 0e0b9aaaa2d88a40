// Dialog templates of our own, as data: what a dialog resource says, in pixels of the dialog's
// client area. The game declares its dialogs as static tables and registers them by id; the dialog
// layer (dialog.h) builds the dialog and its controls from them, headless and on the desktop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/win_types.h"

namespace Platform {

enum class ControlKind {
  Static,       // text
  Picture,      // an image (STM_SETIMAGE); a colour swatch or a preview
  GroupBox,     // a frame with a caption
  PushButton,   // BS_DEFPUSHBUTTON in the style makes it the default button
  CheckBox,
  RadioButton,  // WS_GROUP on the first button of a group
  Edit,         // single line; ES_NUMBER accepts digits only; ES_CP932LIMIT: see below
  ListBox,
  DropDownList,  // a combo box whose list is chosen from, not typed into
  Trackbar,      // TBS_VERT for a vertical one
  UpDown,        // a spin control bound to the control before it (stays the last kind)
};
inline constexpr size_t kControlKindCount = static_cast<size_t>(ControlKind::UpDown) + 1;

// True when `rows` holds one row per kind in the enum's order, so that a table of what each kind
// does (the dialog layer's, a view's) is indexed by the kind and a kind left out fails to compile:
// static_assert(OneRowPerKind(kTable)).
template <typename Row, size_t N>
constexpr bool OneRowPerKind(const Row (&rows)[N]) {
  if (N != kControlKindCount) return false;
  for (size_t i = 0; i < N; ++i) {
    if (rows[i].kind != static_cast<ControlKind>(i)) return false;
  }
  return true;
}

// Control styles of the template (the WS_ bits of window.h may be added: WS_DISABLED, WS_GROUP,
// WS_TABSTOP).
constexpr uint32_t BS_DEFPUSHBUTTON = 0x0001;
constexpr uint32_t ES_NUMBER = 0x2000;
// Our own: the edit's limit counts code page 932 bytes (a full-width character two), as the edit
// of a code-page window does, for text kept in a code-page field of that many bytes.
constexpr uint32_t ES_CP932LIMIT = 0x4000;
constexpr uint32_t TBS_VERT = 0x0002;

struct ControlTemplate {
  int32_t id = -1;  // -1 for static text nobody addresses
  ControlKind kind = ControlKind::Static;
  std::u16string text;
  win::RECT rect{};  // client coordinates of the dialog
  uint32_t style = 0;
};

struct DialogTemplate {
  int32_t id = 0;
  std::u16string title;
  int32_t width = 0;  // client area
  int32_t height = 0;
  std::vector<ControlTemplate> controls;  // in tab order
};

// Makes the template known under its id (a second registration of an id replaces the first).
void RegisterDialogTemplate(const DialogTemplate& dialog);
// The registered template, or null.
const DialogTemplate* FindDialogTemplate(int32_t id);

}  // namespace Platform
