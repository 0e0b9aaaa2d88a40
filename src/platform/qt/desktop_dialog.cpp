#include "platform/qt/desktop_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QValidator>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

#include "platform/dialog/dialog.h"
#include "platform/fonts/font.h"
#include "platform/qt/desktop.h"
#include "platform/window/window_backend.h"

namespace Platform::Desktop {

namespace {

QString ToQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string FromQString(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

// A control's caption with the system's mnemonic marker, which the toolkit shares.
QString Caption(const std::u16string& text) { return ToQString(text); }

// An edit's rules, held for every change of its text (typing, a paste, an input method's commit)
// before the change shows: digits only for ES_NUMBER, and the limit as the dialog layer counts
// it (EditedText), so that the edit shows what its record takes. Text set by code passes whole.
class EditRules : public QValidator {
 public:
  explicit EditRules(QObject* parent) : QValidator(parent) {}

  void Follow(const ControlView& view) {
    limit_ = view.limit;
    style_ = view.style;
  }
  void SetByCode(const QString& text) { before_ = FromQString(text); }

  State validate(QString& input, int& position) const override {
    const std::u16string typed = FromQString(input);
    if ((style_ & ES_NUMBER) && !std::all_of(typed.begin(), typed.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
      return Invalid;
    }
    const std::u16string kept = EditedText(before_, typed, limit_, style_);
    if (kept != typed) {
      // What did not fit was typed just before the cursor.
      position = std::max(0, position - static_cast<int>(typed.size() - kept.size()));
      input = ToQString(kept);
    }
    before_ = kept;
    return Acceptable;
  }

 private:
  int32_t limit_ = 0;
  uint32_t style_ = 0;
  mutable std::u16string before_;  // the text as last taken
};

// The key of the dialog layer that a key press on `object` is, None for the keys the widgets keep:
// Enter and Escape (ours, not the toolkit's default-button handling: Enter leaves the focus where it
// is), Tab and Shift+Tab (the dialog layer's tab stops) and the arrows on a radio button (its group).
DialogAction::Key DialogKeyOf(const QKeyEvent& event, const QObject* object) {
  using Key = DialogAction::Key;
  const int key = event.key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return Key::Enter;
  if (key == Qt::Key_Escape) return Key::Escape;
  if (!(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && (event.modifiers() & Qt::ShiftModifier))) return Key::ShiftTab;
    if (key == Qt::Key_Tab) return Key::Tab;
  }
  if (!qobject_cast<const QRadioButton*>(object)) return Key::None;
  switch (key) {
    case Qt::Key_Up: return Key::Up;
    case Qt::Key_Down: return Key::Down;
    case Qt::Key_Left: return Key::Left;
    case Qt::Key_Right: return Key::Right;
    default: return Key::None;
  }
}

class ToolkitDialog;

struct ViewState {
  std::map<win::HWND, ToolkitDialog*> dialogs;
};

ViewState& View() {
  static ViewState state;
  return state;
}

// What the view does for each kind of control: make its widget (whose signals post the user's
// actions) and bring the widget in line with the control's record. One row per kind (the dialog
// layer's own table, dialog_parts.h, says what each kind does with the actions).
struct WidgetKind {
  ControlKind kind;
  QWidget* (*make)(ToolkitDialog& dialog, win::HWND control, const ControlView& view);
  void (*sync)(QWidget* widget, const ControlView& view);  // null: nothing beyond the common state
};
const WidgetKind& WidgetKindOf(ControlKind kind);

DialogAction ActionOn(DialogAction::Kind kind, int32_t id) {
  DialogAction action;
  action.kind = kind;
  action.control = id;
  return action;
}

class ToolkitDialog : public QDialog {
 public:
  ToolkitDialog(win::HWND dialog, QWidget* owner) : QDialog(owner), dialog_(dialog) {
    setModal(true);
    setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    installEventFilter(this);
  }

  void Build() {
    win::RECT client{};
    win::GetClientRect(dialog_, &client);
    setFixedSize(std::max<int32_t>(client.right, 1), std::max<int32_t>(client.bottom, 1));
    SyncTitle();
    SyncTopMost();
    for (win::HWND control : DialogControls(dialog_)) {
      ControlView view;
      if (GetControlView(control, &view)) widgets_[control] = MakeWidget(control, view);
      Sync(control);
    }
  }

  void SyncTitle() {
    char16_t title[256];
    win::GetWindowTextW(dialog_, title, 256);
    setWindowTitle(QString::fromUtf16(title));
  }

  // A top-most dialog stays above other windows (the toolkit centres it on its owner when shown).
  void SyncTopMost() {
    const bool top_most = (static_cast<uint32_t>(win::GetWindowLongW(dialog_, win::GWL_EXSTYLE)) & win::WS_EX_TOPMOST) != 0;
    if (top_most == windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, top_most);  // hides a shown window
    if (visible) show();
  }

  // The widget follows the control's record; nothing it emits meanwhile becomes an action.
  void Sync(win::HWND control) {
    auto found = widgets_.find(control);
    if (found == widgets_.end()) return;
    QWidget* widget = found->second;
    ControlView view;
    if (!GetControlView(control, &view)) {
      widgets_.erase(found);
      widget->deleteLater();
      return;
    }
    const QSignalBlocker blocker(widget);
    widget->setEnabled(view.enabled);
    if (view.font) {
      QFont font(QString::fromStdString(GetFontFamily(view.font)));
      font.setPixelSize(std::max<int32_t>(GetFontCellHeight(view.font), 1));
      font.setStyleHint(QFont::TypeWriter);
      widget->setFont(font);
    }
    if (const auto sync = WidgetKindOf(view.kind).sync) sync(widget, view);
  }

  // The model's focus shows in the toolkit.
  void SyncFocus() {
    auto found = widgets_.find(win::GetFocus());
    if (found != widgets_.end() && !found->second->hasFocus()) {
      syncing_focus_ = true;
      found->second->setFocus(Qt::OtherFocusReason);
      syncing_focus_ = false;
    }
  }

  const std::map<win::HWND, QWidget*>& Widgets() const { return widgets_; }

  // Hands a user's action to the dialog's loop.
  void Post(const DialogAction& action) {
    Guarded([&] { PostDialogAction(dialog_, action); });
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key_event = static_cast<QKeyEvent*>(event);
      const DialogAction::Key key = DialogKeyOf(*key_event, object);
      // Alt+Enter is the game window's full-screen key: in a dialog it presses nothing.
      if (key == DialogAction::Key::Enter && (key_event->modifiers() & Qt::AltModifier)) return true;
      if (key != DialogAction::Key::None) {
        // The dialog layer's keys go where its focus is when the loop takes them: keys typed
        // faster than the loop runs still follow one another.
        DialogAction action = ActionOn(DialogAction::Kind::Key, 0);
        action.key = key;
        Post(action);
        return true;
      }
    }
    if (event->type() == QEvent::FocusIn && !syncing_focus_) {
      const int32_t id = IdOf(object);
      if (id != 0) Post(ActionOn(DialogAction::Kind::Focus, id));
    }
    return QDialog::eventFilter(object, event);
  }

  void closeEvent(QCloseEvent* event) override {
    event->ignore();  // the dialog's procedure decides
    Post(ActionOn(DialogAction::Kind::Close, 0));
  }

  void reject() override {}  // Escape is handled above; nothing closes the dialog behind the loop

 private:
  int32_t IdOf(QObject* object) {
    for (const auto& [control, widget] : widgets_) {
      if (widget == object) return win::GetDlgCtrlID(control);
    }
    QWidget* focus = QApplication::focusWidget();
    for (const auto& [control, widget] : widgets_) {
      if (widget == focus) return win::GetDlgCtrlID(control);
    }
    return 0;
  }

  QWidget* MakeWidget(win::HWND control, const ControlView& view) {
    QWidget* widget = WidgetKindOf(view.kind).make(*this, control, view);
    widget->setGeometry(view.rect.left, view.rect.top, std::max<int32_t>(view.rect.right - view.rect.left, 1),
                        std::max<int32_t>(view.rect.bottom - view.rect.top, 1));
    widget->installEventFilter(this);
    widget->show();
    return widget;
  }

  win::HWND dialog_;
  std::map<win::HWND, QWidget*> widgets_;
  bool syncing_focus_ = false;
};

// The widgets of each kind, as the WidgetKind table below names them.

QWidget* MakeLabel(ToolkitDialog& dialog, win::HWND, const ControlView&) { return new QLabel(&dialog); }

void SyncLabel(QWidget* widget, const ControlView& view) { static_cast<QLabel*>(widget)->setText(Caption(view.text)); }

QWidget* MakePicture(ToolkitDialog& dialog, win::HWND, const ControlView&) {
  auto* label = new QLabel(&dialog);
  label->setFrameShape(QFrame::Panel);
  return label;
}

void SyncPicture(QWidget* widget, const ControlView& view) {
  auto* label = static_cast<QLabel*>(widget);
  const BitmapDC* image = view.image;
  if (image && image->top_row && (image->bit_count == 32 || image->bit_count == 24)) {
    const QImage::Format format = image->bit_count == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888;
    const QImage picture(image->top_row, image->width, image->height, image->pitch, format);
    label->setPixmap(QPixmap::fromImage(picture.copy()));
  } else {
    label->clear();
  }
}

QWidget* MakeGroupBox(ToolkitDialog& dialog, win::HWND, const ControlView&) { return new QGroupBox(&dialog); }

void SyncGroupBox(QWidget* widget, const ControlView& view) {
  static_cast<QGroupBox*>(widget)->setTitle(Caption(view.text));
}

// A click is a Press. The record decides the check: the toolkit's own toggle is put back at once.
QWidget* ConnectButton(ToolkitDialog& dialog, win::HWND control, const ControlView& view, QAbstractButton* button) {
  button->setFocusPolicy(Qt::StrongFocus);
  const int32_t id = view.id;
  QObject::connect(button, &QAbstractButton::clicked, &dialog, [&dialog, control, id] {
    Guarded([&] {
      dialog.Sync(control);
      dialog.Post(ActionOn(DialogAction::Kind::Press, id));
    });
  });
  return button;
}

QWidget* MakePushButton(ToolkitDialog& dialog, win::HWND control, const ControlView& view) {
  auto* push = new QPushButton(&dialog);
  push->setAutoDefault(false);
  push->setDefault(false);
  return ConnectButton(dialog, control, view, push);
}

QWidget* MakeCheckBox(ToolkitDialog& dialog, win::HWND control, const ControlView& view) {
  return ConnectButton(dialog, control, view, new QCheckBox(&dialog));
}

QWidget* MakeRadioButton(ToolkitDialog& dialog, win::HWND control, const ControlView& view) {
  auto* radio = new QRadioButton(&dialog);
  radio->setAutoExclusive(false);  // the dialog layer keeps the groups
  return ConnectButton(dialog, control, view, radio);
}

void SyncPushButton(QWidget* widget, const ControlView& view) {
  static_cast<QPushButton*>(widget)->setText(Caption(view.text));
}

void SyncCheckable(QWidget* widget, const ControlView& view) {
  auto* button = static_cast<QAbstractButton*>(widget);
  button->setText(Caption(view.text));
  button->setChecked(view.checked);
}

QWidget* MakeEdit(ToolkitDialog& dialog, win::HWND, const ControlView& view) {
  auto* edit = new QLineEdit(&dialog);
  edit->setMaxLength(std::numeric_limits<int>::max());  // EditRules holds the limit
  edit->setValidator(new EditRules(edit));
  // textEdited carries committed text only: what an input method composes is not in it.
  const int32_t id = view.id;
  QObject::connect(edit, &QLineEdit::textEdited, &dialog, [&dialog, id](const QString& text) {
    Guarded([&] {
      DialogAction action = ActionOn(DialogAction::Kind::Text, id);
      action.text = FromQString(text);
      dialog.Post(action);
    });
  });
  return edit;
}

void SyncEdit(QWidget* widget, const ControlView& view) {
  auto* edit = static_cast<QLineEdit*>(widget);
  const QString text = ToQString(view.text);
  auto* rules = static_cast<EditRules*>(const_cast<QValidator*>(edit->validator()));
  rules->Follow(view);
  if (edit->text() != text) {
    rules->SetByCode(text);
    edit->setText(text);
  }
}

DialogAction ItemAction(DialogAction::Kind kind, int32_t id, int32_t index) {
  DialogAction action = ActionOn(kind, id);
  action.index = index;
  return action;
}

QWidget* MakeListBox(ToolkitDialog& dialog, win::HWND, const ControlView& view) {
  auto* list = new QListWidget(&dialog);
  const int32_t id = view.id;
  QObject::connect(list, &QListWidget::currentRowChanged, &dialog, [&dialog, id](int row) {
    if (row >= 0) dialog.Post(ItemAction(DialogAction::Kind::Select, id, row));
  });
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, [&dialog, id, list](QListWidgetItem* item) {
    dialog.Post(ItemAction(DialogAction::Kind::DoubleClick, id, list->row(item)));
  });
  return list;
}

// The rows are put in anew only when they differ, so that the list keeps its scroll position.
void SyncListBox(QWidget* widget, const ControlView& view) {
  auto* list = static_cast<QListWidget*>(widget);
  QStringList rows;
  for (const auto& item : view.items) rows << ToQString(item);
  bool same = list->count() == rows.size();
  for (int i = 0; same && i < rows.size(); ++i) same = list->item(i)->text() == rows[i];
  if (!same) {
    list->clear();
    list->addItems(rows);
  }
  list->setCurrentRow(view.selection);
}

QWidget* MakeDropDownList(ToolkitDialog& dialog, win::HWND, const ControlView& view) {
  auto* combo = new QComboBox(&dialog);
  const int32_t id = view.id;
  QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), &dialog,
                   [&dialog, id](int index) { dialog.Post(ItemAction(DialogAction::Kind::Select, id, index)); });
  return combo;
}

