#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QTranslator>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/backend/backend.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/message_box.h"
#include "platform/display/letterbox.h"
#include "platform/display/presenter.h"
#include "platform/fonts/font.h"
#include "platform/input/input_device.h"
#include "platform/qt/desktop.h"
#include "platform/qt/desktop_dialog.h"
#include "platform/qt/desktop_message_box.h"
#include "platform/qt/display_probe.h"
#include "platform/qt/key_map.h"
#include "platform/system/clock.h"
#include "platform/window/menu.h"
#include "platform/window/window_backend.h"

namespace Platform::Desktop {
namespace {

// Every toolkit callback below runs its work through Guarded (window_backend.h): what it raises is
// kept and rethrown by the pump.

class GameWidget;

// The menu bar's style, without the keyboard navigation of the bar itself. With it the toolkit's
// bar takes the keyboard when Escape closes one of its menus or Alt is pressed alone, and most
// styles then draw no title as selected: the story's next Enter would open a menu unseen and the
// one after choose its first item. Without it those keys stay with the game; an open menu still
// takes them.
class MenuBarStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_MenuBar_AltKeyNavigation) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

// Copies presented rectangles into the widget's picture and asks for a repaint; each presentation
// makes the pacer (if any) hold the next frame back.
class WidgetPresenter : public PresentTarget {
 public:
  WidgetPresenter(GameWidget* widget, FramePacer* pacer) : widget_(widget), pacer_(pacer) {}
  void BeginPresent() override {}
  void EndPresent() override;
  bool CopyRect(const win::RECT& rect, const BitmapDC& source) override;

 private:
  GameWidget* widget_;
  FramePacer* pacer_;
};

class GameWidget : public QWidget {
 public:
  GameWidget(win::HWND window, int32_t width, int32_t height, FramePacer* pacer)
      : window_(window),
        picture_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32),
        presenter_(this, pacer) {
    picture_.fill(Qt::black);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    menu_bar_ = new QMenuBar(this);
    menu_bar_->setNativeMenuBar(false);  // inside the window, above the picture, on every desktop
    auto* bar_style = new MenuBarStyle;
    bar_style->setParent(menu_bar_);  // the widget does not own its style
    menu_bar_->setStyle(bar_style);
    menu_bar_->hide();
    menu_bar_->installEventFilter(this);
    BindPresentTarget(window_, &presenter_);
  }
  ~GameWidget() override { BindPresentTarget(window_, nullptr); }

  QImage& Picture() { return picture_; }
  // The height of the menu bar above the picture (0 while the window has no menu).
  int32_t MenuBarHeight() const { return menu_bar_->isVisibleTo(this) ? menu_bar_->sizeHint().height() : 0; }
  // The picture's place below the menu bar, in the area's own coordinates.
  Letterbox Placement() const {
    return FitLetterbox(picture_.width(), picture_.height(), width(), std::max(height() - MenuBarHeight(), 1));
  }
  QMenuBar* MenuBar() { return menu_bar_; }

