/*
 * Holds registered dialog templates in a function-local static map keyed by id, so registering an
 * id again replaces the earlier template, and lookup of an unknown id gives null.
 */
#include "platform/dialog/dialog_template.h"

#include <map>

namespace Platform {
namespace {

std::map<int32_t, DialogTemplate>& Templates() {
  static std::map<int32_t, DialogTemplate> templates;
  return templates;
}

}  // namespace

void RegisterDialogTemplate(const DialogTemplate& dialog) { Templates()[dialog.id] = dialog; }

const DialogTemplate* FindDialogTemplate(int32_t id) {
  auto found = Templates().find(id);
  return found == Templates().end() ? nullptr : &found->second;
}

}  // namespace Platform
