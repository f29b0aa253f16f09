// Window properties, selections and the text-selection helper between windows of the headless
// window system, which keeps them as a server would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/kit/headless_session.h"
#include "winx11/x11_win32.h"

namespace {

// Plays both sides of a selection transfer in one process, mostly with window a as owner and
// window b as requestor. Requests and replies travel as events that drain() fetches; a test either
// inspects them itself or lets run_helper() pass them to ov_win32_selection_event, which answers
// them and ends by calling the arrived callback. The bytes themselves travel through a property on
// the requestor, so a read() that removes it also tells the owner to go on with a large text.
// Times are chosen around kNow, the headless clock's reading, because claims and requests are
// accepted or refused by comparing times.
constexpr Time kNow = HeadlessSession::kTick;

class Selections : public HeadlessSession {
 protected:
  // The base class goes first because it supplies the display. Neither window selects any events
  // here, so a test that wants PropertyNotify has to ask for it.
  void SetUp() override {
    HeadlessSession::SetUp();
    a = XCreateSimpleWindow(display, 1, 0, 0, 10, 10, 0, 0, 0);
    b = XCreateSimpleWindow(display, 1, 0, 0, 10, 10, 0, 0, 0);
  }

  Atom atom(const char* name) { return XInternAtom(display, name, False); }

  // Hands every event to the helper until nothing is left; returns those it did not take.
  std::vector<XEvent> run_helper() {
    std::vector<XEvent> left;
    // Taking an event can queue further ones, as each deletion in a large transfer leads to
    // another piece, so it drains again until a round brings nothing.
    for (bool more = true; more;) {
      more = false;
      for (const XEvent& event : drain()) {
        more = true;
        if (!ov_win32_selection_event(display, &event)) left.push_back(event);
      }
    }
    return left;
  }

  struct Property {
    int result = -1;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    std::string bytes;
    bool data = false;  // a buffer came back
  };

  // Offset and length count 32-bit units, so the default of 1000 covers 4000 bytes; a longer
  // property needs its own length. With remove set, the property is deleted once nothing of it is
  // left unread.
  Property read(Window w, Atom property, long offset = 0, long length = 1000, Bool remove = False,
                Atom type = AnyPropertyType) {
    Property p;
    unsigned char* data = reinterpret_cast<unsigned char*>(1);  // must be replaced
    p.result = XGetWindowProperty(display, w, property, offset, length, remove, type, &p.type,
                                  &p.format, &p.items, &p.after, &data);
    p.data = data != nullptr;
    if (data) {
      // Items are packed at format / 8 bytes, so a 32-bit item takes 4 bytes and not the size of a
      // long as in Xlib. Three 16-bit items make 6.
      std::size_t size = p.items * static_cast<std::size_t>(p.format / 8);
      p.bytes.assign(reinterpret_cast<char*>(data), size);
      EXPECT_EQ(data[size], 0) << "the buffer ends in a zero byte";
      XFree(data);
    }
    return p;
  }

  bool change(Window w, Atom property, const std::string& bytes, int mode = PropModeReplace,
              const char* type = "UTF8_STRING") {
    return XChangeProperty(display, w, property, atom(type), 8, mode,
                           reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<int>(bytes.size()));
  }