  // Rebuilds the menu bar from the window's menu when the menu or anything in it changed.
  void SyncMenu(win::HMENU menu) {
    if (menu == shown_menu_ && Platform::MenuRevision() == shown_revision_) return;
    shown_menu_ = menu;
    shown_revision_ = Platform::MenuRevision();
    menu_bar_->clear();
    if (menu) FillMenu(menu_bar_, menu);
    menu_bar_->setVisible(menu != nullptr);
    if (menu) menu_bar_->setGeometry(0, 0, width(), menu_bar_->sizeHint().height());
    update();
  }
  void SetCursorHidden(bool hidden) {
    cursor_hidden_ = hidden;
    setCursor(hidden ? Qt::BlankCursor : Qt::ArrowCursor);
  }
  bool CursorHidden() const { return cursor_hidden_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    if (menu_bar_->isVisibleTo(this)) menu_bar_->setGeometry(0, 0, width(), menu_bar_->sizeHint().height());
    QWidget::resizeEvent(event);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.translate(0, MenuBarHeight());
    const win::RECT target = Placement().target;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(target.left, target.top, target.right - target.left, target.bottom - target.top), picture_);
  }

  void keyPressEvent(QKeyEvent* event) override {
    Guarded([&] { OnKey(event, true); });
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    Guarded([&] { OnKey(event, false); });
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    Guarded([&] {
      const win::LPARAM where = MouseAt(event->position().toPoint());
      // As the system does, the window is asked for its cursor before each move.
      Post(win::WM_SETCURSOR, reinterpret_cast<win::WPARAM>(window_), win::MAKELPARAM(win::HTCLIENT, win::WM_MOUSEMOVE));
      Post(win::WM_MOUSEMOVE, 0, where);
    });
  }
  // A pointer that jumps into the window brings no move of its own: the cursor goes where it
  // entered, and the relative movement starts from the next move.
  void enterEvent(QEnterEvent* event) override {
    Guarded([&] {
      PlaceCursor(ToPicture(event->position().toPoint()));
      has_last_point_ = false;
    });
    QWidget::enterEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    Guarded([&] { OnButton(event, true); });
  }
  void leaveEvent(QEvent* event) override {
    Guarded([&] { CursorLeftPicture(); });
    QWidget::leaveEvent(event);
  }
  // Moving onto the menu bar leaves the picture, though not the window.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == menu_bar_ && event->type() == QEvent::Enter) Guarded([&] { CursorLeftPicture(); });
    return QWidget::eventFilter(watched, event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    Guarded([&] { OnButton(event, false); });
  }
  void wheelEvent(QWheelEvent* event) override {
    Guarded([&] {
      const int32_t delta = event->angleDelta().y();
      InputSource::MoveMouse(0, 0, delta);
      const win::LPARAM where = MouseAt(event->position().toPoint());
      Post(win::WM_MOUSEWHEEL, static_cast<win::WPARAM>(static_cast<uint32_t>(delta) << 16), where);
    });
  }
  void moveEvent(QMoveEvent* event) override {
    // Where the user puts the window is where its record says it is (a full-screen window keeps the
    // place it came from). The record's client area starts below the menu bar.
    if (!isFullScreen()) {
      Guarded([&] { MoveWindowRecord(window_, {geometry().left(), geometry().top() + MenuBarHeight()}); });
    }
    QWidget::moveEvent(event);
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::ActivationChange) {
      // While a dialog or a box is open the keyboard stays with it: the window, activated by a
      // click, gives the activation back (the toolkit sends no keys to a window it blocks).
      QWidget* modal = QApplication::activeModalWidget();
      if (isActiveWindow() && modal && modal->window() != window()) {
        modal->raise();
        modal->activateWindow();
      }
      Guarded([&] { OnActivation(isActiveWindow()); });
    }
    QWidget::changeEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    event->ignore();  // the window procedure decides
    Guarded([&] { Post(win::WM_CLOSE, 0, 0); });
  }

 public:
  void OnActivation(bool active) {
    InputSource::SetForeground(active);
    if (!active) InputSource::ReleaseAll();
    Post(win::WM_ACTIVATEAPP, active ? 1 : 0, 0);
    Post(win::WM_ACTIVATE, active ? win::WA_ACTIVE : win::WA_INACTIVE, 0);
  }

 private:
  void Post(uint32_t message, win::WPARAM wparam, win::LPARAM lparam) { win::PostMessageW(window_, message, wparam, lparam); }

  // Menu items become toolkit actions that only post the command (through the grayed check).
  void FillMenu(QWidget* into, win::HMENU menu) {
    for (const MenuItemView& item : GetMenuItems(menu)) {
      const QString text = QString::fromUtf16(item.text.data(), static_cast<qsizetype>(item.text.size()));
      if (item.separator) {
        if (auto* popup = qobject_cast<QMenu*>(into)) popup->addSeparator();
        continue;
      }
      if (item.popup) {
        auto* popup = new QMenu(text, into);
        FillMenu(popup, item.popup);
        if (auto* bar = qobject_cast<QMenuBar*>(into)) bar->addMenu(popup);
        if (auto* parent = qobject_cast<QMenu*>(into)) parent->addMenu(popup);
        continue;
      }
      auto* action = new QAction(text, into);
      action->setEnabled(item.enabled);
      action->setCheckable(item.checked);
      action->setChecked(item.checked);
      action->setData(item.id);
      const uint32_t id = item.id;
      QObject::connect(action, &QAction::triggered, this, [this, id] {
        Guarded([&] {
          shown_revision_ = ~uint64_t{0};  // the toolkit may have toggled a check of its own
          ChooseMenuCommand(window_, id);
        });
      });
      into->addAction(action);
    }
  }

  void OnKey(QKeyEvent* event, bool down) {
    if (!down && event->isAutoRepeat()) return;
    const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
    // The physical key, so that right Shift and right Ctrl are keys of their own and the numeric
    // pad is the numeric pad whatever NumLock says.
    const uint8_t scan_code = ScanCodeForKeyEvent(event->nativeScanCode(), event->key(), keypad);
    if (scan_code) InputSource::SetKey(scan_code, down);
    const bool alt = (event->modifiers() & Qt::AltModifier) != 0;
    const uint32_t virtual_key = VirtualKeyForKey(event->key());
    if (virtual_key) {
      const auto key_data =
          static_cast<win::LPARAM>(KeyDataForScanCode(scan_code) | (alt ? 1u << 29 : 0u) | (down ? 0u : 3u << 30));
      const uint32_t message = alt ? (down ? win::WM_SYSKEYDOWN : win::WM_SYSKEYUP) : (down ? win::WM_KEYDOWN : win::WM_KEYUP);
      Post(message, virtual_key, key_data);
    }
    if (!down || alt) return;
    const QString text = event->text();
    for (QChar unit : text) {
      if (unit.unicode() >= 0x20 || unit.unicode() == u'\r' || unit.unicode() == u'\b') Post(win::WM_CHAR, unit.unicode(), 1);
    }
  }

  void OnButton(QMouseEvent* event, bool down) {
    int button = -1;
    uint32_t message = 0;
    switch (event->button()) {
      case Qt::LeftButton:
        button = 0;
        message = down ? win::WM_LBUTTONDOWN : win::WM_LBUTTONUP;
        break;
      case Qt::RightButton:
        button = 1;
        message = down ? win::WM_RBUTTONDOWN : win::WM_RBUTTONUP;
        break;
      case Qt::MiddleButton:
        button = 2;
        message = down ? win::WM_MBUTTONDOWN : win::WM_MBUTTONUP;
        break;
      default:
        return;
    }
    InputSource::SetMouseButton(button, down);
    Post(message, 0, MouseAt(event->position().toPoint()));
  }

  // The cursor went over the menu bar or out of the window, where no move reaches the picture: the
  // system's cursor goes where the pointer is, outside the game area, so that the game sees it leave.
  void CursorLeftPicture() {
    win::POINT picture = ToPicture(mapFromGlobal(QCursor::pos()));
    const bool inside = picture.x >= 0 && picture.y >= 0 && picture.x < picture_.width() && picture.y < picture_.height();
    if (inside) picture = {-1, -1};  // the pointer has moved on since; it did leave
    PlaceCursor(picture);
  }

  // A widget point in the picture's coordinates (outside the picture: outside 0..size).
  win::POINT ToPicture(QPoint point) const { return Placement().ToPicture({point.x(), point.y() - MenuBarHeight()}); }
  // The system's cursor to a point in the picture's coordinates, which are the window's client ones.
  void PlaceCursor(win::POINT picture) {
    win::POINT screen = picture;
    win::ClientToScreen(window_, &screen);
    win::SetCursorPos(screen.x, screen.y);
  }

  // Maps a widget point into the picture, moves the cursor and the relative movement there, and
  // gives the message's packed client coordinates.
  win::LPARAM MouseAt(QPoint point) {
    const win::POINT picture = ToPicture(point);
    if (has_last_point_) InputSource::MoveMouse(picture.x - last_point_.x, picture.y - last_point_.y, 0);
    last_point_ = picture;
    has_last_point_ = true;
    PlaceCursor(picture);
    return win::MAKELPARAM(picture.x, picture.y);
  }

  win::HWND window_;
  QImage picture_;
  WidgetPresenter presenter_;
  QMenuBar* menu_bar_ = nullptr;
  win::HMENU shown_menu_ = nullptr;
  uint64_t shown_revision_ = 0;
  bool cursor_hidden_ = false;
  win::POINT last_point_{};
  bool has_last_point_ = false;
};

