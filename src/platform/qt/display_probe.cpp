/*
 * Decides before the toolkit starts whether it can. DisplayAvailable walks the platform list and,
 * for X11 and Wayland entries, asks a DisplayProbe for the plugin and a server; the default probes
 * open an xcb connection, connect to the Wayland socket and list the plugin folder.
 * TryToolkitStart forks a child that constructs a QGuiApplication with standard error on a pipe,
 * then turns what the child wrote, or its exit status, into a ToolkitTrial.
 */
#include "platform/qt/display_probe.h"

#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QStringList>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Platform::Desktop {
namespace {

constexpr int kTrialFailed = 1;  // the trial child's exit code after the toolkit's failure

// Loops until every byte is out, retrying on EINTR; any other error or a zero-byte write drops the
// rest silently.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

// The trial child's message handler: the toolkit's warnings go to standard error, which the parent
// reads, as the toolkit writes them; its failure, worded as advice to reinstall, ends the child
// unsaid.
void PassWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // _exit keeps the toolkit from aborting after its fatal message, so the parent sees exit code
  // kTrialFailed rather than a signal.
  if (type == QtFatalMsg) _exit(kTrialFailed);
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  WriteAll(STDERR_FILENO, (qFormatLogMessage(type, context, message) + u'\n').toStdString());
}

}  // namespace

bool XServerAnswers(std::string_view display) {
  const std::string name(display);
  // The library reads the authority file as the toolkit would.
  xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
  // xcb_connect reports failure through the connection's error state, so both null and an errored
  // connection count as no answer.
  const bool answers = connection && xcb_connection_has_error(connection) == 0;
  if (connection) xcb_disconnect(connection);
  return answers;
}

bool WaylandServerAnswers(std::string_view display, std::string_view runtime_dir) {
  if (display.empty()) return false;
  std::string path;
  // An absolute name is the socket path itself; a relative one such as wayland-0 is joined to the
  // runtime folder.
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
    // Read at each call; when it is unset the folder is empty, so only an absolute Wayland name
    // can succeed.
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    return WaylandServerAnswers(wayland_display, runtime_dir ? runtime_dir : "");
  };
  bool named = false;
  while (!platforms.empty()) {
    // E.g. "wayland:foo;xcb": end is 11, the ':' at 7 cuts the name to "wayland", and 12
    // characters go, leaving "xcb".
    const size_t end = std::min(platforms.find(';'), platforms.size());
    std::string name(platforms.substr(0, std::min(platforms.find(':'), end)));
    platforms.remove_prefix(std::min(end + 1, platforms.size()));
    if (name.empty()) continue;
    named = true;
    // The toolkit matches platform names without regard to case.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Prefixes take variants such as wayland-egl; a failing entry falls through to the next one.
    if (name.starts_with("xcb")) {
      if (x11()) return true;
    } else if (name.starts_with("wayland")) {
      if (wayland()) return true;
    } else {
      return true;
    }
  }
  // Only when no name was given does the default try X11, then Wayland; named platforms that all
  // failed give false.
  return !named && (x11() || wayland());
}

ToolkitTrial TryToolkitStart() {
  int channel[2];
  if (pipe2(channel, O_CLOEXEC) != 0) return {.started = true, .reason = {}};
  const pid_t child = fork();
  if (child < 0) {
    close(channel[0]);
    close(channel[1]);
    return {.started = true, .reason = {}};
  }
  if (child == 0) {
    // The child: starts the toolkit as the program would and ends without cleaning up after it.
    close(channel[0]);
    // The write end becomes standard error; each copy closes when the child exits, which is what
    // ends the parent's read.
    dup2(channel[1], STDERR_FILENO);
    qInstallMessageHandler(&PassWarning);
    int argc = 1;
    char program_name[] = "tovi";
    char* argv[] = {program_name, nullptr};
    const QGuiApplication application(argc, argv);
    _exit(0);
  }
  // Without closing this write end the read below would never reach end of file.
  close(channel[1]);
  std::string said;
  char buffer[512];
  for (;;) {
    // All output is read before waiting, so a child filling the pipe cannot block while the parent
    // waits on it.
    const ssize_t got = read(channel[0], buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    said.append(buffer, static_cast<size_t>(got));
  }
  close(channel[0]);
  int status = 0;
  // Retried on EINTR; if waitpid fails otherwise, status stays 0, which reads as a clean exit.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {.started = true, .reason = {}};
  while (!said.empty() && said.back() == '\n') said.pop_back();
  // Written text wins over the exit status; only when nothing was written is the status worded,
  // e.g. signal 11 as "the toolkit's start ended with signal 11".
  if (said.empty() && WIFSIGNALED(status)) {
    said = "the toolkit's start ended with signal " + std::to_string(WTERMSIG(status));
  } else if (said.empty()) {
    said = WEXITSTATUS(status) == kTrialFailed
               ? "the toolkit's platform failed to start"
               : "the toolkit's start ended with exit code " + std::to_string(WEXITSTATUS(status));
  }
  return {.started = false, .reason = std::move(said)};
}

}  // namespace Platform::Desktop