void SyncDropDownList(QWidget* widget, const ControlView& view) {
  auto* combo = static_cast<QComboBox*>(widget);
  combo->clear();
  for (const auto& item : view.items) combo->addItem(ToQString(item));
  combo->setCurrentIndex(view.selection);
}

// The trackbar's code for a slider's action; -1 for an action that has none.
int32_t TrackbarCode(int slider_action) {
  switch (slider_action) {
    case QAbstractSlider::SliderSingleStepSub: return win::TB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd: return win::TB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub: return win::TB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd: return win::TB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum: return win::TB_TOP;
    case QAbstractSlider::SliderToMaximum: return win::TB_BOTTOM;
    case QAbstractSlider::SliderMove: return win::TB_THUMBTRACK;
    default: return -1;
  }
}

DialogAction ScrollAction(int32_t id, int32_t code, int32_t position) {
  DialogAction action = ActionOn(DialogAction::Kind::Scroll, id);
  action.code = code;
  action.index = position;
  return action;
}

QWidget* MakeTrackbar(ToolkitDialog& dialog, win::HWND, const ControlView& view) {
  const bool vertical = (view.style & TBS_VERT) != 0;
  auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, &dialog);
  if (vertical) {
    // The minimum on top, and the up key toward it, as the system's vertical trackbars have it.
    slider->setInvertedAppearance(true);
    slider->setInvertedControls(true);
  }
  slider->setFocusPolicy(Qt::StrongFocus);
  // The slider's own actions become the trackbar's codes; the record then moves the slider.
  const int32_t id = view.id;
  QObject::connect(slider, &QAbstractSlider::actionTriggered, &dialog, [&dialog, id, slider](int action) {
    const int32_t code = TrackbarCode(action);
    if (code >= 0) dialog.Post(ScrollAction(id, code, slider->sliderPosition()));
  });
  QObject::connect(slider, &QAbstractSlider::sliderReleased, &dialog, [&dialog, id, slider] {
    dialog.Post(ScrollAction(id, win::TB_THUMBPOSITION, slider->sliderPosition()));
  });
  return slider;
}