  Window a = 0, b = 0;
};

TEST_F(Selections, PropertiesChangeAndReadAsTheProtocolSays) {
  Atom p = atom("SCRATCH");
  EXPECT_TRUE(change(a, p, "cdef"));
  EXPECT_TRUE(change(a, p, "gh", PropModeAppend));
  EXPECT_TRUE(change(a, p, "ab", PropModePrepend));
  // The refused append must leave the value alone: it is abcdefgh before and abcdefghij after the
  // next line, the ten bytes that the table below reads.
  EXPECT_FALSE(change(a, p, "x", PropModeAppend, "STRING"))
      << "appending needs the property's own type";
  EXPECT_TRUE(change(a, p, "ij", PropModeAppend));

  // Rows run in order on one property, and the last deletes it. Offset 1 with length 1 skips four
  // bytes and takes efgh, leaving 10 - 8 = 2; offset 3 starts at byte 12, past the end.
  const struct {
    long offset, length;
    Bool remove;
    const char* type;  // null: any
    int result;
    const char* bytes;
    unsigned long after;
    bool exists_after;
  } reads[] = {
      {0, 1000, False, nullptr, Success, "abcdefghij", 0, true},
      {1, 1, False, nullptr, Success, "efgh", 2, true},  // offsets and lengths count 32-bit units
      {2, 5, False, nullptr, Success, "ij", 0, true},
      {3, 1, False, nullptr, BadValue, "", 0, true},  // beyond the end
      {0, 1000, True, "STRING", Success, "", 10,
       true},  // another type: its size, no data, no delete
      {0, 1, True, nullptr, Success, "abcd", 6, true},  // deleted only once nothing is left
      {0, 1000, True, nullptr, Success, "abcdefghij", 0, false},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(std::to_string(r.offset) + "+" + std::to_string(r.length));
    Property got =
        read(a, p, r.offset, r.length, r.remove, r.type ? atom(r.type) : AnyPropertyType);
    EXPECT_EQ(got.result, r.result);
    if (r.result != Success) continue;
    EXPECT_EQ(got.type, atom("UTF8_STRING"));
    EXPECT_EQ(got.format, 8);
    EXPECT_EQ(got.bytes, r.bytes);
    EXPECT_EQ(got.after, r.after);
    EXPECT_EQ(got.data, r.type == nullptr);
    EXPECT_EQ(read(a, p).type != None, r.exists_after);
  }
  Property missing = read(a, p);
  EXPECT_EQ(missing.result, Success);
  EXPECT_EQ(missing.format, 0);
  EXPECT_FALSE(missing.data);

  // 16- and 32-bit items; ATOM items keep the layer's numbers, which the window system's differ
  // from.
  short shorts[] = {1, -2, 3};
  EXPECT_TRUE(XChangeProperty(display, b, p, atom("INTEGER"), 16, PropModeReplace,
                              reinterpret_cast<unsigned char*>(shorts), 3));
  EXPECT_EQ(read(b, p).items, 3u);
  Atom atoms[] = {atom("TARGETS"), atom("a name never seen before")};
  EXPECT_TRUE(XChangeProperty(display, b, p, atom("ATOM"), 32, PropModeReplace,
                              reinterpret_cast<unsigned char*>(atoms), 2));
  Property listed = read(b, p);
  ASSERT_EQ(listed.items, 2u);
  EXPECT_EQ(std::memcmp(listed.bytes.data(), atoms, sizeof atoms), 0);

  // One bad argument per call: a format other than 8, 16 or 32, then an unknown mode, then an
  // unknown type atom.
  EXPECT_FALSE(XChangeProperty(display, a, p, atom("INTEGER"), 12, PropModeReplace, nullptr, 0));
  EXPECT_FALSE(XChangeProperty(display, a, p, atom("INTEGER"), 8, 7, nullptr, 0));
  EXPECT_FALSE(XChangeProperty(display, a, p, 99999, 8, PropModeReplace, nullptr, 0))
      << "an atom never interned";
  // None, the root, an id not in use and an id with the foreign flag: none of them can hold a
  // property.
  for (Window bad : {Window{0}, Window{1}, Window{77}, kOvForeignWindow | 5}) {
    EXPECT_FALSE(change(bad, p, "x"));
    EXPECT_EQ(read(bad, p).result, BadWindow);
    EXPECT_EQ(XDeleteProperty(display, bad, p), 0);
  }
  EXPECT_EQ(read(a, 99999).result, BadAtom);
}

TEST_F(Selections, PropertyNotifyComesOnlyToWindowsThatAskForIt) {
  Atom p = atom("WATCHED");
  XSelectInput(display, b, PropertyChangeMask);
  change(a, p, "unseen");
  change(b, p, "seen it");
  // Takes 4 of the 7 bytes and leaves 3, so the property stays and no PropertyDelete is queued in
  // spite of the remove flag.
  read(b, p, 0, 1, True);  // not all read: not deleted
  read(b, p, 0, 1000, True);
  change(b, p, "again");
  XDeleteProperty(display, b, p);
  XDeleteProperty(display, b, p);  // nothing left to delete: no event
  std::vector<int> states;
  XEvent event;
  while (XCheckMaskEvent(display, PropertyChangeMask, &event)) {
    EXPECT_EQ(event.xproperty.window, b);
    EXPECT_EQ(event.xproperty.atom, p);
    EXPECT_EQ(event.xproperty.time, kNow);
    states.push_back(event.xproperty.state);
  }
  // Two pairs: the first write and the full read that removed it, then the second write and the
  // explicit delete. The write to a is missing because a selected nothing.
  EXPECT_EQ(states,
            (std::vector<int>{PropertyNewValue, PropertyDelete, PropertyNewValue, PropertyDelete}));
  EXPECT_TRUE(drain().empty());
}

TEST_F(Selections, OwnershipChangesHandsByTimeAndTellsTheLoser) {
  Atom primary = atom("PRIMARY");
  EXPECT_EQ(XGetSelectionOwner(display, primary), None);
  XSetSelectionOwner(display, primary, a, kNow - 10);
  EXPECT_EQ(XGetSelectionOwner(display, primary), a);
  XSetSelectionOwner(display, primary, a, kNow - 5);  // the same owner again: nobody loses
  EXPECT_TRUE(drain().empty());

  XSetSelectionOwner(display, primary, b, kNow - 20);  // before the last change: ignored
  XSetSelectionOwner(display, primary, b, kNow + 1);   // in the future: ignored
  EXPECT_EQ(XGetSelectionOwner(display, primary), a);
  // CurrentTime is replaced by the clock's reading, which is why the clear events below carry
  // kNow.
  XSetSelectionOwner(display, primary, b, CurrentTime);
  EXPECT_EQ(XGetSelectionOwner(display, primary), b);
  XSetSelectionOwner(display, primary, None, CurrentTime);
  EXPECT_EQ(XGetSelectionOwner(display, primary), None);

  std::vector<XEvent> events = drain();
  // a loses to b, then b loses to None. The ignored calls and the repeated owner added nothing.
  ASSERT_EQ(events.size(), 2u);
  const Window losers[] = {a, b};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(events[i].type, SelectionClear);
    EXPECT_EQ(events[i].xselectionclear.window, losers[i]);
    EXPECT_EQ(events[i].xselectionclear.selection, primary);
    EXPECT_EQ(events[i].xselectionclear.time, kNow);
  }

