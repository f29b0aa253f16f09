// Selections and typed text on a real X server, with xclip as the other client and xdotool as
// the keyboard.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/kit/running_program.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/xvfb_session.h"
#include "winx11/platform/virtual_keys.h"

namespace {

const std::string kPath =
    "/tmp/fix/jos\xc3\xa9/\xe6\x96\x87\xe4\xbb\xb6 x";  // "/tmp/fix/josé/文件 x"

std::string large_text() {
  std::string text;
  for (int i = 0; text.size() < 1200000; ++i)
    text += std::to_string(i) + " /srv/caf\xc3\xa9/\xe6\x96\x87 \t\n";
  return text;
}

struct Arrival {
  bool called = false;
  bool ok = false;
  std::string text;
};

void arrived(void* context, Atom, const char* text, int length) {
  auto* arrival = static_cast<Arrival*>(context);
  arrival->called = true;
  arrival->ok = text != nullptr;
  if (text) arrival->text.assign(text, static_cast<std::size_t>(length));
}

class X11Selections : public XvfbSession {
 protected:
  void SetUp() override {
    XvfbSession::SetUp();
    w = open_window("winx11 selections");
    XEvent event;
    ASSERT_TRUE(wait_for(Expose, event));
  }

  Atom atom(const char* name) { return XInternAtom(display, name, False); }

  // Runs the window's event loop as an application would (every event offered to the helper
  // first) until done() holds; false after about twenty seconds.
  template <typename Done>
  bool serve_until(Done done) {
    for (int i = 0; i < 4000; ++i) {
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (!ov_win32_selection_event(display, &event)) unhandled.push_back(event);
      }
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // A tool that needs the window to answer it meanwhile.
  ProgramRun served_tool(std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"timeout", "20"});  // a window that never answers ends the wait
    ProgramRun run;
    std::atomic<bool> finished{false};
    std::thread runner([&] {
      run = tool(argv);
      finished = true;
    });
    serve_until([&] { return finished.load(); });
    runner.join();
    return run;
  }

  Window w = 0;
  std::vector<XEvent> unhandled;
};

TEST_F(X11Selections, OtherClientsReadWhatTheWindowServes) {
  std::string large = large_text();
  ASSERT_GT(large.size(), std::size_t(XMaxRequestSize(display)) * 4) << "goes by INCR";
  // Owned as of a click, as a selection is: the server accepts only times of its own clock.
  std::string xid = std::to_string(server_window("winx11 selections"));
  ASSERT_EQ(
      tool({"xdotool", "mousemove", "--sync", "--window", xid, "5", "5", "click", "1"}).status, 0);
  XEvent click;
  ASSERT_TRUE(wait_for(ButtonPress, click));
  Time now = click.xbutton.time;
  ASSERT_TRUE(
      ov_win32_own_text(display, w, atom("CLIPBOARD"), kPath.data(), int(kPath.size()), now));
  ASSERT_TRUE(ov_win32_own_text(display, w, atom("PRIMARY"), large.data(), int(large.size()), now));
  const struct {
    const char* selection;
    const char* target;
    std::string expected;
  } cases[] = {
      {"clipboard", "UTF8_STRING", kPath},
      {"clipboard", "STRING", "/tmp/fix/jos\xe9/?? x"},
      {"clipboard", "TARGETS", "TARGETS\nTIMESTAMP\nUTF8_STRING\nSTRING\n"},
      {"primary", "UTF8_STRING", large},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.selection) + " as " + c.target);
    ProgramRun read = served_tool({"xclip", "-o", "-selection", c.selection, "-t", c.target});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_TRUE(read.out == c.expected)
        << read.out.size() << " bytes instead of " << c.expected.size();
  }
}

TEST_F(X11Selections, WindowReadsAnotherClientsTextAndLosesItsOwnSelectionToIt) {
  TempDir dir;
  const std::string texts[] = {kPath, large_text()};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    Atom clipboard = atom("CLIPBOARD");
    ASSERT_TRUE(ov_win32_own_text(display, w, clipboard, "ours", 4, CurrentTime));
    unhandled.clear();
    ProgramOptions options;
    options.env["DISPLAY"] = server.display();
    RunningProgram xclip(
        {"xclip", "-i", "-quiet", "-selection", "clipboard", dir.write("in", text)}, options);
    ASSERT_TRUE(serve_until([&] {
      for (const XEvent& e : unhandled)
        if (e.type == SelectionClear && e.xselectionclear.window == w) return true;
      return false;
    }));
    EXPECT_EQ(unhandled.back().xselectionclear.selection, clipboard);
    Window owner = XGetSelectionOwner(display, clipboard);
    EXPECT_NE(owner & kOvForeignWindow, 0u) << "another client's window";

    Arrival arrival;
    ASSERT_TRUE(ov_win32_request_text(display, w, clipboard, CurrentTime, arrived, &arrival));
    ASSERT_TRUE(serve_until([&] { return arrival.called; }));
    EXPECT_TRUE(arrival.ok);
    EXPECT_TRUE(arrival.text == text) << arrival.text.size() << " bytes instead of " << text.size();
  }
}

