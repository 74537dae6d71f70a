/*
 * Tests a probe that decides from the environment, and from the sockets it names, whether the
 * toolkit will find a display, and checks that the probe prints nothing while deciding. The
 * environment is process-wide, so each test first clears every display variable and then sets only
 * what its case needs. UnixSocket plays a compositor: a listening socket is a live compositor, and
 * a socket bound and then closed is a stale leftover. Probe captures stderr around
 * DisplayReachable so the answer and any output are compared together. The last tests check held
 * start messages and the exit for no display.
 */
#include "display_probe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

// The environment of a machine without any display; each test names what it has.
void ClearDisplayEnvironment() {
  // Settings from an earlier test would otherwise leak in, because setenv changes persist for the
  // whole test process.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                           "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE"}) {
    unsetenv(name);
  }
}

// A Unix socket at `path`; listening as a compositor's does, or left bound by one that died.
class UnixSocket {
 public:
  UnixSocket(const std::string& path, bool listening) {
    descriptor_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // address{} zeroed sun_path, and copying at most size minus one bytes keeps its last byte as
    // the terminator. A longer path is cut short, so bind would then use the shortened name.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // bound_ is true only when bind succeeds and, for a listening socket, listen succeeds too.
    bound_ = bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
             (!listening || listen(descriptor_, 4) == 0);
    // Closing a bound but unlistened socket leaves its file with no listener, so a connect to it
    // is refused.
    if (!listening) {
      close(descriptor_);
      descriptor_ = -1;
    }
  }
  ~UnixSocket() {
    if (descriptor_ >= 0)
      close(descriptor_);
  }
  UnixSocket(const UnixSocket&) = delete;
  UnixSocket& operator=(const UnixSocket&) = delete;

  bool bound() const { return bound_; }

 private:
  int descriptor_ = -1;
  bool bound_ = false;
};

// Whether the probe finds a display, and what it printed meanwhile.
std::pair<bool, std::string> Probe() {
  // Capture starts before the call so anything the probe or the library writes is collected;
  // GetCapturedStderr ends it.
  testing::internal::CaptureStderr();
  const bool reachable = display_probe::DisplayReachable();
  return {reachable, testing::internal::GetCapturedStderr()};
}

TEST(DisplayProbe, NothingNamedIsNoDisplay) {
  ClearDisplayEnvironment();
  EXPECT_EQ(Probe(), std::make_pair(false, std::string()));
}

TEST(DisplayProbe, MissingCompositorIsNoDisplayAndTheLibrarySaysNothing) {
  ClearDisplayEnvironment();
  setenv("WAYLAND_DISPLAY", "wayland-9876", 1);
  // Without XDG_RUNTIME_DIR the library would print "error: XDG_RUNTIME_DIR is invalid…".
  EXPECT_EQ(Probe(), std::make_pair(false, std::string()));
  // An existing runtime folder holding no socket must still give false, and still silently.
  TempFolder runtime;
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  EXPECT_EQ(Probe(), std::make_pair(false, std::string()));
}

TEST(DisplayProbe, ListeningCompositorIsFoundByNameOrByPath) {
  ClearDisplayEnvironment();
  TempFolder runtime;
  UnixSocket compositor(runtime / "wayland-test", true);
  ASSERT_TRUE(compositor.bound());
  setenv("WAYLAND_DISPLAY", "wayland-test", 1);
  // A bare name is looked up only under XDG_RUNTIME_DIR, so without that folder it is not found.
  EXPECT_EQ(Probe(), std::make_pair(false, std::string()));  // not in XDG_RUNTIME_DIR
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  EXPECT_EQ(Probe(), std::make_pair(true, std::string()));
  unsetenv("XDG_RUNTIME_DIR");
  // An absolute path in WAYLAND_DISPLAY is found without XDG_RUNTIME_DIR.
  setenv("WAYLAND_DISPLAY", (runtime / "wayland-test").c_str(), 1);
  EXPECT_EQ(Probe(), std::make_pair(true, std::string()));
}

TEST(DisplayProbe, SocketOfADeadCompositorIsNoDisplay) {
  ClearDisplayEnvironment();
  TempFolder runtime;
  UnixSocket leftOver(runtime / "wayland-dead", false);
  ASSERT_TRUE(leftOver.bound());
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  setenv("WAYLAND_DISPLAY", "wayland-dead", 1);
  EXPECT_EQ(Probe(), std::make_pair(false, std::string()));
}