void WidgetPresenter::EndPresent() {
  widget_->update();
  if (pacer_) pacer_->Presented();
}

bool WidgetPresenter::CopyRect(const win::RECT& rect, const BitmapDC& source) {
  if (source.bit_count != 32) return false;
  QImage& picture = widget_->Picture();
  const int32_t left = std::max(rect.left, 0);
  const int32_t top = std::max(rect.top, 0);
  const int32_t right = std::min({rect.right, static_cast<int32_t>(picture.width()), source.width});
  const int32_t bottom = std::min({rect.bottom, static_cast<int32_t>(picture.height()), source.height});
  if (left >= right || top >= bottom) return true;
  const size_t bytes = static_cast<size_t>(right - left) * 4;
  for (int32_t y = top; y < bottom; ++y) {
    const uint8_t* row = source.top_row + static_cast<ptrdiff_t>(y) * source.pitch + static_cast<ptrdiff_t>(left) * 4;
    std::memcpy(picture.scanLine(y) + static_cast<ptrdiff_t>(left) * 4, row, bytes);
  }
  return true;
}

// The frames the records assume: those of the usual desktop theme.
constexpr FrameMetrics kFrame{.thick_frame = 4, .thin_border = 1, .caption = 23, .menu_bar = 20};

class QtBackend : public WindowBackend {
 public:
  explicit QtBackend(const Options& options) : options_(options) {}
  ~QtBackend() override { widgets_.clear(); }

