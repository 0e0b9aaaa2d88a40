/*
 * Keeps every menu in one process-wide map from handle to its list of items; handles come from a
 * counter, not from addresses. Items are found either by position within one menu or by command
 * id, searching depth first through pop-ups. A pop-up item owns its sub-menu, so deleting it,
 * replacing it or destroying its menu destroys the sub-menu too. Checks and texts live here, while
 * enabled and grayed state lives in the Platform item-state calls, keyed by command id. Every
 * change bumps a revision counter, so readers can tell that the menus changed.
 */
#include "platform/window/menu.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace {

using namespace win;

// An item is one of three kinds: a separator, a pop-up (popup set, id 0) or a command (id set, no
// popup).
struct MenuItem {
  uint32_t id = 0;
  std::u16string text;
  bool separator = false;
  bool checked = false;
  HMENU popup = nullptr;
};

struct MenuRecord {
  std::vector<MenuItem> items;
};

struct MenuSystem {
  std::map<HMENU, MenuRecord> menus;
  // Handles step up by 0x10 from this start. The counter is never moved back, not even by
  // DestroyMenu or ResetMenus.
  uintptr_t next_handle = 0x20000;
  // Bumped on each change; a reader compares MenuRevision with the value it saw last to learn
  // whether to read the menus again.
  uint64_t revision = 0;
};

MenuSystem& Menus() {
  // A function-local static, made on first use.
  static MenuSystem system;
  return system;
}

MenuRecord* FindMenu(HMENU menu) {
  auto found = Menus().menus.find(menu);
  return found == Menus().menus.end() ? nullptr : &found->second;
}

void Changed() { ++Menus().revision; }

HMENU NewMenu() {
  const HMENU menu = reinterpret_cast<HMENU>(Menus().next_handle);
  Menus().next_handle += 0x10;
  Menus().menus.emplace(menu, MenuRecord{});
  Changed();
  return menu;
}

// The item named by command (searching pop-ups depth first) or by position.
MenuItem* FindItem(HMENU menu, uint32_t item, uint32_t flags) {
  MenuRecord* record = FindMenu(menu);
  if (!record) return nullptr;
  if (flags & MF_BYPOSITION) return item < record->items.size() ? &record->items[item] : nullptr;
  for (MenuItem& entry : record->items) {
    if (entry.popup) {
      // A command inside a pop-up is found before the outer menu's later items, so with a
      // duplicate id the first in depth-first order wins.
      if (MenuItem* inner = FindItem(entry.popup, item, flags)) return inner;
    } else if (!entry.separator && entry.id == item) {
      return &entry;
    }
  }
  return nullptr;
}

// The menu and the position that hold the item.
bool Locate(HMENU menu, uint32_t item, uint32_t flags, HMENU* holder, size_t* position) {
  MenuRecord* record = FindMenu(menu);
  if (!record) return false;
  if (flags & MF_BYPOSITION) {
    if (item >= record->items.size()) return false;
    *holder = menu;
    *position = item;
    return true;
  }
  for (size_t i = 0; i < record->items.size(); ++i) {
    const MenuItem& entry = record->items[i];
    if (entry.popup) {
      // Reports the sub-menu that really holds the item, so callers edit that menu's vector and
      // not the one they passed.
      if (Locate(entry.popup, item, flags, holder, position)) return true;
    } else if (!entry.separator && entry.id == item) {
      *holder = menu;
      *position = i;
      return true;
    }
  }
  return false;
}

bool MakeItem(uint32_t flags, uintptr_t id_or_popup, const char16_t* text, MenuItem* item) {
  MenuItem made;
  if (flags & MF_SEPARATOR) {
    made.separator = true;
  } else if (flags & MF_POPUP) {
    made.popup = reinterpret_cast<HMENU>(id_or_popup);
    // A pop-up item must name an existing menu; otherwise no item is made and the caller returns
    // 0.
    if (!FindMenu(made.popup)) return false;
    made.text = text ? text : u"";
  } else {
    made.id = static_cast<uint32_t>(id_or_popup);
    made.text = text ? text : u"";
  }
  made.checked = (flags & MF_CHECKED) != 0;
  *item = std::move(made);
  return true;
}

void ForEachCommand(HMENU menu, const std::function<void(MenuItem&)>& visit) {
  MenuRecord* record = FindMenu(menu);
  if (!record) return;
  for (MenuItem& entry : record->items) {
    if (entry.popup) {
      ForEachCommand(entry.popup, visit);
    } else if (!entry.separator) {
      visit(entry);
    }
  }
}

}  // namespace