  XSetSelectionOwner(display, primary, a, CurrentTime);
  XDestroyWindow(display, a);  // the selection goes with its owner, without an event
  EXPECT_EQ(XGetSelectionOwner(display, primary), None);
  EXPECT_EQ(XSetSelectionOwner(display, primary, 77, CurrentTime), 0);
  EXPECT_TRUE(drain().empty());
}

TEST_F(Selections, ConversionIsAskedOfTheOwnerAndAnsweredBySendEvent) {
  Atom clipboard = atom("CLIPBOARD"), utf8 = atom("UTF8_STRING"), into = atom("INTO");
  XConvertSelection(display, clipboard, utf8, into, b, 1234);  // nobody owns it
  // With no owner to ask, the window system itself replies; property None means refusal, and
  // send_event False shows that no client sent it.
  std::vector<XEvent> events = drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, SelectionNotify);
  EXPECT_EQ(events[0].xselection.requestor, b);
  EXPECT_EQ(events[0].xselection.property, None);
  EXPECT_EQ(events[0].xselection.send_event, False);

  XSetSelectionOwner(display, clipboard, a, CurrentTime);
  XConvertSelection(display, clipboard, utf8, into, b, 1234);
  events = drain();
  ASSERT_EQ(events.size(), 1u);
  // Refers into events, so it must not be used once events is filled again below.
  const XSelectionRequestEvent& request = events[0].xselectionrequest;
  EXPECT_EQ(request.type, SelectionRequest);
  EXPECT_EQ(request.owner, a);
  EXPECT_EQ(request.requestor, b);
  EXPECT_EQ(request.selection, clipboard);
  EXPECT_EQ(request.target, utf8);
  EXPECT_EQ(request.property, into);
  EXPECT_EQ(request.time, 1234u);

  XEvent answer{};
  answer.xselection.type = SelectionNotify;
  answer.xselection.requestor = b;
  answer.xselection.selection = clipboard;
  answer.xselection.target = utf8;
  answer.xselection.property = into;
  answer.xselection.time = 1234;
  EXPECT_NE(XSendEvent(display, b, False, NoEventMask, &answer), 0);
  events = drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].xselection.property, into);
  EXPECT_EQ(events[0].xselection.send_event, True);
  EXPECT_EQ(events[0].xselection.time, 1234u);

  answer.type = KeyPress;
  EXPECT_EQ(XSendEvent(display, b, False, NoEventMask, &answer), 0);
  EXPECT_EQ(XConvertSelection(display, clipboard, utf8, into, 77, CurrentTime), 0);
  EXPECT_TRUE(drain().empty());
}

