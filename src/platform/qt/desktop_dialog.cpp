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

#include "platform/fonts/font.h"
#include "platform/qt/desktop.h"
#include "platform/window/dialog.h"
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

class ToolkitDialog;

struct ViewState {
  std::map<win::HWND, ToolkitDialog*> dialogs;
};

ViewState& View() {
  static ViewState state;
  return state;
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
    switch (view.kind) {
      case ControlKind::Static: static_cast<QLabel*>(widget)->setText(Caption(view.text)); break;
      case ControlKind::GroupBox: static_cast<QGroupBox*>(widget)->setTitle(Caption(view.text)); break;
      case ControlKind::PushButton: static_cast<QPushButton*>(widget)->setText(Caption(view.text)); break;
      case ControlKind::CheckBox:
      case ControlKind::RadioButton: {
        auto* button = static_cast<QAbstractButton*>(widget);
        button->setText(Caption(view.text));
        button->setChecked(view.checked);
        break;
      }
      case ControlKind::Edit: {
        auto* edit = static_cast<QLineEdit*>(widget);
        const QString text = ToQString(view.text);
        auto* rules = static_cast<EditRules*>(const_cast<QValidator*>(edit->validator()));
        rules->Follow(view);
        if (edit->text() != text) {
          rules->SetByCode(text);
          edit->setText(text);
        }
        break;
      }
      case ControlKind::ListBox: {
        auto* list = static_cast<QListWidget*>(widget);
        QStringList rows;
        for (const auto& item : view.items) rows << ToQString(item);
        if (list->count() != rows.size() || [&] {
              for (int i = 0; i < rows.size(); ++i) {
                if (list->item(i)->text() != rows[i]) return true;
              }
              return false;
            }()) {
          list->clear();
          list->addItems(rows);
        }
        list->setCurrentRow(view.selection);
        break;
      }
      case ControlKind::DropDownList: {
        auto* combo = static_cast<QComboBox*>(widget);
        combo->clear();
        for (const auto& item : view.items) combo->addItem(ToQString(item));
        combo->setCurrentIndex(view.selection);
        break;
      }
      case ControlKind::Picture: {
        auto* label = static_cast<QLabel*>(widget);
        const BitmapDC* image = view.image;
        if (image && image->top_row && (image->bit_count == 32 || image->bit_count == 24)) {
          const QImage::Format format = image->bit_count == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888;
          const QImage picture(image->top_row, image->width, image->height, image->pitch, format);
          label->setPixmap(QPixmap::fromImage(picture.copy()));
        } else {
          label->clear();
        }
        break;
      }
      case ControlKind::Trackbar: {
        auto* slider = static_cast<QSlider*>(widget);
        slider->setRange(std::min(view.minimum, view.maximum), std::max(view.minimum, view.maximum));
        slider->setPageStep(view.page);
        slider->setValue(view.position);
        break;
      }
      case ControlKind::UpDown: break;
    }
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

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key_event = static_cast<QKeyEvent*>(event);
      const int key = key_event->key();
      const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
      // Alt+Enter is the game window's full-screen key: in a dialog it presses nothing.
      if (enter && (key_event->modifiers() & Qt::AltModifier)) return true;
      if (enter || key == Qt::Key_Escape) {
        // Ours, not the toolkit's default-button handling: Enter leaves the focus where it is.
        DialogAction action;
        action.kind = DialogAction::Kind::Key;
        action.key = key == Qt::Key_Escape ? DialogAction::Key::Escape : DialogAction::Key::Enter;
        action.control = IdOf(object);
        Post(action);
        return true;
      }
    }
    if (event->type() == QEvent::FocusIn && !syncing_focus_) {
      const int32_t id = IdOf(object);
      if (id != 0) {
        DialogAction action;
        action.kind = DialogAction::Kind::Focus;
        action.control = id;
        Post(action);
      }
    }
    return QDialog::eventFilter(object, event);
  }

  void closeEvent(QCloseEvent* event) override {
    event->ignore();  // the dialog's procedure decides
    DialogAction action;
    action.kind = DialogAction::Kind::Close;
    Post(action);
  }

  void reject() override {}  // Escape is handled above; nothing closes the dialog behind the loop

 private:
  void Post(const DialogAction& action) {
    Guarded([&] { PostDialogAction(dialog_, action); });
  }

  void PostScroll(int32_t id, int32_t code, int32_t position) {
    DialogAction action;
    action.kind = DialogAction::Kind::Scroll;
    action.control = id;
    action.code = code;
    action.index = position;
    Post(action);
  }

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
    const int32_t id = view.id;
    QWidget* widget = nullptr;
    auto act = [this, id](DialogAction::Kind kind, int32_t index = -1, std::u16string text = {}) {
      DialogAction action;
      action.kind = kind;
      action.control = id;
      action.index = index;
      action.text = std::move(text);
      Post(action);
    };
    switch (view.kind) {
      case ControlKind::Static: widget = new QLabel(this); break;
      case ControlKind::Picture: {
        auto* label = new QLabel(this);
        label->setFrameShape(QFrame::Panel);
        widget = label;
        break;
      }
      case ControlKind::GroupBox: widget = new QGroupBox(this); break;
      case ControlKind::PushButton:
      case ControlKind::CheckBox:
      case ControlKind::RadioButton: {
        QAbstractButton* button = nullptr;
        if (view.kind == ControlKind::PushButton) {
          auto* push = new QPushButton(this);
          push->setAutoDefault(false);
          push->setDefault(false);
          button = push;
        } else if (view.kind == ControlKind::CheckBox) {
          button = new QCheckBox(this);
        } else {
          auto* radio = new QRadioButton(this);
          radio->setAutoExclusive(false);  // the dialog layer keeps the groups
          button = radio;
        }
        button->setFocusPolicy(Qt::StrongFocus);
        // The record decides the check; the toolkit's own toggle is put back at once.
        QObject::connect(button, &QAbstractButton::clicked, this, [this, act, control] {
          Guarded([&] {
            Sync(control);
            act(DialogAction::Kind::Press);
          });
        });
        widget = button;
        break;
      }
      case ControlKind::Edit: {
        auto* edit = new QLineEdit(this);
        edit->setMaxLength(std::numeric_limits<int>::max());  // EditRules holds the limit
        edit->setValidator(new EditRules(edit));
        // textEdited carries committed text only: what an input method composes is not in it.
        QObject::connect(edit, &QLineEdit::textEdited, this, [act](const QString& text) {
          Guarded([&] { act(DialogAction::Kind::Text, -1, FromQString(text)); });
        });
        widget = edit;
        break;
      }
      case ControlKind::ListBox: {
        auto* list = new QListWidget(this);
        QObject::connect(list, &QListWidget::currentRowChanged, this, [act](int row) {
          if (row >= 0) act(DialogAction::Kind::Select, row);
        });
        QObject::connect(list, &QListWidget::itemDoubleClicked, this, [act, list](QListWidgetItem* item) {
          act(DialogAction::Kind::DoubleClick, list->row(item));
        });
        widget = list;
        break;
      }
      case ControlKind::DropDownList: {
        auto* combo = new QComboBox(this);
        QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), this,
                         [act](int index) { act(DialogAction::Kind::Select, index); });
        widget = combo;
        break;
      }
      case ControlKind::Trackbar: {
        const bool vertical = (view.style & TBS_VERT) != 0;
        auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, this);
        if (vertical) {
          // The minimum on top, and the up key toward it, as the system's vertical trackbars have it.
          slider->setInvertedAppearance(true);
          slider->setInvertedControls(true);
        }
        slider->setFocusPolicy(Qt::StrongFocus);
        // The slider's own actions become the trackbar's codes; the record then moves the slider.
        QObject::connect(slider, &QAbstractSlider::actionTriggered, this, [this, id, slider](int action) {
          int32_t code = -1;
          switch (action) {
            case QAbstractSlider::SliderSingleStepSub: code = win::TB_LINEUP; break;
            case QAbstractSlider::SliderSingleStepAdd: code = win::TB_LINEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: code = win::TB_PAGEUP; break;
            case QAbstractSlider::SliderPageStepAdd: code = win::TB_PAGEDOWN; break;
            case QAbstractSlider::SliderToMinimum: code = win::TB_TOP; break;
            case QAbstractSlider::SliderToMaximum: code = win::TB_BOTTOM; break;
            case QAbstractSlider::SliderMove: code = win::TB_THUMBTRACK; break;
            default: return;
          }
          PostScroll(id, code, slider->sliderPosition());
        });
        QObject::connect(slider, &QAbstractSlider::sliderReleased, this,
                         [this, id, slider] { PostScroll(id, win::TB_THUMBPOSITION, slider->sliderPosition()); });
        widget = slider;
        break;
      }
      case ControlKind::UpDown: {
        // Two arrow buttons, up above down.
        widget = new QWidget(this);
        const int32_t width = std::max<int32_t>(view.rect.right - view.rect.left, 1);
        const int32_t half = std::max<int32_t>((view.rect.bottom - view.rect.top) / 2, 1);
        for (int32_t step : {1, -1}) {
          auto* arrow = new QToolButton(widget);
          arrow->setObjectName(step > 0 ? QStringLiteral("up") : QStringLiteral("down"));
          arrow->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
          arrow->setFocusPolicy(Qt::NoFocus);
          arrow->setGeometry(0, step > 0 ? 0 : half, width, half);
          QObject::connect(arrow, &QToolButton::clicked, this, [this, id, step] {
            DialogAction action;
            action.kind = DialogAction::Kind::Spin;
            action.control = id;
            action.code = step;
            Post(action);
          });
        }
        break;
      }
    }
    widget->setGeometry(view.rect.left, view.rect.top, std::max<int32_t>(view.rect.right - view.rect.left, 1),
                        std::max<int32_t>(view.rect.bottom - view.rect.top, 1));
    widget->installEventFilter(this);
    widget->show();
    (void)control;
    return widget;
  }

  win::HWND dialog_;
  std::map<win::HWND, QWidget*> widgets_;
  bool syncing_focus_ = false;
};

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