namespace win {

HMENU CreateMenu() { return NewMenu(); }

HMENU CreatePopupMenu() { return NewMenu(); }

BOOL DestroyMenu(HMENU menu) {
  MenuRecord* record = FindMenu(menu);
  if (!record) return 0;
  // The items are moved out before the record is erased, so the recursive destruction of sub-menus
  // never walks a vector whose map entry is gone.
  const std::vector<MenuItem> items = std::move(record->items);
  Menus().menus.erase(menu);
  for (const MenuItem& item : items) {
    if (item.popup) DestroyMenu(item.popup);
  }
  Changed();
  return 1;
}

BOOL IsMenu(HMENU menu) { return FindMenu(menu) != nullptr; }

BOOL SetMenu(HWND window, HMENU menu) {
  // A null menu is passed on to AttachMenuBar; any other menu must exist.
  if (menu && !IsMenu(menu)) return 0;
  return Platform::AttachMenuBar(window, menu) ? 1 : 0;
}

BOOL AppendMenuW(HMENU menu, uint32_t flags, uintptr_t id_or_popup, const char16_t* text) {
  MenuRecord* record = FindMenu(menu);
  MenuItem item;
  if (!record || !MakeItem(flags, id_or_popup, text, &item)) return 0;
  // Gray and disabled state is kept by command id in the Platform table, not on the item. Pop-ups
  // and separators have id 0, so no state is stored for them.
  if (item.id && (flags & (MF_GRAYED | MF_DISABLED))) Platform::SetMenuItemState(item.id, flags);
  record->items.push_back(std::move(item));
  Changed();
  return 1;
}

BOOL ModifyMenuW(HMENU menu, uint32_t item, uint32_t flags, uintptr_t id_or_popup, const char16_t* text) {
  HMENU holder = nullptr;
  size_t position = 0;
  MenuItem made;
  // The new item is built before the old one is replaced, so a failure leaves the menu as it was.
  if (!Locate(menu, item, flags, &holder, &position) || !MakeItem(flags, id_or_popup, text, &made)) return 0;
  MenuItem& entry = FindMenu(holder)->items[position];
  const HMENU old_popup = entry.popup;
  entry = std::move(made);
  // The replaced pop-up's sub-menu is destroyed unless the new item reuses that same sub-menu.
  if (old_popup && old_popup != entry.popup) DestroyMenu(old_popup);
  Changed();
  return 1;
}

BOOL DeleteMenu(HMENU menu, uint32_t item, uint32_t flags) {
  HMENU holder = nullptr;
  size_t position = 0;
  if (!Locate(menu, item, flags, &holder, &position)) return 0;
  auto& items = FindMenu(holder)->items;
  const HMENU popup = items[position].popup;
  items.erase(items.begin() + static_cast<ptrdiff_t>(position));
  if (popup) DestroyMenu(popup);
  Changed();
  return 1;
}

int32_t GetMenuItemCount(HMENU menu) {
  MenuRecord* record = FindMenu(menu);
  // An unknown menu gives -1, which keeps it apart from an empty menu's 0.
  return record ? static_cast<int32_t>(record->items.size()) : -1;
}

uint32_t GetMenuItemID(HMENU menu, int32_t position) {
  MenuItem* item = position < 0 ? nullptr : FindItem(menu, static_cast<uint32_t>(position), MF_BYPOSITION);
  // Pop-ups and separators have no command id, so they give kNoMenuItem, as a missing position
  // does.
  return item && !item->popup && !item->separator ? item->id : kNoMenuItem;
}

HMENU GetSubMenu(HMENU menu, int32_t position) {
  MenuItem* item = position < 0 ? nullptr : FindItem(menu, static_cast<uint32_t>(position), MF_BYPOSITION);
  return item ? item->popup : nullptr;
}

uint32_t GetMenuState(HMENU menu, uint32_t item, uint32_t flags) {
  const MenuItem* entry = FindItem(menu, item, flags);
  if (!entry) return kNoMenuItem;
  uint32_t state = entry->checked ? MF_CHECKED : 0;
  if (entry->separator) state |= MF_SEPARATOR;
  if (entry->popup) state |= MF_POPUP;
  if (!entry->popup && !entry->separator) state |= Platform::MenuItemState(entry->id);
  return state;
}

int32_t GetMenuStringW(HMENU menu, uint32_t item, char16_t* buffer, int32_t max, uint32_t flags) {
  const MenuItem* entry = FindItem(menu, item, flags);
  if (!entry) {
    if (buffer && max > 0) buffer[0] = 0;
    return 0;
  }
  // With no buffer, the full length is returned. Otherwise the text is cut to max - 1 units and
  // terminated: "Exit" with max 3 gives "Ex" and returns 2.
  if (!buffer) return static_cast<int32_t>(entry->text.size());
  if (max <= 0) return 0;
  const size_t count = std::min<size_t>(entry->text.size(), static_cast<size_t>(max) - 1);
  std::copy_n(entry->text.begin(), count, buffer);
  buffer[count] = 0;
  return static_cast<int32_t>(count);
}

BOOL CheckMenuRadioItem(HMENU menu, uint32_t first, uint32_t last, uint32_t check, uint32_t flags) {
  bool found = false;
  if (flags & MF_BYPOSITION) {
    MenuRecord* record = FindMenu(menu);
    if (!record) return 0;
    // Positions run from first to last inclusive, clipped to the menu's size; only the one at
    // check ends up checked.
    for (uint32_t position = first; position <= last && position < record->items.size(); ++position) {
      record->items[position].checked = position == check;
      found = true;
    }
  } else {
    // By command, the whole tree is searched, pop-ups included, and every command in the id range
    // is set.
    ForEachCommand(menu, [&](MenuItem& item) {
      if (item.id < first || item.id > last) return;
      item.checked = item.id == check;
      found = true;
    });
  }
  Changed();
  return found ? 1 : 0;
}

uint32_t CheckMenuItem(HMENU menu, uint32_t item, uint32_t check) {
  // The check argument also carries MF_BYPOSITION, so it decides how item is read.
  MenuItem* entry = FindItem(menu, item, check);
  if (!entry) return kNoMenuItem;
  const uint32_t previous = entry->checked ? MF_CHECKED : MF_UNCHECKED;
  entry->checked = (check & MF_CHECKED) != 0;
  Changed();
  return previous;
}

int32_t EnableMenuItem(HMENU menu, uint32_t item, uint32_t enable) {
  uint32_t id = item;
  if (enable & MF_BYPOSITION) {
    id = GetMenuItemID(menu, static_cast<int32_t>(item));
    if (id == kNoMenuItem) return -1;
  }
  // SetMenuItemState returns the state before the change. The revision moves only when the state
  // read back differs from that.
  const uint32_t previous = Platform::SetMenuItemState(id, enable);
  if (previous != Platform::MenuItemState(id)) Changed();
  return static_cast<int32_t>(previous);
}

}  // namespace win