struct Arrival {
  int calls = 0;
  bool ok = false;
  Atom selection = None;
  std::string text;
};

// A null text means failure, while an empty selection comes as a non-null pointer with length 0;
// ok keeps the two apart. The length decides how much is copied, not a zero byte.
void arrived(void* context, Atom selection, const char* text, int length) {
  auto* arrival = static_cast<Arrival*>(context);
  ++arrival->calls;
  arrival->selection = selection;
  arrival->ok = text != nullptr;
  arrival->text = text ? std::string(text, static_cast<std::size_t>(length)) : "";
}

TEST_F(Selections, HelperCarriesTextFromOwnerToRequestorInPiecesWhenLarge) {
  // Multi-byte characters run all through the text, so pieces cut by byte count may split one and
  // must still join up exactly.
  std::string large;
  for (int i = 0; large.size() < 700000; ++i)
    large += "line " + std::to_string(i) + ": josé 文件\n";
  ASSERT_GT(large.size(), std::size_t(XMaxRequestSize(display)) * 4 * 2) << "three pieces at least";
  const std::string texts[] = {"", "/tmp/fix/jos\xc3\xa9 \xe6\x96\x87\xe4\xbb\xb6", large};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    Atom clipboard = atom("CLIPBOARD");
    ASSERT_TRUE(
        ov_win32_own_text(display, a, clipboard, text.data(), static_cast<int>(text.size()), kNow));
    // The helper holds this address until the answer arrives, so the transfer has to end within
    // this turn of the loop; run_helper sees to that.
    Arrival arrival;
    ASSERT_TRUE(ov_win32_request_text(display, b, clipboard, kNow, arrived, &arrival));
    for (const XEvent& left : run_helper()) EXPECT_EQ(left.type, PropertyNotify);
    EXPECT_EQ(arrival.calls, 1);
    EXPECT_TRUE(arrival.ok);
    EXPECT_EQ(arrival.selection, clipboard);
    EXPECT_EQ(arrival.text, text);
    EXPECT_EQ(read(b, clipboard).type, None) << "the requestor's property is left empty";
  }
}

