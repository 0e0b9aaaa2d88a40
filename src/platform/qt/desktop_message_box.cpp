#include "platform/qt/desktop_message_box.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <utility>
#include <vector>

#include "platform/qt/desktop.h"
#include "platform/system/debug_output.h"
#include "platform/system/signals.h"
#include "platform/window/message_box.h"
#include "platform/window/window_backend.h"

namespace Platform::Desktop {
namespace {

struct Button {
  QMessageBox::StandardButton toolkit;
  int result;
};

// The buttons of each button set, first to last.
std::vector<Button> ButtonsOf(uint32_t style) {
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
  const std::vector<Button> buttons = ButtonsOf(style);
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || QThread::currentThread() != application->thread()) {
    DebugOutput((caption + u": " + text + u"\n").c_str());
    return buttons.front().result;
  }
  QMessageBox box(IconOf(style), ToQString(caption), ToQString(text), QMessageBox::NoButton, owner);
  for (const Button& button : buttons) box.addButton(button.toolkit);
  int closed = buttons.back().result;
  for (const Button& button : buttons) {
    if (button.result == IDCANCEL) closed = IDCANCEL;
  }
  box.setEscapeButton(box.button(closed == IDCANCEL ? QMessageBox::Cancel : buttons.back().toolkit));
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
  if (terminated || TerminationRequested()) return IDCANCEL;
  QAbstractButton* pressed = box.clickedButton();
  for (const Button& button : buttons) {
    if (pressed && box.standardButton(pressed) == button.toolkit) return button.result;
  }
  return closed;
}

}  // namespace Platform::Desktop
