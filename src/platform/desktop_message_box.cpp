/*
 * Shows a message box as a toolkit dialog. The style's low four bits choose the button set and the
 * next four the icon, and each toolkit button maps back to the result code the caller gets. With
 * no application, or off its thread, nothing is shown: the text goes to debug output and the first
 * button's result is returned. Tests queue results in a static script; each box then schedules a
 * zero-delay timer that records what it showed and presses the matching button. A 50 ms timer
 * watches for a termination request and ends the box with IDCANCEL.
 */
#include "platform/desktop_message_box.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <deque>
#include <utility>
#include <vector>

#include "platform/debug_output.h"
#include "platform/desktop.h"
#include "platform/message_box.h"
#include "platform/signals.h"
#include "platform/window_backend.h"

namespace Platform::Desktop {
namespace {

// Pairs a toolkit standard button with the result code the caller receives when that button is
// pressed.
struct Button {
  QMessageBox::StandardButton toolkit;
  int result;
};

// The buttons of each button set, first to last.
std::vector<Button> ButtonsOf(uint32_t style) {
  // Only the low four bits select the button set; any unknown value falls back to a lone OK
  // button.
  switch (style & 0xF) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default: return {{QMessageBox::Ok, IDOK}};
  }
}

QMessageBox::Icon IconOf(uint32_t style) {
  // The icon sits in the next four bits; any other value there shows no icon.
  switch (style & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// The inverse of IconOf, so a test's record holds the style's icon value rather than the
// toolkit's.
uint32_t StyleIconOf(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::Critical: return MB_ICONERROR;
    case QMessageBox::Question: return MB_ICONQUESTION;
    case QMessageBox::Warning: return MB_ICONWARNING;
    case QMessageBox::Information: return MB_ICONINFORMATION;
    default: return 0;
  }
}

QString ToQString(const std::u16string& text) {
  // QString holds UTF-16, so the units are copied both ways without any conversion.
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string FromQString(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

struct TestingState {
  std::deque<int> presses;
  std::vector<Testing::ShownMessageBox> shown;
};

// Lives for the whole process; ResetMessageBoxes empties it between tests.
TestingState& Scripted() {
  static TestingState state;
  return state;
}

// Records what the box shows and presses the scripted button (closes the box when the result is
// not one of its buttons).
void AnswerForTest(QMessageBox* box, const std::vector<Button>& buttons, int result) {
  Testing::ShownMessageBox shown;
  shown.caption = FromQString(box->windowTitle());
  shown.text = FromQString(box->text());
  shown.icon = StyleIconOf(box->icon());
  // Records only the buttons the box really has, in the button set's order, with their texts as
  // shown.
  for (const Button& known : buttons) {
    if (QAbstractButton* button = box->button(known.toolkit)) {
      shown.buttons.push_back(known.result);
      shown.button_texts.push_back(FromQString(button->text()));
    }
  }
  Scripted().shown.push_back(std::move(shown));
  for (const Button& known : buttons) {
    if (known.result == result) {
      box->button(known.toolkit)->click();
      return;
    }
  }
  box->close();
}

}  // namespace

int ShowMessageBox(QWidget* owner, const std::u16string& text, const std::u16string& caption, uint32_t style) {
  const std::vector<Button> buttons = ButtonsOf(style);
  QCoreApplication* application = QCoreApplication::instance();
  // With no application or off its thread no box is shown: the caption and text go to debug output
  // and the first button's result is returned, e.g. IDOK for MB_OKCANCEL.
  if (!application || QThread::currentThread() != application->thread()) {
    DebugOutput((caption + u": " + text + u"\n").c_str());
    return buttons.front().result;
  }
  QMessageBox box(IconOf(style), ToQString(caption), ToQString(text), QMessageBox::NoButton, owner);
  for (const Button& button : buttons) box.addButton(button.toolkit);
  // The answer when the box closes without a button: IDCANCEL when the set has Cancel, else its
  // last button; e.g. MB_YESNO gives IDNO and MB_ABORTRETRYIGNORE gives IDIGNORE.
  int closed = buttons.back().result;
  for (const Button& button : buttons) {
    if (button.result == IDCANCEL) closed = IDCANCEL;
  }
  // Escape presses that same button, so Escape and the close box give the same answer.
  box.setEscapeButton(box.button(closed == IDCANCEL ? QMessageBox::Cancel : buttons.back().toolkit));
  if (!Scripted().presses.empty()) {
    const int result = Scripted().presses.front();
    Scripted().presses.pop_front();
    // The guarded pointer turns null if the box is destroyed before the timer fires, and the
    // scripted answer is then skipped.
    QPointer<QMessageBox> shown(&box);
    // A zero delay runs the press from exec's event loop, once the box is up.
    QTimer::singleShot(0, &box, [shown, buttons, result] {
      Guarded([&] {
        if (shown) AnswerForTest(shown, buttons, result);
      });
    });
  }
  // SIGINT or SIGTERM ends the box with IDCANCEL.
  bool terminated = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &box, [&] {
    Guarded([&] {
      if (!TerminationRequested()) return;
      terminated = true;
      // done(0) leaves exec; the flag then turns the outcome into IDCANCEL whatever was pressed.
      box.done(0);
    });
  });
  watch.start(50);
  box.exec();
  // A request that arrives just as the box closes also gives IDCANCEL.
  if (terminated || TerminationRequested()) return IDCANCEL;
  QAbstractButton* pressed = box.clickedButton();
  // Maps the pressed button back to its result; with none pressed (close box or done) the closing
  // answer stands.
  for (const Button& button : buttons) {
    if (pressed && box.standardButton(pressed) == button.toolkit) return button.result;
  }
  return closed;
}

namespace Testing {

// Replaces any presses still queued from before.
void PressMessageBoxButtons(std::vector<int> results) { Scripted().presses.assign(results.begin(), results.end()); }

std::vector<ShownMessageBox> ShownMessageBoxes() { return Scripted().shown; }

void ResetMessageBoxes() {
  Scripted().presses.clear();
  Scripted().shown.clear();
}

}  // namespace Testing
}  // namespace Platform::Desktop