namespace Platform {

std::vector<MenuItemView> GetMenuItems(win::HMENU menu) {
  std::vector<MenuItemView> views;
  const MenuRecord* record = FindMenu(menu);
  if (!record) return views;
  for (const MenuItem& item : record->items) {
    MenuItemView view;
    view.id = item.id;
    view.text = item.text;
    view.separator = item.separator;
    view.checked = item.checked;
    view.popup = item.popup;
    // Pop-ups and separators always show as enabled; only commands consult the id-keyed state.
    view.enabled = item.popup || item.separator || IsMenuItemEnabled(item.id);
    views.push_back(std::move(view));
  }
  return views;
}

uint64_t MenuRevision() { return Menus().revision; }

bool MenuHasCommand(win::HMENU menu, uint32_t id) { return FindItem(menu, id, win::MF_BYCOMMAND) != nullptr; }

bool ChooseMenuCommand(win::HWND window, uint32_t id) {
  if (!win::IsWindow(window)) return false;
  // A command that the window's menu holds but has disabled is refused; an id not in that menu is
  // still posted.
  if (MenuHasCommand(win::GetMenu(window), id) && !IsMenuItemEnabled(id)) return false;
  // The id is masked to the 16 bits of wParam that WM_COMMAND carries it in.
  return win::PostMessageW(window, win::WM_COMMAND, id & 0xFFFF, 0) != 0;
}

void ResetMenus() {
  // Clears the map but keeps next_handle, so handles made afterwards differ from earlier ones.
  Menus().menus.clear();
  Changed();
}

int MenuCount() { return static_cast<int>(Menus().menus.size()); }

std::vector<StateEntry> MenuState() {
  // The entry counts as fresh while no menu exists, and ResetMenus is its reset.
  return {{"menu.cpp:Menus()::system", &ResetMenus, [] { return MenuCount() == 0; }}};
}

}  // namespace Platform