void SyncTrackbar(QWidget* widget, const ControlView& view) {
  auto* slider = static_cast<QSlider*>(widget);
  slider->setRange(std::min(view.minimum, view.maximum), std::max(view.minimum, view.maximum));
  slider->setPageStep(view.page);
  slider->setValue(view.position);
}

// Two arrow buttons, up above down; the buddy shows the position.
QWidget* MakeUpDown(ToolkitDialog& dialog, win::HWND, const ControlView& view) {
  auto* widget = new QWidget(&dialog);
  const int32_t width = std::max<int32_t>(view.rect.right - view.rect.left, 1);
  const int32_t half = std::max<int32_t>((view.rect.bottom - view.rect.top) / 2, 1);
  const int32_t id = view.id;
  for (int32_t step : {1, -1}) {
    auto* arrow = new QToolButton(widget);
    arrow->setObjectName(step > 0 ? QStringLiteral("up") : QStringLiteral("down"));
    arrow->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->setGeometry(0, step > 0 ? 0 : half, width, half);
    QObject::connect(arrow, &QToolButton::clicked, &dialog, [&dialog, id, step] {
      DialogAction action = ActionOn(DialogAction::Kind::Spin, id);
      action.code = step;
      dialog.Post(action);
    });
  }
  return widget;
}