TEST(DisplayProbe, WaylandSessionWithoutDisplayNameTriesWayland0) {
  ClearDisplayEnvironment();
  TempFolder runtime;
  UnixSocket compositor(runtime / "wayland-0", true);
  ASSERT_TRUE(compositor.bound());
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  // Qt tries Wayland only where the session is one, or when told to.
  EXPECT_FALSE(Probe().first);
  // With no WAYLAND_DISPLAY, a Wayland session falls back to the name wayland-0 in the runtime
  // folder.
  setenv("XDG_SESSION_TYPE", "wayland", 1);
  EXPECT_TRUE(Probe().first);
  unsetenv("XDG_SESSION_TYPE");
  setenv("QT_QPA_PLATFORM", "wayland", 1);
  EXPECT_TRUE(Probe().first);
}

TEST(DisplayProbe, PlatformListIsTriedAsQtTriesIt) {
  ClearDisplayEnvironment();
  TempFolder runtime;
  UnixSocket compositor(runtime / "wayland-test", true);
  ASSERT_TRUE(compositor.bound());
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  setenv("WAYLAND_DISPLAY", "wayland-test", 1);
  setenv("DISPLAY", ":9876", 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  // With only xcb listed and no X server expected at :9876, the listening Wayland socket is
  // ignored.
  EXPECT_EQ(Probe(), std::make_pair(false, std::string()));
  // Entries are tried in order, so xcb fails and wayland succeeds.
  setenv("QT_QPA_PLATFORM", "xcb;wayland", 1);
  EXPECT_EQ(Probe(), std::make_pair(true, std::string()));
  setenv("QT_QPA_PLATFORM", "wayland-egl", 1);
  EXPECT_EQ(Probe(), std::make_pair(true, std::string()));
  // A platform without a display server is left to the toolkit.
  unsetenv("WAYLAND_DISPLAY");
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EXPECT_EQ(Probe(), std::make_pair(true, std::string()));
}

TEST(DisplayProbe, HandedDownSocketMustBeOpen) {
  ClearDisplayEnvironment();
  setenv("QT_QPA_PLATFORM", "wayland", 1);
  // Descriptor 987 is not open in this process, so the handed-down socket counts as absent.
  setenv("WAYLAND_SOCKET", "987", 1);
  EXPECT_EQ(Probe(), std::make_pair(false, std::string()));
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  setenv("WAYLAND_SOCKET", std::to_string(pair[0]).c_str(), 1);
  EXPECT_EQ(Probe(), std::make_pair(true, std::string()));
  // Left for the toolkit to take over.
  EXPECT_NE(std::getenv("WAYLAND_SOCKET"), nullptr);
  close(pair[0]);
  close(pair[1]);
}

TEST(DisplayProbe, StartMessagesAreHeldAndComeOutInOrder) {
  ClearDisplayEnvironment();
  setenv("WAYLAND_DISPLAY", "wayland-9876", 1);
  testing::internal::CaptureStderr();
  // From here on, messages go into a buffer instead of stderr, and the library's own error output
  // joins that buffer.
  display_probe::HoldStartMessages();
  display_probe::HoldMessage("first");
  // The toolkit's own connection, through the library beneath its Wayland plugin.
  EXPECT_EQ(wl_display_connect(nullptr), nullptr);
  display_probe::HoldMessage("last");
  // Nothing reaches stderr while messages are held.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  // Release prints the held lines in the order they were held, the library's line included.
  display_probe::ReleaseStartMessages();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "first\nerror: XDG_RUNTIME_DIR is invalid or not set in the environment.\nlast\n");
  // Afterwards the library prints its messages itself again.
  testing::internal::CaptureStderr();
  EXPECT_EQ(wl_display_connect(nullptr), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n");
}

TEST(DisplayProbeDeathTest, NoDisplayIsOneLineAndCodeOne) {
  // The anchored pattern matches only the single no-display line, so this held message must never
  // be printed.
  display_probe::HoldMessage("a held line that is not printed");
  EXPECT_EXIT(display_probe::ExitForNoDisplay(), testing::ExitedWithCode(1),
              "^no display: set DISPLAY or WAYLAND_DISPLAY, or use xvfb-run\n$");
}

}  // namespace
