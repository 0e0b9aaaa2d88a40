// Whether the toolkit can start on a display, found out before it starts: started without one, or
// wherever its start fails, the toolkit ends the whole process. Main thread, before the toolkit
// starts.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Platform::Desktop {

// Whether an X server answers at `display` (DISPLAY's value): a connection is opened and closed.
bool XServerAnswers(std::string_view display);
// Whether a Wayland server listens at `display` (WAYLAND_DISPLAY's value: a socket name under
// `runtime_dir`, XDG_RUNTIME_DIR, or an absolute path): its socket takes a connection.
bool WaylandServerAnswers(std::string_view display, std::string_view runtime_dir);
// Whether the toolkit has the platform plugin of that name ("xcb", "wayland") in its plugin folder.
bool ToolkitHasPlatformPlugin(std::string_view name);

// How the check reaches the display servers and the toolkit's plugins; the real ones by default.
struct DisplayProbe {
  std::function<bool(std::string_view display)> x_server = XServerAnswers;
  std::function<bool(std::string_view display)> wayland_server;  // empty: WaylandServerAnswers under XDG_RUNTIME_DIR
  std::function<bool(std::string_view name)> plugin = ToolkitHasPlatformPlugin;
};

// Whether the toolkit's platform can start. `platforms` is the toolkit's platform variable
// (QT_QPA_PLATFORM): names tried in order, split by ';', each with optional ":arguments"; empty is
// the default, which takes X11 or Wayland. X11 ("xcb") needs an X server answering at `x_display`
// (DISPLAY) and the toolkit's xcb plugin; Wayland ("wayland...") a server at `wayland_display`
// (WAYLAND_DISPLAY) and the toolkit's Wayland plugin; any other platform (offscreen, a frame
// buffer, VNC) needs neither.
[[nodiscard]] bool DisplayAvailable(std::string_view platforms, std::string_view x_display,
                                    std::string_view wayland_display, const DisplayProbe& probe = {});

// How the toolkit's start went when tried in a child process, with the environment as it is now.
struct ToolkitTrial {
  bool started = false;
  // When it failed: what the child wrote to standard error, the toolkit's warnings one a line
  // (its closing advice left out); when that was nothing, how the child ended.
  std::string reason;
};
// Starts the toolkit's platform in a child process that ends at once, so that a failing start ends
// that process and not this one. Where no child process can be made the trial counts as started.
[[nodiscard]] ToolkitTrial TryToolkitStart();

}  // namespace Platform::Desktop