constexpr WidgetKind kWidgetKinds[] = {
    {ControlKind::Static, MakeLabel, SyncLabel},
    {ControlKind::Picture, MakePicture, SyncPicture},
    {ControlKind::GroupBox, MakeGroupBox, SyncGroupBox},
    {ControlKind::PushButton, MakePushButton, SyncPushButton},
    {ControlKind::CheckBox, MakeCheckBox, SyncCheckable},
    {ControlKind::RadioButton, MakeRadioButton, SyncCheckable},
    {ControlKind::Edit, MakeEdit, SyncEdit},
    {ControlKind::ListBox, MakeListBox, SyncListBox},
    {ControlKind::DropDownList, MakeDropDownList, SyncDropDownList},
    {ControlKind::Trackbar, MakeTrackbar, SyncTrackbar},
    {ControlKind::UpDown, MakeUpDown, nullptr},
};
static_assert(OneRowPerKind(kWidgetKinds), "one widget kind per control kind, in the enum's order");

const WidgetKind& WidgetKindOf(ControlKind kind) {
  const auto index = static_cast<size_t>(kind);
  return index < kControlKindCount ? kWidgetKinds[index] : kWidgetKinds[0];  // no kind: a label
}

class QtDialogView : public DialogView {
 public:
  void Open(win::HWND dialog) override {
    win::HWND owner = win::GetParent(dialog);
    QWidget* owner_widget = FindGameWidget(owner);
    if (!owner_widget) owner_widget = DialogWidget(owner);
    auto* made = new ToolkitDialog(dialog, owner_widget);
    made->setAttribute(Qt::WA_DeleteOnClose, false);
    made->Build();
    View().dialogs[dialog] = made;
    made->show();
    made->SyncFocus();
  }

