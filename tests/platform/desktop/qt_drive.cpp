/*
 * Lets tests drive the desktop back end's toolkit widgets: each call finds a game window, dialog
 * or control widget through the back end's lookups, then sends it synthetic events, calls its
 * methods or reads its state. Message boxes and dialogs are handled by one application-wide event
 * filter, kept in a single static object, that reacts to Show events. Scripted presses or keys
 * answer the next boxes, and one-shot handlers run for the next box or dialog, all from zero-delay
 * timers on the shown widget, so a script must be set before that widget appears.
 */
#include "platform/desktop/qt_drive.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "platform/dialog/dialog.h"
#include "platform/dialog/message_box.h"
#include "platform/headless/message_box_script.h"
#include "platform/qt/desktop.h"
#include "platform/qt/desktop_dialog.h"
#include "platform/window/window.h"
#include "platform/window/window_backend.h"

namespace QtDrive {
namespace {

using Platform::Desktop::ControlWidget;
using Platform::Desktop::DialogWidget;
using Platform::Desktop::FindGameWidget;

// Copies by length, so embedded zero units are kept rather than ending the text.
QString ToQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string FromQString(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

// Right and bottom are one past the area: a 100 by 50 area at (10, 20) gives {10, 20, 110, 70}.
win::RECT ToRect(const QRect& area) {
  return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

// Only a direct child counts, so a menu bar nested deeper in the window is not found; a null
// widget gives null.
QMenuBar* MenuBarOf(QWidget* widget) {
  return widget ? widget->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget* Widget(win::HWND dialog, int32_t id) { return ControlWidget(win::GetDlgItem(dialog, id)); }

// The standard buttons with their results, in the order every style's button set lists them.
struct Button {
  QMessageBox::StandardButton toolkit;
  int result;
};
// Answer and Record walk this table, so a box's recorded buttons come out in this order whatever
// the toolkit's layout: a Yes/No/Cancel box records IDYES, IDNO, IDCANCEL.
constexpr Button kButtons[] = {{QMessageBox::Ok, Platform::IDOK},         {QMessageBox::Abort, Platform::IDABORT},
                               {QMessageBox::Retry, Platform::IDRETRY},   {QMessageBox::Ignore, Platform::IDIGNORE},
                               {QMessageBox::Yes, Platform::IDYES},       {QMessageBox::No, Platform::IDNO},
                               {QMessageBox::Cancel, Platform::IDCANCEL}};

uint32_t StyleIconOf(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::Critical: return Platform::MB_ICONERROR;
    case QMessageBox::Question: return Platform::MB_ICONQUESTION;
    case QMessageBox::Warning: return Platform::MB_ICONWARNING;
    case QMessageBox::Information: return Platform::MB_ICONINFORMATION;
    default: return 0;
  }
}

// Watches every widget being shown: message boxes are answered from the scripted presses, and the
// next dialog runs the waiting handler.
class ShowWatch : public QObject {
 public:
  // Results to press, one taken from the front for each message box shown; a box shown while
  // typing is set takes none.
  std::deque<int> presses;
  std::vector<BoxKey> keys;
  // Set by TypeIntoMessageBox and cleared by the first box shown after it, which then gets the
  // keys instead of a press.
  bool typing = false;
  std::vector<ShownMessageBox> shown;
  // One-shot handlers: each is taken, and reset to null, by the first dialog or box shown after it
  // is set.
  void (*on_dialog)(win::HWND) = nullptr;
  void (*on_box)() = nullptr;

  // Called before every script; the toolkit moves an already installed filter to the front instead
  // of adding it twice, so each event reaches it once.
  void Install() { QCoreApplication::instance()->installEventFilter(this); }

 protected:
  // Never consumes an event: returning false lets every Show reach its widget, so the watch only
  // adds work after the box or dialog appears.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    if (auto* box = qobject_cast<QMessageBox*>(object)) {
      // The waiting handler runs first, then the box is answered (or left to the user).
      std::function<void(QMessageBox*)> answer;
      if (typing) {
        typing = false;
        answer = [this](QMessageBox* shown) { Type(shown); };
      } else if (!presses.empty()) {
        const int result = presses.front();
        presses.pop_front();
        answer = [this, result](QMessageBox* shown) { Answer(shown, result); };
      }
      // Taken even when no answer is scripted, so the handler runs for this box only.
      auto run = std::exchange(on_box, nullptr);
      if (!run && !answer) return false;
      // The handler may close or delete the box before the answer runs; the guard turns null then
      // and the answer is skipped.
      QPointer<QMessageBox> guard(box);
      // Zero delay with the box as context: the call runs from the box's own event loop once it is
      // shown, and is dropped if the box is destroyed first.
      QTimer::singleShot(0, box, [guard, run, answer] {
        Platform::Guarded([&] {
          if (run) run();
          if (guard && answer) answer(guard);
        });
      });
      return false;
    }
    // Asked on every Show of any widget; only the newest open dialog's widget takes the waiting
    // handler, so other widgets being shown leave it waiting.
    const std::vector<win::HWND> open = Platform::OpenDialogs();
    if (on_dialog && !open.empty() && DialogWidget(open.back()) == object) {
      auto run = std::exchange(on_dialog, nullptr);
      const win::HWND dialog = open.back();
      // Deferred so the dialog's loop is running when the handler acts on it.
      QTimer::singleShot(0, static_cast<QWidget*>(object), [run, dialog] { Platform::Guarded([&] { run(dialog); }); });
    }
    return false;
  }

 private:
  // Records what the box shows and presses the scripted button (closes the box when the result
  // is not one of its buttons).
  void Answer(QMessageBox* box, int result) {
    // Recorded before the press, while the box still shows its text and buttons.
    Record(box);
    QAbstractButton* pressed = nullptr;
    for (const Button& known : kButtons) {
      if (known.result == result) pressed = box->button(known.toolkit);
    }
    if (pressed) {
      // A real click through the toolkit, so the box ends with that button's result as if the user
      // chose it.
      QTest::mouseClick(pressed, Qt::LeftButton);
    } else {
      box->close();
    }
  }

  // Records the box and sends the keys to the widget that has its focus, then closes it if open.
  void Type(QMessageBox* box) {
    Record(box);
    QPointer<QMessageBox> guard(box);
    // The keys are moved out so a later box cannot reuse them.
    for (const BoxKey& key : std::exchange(keys, {})) {
      // A key such as Enter or Escape may close the box; the keys after it are then dropped.
      if (!guard || !guard->isVisible()) return;
      QWidget* focus = guard->focusWidget() ? guard->focusWidget() : guard.data();
      QTest::keyClick(focus, static_cast<Qt::Key>(key.key), Qt::KeyboardModifiers(key.modifiers));
    }
    // Keeps the script from leaving a box open and waiting for the user.
    if (guard && guard->isVisible()) guard->close();
  }

  void Record(QMessageBox* box) {
    ShownMessageBox seen;
    seen.caption = FromQString(box->windowTitle());
    seen.text = FromQString(box->text());
    seen.icon = StyleIconOf(box->icon());
    // Walks the fixed table rather than the layout, so buttons and button_texts stay parallel and
    // in table order.
    for (const Button& known : kButtons) {
      if (QAbstractButton* button = box->button(known.toolkit)) {
        seen.buttons.push_back(known.result);
        seen.button_texts.push_back(FromQString(button->text()));
      }
    }
    shown.push_back(std::move(seen));
  }
};

// Built on first use and kept for the process, so scripts and records carry over between tests
// until ResetMessageBoxes.
ShowWatch& Watch() {
  static ShowWatch watch;
  return watch;
}

// Searches depth first through submenus; a submenu's own action never matches, only items that are
// not separators, by the id stored as the action's data.
QAction* FindAction(const QList<QAction*>& actions, uint32_t id) {
  for (QAction* action : actions) {
    if (action->menu()) {
      if (QAction* inner = FindAction(action->menu()->actions(), id)) return inner;
    } else if (!action->isSeparator() && action->data().toUInt() == id) {
      return action;
    }
  }
  return nullptr;
}

// Null when the window or its menu bar is missing or no item has the id.
QAction* MenuAction(win::HWND window, uint32_t id) {
  QMenuBar* bar = MenuBarOf(FindGameWidget(window));
  return bar ? FindAction(bar->actions(), id) : nullptr;
}

}  // namespace

bool HasWindow(win::HWND window) { return FindGameWidget(window) != nullptr; }

bool IsFullScreen(win::HWND window) {
  QWidget* widget = FindGameWidget(window);
  return widget && widget->isFullScreen();
}

bool IsCursorHidden(win::HWND window) {
  QWidget* widget = FindGameWidget(window);
  return widget && widget->cursor().shape() == Qt::BlankCursor;
}

uint32_t PresentedPixel(win::HWND window, int32_t x, int32_t y) {
  const QImage* picture = Platform::Desktop::PresentedPicture(window);
  if (!picture || !picture->valid(x, y)) return 0;
  // Drops the alpha byte: a pixel of 0xFF102030 reads 0x102030.
  return static_cast<uint32_t>(picture->pixel(x, y)) & 0x00FFFFFFu;
}

void Resize(win::HWND window, int32_t width, int32_t height) {
  QWidget* widget = FindGameWidget(window);
  if (!widget) return;
  widget->resize(width, height);
  // Delivers the resulting resize events before returning, so the back end has seen the new size.
  QCoreApplication::processEvents();
}

void MoveByUser(win::HWND window, int32_t x, int32_t y) {
  QWidget* widget = FindGameWidget(window);
  if (!widget) return;
  // The given y is where the part below the menu bar should start, so the widget goes up by the
  // bar's height: with a 24-pixel bar, y = 100 puts the widget's top at 76.
  widget->setGeometry(x, y - MenuBarHeight(window), widget->width(), widget->height());
  QCoreApplication::processEvents();
}

win::SIZE WindowSize(win::HWND window) {
  QWidget* widget = FindGameWidget(window);
  return widget ? win::SIZE{widget->width(), widget->height()} : win::SIZE{};
}

win::RECT ClientGeometry(win::HWND window) {
  QWidget* widget = FindGameWidget(window);
  return widget ? ToRect(widget->geometry()) : win::RECT{};
}

win::RECT FrameGeometry(win::HWND window) {
  QWidget* widget = FindGameWidget(window);
  return widget ? ToRect(widget->frameGeometry()) : win::RECT{};
}

void MovePointer(int32_t x, int32_t y) { QCursor::setPos(x, y); }

// The game window's key and mouse events are built here rather than through the test library's
// helpers: those carry no native key code, and deliver mouse events to whichever child (the menu
// bar) lies under the point.
void Key(win::HWND window, int32_t toolkit_key, bool keypad, bool down, const char16_t* text, uint32_t native_key,
         bool auto_repeat) {
  QWidget* widget = FindGameWidget(window);
  if (!widget) return;
  const QString qtext = text ? QString::fromUtf16(text) : QString();
  // The scan code and native modifiers are 0; the keypad flag is the only modifier the event
  // carries.
  QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, toolkit_key,
                  keypad ? Qt::KeypadModifier : Qt::NoModifier, native_key, 0, 0, qtext, auto_repeat);
  // Delivered straight to the game widget and handled before returning, not routed to whichever
  // child has focus.
  QCoreApplication::sendEvent(widget, &event);
}