// The owner's side as another client sees it, step by step.
TEST_F(Selections, HelperAnswersTargetsTimestampLatin1AndIncrementalTransfers) {
  Atom primary = atom("PRIMARY"), into = atom("INTO");
  std::string text = "caf\xc3\xa9 \xe6\x96\x87 \xf0\x9f\x98\x80!";
  // Taken three ticks before kNow, which gives TIMESTAMP a value unlike the clock's and puts kNow
  // - 4 before the ownership.
  ASSERT_TRUE(
      ov_win32_own_text(display, a, primary, text.data(), static_cast<int>(text.size()), kNow - 3));
  // Asks for one target and returns the property named in the reply: into when the data was
  // stored, None when the owner refused. More or fewer than one reply fails the test.
  auto ask = [&](const char* target, Time time = kNow) {
    XConvertSelection(display, primary, atom(target), into, b, time);
    std::vector<Atom> answers;
    for (const XEvent& left : run_helper())
      if (left.type == SelectionNotify) answers.push_back(left.xselection.property);
    EXPECT_EQ(answers.size(), 1u);
    return answers.empty() ? Atom{None} : answers[0];
  };

  ASSERT_EQ(ask("TARGETS"), into);
  Property targets = read(b, into, 0, 1000, True);
  EXPECT_EQ(targets.type, atom("ATOM"));
  std::vector<Atom> listed(targets.items);
  std::memcpy(listed.data(), targets.bytes.data(), targets.bytes.size());
  EXPECT_EQ(listed, (std::vector<Atom>{atom("TARGETS"), atom("TIMESTAMP"), atom("UTF8_STRING"),
                                       atom("STRING")}));

  ASSERT_EQ(ask("TIMESTAMP"), into);
  Property stamp = read(b, into, 0, 1, True);
  EXPECT_EQ(stamp.type, atom("INTEGER"));
  Time acquired = 0;
  ASSERT_EQ(stamp.bytes.size(), sizeof acquired);
  std::memcpy(&acquired, stamp.bytes.data(), sizeof acquired);
  EXPECT_EQ(acquired, kNow - 3);

  ASSERT_EQ(ask("STRING"), into);
  EXPECT_EQ(read(b, into, 0, 1000, True).bytes, "caf\xe9 ? ?!")
      << "Latin-1, one ? per character it lacks";

  EXPECT_EQ(ask("PIXMAP"), None);
  EXPECT_EQ(ask("UTF8_STRING", kNow - 4), None) << "asked for before the text was taken";

  // A large text: first the INCR property with the size, then a piece after each deletion.
  std::string large(3 * 262144 + 5, 'x');
  // Marks every thousandth byte with a changing letter, so a piece lost, repeated or out of order
  // shows in the comparison.
  for (std::size_t i = 0; i < large.size(); i += 1000) large[i] = char('a' + i % 26);
  ASSERT_TRUE(
      ov_win32_own_text(display, a, primary, large.data(), static_cast<int>(large.size()), kNow));
  XSelectInput(display, b, PropertyChangeMask);
  ASSERT_EQ(ask("UTF8_STRING"), into);
  // Read without removal, because deleting the INCR property is what starts the pieces.
  Property incr = read(b, into, 0, 1);
  EXPECT_EQ(incr.type, atom("INCR"));
  ASSERT_EQ(incr.items, 1u);
  std::uint32_t announced = 0;
  std::memcpy(&announced, incr.bytes.data(), sizeof announced);
  EXPECT_EQ(announced, large.size());
  std::string received;
  std::size_t largest_piece = 0;
  // The bound ends the loop if no empty piece ever comes. The read at the top deletes first the
  // INCR property, then in each later round the piece already taken below.
  for (int round = 0; round < 10; ++round) {
    read(b, into, 0, 1 << 20, True);  // the deletion asks for the next piece
    run_helper();
    // 1 << 20 units are 4 MiB, so a piece is read whole; it stays in place until the next round
    // deletes it.
    Property piece = read(b, into, 0, 1 << 20);
    ASSERT_EQ(piece.type, atom("UTF8_STRING"));
    largest_piece = std::max<std::size_t>(largest_piece, piece.bytes.size());
    received += piece.bytes;
    if (piece.bytes.empty()) break;
  }
  EXPECT_EQ(received, large);
  EXPECT_LE(largest_piece, std::size_t(XMaxRequestSize(display)) * 4);
  // Deletes the empty piece that ended the data; the owner must take it as the end and write
  // nothing more.
  read(b, into, 0, 1, True);
  run_helper();
  EXPECT_EQ(read(b, into).type, None) << "no piece after the empty one";
}

