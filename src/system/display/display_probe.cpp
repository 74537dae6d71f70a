// The display probe: the window systems the toolkit would try, a connection to each, and the
// start-up messages held back meanwhile. Plain POSIX, libxcb and libwayland-client; no toolkit.
#include "display_probe.h"

#include <fcntl.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace display_probe {

namespace {

// What becomes of a message of the Wayland client library.
enum class WaylandLog { Printed, Dropped, Held };

std::mutex g_messagesMutex;
// Guarded by g_messagesMutex.
WaylandLog g_waylandLog = WaylandLog::Printed;
std::vector<std::string> g_heldLines;

// The probe's connection to the X server, kept until the toolkit has its own.
xcb_connection_t* g_xProbe = nullptr;

// The Wayland client library writes its complaints ("error: XDG_RUNTIME_DIR is invalid or not
// set in the environment.") straight to standard error unless a program gives it a handler.
// This one prints them as the library would, drops them or holds them back, as asked.
__attribute__((format(printf, 1, 0))) void WaylandLogHandler(const char* format,
                                                             va_list arguments) {
  std::lock_guard lock(g_messagesMutex);
  if (g_waylandLog == WaylandLog::Printed) {
    std::vfprintf(stderr, format, arguments);
    return;
  }
  if (g_waylandLog == WaylandLog::Dropped)
    return;
  char text[1024];
  std::vsnprintf(text, sizeof text, format, arguments);
  std::string line(text);
  while (!line.empty() && line.back() == '\n')
    line.pop_back();
  g_heldLines.push_back(std::move(line));
}

// Sends the Wayland client library's messages where asked; returns where they went before.
WaylandLog SetWaylandLog(WaylandLog log) {
  static std::once_flag handlerSet;
  std::call_once(handlerSet, [] { wl_log_set_handler_client(WaylandLogHandler); });
  std::lock_guard lock(g_messagesMutex);
  return std::exchange(g_waylandLog, log);
}

bool IsSet(const char* name) {
  return std::getenv(name) != nullptr;
}

bool Equals(const char* name, std::string_view value) {
  const char* set = std::getenv(name);
  return set != nullptr && value == set;
}

// The platforms the toolkit tries, in its order: those QT_QPA_PLATFORM lists ("wayland;xcb",
// each perhaps with ":options"), or else Wayland on a Wayland session and then X11, as Qt 6
// chooses on Linux.
std::vector<std::string> ToolkitPlatforms() {
  std::vector<std::string> names;
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  if (chosen != nullptr && *chosen != '\0') {
    std::string_view rest(chosen);
    while (!rest.empty()) {
      const size_t end = rest.find(';');
      const std::string_view name = rest.substr(0, end);
      if (!name.empty())
        names.emplace_back(name);
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return names;
  }
  if (IsSet("WAYLAND_DISPLAY") || Equals("XDG_SESSION_TYPE", "wayland"))
    names.emplace_back("wayland");
  names.emplace_back("xcb");
  return names;
}

// Whether the Wayland compositor the toolkit would use accepts a connection. The library itself
// connects, so the socket is found as the toolkit will find it: WAYLAND_DISPLAY in
// XDG_RUNTIME_DIR, or a full path, or "wayland-0" when the variable is unset.
bool WaylandReachable() {
  // A descriptor handed down by the compositor is the connection itself. The library would
  // take it over and forget the variable, so it is left to the toolkit and only checked to be
  // open, as the library checks it.
  if (const char* socket = std::getenv("WAYLAND_SOCKET"); socket != nullptr) {
    char* end = nullptr;
    errno = 0;
    const long descriptor = std::strtol(socket, &end, 10);
    return errno == 0 && end != socket && *end == '\0' && descriptor >= 0 &&
           descriptor <= INT_MAX && fcntl(static_cast<int>(descriptor), F_GETFD) != -1;
  }
  const WaylandLog before = SetWaylandLog(WaylandLog::Dropped);
  wl_display* display = wl_display_connect(nullptr);
  SetWaylandLog(before);
  if (display == nullptr)
    return false;
  wl_display_disconnect(display);
  return true;
}

// Whether the X server named by DISPLAY accepts a connection; the connection is kept.
bool XReachable() {
  if (g_xProbe != nullptr)
    return true;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0')
    return false;
  // A server that is resetting because its last client just left refuses connections for a
  // moment; a few tries ride that out, while a missing server costs only a quarter second.
  for (int attempt = 0; attempt < 6; ++attempt) {
    if (attempt > 0)
      usleep(50 * 1000);
    g_xProbe = xcb_connect(display, nullptr);
    if (g_xProbe != nullptr && xcb_connection_has_error(g_xProbe) == 0)
      return true;
    if (g_xProbe != nullptr)
      xcb_disconnect(g_xProbe);
    g_xProbe = nullptr;
  }
  return false;
}

}  // namespace

bool DisplayReachable() {
  for (const std::string& name : ToolkitPlatforms()) {
    if (name.starts_with("wayland")) {
      if (WaylandReachable())
        return true;
    } else if (name.starts_with("xcb")) {
      if (XReachable())
        return true;
    } else {
      // Offscreen, minimal, a framebuffer, …: no display server to ask. Should the toolkit
      // still fail, its fatal message ends the program through ExitForNoDisplay.
      return true;
    }
  }
  return false;
}

void HoldStartMessages() {
  SetWaylandLog(WaylandLog::Held);
}

void HoldMessage(const std::string& line) {
  std::lock_guard lock(g_messagesMutex);
  g_heldLines.push_back(line);
}

void ReleaseStartMessages() {
  SetWaylandLog(WaylandLog::Printed);
  std::vector<std::string> lines;
  {
    std::lock_guard lock(g_messagesMutex);
    lines = std::exchange(g_heldLines, {});
  }
  for (const std::string& line : lines)
    std::fprintf(stderr, "%s\n", line.c_str());
  if (g_xProbe != nullptr) {
    xcb_disconnect(g_xProbe);
    g_xProbe = nullptr;
  }
}

void ExitForNoDisplay() {
  std::fputs(kNoDisplayMessage, stderr);
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(1);
}

}  // namespace display_probe
