// The check a windowed program makes before it creates its application object.
#include "ui/startcheck.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test has its own temporary run-time directory, so a compositor really running on the host
// cannot be found by its default socket.
class StartCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/folvane-startcheck-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    runtime_ = tmpl;
  }
  void TearDown() override {
    if (socket_ >= 0) close(socket_);
    // Closing a bound socket does not remove its file; that goes with the directory.
    fs::remove_all(runtime_);
  }

  // Sets exactly the display variables given ("NAME=value"; the others unset).
  void Environment(const std::vector<std::string>& vars) {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(v);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    for (const std::string& v : vars) {
      // Splits at the first equals sign. "DISPLAY=" therefore sets an empty variable, which is not
      // the same as an unset one, and the cases expect it to count as no display.
      const size_t eq = v.find('=');
      setenv(v.substr(0, eq).c_str(), v.substr(eq + 1).c_str(), 1);
    }
  }

  // The Wayland compositor's default socket in the run-time directory.
  void ListenOnDefaultWaylandSocket() {
    socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket_, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = (runtime_ / "wayland-0").string();
    // Strictly less, so that a zero byte from the cleared structure still ends the path.
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    path.copy(addr.sun_path, path.size());
    // Binding creates the socket file, and that is all the tests need: nothing listens or accepts.
    ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  }

  fs::path runtime_;
  int socket_ = -1;
};

TEST_F(StartCheckTest, DisplayFromThePluginAndItsVariables) {
  struct Case {
    std::vector<std::string> env;
    std::vector<std::string> args;
    bool expected;
  };
  // Without a plugin name either display variable will do; a named plugin needs its own. In a list
  // one usable entry is enough: "wayland;xcb" passes with DISPLAY alone. The offscreen and minimal
  // plugins need no variable, and -platform outranks the environment.
  const Case cases[] = {
      {{}, {}, false},
      {{"DISPLAY="}, {}, false},
      {{"DISPLAY=:0"}, {}, true},
      {{"WAYLAND_DISPLAY=wayland-1"}, {}, true},
      {{"QT_QPA_PLATFORM=xcb"}, {}, false},
      {{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-1"}, {}, false},
      {{"QT_QPA_PLATFORM=xcb", "DISPLAY=:1"}, {}, true},
      {{"QT_QPA_PLATFORM=wayland", "DISPLAY=:1"}, {}, false},
      {{"QT_QPA_PLATFORM=wayland-egl", "WAYLAND_DISPLAY=w"}, {}, true},
      {{"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:1"}, {}, true},
      {{"QT_QPA_PLATFORM=wayland;xcb"}, {}, false},
      {{"QT_QPA_PLATFORM=offscreen"}, {}, true},
      {{"QT_QPA_PLATFORM=minimal:enable_fonts"}, {}, true},
      {{"QT_QPA_PLATFORM=xcb"}, {"-platform", "offscreen"}, true},
      {{"QT_QPA_PLATFORM=offscreen"}, {"-platform", "xcb"}, false},
      {{}, {"-platform"}, false},  // an option without its value changes nothing
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const auto& s : c.env) trace += s + " ";
    for (const auto& s : c.args) trace += s + " ";
    SCOPED_TRACE(trace);
    Environment(c.env);
    // The pointers refer to strings in the case table, which outlives the call. No null entry
    // closes the array, so argc alone marks its end.
    std::vector<char*> argv{const_cast<char*>("prog")};
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    EXPECT_EQ(ui::HasDisplay(static_cast<int>(argv.size()), argv.data()), c.expected);
  }
}

TEST_F(StartCheckTest, WaylandWithoutItsVariableUsesTheDefaultSocket) {
  char prog[] = "prog";
  char* argv[] = {prog, nullptr};
  Environment({"QT_QPA_PLATFORM=wayland"});
  EXPECT_FALSE(ui::HasDisplay(1, argv));
  fs::create_directory(runtime_ / "wayland-0");  // not a socket
  EXPECT_FALSE(ui::HasDisplay(1, argv));
  // The directory has to go first, because bind fails on a path that exists.
  fs::remove(runtime_ / "wayland-0");
  ListenOnDefaultWaylandSocket();
  EXPECT_TRUE(ui::HasDisplay(1, argv));
  // With no plugin named and no variable set, the socket alone now counts as a display.
  Environment({});
  EXPECT_TRUE(ui::HasDisplay(1, argv));
}

// An empty second argument gives the short message; otherwise the command is quoted as the way to
// run without a display.
TEST_F(StartCheckTest, MessageNamesTheProgramAndWhatRunsInstead) {
  EXPECT_EQ(ui::NoDisplayMessage("setup", ""),
            "setup: グラフィック画面が必要です (X11 または Wayland のディスプレイが見つかりません)。\n"
            "setup: a graphical display is needed (no X11 or Wayland display was found).\n");
  EXPECT_EQ(ui::NoDisplayMessage("folvane", "folvane --report"),
            "folvane: グラフィック画面が必要ですが (X11 または Wayland のディスプレイが見つかりません)、"
            "表示なしでは \"folvane --report\" を実行できます。\n"
            "folvane: a graphical display is needed (no X11 or Wayland display was found); "
            "without one, run \"folvane --report\" instead.\n");
}

}  // namespace
