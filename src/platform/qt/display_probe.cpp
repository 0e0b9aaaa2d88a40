#include "platform/qt/display_probe.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Platform::Desktop {

bool XServerAnswers(std::string_view display) {
  const std::string name(display);
  // The library reads the authority file as the toolkit would.
  xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
  const bool answers = connection && xcb_connection_has_error(connection) == 0;
  if (connection) xcb_disconnect(connection);
  return answers;
}

bool WaylandServerAnswers(std::string_view display, std::string_view runtime_dir) {
  if (display.empty()) return false;
  std::string path;
  if (display.front() == '/') {
    path = display;
  } else {
    if (runtime_dir.empty()) return false;
    path = std::string(runtime_dir) + "/" + std::string(display);
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int socket_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_fd < 0) return false;
  const bool answers = connect(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  close(socket_fd);
  return answers;
}

bool ToolkitHasPlatformPlugin(std::string_view name) {
  const QDir folder(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
  const QString pattern = QStringLiteral("libq") + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) +
                          QStringLiteral("*.so");
  return !folder.entryList({pattern}, QDir::Files).isEmpty();
}

bool DisplayAvailable(std::string_view platforms, std::string_view x_display, std::string_view wayland_display,
                      const DisplayProbe& probe) {
  const auto x11 = [&] { return !x_display.empty() && probe.plugin("xcb") && probe.x_server(x_display); };
  const auto wayland = [&] {
    if (wayland_display.empty() || !probe.plugin("wayland")) return false;
    if (probe.wayland_server) return probe.wayland_server(wayland_display);
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    return WaylandServerAnswers(wayland_display, runtime_dir ? runtime_dir : "");
  };
  bool named = false;
  while (!platforms.empty()) {
    const size_t end = std::min(platforms.find(';'), platforms.size());
    std::string name(platforms.substr(0, std::min(platforms.find(':'), end)));
    platforms.remove_prefix(std::min(end + 1, platforms.size()));
    if (name.empty()) continue;
    named = true;
    // The toolkit matches platform names without regard to case.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name.starts_with("xcb")) {
      if (x11()) return true;
    } else if (name.starts_with("wayland")) {
      if (wayland()) return true;
    } else {
      return true;
    }
  }
  return !named && (x11() || wayland());
}

}  // namespace Platform::Desktop