  void WindowCreated(win::HWND window) override {
    WindowInfo info;
    if (!GetWindowInfo(window, &info)) return;
    // Dialogs and their controls are shown by the dialog view.
    if (info.parent || info.class_name == u"ToviDialog" || info.class_name == u"ToviControl") return;
    const int32_t width = info.client.right - info.client.left;
    const int32_t height = info.client.bottom - info.client.top;
    auto widget = std::make_unique<GameWidget>(window, width, height, options_.pace_frames ? &pacer_ : nullptr);
    widget->SetCursorHidden(!cursor_visible_);
    widgets_[window] = std::move(widget);
    WindowChanged(window);
  }

  void WindowDestroyed(win::HWND window) override { widgets_.erase(window); }

  void WindowChanged(win::HWND window) override {
    GameWidget* widget = Find(window);
    WindowInfo info;
    if (!widget || !GetWindowInfo(window, &info)) return;
    widget->setWindowTitle(QString::fromUtf16(info.title.c_str(), static_cast<qsizetype>(info.title.size())));
    widget->SyncMenu(info.menu);
    if (!widget->isFullScreen()) {
      // The client area goes where the window's record puts it, in screen coordinates, with the
      // menu bar above it.
      const int32_t bar = widget->MenuBarHeight();
      const QRect client(info.client.left, info.client.top - bar, std::max<int32_t>(info.client.right - info.client.left, 1),
                         std::max<int32_t>(info.client.bottom - info.client.top, 1) + bar);
      if (widget->geometry() != client) widget->setGeometry(client);
    }
    if (widget->isVisible() != info.visible) widget->setVisible(info.visible);
  }

  void SetFullScreen(win::HWND window, bool full_screen) override {
    GameWidget* widget = Find(window);
    if (!widget) return;
    if (full_screen) {
      widget->showFullScreen();
    } else {
      widget->showNormal();
      WindowChanged(window);
    }
  }

  void CursorVisibilityChanged(bool visible) override {
    cursor_visible_ = visible;
    for (auto& [window, widget] : widgets_) widget->SetCursorHidden(!visible);
  }

  // The pump's turn is where a frame waits for the display's rhythm, outside its drawing.
  void ProcessEvents() override {
    pacer_.Wait();
    for (auto& [window, widget] : widgets_) {
      // The game changes its menu without telling the back end (grayed items, checks).
      WindowInfo info;
      if (!GetWindowInfo(window, &info)) continue;
      const int32_t before = widget->MenuBarHeight();
      widget->SyncMenu(info.menu);
      if (widget->MenuBarHeight() != before) WindowChanged(window);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }

  // Without a screen, the size of the most common one.
  win::RECT ScreenRect() override {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {0, 0, 1920, 1080};
    const QRect area = screen->geometry();
    return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
  }
  // The records' frames; the toolkit's window manager draws its own around the client area, which
  // is all the widget shows (the menu bar aside, placed above it).
  FrameMetrics Frame() override { return kFrame; }

  GameWidget* Find(win::HWND window) {
    auto found = widgets_.find(window);
    return found == widgets_.end() ? nullptr : found->second.get();
  }

 private:
  Options options_;
  FramePacer pacer_;
  std::map<win::HWND, std::unique_ptr<GameWidget>> widgets_;
  bool cursor_visible_ = true;
};

// The desktop back end: the toolkit's windows, boxes and dialog view, with the output, clock and
// dialog event note chosen at the start. Dialogs have the view, so no action source.
class DesktopBackend : public Backend {
 public:
  DesktopBackend(const Options& options, Backend* previous)
      : windows_(options), previous_(previous), dialogs_(StartDialogs()), options_(options) {}