  void Changed(win::HWND dialog, win::HWND control) override {
    auto found = View().dialogs.find(dialog);
    if (found == View().dialogs.end()) return;
    if (control) {
      found->second->Sync(control);
    } else {
      found->second->SyncTitle();
      found->second->SyncTopMost();
    }
  }

  void Close(win::HWND dialog) override {
    auto found = View().dialogs.find(dialog);
    if (found == View().dialogs.end()) return;
    ToolkitDialog* closing = found->second;
    View().dialogs.erase(found);
    closing->hide();
    delete closing;
  }

  void ProcessEvents() override {
    for (auto& [dialog, shown] : View().dialogs) shown->SyncFocus();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
};

std::unique_ptr<QtDialogView>& Installed() {
  static std::unique_ptr<QtDialogView> view;
  return view;
}

ToolkitDialog* Find(win::HWND dialog) {
  auto found = View().dialogs.find(dialog);
  return found == View().dialogs.end() ? nullptr : found->second;
}

}  // namespace

DialogView* StartDialogs() {
  if (!Installed()) Installed() = std::make_unique<QtDialogView>();
  return Installed().get();
}

void StopDialogs() { Installed().reset(); }

QWidget* DialogWidget(win::HWND dialog) { return Find(dialog); }

QWidget* ControlWidget(win::HWND control) {
  ToolkitDialog* shown = Find(win::GetParent(control));
  if (!shown) return nullptr;
  auto found = shown->Widgets().find(control);
  return found == shown->Widgets().end() ? nullptr : found->second;
}

}  // namespace Platform::Desktop
