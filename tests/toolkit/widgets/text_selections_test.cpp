// The entry and the text view with the X selections, against another window of the headless
// window system standing in for another client: copying out, pasting in through the entry's
// filters, PRIMARY following the selection and its loss, and widgets that go away.
#include "toolkit/widgets/text_selections.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/kit/widget_fixture.h"
#include "toolkit/widgets/entry.h"
#include "toolkit/widgets/text_view.h"

namespace {

const std::string kPath = "/tmp/fix/jos\xC3\xA9 \xE6\x96\x87\xE4\xBB\xB6";  // "é" and "文件"

struct Arrival {
  int calls = 0;
  bool ok = false;
  std::string text;
};

void arrived(void* context, Atom, const char* text, int length) {
  auto* arrival = static_cast<Arrival*>(context);
  ++arrival->calls;
  arrival->ok = text != nullptr;
  arrival->text = text ? std::string(text, std::size_t(length)) : "";
}

class TextSelectionsTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    mine = XCreateSimpleWindow(dpy, OVXRootWindow(dpy, 0), 0, 0, 200, 100, 0, 0, 0);
    other = XCreateSimpleWindow(dpy, OVXRootWindow(dpy, 0), 0, 0, 10, 10, 0, 0, 0);
  }

  Atom atom(const char* name) { return XInternAtom(dpy, name, False); }

  // A focused widget on the test's own window.
  template <typename Widget>
  void put(Widget& w, const std::string& text) {
    place(w, 0, 0, 160, 60);
    w.window = mine;
    w.text = text;
    w.has_focus = true;
  }

  // Hands every queued event to the selections, as the window's loop does, until none is left;
  // returns how many asked for a redraw.
  int pump() {
    int redraws = 0;
    while (XPending(dpy) > 0) {
      XEvent event;
      XNextEvent(dpy, &event);
      if (xf::text_selection_event(dpy, event) == xf::SelectionOutcome::redraw) ++redraws;
    }
    return redraws;
  }

  // What the other client gets for the selection.
  Arrival read(const char* selection) {
    Arrival arrival;
    EXPECT_TRUE(ov_win32_request_text(dpy, other, atom(selection), CurrentTime, arrived, &arrival));
    pump();
    EXPECT_EQ(arrival.calls, 1);
    return arrival;
  }

  // The other client takes the selection with text.
  void offer(const char* selection, const std::string& text) {
    ASSERT_TRUE(
        ov_win32_own_text(dpy, other, atom(selection), text.data(), int(text.size()), CurrentTime));
  }

  Window mine = 0, other = 0;
};

TEST_F(TextSelectionsTest, TheViewsSelectionAndCtrlCReachAnotherClientByteForByte) {
  GtkTextView v;
  const std::string report = "== 2 files\n   KEEP (newest): " + kPath + "\n   DROP /tmp/b\n";
  put(v, report);
  v.editable = false;
  EXPECT_TRUE(v.on_key('a', "\x01", ControlMask));
  EXPECT_EQ(read("PRIMARY").text, report);
  EXPECT_FALSE(read("CLIPBOARD").ok) << "nothing copied yet";
  EXPECT_TRUE(v.on_key('c', "\x03", ControlMask));
  EXPECT_EQ(read("CLIPBOARD").text, report);

  // A drag over the path, then release: PRIMARY follows; Ctrl+Insert copies it.
  v.cursor = int(report.find('/'));
  v.anchor = v.cursor + int(kPath.size());
  v.dragging = true;
  EXPECT_TRUE(v.on_button_release(0, 0, 1));
  EXPECT_EQ(read("PRIMARY").text, kPath);
  EXPECT_TRUE(v.on_key(XK_Insert, nullptr, ControlMask));
  EXPECT_EQ(read("CLIPBOARD").text, kPath);

  // A drag in an entry, from after "/tmp" to the end.
  GtkEntry e;
  put(e, "");
  e.set_text("/tmp/x");
  ASSERT_TRUE(e.on_button_press(8 + 32, 10, 1));
  EXPECT_TRUE(e.on_motion(150, 10));
  EXPECT_TRUE(e.on_button_release(150, 10, 1));
  EXPECT_FALSE(e.dragging);
  EXPECT_EQ(read("PRIMARY").text, "/x");
}