  WindowBackend* WindowEvents() override { return &windows_; }
  MessageBoxHandler MessageBoxes() override;
  DialogView* Dialogs() override { return dialogs_; }
  DialogActionSource DialogActions() override { return nullptr; }
  DialogEventNote DialogEvents() override { return options_.dialog_events; }
  Audio::AudioOutputFactory AudioOutput() override { return options_.audio_output; }
  ClockSource Clock() override { return options_.clock; }

  QtBackend& Windows() { return windows_; }
  Backend* Previous() const { return previous_; }

 private:
  QtBackend windows_;
  Backend* previous_;  // installed again at the stop (the headless one, or none)
  DialogView* dialogs_;  // destroyed by StopDialogs at the stop
  Options options_;
};

struct DesktopState {
  int argc = 1;
  char program_name[8] = "tovi";
  char* argv[2] = {program_name, nullptr};
  // Made once and never deleted: the toolkit cannot be torn down among the static destructors.
  QApplication* application = nullptr;
  std::unique_ptr<DesktopBackend> backend;
  std::string start_failure;  // why the last start failed (StartFailure)
};

DesktopState& State() {
  // Never destroyed: when the toolkit ends the process (its display went away) while windows are
  // shown, they must not be torn down among the static destructors, after the bindings they use.
  static DesktopState* const state = new DesktopState;
  return *state;
}

GameWidget* FindWidget(win::HWND window) { return State().backend ? State().backend->Windows().Find(window) : nullptr; }

MessageBoxHandler DesktopBackend::MessageBoxes() {
  return [](win::HWND owner, const std::u16string& text, const std::u16string& caption, uint32_t style) {
    QWidget* owner_widget = FindWidget(owner);
    if (!owner_widget) owner_widget = DialogWidget(owner);
    return ShowMessageBox(owner_widget, text, caption, style);
  };
}

// The toolkit's own words (the standard buttons of message boxes and dialogs, its menus) in the
// user's language, from its translations where they are installed; without them they stay English.
void InstallToolkitTranslations(QApplication* application) {
  auto* translator = new QTranslator(application);
  if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace

QWidget* FindGameWidget(win::HWND window) { return FindWidget(window); }

const QImage* PresentedPicture(win::HWND window) {
  GameWidget* widget = FindWidget(window);
  return widget ? &widget->Picture() : nullptr;
}

bool Start(const Options& options) {
  DesktopState& state = State();
  if (state.backend) return true;
  state.start_failure.clear();
  // The application object is tracked here rather than asked for: code built into an executable
  // must not read the toolkit's own data symbols, which would be copied away from the library.
  if (!state.application) {
    // Without a display, or wherever else its start fails, the toolkit would end the whole process.
    const auto variable = [](const char* name) {
      const char* value = std::getenv(name);
      return std::string_view(value ? value : "");
    };
    const std::string_view platforms = options.toolkit_platform ? options.toolkit_platform : variable("QT_QPA_PLATFORM");
    if (!DisplayAvailable(platforms, variable("DISPLAY"), variable("WAYLAND_DISPLAY"))) return false;
    if (options.toolkit_platform) qputenv("QT_QPA_PLATFORM", options.toolkit_platform);
    ToolkitTrial trial = TryToolkitStart();
    if (!trial.started) {
      state.start_failure = std::move(trial.reason);
      return false;
    }
    try {
      state.application = new QApplication(state.argc, state.argv);
    } catch (const std::exception& error) {
      state.start_failure = error.what();
      return false;
    } catch (...) {
      state.start_failure = "the toolkit's start raised an exception that is no standard one";
      return false;
    }
    InstallToolkitTranslations(state.application);
  }
  ShareFontConfigWithToolkit();
  state.backend = std::make_unique<DesktopBackend>(options, InstalledBackend());
  InstallBackend(state.backend.get());
  return true;
}

void Stop() {
  DesktopState& state = State();
  if (!state.backend) return;
  InstallBackend(state.backend->Previous());
  StopDialogs();
  state.backend.reset();
  QCoreApplication::processEvents();
}

bool IsRunning() { return State().backend != nullptr; }

const std::string& StartFailure() { return State().start_failure; }

}  // namespace Platform::Desktop