void MouseMove(win::HWND window, int32_t x, int32_t y) {
  QWidget* widget = FindGameWidget(window);
  if (!widget) return;
  const QPointF local(x, y);
  QMouseEvent event(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

void MouseButton(win::HWND window, int32_t button, bool down, int32_t x, int32_t y) {
  QWidget* widget = FindGameWidget(window);
  if (!widget) return;
  // Any number other than 0 or 1 is taken as the middle button.
  const Qt::MouseButton which = button == 0 ? Qt::LeftButton : button == 1 ? Qt::RightButton : Qt::MiddleButton;
  const QPointF local(x, y);
  QMouseEvent event(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local, widget->mapToGlobal(local),
                    which, down ? which : Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

void Wheel(win::HWND window, int32_t delta) {
  QWidget* widget = FindGameWidget(window);
  if (!widget) return;
  const QPointF local(1, 1);
  QWheelEvent event(local, widget->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget, &event);
}

void Close(win::HWND window) {
  if (QWidget* widget = FindGameWidget(window)) widget->close();
}

void Activate(win::HWND window, bool active) {
  QWidget* widget = FindGameWidget(window);
  if (!widget) return;
  // Making it the active window (or none) reports the change; when it already was, the change is
  // reported as the window system would repeat it.
  const bool was = widget->isActiveWindow();
  QApplication::setActiveWindow(active ? widget : nullptr);
  // Activate(window, true) on an already active window leaves was and the new state both true, so
  // one ActivationChange is still delivered.
  if (was == widget->isActiveWindow()) {
    QEvent event(QEvent::ActivationChange);
    QCoreApplication::sendEvent(widget, &event);
  }
}

void ActivateByDisplay(win::HWND window) {
  QWidget* widget = FindGameWidget(window);
  if (!widget || !widget->windowHandle()) return;
  widget->windowHandle()->requestActivate();
  // The activation, then whatever it sets off.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

bool DialogActive(win::HWND dialog) {
  QWidget* shown = DialogWidget(dialog);
  return shown && QApplication::activeWindow() == shown;
}

bool MessageBoxActive() { return qobject_cast<QMessageBox*>(QApplication::activeWindow()) != nullptr; }

bool MenuBarVisible(win::HWND window) { return MenuBarHeight(window) > 0; }

int32_t MenuBarHeight(win::HWND window) {
  QWidget* widget = FindGameWidget(window);
  QMenuBar* bar = MenuBarOf(widget);
  // isVisibleTo asks about the bar relative to the window, so it holds before the window itself is
  // shown; the height is the bar's preferred height, not its current one.
  return bar && bar->isVisibleTo(widget) ? bar->sizeHint().height() : 0;
}

std::vector<std::u16string> MenuBarTitles(win::HWND window) {
  std::vector<std::u16string> titles;
  QMenuBar* bar = MenuBarOf(FindGameWidget(window));
  if (!bar) return titles;
  for (QAction* action : bar->actions()) titles.push_back(FromQString(action->text()));
  return titles;
}

int MenuBarItemState(win::HWND window, uint32_t id) {
  QAction* action = MenuAction(window, id);
  if (!action) return -1;
  // Enabled gives 1 and checked adds 2: an enabled, checked item reads 3, a disabled, unchecked
  // one 0.
  return (action->isEnabled() ? 1 : 0) | (action->isChecked() ? 2 : 0);
}

bool TriggerMenuCommand(win::HWND window, uint32_t id) {
  QAction* action = MenuAction(window, id);
  // A disabled item is not triggered, as a user could not choose it.
  if (!action || !action->isEnabled()) return false;
  action->trigger();
  return true;
}

void ClickMenuBarTitle(win::HWND window, const std::u16string& title) {
  QWidget* widget = FindGameWidget(window);
  QMenuBar* bar = MenuBarOf(widget);
  if (!bar || !widget->windowHandle()) return;
  for (QAction* action : bar->actions()) {
    // Titles must match exactly, mnemonic marks included; only the first match is clicked.
    if (FromQString(action->text()) != title) continue;
    // The title's centre in the bar, mapped into the window, because the press goes to the native
    // window rather than to the bar.
    const QPoint at = bar->mapTo(widget, bar->actionGeometry(action).center());
    QTest::mousePress(widget->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(widget->windowHandle(), Qt::LeftButton, Qt::NoModifier, at, 50);  // held past a frame
    QCoreApplication::processEvents();
    return;
  }
}

void PressWindowKey(win::HWND window, int32_t toolkit_key, uint32_t modifiers) {
  QWidget* widget = FindGameWidget(window);
  if (!widget || !widget->windowHandle()) return;
  // Sent to the native window, so the toolkit routes it to whatever holds the keyboard, unlike
  // Key, which targets the game widget.
  QTest::keyClick(widget->windowHandle(), static_cast<Qt::Key>(toolkit_key), Qt::KeyboardModifiers(modifiers));
  QCoreApplication::processEvents();
}

bool MenuOpen() { return QApplication::activePopupWidget() != nullptr; }

bool GameHasKeyboard(win::HWND window) {
  QWidget* widget = FindGameWidget(window);
  // An open popup menu holds the keyboard even while focus still points at the game widget.
  return widget && !MenuOpen() && QApplication::focusWidget() == widget;
}

void PressMessageBoxButtons(std::vector<int> results) {
  // Replaces any presses still pending rather than appending to them.
  Watch().presses.assign(results.begin(), results.end());
  Watch().Install();
}

void TypeIntoMessageBox(std::vector<BoxKey> keys) {
  Watch().keys = std::move(keys);
  // The next box shown gets these keys and no press, even if presses are queued.
  Watch().typing = true;
  Watch().Install();
}

std::vector<ShownMessageBox> ShownMessageBoxes() { return Watch().shown; }

// Leaves the filter installed and any waiting dialog handler in place.
void ResetMessageBoxes() {
  Watch().presses.clear();
  Watch().keys.clear();
  Watch().typing = false;
  Watch().on_box = nullptr;
  Watch().shown.clear();
}

void OnNextMessageBoxShown(void (*run)()) {
  Watch().on_box = run;
  Watch().Install();
}

void OnNextDialogShown(void (*run)(win::HWND dialog)) {
  Watch().on_dialog = run;
  Watch().Install();
}

bool DialogShown(win::HWND dialog) {
  QWidget* shown = DialogWidget(dialog);
  return shown && shown->isVisible();
}

std::u16string DialogWidgetTitle(win::HWND dialog) {
  QWidget* shown = DialogWidget(dialog);
  return shown ? FromQString(shown->windowTitle()) : std::u16string();
}

bool ControlWidgetExists(win::HWND dialog, int32_t id) { return Widget(dialog, id) != nullptr; }

bool ControlWidgetEnabled(win::HWND dialog, int32_t id) {
  QWidget* widget = Widget(dialog, id);
  return widget && widget->isEnabled();
}

std::u16string ControlWidgetText(win::HWND dialog, int32_t id) {
  QWidget* widget = Widget(dialog, id);
  // Checked in this order; a widget of any other kind, or a missing one, gives empty text.
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return FromQString(button->text());
  if (auto* label = qobject_cast<QLabel*>(widget)) return FromQString(label->text());
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return FromQString(edit->text());
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return FromQString(combo->currentText());
  return {};
}

std::u16string ControlWidgetFontFamily(win::HWND dialog, int32_t id) {
  QWidget* widget = Widget(dialog, id);
  return widget ? FromQString(widget->font().family()) : std::u16string();
}

int32_t ControlWidgetRows(win::HWND dialog, int32_t id) {
  auto* list = qobject_cast<QListWidget*>(Widget(dialog, id));
  return list ? list->count() : -1;
}

void ClickControl(win::HWND dialog, int32_t id) {
  auto* button = qobject_cast<QAbstractButton*>(Widget(dialog, id));
  if (!button) return;
  // A check box or radio button takes clicks on its mark and caption only: the mark at its left.
  const bool marked = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
  // The mark's x is at most 6 pixels in: a 100-wide check box is clicked at x = 6, a 10-wide one
  // at x = 5; other buttons at their centre.
  const QPoint at = marked ? QPoint(std::min(6, button->width() / 2), button->height() / 2) : button->rect().center();
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

namespace {
// The centre of the list's row in its viewport, scrolled into view first.
QPoint RowCentre(QListWidget* list, int32_t row) {
  QListWidgetItem* item = list->item(row);
  // A missing row gives (0, 0), the viewport's top-left corner.
  if (!item) return {};
  // Scrolled first so the row's rectangle lies inside the viewport and the click lands on it.
  list->scrollToItem(item);
  return list->visualItemRect(item).center();
}
}  // namespace

void SelectRow(win::HWND dialog, int32_t id, int32_t row) {
  if (auto* list = qobject_cast<QListWidget*>(Widget(dialog, id))) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(list, row));
  }
}

void DoubleClickRow(win::HWND dialog, int32_t id, int32_t row) {
  if (auto* list = qobject_cast<QListWidget*>(Widget(dialog, id))) {
    const QPoint at = RowCentre(list, row);
    // A full click first, then the double-click press and its release, giving press, release,
    // double click, release.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The test library sends the second press as the double click alone: its release follows.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
}

// The test library has no input method events: they are built here.
void Compose(win::HWND dialog, int32_t id, const std::u16string& preedit) {
  QWidget* widget = Widget(dialog, id);
  if (!widget) return;
  widget->setFocus(Qt::MouseFocusReason);
  QInputMethodEvent event(ToQString(preedit), {});
  QCoreApplication::sendEvent(widget, &event);
}

void Commit(win::HWND dialog, int32_t id, const std::u16string& text) {
  QWidget* widget = Widget(dialog, id);
  if (!widget) return;
  // With no preedit and only a commit string, the event ends any composition and inserts the text.
  QInputMethodEvent event;
  event.setCommitString(ToQString(text));
  QCoreApplication::sendEvent(widget, &event);
}

void Paste(win::HWND dialog, int32_t id, const std::u16string& text) {
  auto* edit = qobject_cast<QLineEdit*>(Widget(dialog, id));
  if (!edit) return;
  edit->setFocus(Qt::MouseFocusReason);
  // Puts the text on the application clipboard, overwriting whatever it held.
  QGuiApplication::clipboard()->setText(ToQString(text));
  edit->paste();
}

void PressKey(win::HWND dialog, int32_t id, int32_t toolkit_key, uint32_t modifiers) {
  QWidget* widget = Widget(dialog, id);
  if (!widget) return;
  widget->setFocus(Qt::TabFocusReason);
  QTest::keyClick(widget, static_cast<Qt::Key>(toolkit_key), Qt::KeyboardModifiers(modifiers));
}

namespace {

// Sends the first key to the dialog's focused widget, and the rest from later turns: a call posted
// from a posted call runs in the next pass of the toolkit's events, which the dialog's loop makes
// once a turn.
void TypeKeysFrom(QPointer<QWidget> shown, std::shared_ptr<std::deque<BoxKey>> keys) {
  // Stops once the dialog is destroyed or the queue is empty.
  if (!shown || keys->empty()) return;
  const BoxKey key = keys->front();
  keys->pop_front();
  // Focus is looked up for each key, so a key that moves focus sends the next one to the new
  // widget.
  QWidget* focus = shown->focusWidget() ? shown->focusWidget() : shown.data();
  QTest::keyClick(focus, static_cast<Qt::Key>(key.key), Qt::KeyboardModifiers(key.modifiers));
  // The shared queue outlives each call; the dialog as context drops the next call if it is
  // destroyed.
  QTimer::singleShot(0, shown, [shown, keys] { Platform::Guarded([&] { TypeKeysFrom(shown, keys); }); });
}

}  // namespace

void TypeIntoDialog(win::HWND dialog, std::vector<BoxKey> keys) {
  QPointer<QWidget> shown(DialogWidget(dialog));
  if (!shown) return;
  auto queue = std::make_shared<std::deque<BoxKey>>(keys.begin(), keys.end());
  QTimer::singleShot(0, shown, [shown, queue] { Platform::Guarded([&] { TypeKeysFrom(shown, queue); }); });
}

int32_t FocusedControlWidget(win::HWND dialog) {
  QWidget* shown = DialogWidget(dialog);
  QWidget* focus = shown ? shown->focusWidget() : nullptr;
  for (win::HWND control : Platform::DialogControls(dialog)) {
    // Returns the first control whose widget holds focus; focus on a widget no control maps to
    // gives 0.
    if (focus && ControlWidget(control) == focus) return win::GetDlgCtrlID(control);
  }
  return 0;
}

bool ControlWidgetChecked(win::HWND dialog, int32_t id) {
  auto* button = qobject_cast<QAbstractButton*>(Widget(dialog, id));
  return button && button->isChecked();
}

int32_t SliderValue(win::HWND dialog, int32_t id) {
  auto* slider = qobject_cast<QSlider*>(Widget(dialog, id));
  return slider ? slider->value() : -1;
}

bool DialogWidgetTopMost(win::HWND dialog) {
  QWidget* shown = DialogWidget(dialog);
  return shown && shown->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void DragSlider(win::HWND dialog, int32_t id, int32_t position) {
  auto* slider = qobject_cast<QSlider*>(Widget(dialog, id));
  if (!slider) return;
  slider->setFocus(Qt::MouseFocusReason);
  // Pressing the slider down first makes the position change a drag, and letting it go afterwards
  // settles it, as a mouse drag of the thumb would.
  slider->setSliderDown(true);
  slider->setSliderPosition(position);
  slider->setSliderDown(false);
}

void ChooseComboItem(win::HWND dialog, int32_t id, int32_t index) {
  auto* combo = qobject_cast<QComboBox*>(Widget(dialog, id));
  // An index outside 0 to count - 1 is ignored.
  if (!combo || index < 0 || index >= combo->count()) return;
  combo->setFocus(Qt::MouseFocusReason);
  combo->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which the toolkit sends only for user choices, so it
  // is emitted here; it fires even when the index was already current.
  emit combo->activated(index);
}

void ClickSpin(win::HWND dialog, int32_t id, bool up) {
  QWidget* widget = Widget(dialog, id);
  if (!widget) return;
  // The arrows are looked up as child tool buttons by object name; a widget without them is left
  // alone.
  if (auto* arrow = widget->findChild<QToolButton*>(up ? QStringLiteral("up") : QStringLiteral("down"))) {
    QTest::mouseClick(arrow, Qt::LeftButton);
  }
}

void TypeText(win::HWND dialog, int32_t id, const std::u16string& text) {
  QWidget* widget = Widget(dialog, id);
  if (!widget) return;
  // Focused first so the widget takes the key events; only presses are sent, no releases, and a
  // character outside the basic plane goes as two events, one per unit.
  widget->setFocus(Qt::MouseFocusReason);
  // A key a unit with the unit as its text (keyClicks would take each character as Latin-1).
  for (char16_t unit : text) QTest::sendKeyEvent(QTest::Press, widget, Qt::Key(0), QString(QChar(unit)), Qt::NoModifier);
}

std::vector<CutText> ControlsWithCutText(win::HWND dialog) {
  std::vector<CutText> cut;
  if (!DialogWidget(dialog)) return cut;
  // In the order of the controls' handles, as the view keeps them.
  std::vector<win::HWND> controls = Platform::DialogControls(dialog);
  std::sort(controls.begin(), controls.end(), std::less<win::HWND>());
  for (win::HWND control : controls) {
    QWidget* widget = ControlWidget(control);
    if (!widget) continue;
    QString text;
    int needed = 0;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      text = button->text();
      needed = button->sizeHint().width();
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      text = group->title();
      needed = group->minimumSizeHint().width();  // a group box without a layout has no size hint
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      text = label->text();
      needed = text.isEmpty() ? 0 : label->sizeHint().width();
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      text = combo->currentText();
      needed = combo->count() > 0 ? combo->sizeHint().width() : 0;
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
      // A row wider than the list's client area gives the list a horizontal scroll bar.
      int widest = -1;
      for (int row = 0; row < list->count(); ++row) {
        const int row_width = list->sizeHintForIndex(list->model()->index(row, 0)).width();
        // The strict comparison keeps the first row on a tie; an empty list leaves needed 0 and
        // text empty, and is never reported.
        if (row_width > needed) {
          needed = row_width;
          widest = row;
        }
      }
      if (widest >= 0) text = list->item(widest)->text();
      if (needed > list->viewport()->width()) cut.push_back({FromQString(text), needed, list->viewport()->width()});
      continue;
    }
    // A button whose size hint is 80 in a widget 60 wide is reported as {text, 80, 60}; widgets of
    // other kinds keep needed 0 and are never reported.
    if (needed > widget->width()) cut.push_back({FromQString(text), needed, widget->width()});
  }
  return cut;
}

void CloseBox(win::HWND dialog) {
  if (QWidget* shown = DialogWidget(dialog)) shown->close();
}

}  // namespace QtDrive
