/*
 * Shows a message box modally through the toolkit and answers with the result code of the pressed
 * button. The style chooses the icon and the default button, and MessageBoxButtons chooses the
 * buttons; each toolkit button is mapped back to its result code. Without an application object,
 * or off its thread, the box is written to the debug output and answers the style's default. A 50
 * ms timer ends an open box with IDCANCEL once termination is requested.
 */
#include "platform/qt/desktop_message_box.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <utility>
#include <vector>

#include "platform/dialog/message_box.h"
#include "platform/qt/desktop.h"
#include "platform/system/debug_output.h"
#include "platform/system/signals.h"
#include "platform/window/window_backend.h"

namespace Platform::Desktop {
namespace {

// Any code that is not listed, such as IDOK, becomes Ok.
QMessageBox::StandardButton ToolkitButton(int result) {
  switch (result) {
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::Ok;
  }
}

// Alt+Enter is the game window's full-screen key: in a box it presses nothing (the toolkit's
// buttons would take Enter whatever the modifiers).
class AltEnterFilter : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Swallowing the key press means no button sees it; every other key passes on.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::AltModifier);
  }
};

QMessageBox::Icon IconOf(uint32_t style) {
  // Only the style's icon bits are compared; any other value there shows no icon.
  switch (style & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

QString ToQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

int ShowMessageBox(QWidget* owner, const std::u16string& text, const std::u16string& caption, uint32_t style) {
  const std::vector<int> buttons = MessageBoxButtons(style);
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || QThread::currentThread() != application->thread()) {
    DebugOutput((caption + u": " + text + u"\n").c_str());
    return DefaultMessageBoxAnswer(style);
  }
  QMessageBox box(IconOf(style), ToQString(caption), ToQString(text), QMessageBox::NoButton, owner);
  AltEnterFilter alt_enter;
  box.installEventFilter(&alt_enter);
  // The filter goes on each button as well as on the box, because the key press reaches whichever
  // button has focus.
  for (int result : buttons) box.addButton(ToolkitButton(result))->installEventFilter(&alt_enter);
  box.setDefaultButton(ToolkitButton(buttons[DefaultMessageBoxButton(style)]));
  // For example, Yes, No and Cancel give IDCANCEL, while Abort, Retry and Ignore give IDIGNORE.
  int closed = buttons.back();
  for (int result : buttons) {
    if (result == IDCANCEL) closed = IDCANCEL;
  }
  box.setEscapeButton(box.button(ToolkitButton(closed)));
  // SIGINT or SIGTERM ends the box with IDCANCEL.
  bool terminated = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &box, [&] {
    Guarded([&] {
      if (!TerminationRequested()) return;
      terminated = true;
      box.done(0);
    });
  });
  watch.start(50);
  box.exec();
  // Asking again after exec catches a request made after the timer's last tick.
  if (terminated || TerminationRequested()) return IDCANCEL;
  QAbstractButton* pressed = box.clickedButton();
  // A pressed button that matches no listed result, or no pressed button at all, falls through to
  // `closed`.
  for (int result : buttons) {
    if (pressed && box.standardButton(pressed) == ToolkitButton(result)) return result;
  }
  return closed;
}

}  // namespace Platform::Desktop