// Keys that type é and 文 without a key of the table, and a dead key, on keycodes the test maps
// itself (so that xdotool needs no mapping of its own while the window is not listening). The
// compose table is the test's own.
class X11Typing : public XvfbSession {
 protected:
  void SetUp() override {
    setenv("XCOMPOSEFILE", dir.write("Compose", "<dead_acute> <e> : \"\xc3\xa9\" eacute\n").c_str(),
           1);
    XvfbSession::SetUp();
    unsetenv("XCOMPOSEFILE");
  }

  TempDir dir;
};

TEST_F(X11Typing, AnyCharacterArrivesAsUtf8AndDeadKeysCompose) {
  Window w = open_window("winx11 typing");
  XEvent event;
  ASSERT_TRUE(wait_for(Expose, event));

  const xcb_setup_t* setup = xcb_get_setup(probe);
  int count = setup->max_keycode - setup->min_keycode + 1;
  xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
      probe, xcb_get_keyboard_mapping(probe, setup->min_keycode, static_cast<uint8_t>(count)),
      nullptr);
  ASSERT_NE(map, nullptr);
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
  std::vector<xcb_keycode_t> spare;
  for (int k = count - 1; k >= 0 && spare.size() < 3; --k) {
    bool empty = true;
    for (int level = 0; level < map->keysyms_per_keycode; ++level)
      if (syms[k * map->keysyms_per_keycode + level]) empty = false;
    if (empty) spare.push_back(static_cast<xcb_keycode_t>(setup->min_keycode + k));
  }
  std::free(map);
  ASSERT_EQ(spare.size(), 3u);
  const xcb_keysym_t mapped[3][2] = {
      {0xE9, 0xC9}, {0x1006587, 0x1006587}, {0xFE51, 0xFE51}};  // é É, 文, dead_acute
  for (int i = 0; i < 3; ++i) xcb_change_keyboard_mapping(probe, 1, spare[i], 2, mapped[i]);
  std::free(xcb_get_input_focus_reply(probe, xcb_get_input_focus(probe), nullptr));
  settle();  // the window reads the new keymap
  std::string xid = std::to_string(server_window("winx11 typing"));
  ASSERT_EQ(tool({"xdotool", "mousemove", "--sync", "--window", xid, "10", "10"}).status,
            0);  // the focus follows

  ASSERT_EQ(tool({"xdotool", "key", "eacute"}).status, 0);
  ASSERT_EQ(tool({"xdotool", "type", "\xe6\x96\x87"}).status, 0);
  ASSERT_EQ(tool({"xdotool", "key", "dead_acute", "e", "dead_acute", "x", "a", "Left"}).status, 0);
  std::vector<std::string> texts;
  std::vector<KeySym> keysyms;
  for (const XEvent& e : settle()) {
    if (e.type != KeyPress || e.xkey.window != w) continue;
    XKeyEvent key = e.xkey;
    char text[8];
    KeySym keysym = 0;
    Status status = 0;
    int n = Xutf8LookupString(nullptr, &key, text, sizeof text, &keysym, &status);
    ASSERT_NE(status, XBufferOverflow);
    texts.emplace_back(text, static_cast<std::size_t>(n));
    keysyms.push_back(keysym);
    if (keysym == 0xE9 || keysym == 0x1006587) {
      EXPECT_EQ(key.keycode, unsigned(platform::kVkPacket));
    }
  }
  // The dead key types nothing and yields no event; the key that cancels a sequence is swallowed.
  EXPECT_EQ(texts, (std::vector<std::string>{"\xc3\xa9", "\xe6\x96\x87", "\xc3\xa9", "", "a", ""}));
  EXPECT_EQ(keysyms, (std::vector<KeySym>{0xE9, 0x1006587, 'e', 'x', 'a', XK_Left}));
}

}  // namespace