TEST_F(TextSelectionsTest, PastedTextGoesThroughTheEntrysFiltersAndCap) {
  struct Case {
    const char* name;
    KeySym key;
    unsigned state;
    const char* selection;
    std::string offered;
    std::string after;
    int max_length = 0;
    bool digits_only = false;
  } cases[] = {
      {"Ctrl+V pastes CLIPBOARD without its newline", 'v', ControlMask, "CLIPBOARD", kPath + "\n",
       "/old" + kPath},
      {"Shift+Insert pastes CLIPBOARD", XK_Insert, ShiftMask, "CLIPBOARD", kPath, "/old" + kPath},
      {"the cap keeps whole characters", 'v', ControlMask, "CLIPBOARD", kPath,
       "/old/tmp/fix/jos\xC3\xA9 \xE6\x96\x87", 23},
      {"digits only", 'V', ControlMask | ShiftMask, "CLIPBOARD",
       "a1\xC3\xA9"
       "2",
       "/old12", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkEntry e;
    put(e, "");
    e.max_length = c.max_length;
    e.set_text("/old");
    e.digits_only = c.digits_only;
    int changes = 0;
    e.on_change = [&] { ++changes; };
    offer(c.selection, c.offered);
    EXPECT_TRUE(e.on_key(c.key, nullptr, c.state));
    EXPECT_EQ(e.text, "/old") << "the text comes with the owner's answer";
    EXPECT_GE(pump(), 1);
    EXPECT_EQ(e.text, c.after);
    EXPECT_EQ(e.cursor, int(c.after.size()));
    EXPECT_EQ(changes, 1);
  }
}

TEST_F(TextSelectionsTest, AMiddleClickPastesPrimaryWhereItPresses) {
  GtkEntry e;
  put(e, "");
  e.set_text("ab");
  offer("PRIMARY", "\xC3\xA9");
  EXPECT_TRUE(e.on_button_press(8 + 9, 10, 2));  // between "a" and "b"
  pump();
  EXPECT_EQ(e.text,
            "a\xC3\xA9"
            "b");
  EXPECT_EQ(e.cursor, 3);

  GtkEntry read_only;
  put(read_only, "ab");
  read_only.editable = false;
  EXPECT_FALSE(read_only.on_button_press(10, 10, 2));
  EXPECT_FALSE(read_only.on_key('v', "\x16", ControlMask));
  GtkTextView view;
  put(view, "ab");
  view.editable = false;
  EXPECT_FALSE(view.on_button_press(10, 10, 2));
}

TEST_F(TextSelectionsTest, CtrlXCutsAndAMaskedPasswordNeverLeavesTheEntry) {
  GtkEntry e;
  put(e, "");
  e.set_text("abc\xC3\xA9");
  e.anchor = 1;
  EXPECT_TRUE(e.on_key('x', "\x18", ControlMask));
  EXPECT_EQ(e.text, "a");
  EXPECT_EQ(read("CLIPBOARD").text, "bc\xC3\xA9");

  GtkEntry secret;
  put(secret, "");
  secret.password = true;
  secret.set_text("hunter2");
  secret.anchor = 0;
  EXPECT_TRUE(secret.on_key('c', "\x03", ControlMask));
  EXPECT_TRUE(secret.on_key('x', "\x18", ControlMask));
  EXPECT_TRUE(secret.on_key(XK_Home, nullptr, ShiftMask));
  EXPECT_EQ(secret.text, "hunter2");
  EXPECT_EQ(read("CLIPBOARD").text, "bc\xC3\xA9");
  EXPECT_NE(XGetSelectionOwner(dpy, atom("PRIMARY")), mine);
  secret.reveal = true;
  EXPECT_TRUE(secret.on_key('a', "\x01", ControlMask));
  EXPECT_TRUE(secret.on_key('c', "\x03", ControlMask));
  EXPECT_EQ(read("CLIPBOARD").text, "hunter2");
}

// One selection at a time: another client's, or another widget's, clears the highlight.
TEST_F(TextSelectionsTest, AWidgetThatLosesPrimaryDropsItsSelection) {
  GtkEntry e;
  put(e, "");
  e.set_text("abcdef");
  EXPECT_TRUE(e.on_key(XK_Left, nullptr, ShiftMask));
  EXPECT_EQ(e.selected_text(), "f");
  offer("PRIMARY", "theirs");
  EXPECT_EQ(pump(), 1);
  EXPECT_EQ(e.selected_text(), "");

  GtkTextView v;
  put(v, "text");
  EXPECT_TRUE(v.on_key('a', "\x01", ControlMask));
  EXPECT_TRUE(e.on_key(XK_Home, nullptr, ShiftMask));
  EXPECT_EQ(v.selected_text(), "") << "the entry took PRIMARY";
  EXPECT_EQ(e.selected_text(), "abcde");
  EXPECT_EQ(read("PRIMARY").text, "abcde");
  EXPECT_TRUE(e.on_key(XK_End, nullptr));
  EXPECT_EQ(read("PRIMARY").text, "abcde") << "nothing selected: the last selection stays served";
}

// A widget destroyed while its paste is on the way gets nothing (the sanitizers watch), and what
// it served stays served.
TEST_F(TextSelectionsTest, AWidgetGoneBeforeItsTextArrivesIsForgotten) {
  offer("CLIPBOARD", "late");
  auto e = std::make_unique<GtkEntry>();
  put(*e, "");
  e->set_text("mine");
  e->anchor = 0;
  EXPECT_TRUE(e->on_key('v', "\x16", ControlMask));
  EXPECT_TRUE(e->on_key(XK_End, nullptr, ShiftMask | ControlMask));
  GtkEntry copy = *e;  // a copy is a client of its own
  e.reset();
  EXPECT_EQ(pump(), 0);
  EXPECT_EQ(copy.text, "mine");
  EXPECT_EQ(read("PRIMARY").text, "mine");
}

}  // namespace