TEST_F(Selections, HelperFallsBackToLatin1AndReportsFailuresOnce) {
  Atom primary = atom("PRIMARY");
  Window c = XCreateSimpleWindow(display, 1, 0, 0, 10, 10, 0, 0, 0);
  // An owner that knows only STRING: UTF8_STRING is refused, then STRING answered.
  XSetSelectionOwner(display, primary, c, CurrentTime);
  Arrival arrival;
  ASSERT_TRUE(ov_win32_request_text(display, b, primary, kNow, arrived, &arrival));
  int answered = 0;
  for (int round = 0; answered < 2 && round < 10; ++round) {
    for (const XEvent& event : drain()) {
      // The helper takes the events for the requesting side; what it leaves are the requests to c,
      // whose text it does not hold.
      if (ov_win32_selection_event(display, &event)) continue;
      ASSERT_EQ(event.type, SelectionRequest);
      const XSelectionRequestEvent& r = event.xselectionrequest;
      // Stays None for any target but STRING, and None in the reply is the refusal that makes the
      // helper try STRING.
      Atom property = None;
      if (r.target == atom("STRING")) {
        change(r.requestor, r.property, "caf\xe9", PropModeReplace, "STRING");
        property = r.property;
      }
      XEvent answer{};
      answer.xselection = {SelectionNotify, 0,        False,    display, r.requestor,
                           r.selection,     r.target, property, r.time};
      XSendEvent(display, r.requestor, False, NoEventMask, &answer);
      ++answered;
    }
  }
  run_helper();
  EXPECT_EQ(answered, 2);
  EXPECT_EQ(arrival.calls, 1);
  // The Latin-1 byte E9 reaches the callback as UTF-8, C3 A9.
  EXPECT_EQ(arrival.text, "caf\xc3\xa9");

  // Nobody owns it; a newer request replaces an older one; a requestor not of this layer is
  // refused.
  XSetSelectionOwner(display, primary, None, CurrentTime);
  Arrival none, older, newer;
  ov_win32_request_text(display, b, primary, kNow, arrived, &none);
  run_helper();
  EXPECT_EQ(none.calls, 1);
  EXPECT_FALSE(none.ok);
  XSetSelectionOwner(display, primary, c, CurrentTime);
  ov_win32_request_text(display, b, primary, kNow, arrived, &older);
  // The older request is failed from within this call: its callback has run although no event was
  // handled since, and the newer one is still waiting.
  ov_win32_request_text(display, b, primary, kNow, arrived, &newer);
  EXPECT_EQ(older.calls, 1);
  EXPECT_FALSE(older.ok);
  EXPECT_EQ(newer.calls, 0);
  EXPECT_FALSE(ov_win32_request_text(display, 77, primary, kNow, arrived, &newer));
  EXPECT_FALSE(
      ov_win32_request_text(display, kOvForeignWindow | 3, primary, kNow, arrived, &newer));
}

TEST_F(Selections, HelperForgetsATextOnceAnotherWindowTakesTheSelection) {
  Atom primary = atom("PRIMARY");
  ASSERT_TRUE(ov_win32_own_text(display, a, primary, "old", 3, kNow));
  // Set directly and not through the helper, which learns of the loss from the SelectionClear
  // handed to it below.
  XSetSelectionOwner(display, primary, b, CurrentTime);
  std::vector<XEvent> events = drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(ov_win32_selection_event(display, &events[0])) << "the clear is also the caller's";

  XConvertSelection(display, primary, atom("UTF8_STRING"), atom("INTO"), a, kNow);
  events = drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].xselectionrequest.owner, b);
  EXPECT_FALSE(ov_win32_selection_event(display, &events[0]))
      << "b owns it itself, not through the helper";

  EXPECT_FALSE(ov_win32_own_text(display, a, primary, "late", 4, kNow - 100)) << "too old a time";
  EXPECT_EQ(XGetSelectionOwner(display, primary), b);
}

}  // namespace
