// Text selections over the layer's selection calls, both ways.
//
// Serving: a SelectionRequest for a served selection is answered with the text as UTF8_STRING or
// STRING (Latin-1, '?' for what it cannot hold), the list of TARGETS or the TIMESTAMP of the
// ownership. A text larger than one request goes by INCR: the requestor's property first gets
// the size (type INCR), and each time the requestor deletes the property the next piece is
// written, the last one empty. A transfer keeps the text it started with, so taking a new
// selection meanwhile does not mix two texts.
//
// Receiving: the text is asked for as UTF8_STRING, then STRING, into a property of the requestor
// named after the selection; an INCR answer is collected piece by piece as the owner writes
// them, each piece read and deleted.
//
// No timeouts: a peer that stops answering leaves its transfer until a newer one replaces it
// (at most kMaxOutgoing go out at once; the oldest is dropped).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "winx11/window_internal.h"

using namespace winx11;

namespace {

constexpr std::size_t kMaxTextBytes = std::size_t(64) << 20;
constexpr std::size_t kMaxOutgoing = 16;
constexpr long kReadUnits = 1 << 20;        // 4 MiB a read
constexpr std::size_t kRequestHeader = 24;  // what a property change needs besides its data

using Text = std::shared_ptr<const std::string>;

struct Served {
  Window owner = None;
  Atom selection = None;
  Time acquired = CurrentTime;
  Text text;
};

struct Outgoing {  // an INCR transfer to a requestor
  Window requestor = None;
  Atom property = None;
  Atom type = None;
  Text data;
  std::size_t sent = 0;
};

struct Incoming {
  Window requestor = None;
  Atom selection = None;
  Atom target = None;
  Time time = CurrentTime;
  bool incremental = false;
  Atom type = None;
  std::string text;
  OvTextArrived arrived = nullptr;
  void* context = nullptr;
};

// A request that has come to an end; its callback runs once the lock is released.
struct Finished {
  OvTextArrived arrived;
  void* context;
  Atom selection;
  bool ok;
  std::string text;
};

struct Names {
  Atom targets, timestamp, utf8_string, string, incr, atom, integer;
};

const Names& names() {
  static const Names n{
      XInternAtom(nullptr, "TARGETS", False),     XInternAtom(nullptr, "TIMESTAMP", False),
      XInternAtom(nullptr, "UTF8_STRING", False), XInternAtom(nullptr, "STRING", False),
      XInternAtom(nullptr, "INCR", False),        XInternAtom(nullptr, "ATOM", False),
      XInternAtom(nullptr, "INTEGER", False)};
  return n;
}

std::vector<Served> g_served;
std::deque<Outgoing> g_outgoing;
std::vector<Incoming> g_incoming;

bool before(Time a, Time b) { return static_cast<std::int32_t>(a - b) < 0; }

void forget_all(Display*) {
  g_served.clear();
  g_outgoing.clear();
  g_incoming.clear();  // their callbacks never run: the windows they were for are gone
}

void forget_on_close() {
  static bool registered = false;
  if (!registered) ov_win32_on_close_display(forget_all);
  registered = true;
}

void run(std::vector<Finished>& finished) {
  for (Finished& f : finished)
    f.arrived(f.context, f.selection, f.ok ? f.text.data() : nullptr,
              f.ok ? static_cast<int>(f.text.size()) : 0);
}

std::string to_latin1(const std::string& utf8) {
  std::u16string wide = widen(utf8.data(), static_cast<int>(utf8.size()));
  std::string out;
  out.reserve(wide.size());
  for (char16_t unit : wide) {
    if (unit >= 0xDC00 && unit <= 0xDFFF)
      continue;  // the second half of a character already counted
    out.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
  }
  return out;
}

std::string from_latin1(const std::string& latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char c : latin1) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return out;
}

std::size_t piece_bytes(Display* display) {
  return std::size_t(XMaxRequestSize(display)) * 4 - kRequestHeader;
}

// PropertyNotify from the requestor's window: another client's is watched through the window
// system, the layer's own through its event mask.
void watch(Display* display, Window w) {
  if (w & kOvForeignWindow)
    XSelectInput(display, w, PropertyChangeMask);
  else if (DrawableImpl* record = find_drawable(w))
    record->event_mask |= PropertyChangeMask;
}

void unwatch_if_idle(Display* display, Window w) {
  if (!(w & kOvForeignWindow)) return;
  for (const Outgoing& o : g_outgoing)
    if (o.requestor == w) return;
  XSelectInput(display, w, NoEventMask);
}

void reply(Display* display, const XSelectionRequestEvent& request, Atom property) {
  XEvent answer{};
  answer.xselection.type = SelectionNotify;
  answer.xselection.requestor = request.requestor;
  answer.xselection.selection = request.selection;
  answer.xselection.target = request.target;
  answer.xselection.property = property;
  answer.xselection.time = request.time;
  XSendEvent(display, request.requestor, False, NoEventMask, &answer);
}

bool start_incremental(Display* display, Window requestor, Atom property, Atom type, Text data) {
  std::erase_if(g_outgoing, [&](const Outgoing& o) {
    return o.requestor == requestor && o.property == property;
  });
  if (g_outgoing.size() >= kMaxOutgoing) g_outgoing.pop_front();
  watch(display, requestor);
  auto size = static_cast<std::uint32_t>(std::min<std::size_t>(data->size(), UINT32_MAX));
  if (!XChangeProperty(display, requestor, property, names().incr, 32, PropModeReplace,
                       reinterpret_cast<const unsigned char*>(&size), 1))
    return false;
  g_outgoing.push_back({requestor, property, type, std::move(data), 0});
  return true;
}

// Stores the selection as target in the requestor's property; false to refuse.
bool store(Display* display, const Served& served, Window requestor, Atom property, Atom target) {
  const Names& n = names();
  if (target == n.targets) {
    Atom targets[] = {n.targets, n.timestamp, n.utf8_string, n.string};
    return XChangeProperty(display, requestor, property, n.atom, 32, PropModeReplace,
                           reinterpret_cast<const unsigned char*>(targets), 4);
  }
  if (target == n.timestamp)
    return XChangeProperty(display, requestor, property, n.integer, 32, PropModeReplace,
                           reinterpret_cast<const unsigned char*>(&served.acquired), 1);
  Text data;
  if (target == n.utf8_string)
    data = served.text;
  else if (target == n.string)
    data = std::make_shared<const std::string>(to_latin1(*served.text));
  else
    return false;
  if (data->size() > piece_bytes(display))
    return start_incremental(display, requestor, property, target, data);
  return XChangeProperty(display, requestor, property, target, 8, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(data->data()),
                         static_cast<int>(data->size()));
}

bool on_request(Display* display, const XSelectionRequestEvent& request) {
  auto served = std::find_if(g_served.begin(), g_served.end(),
                             [&](const Served& s) { return s.selection == request.selection; });
  if (served == g_served.end()) return false;  // not the helper's: the caller may own it itself
  // A request from before the text was taken, or for a window that has lost it, is refused.
  bool current = served->owner == request.owner &&
                 !(request.time != CurrentTime && served->acquired != CurrentTime &&
                   before(request.time, served->acquired));
  Atom property =
      request.property != None ? request.property : request.target;  // old clients name none
  bool stored = current && store(display, *served, request.requestor, property, request.target);
  reply(display, request, stored ? property : None);
  return true;
}

// Another piece for the requestor once it has deleted the previous one; an empty piece ends it.
bool on_deleted(Display* display, const XPropertyEvent& event) {
  auto it = std::find_if(g_outgoing.begin(), g_outgoing.end(), [&](const Outgoing& o) {
    return o.requestor == event.window && o.property == event.atom;
  });
  if (it == g_outgoing.end()) return false;
  std::size_t count = std::min(piece_bytes(display), it->data->size() - it->sent);
  bool written = XChangeProperty(
      display, it->requestor, it->property, it->type, 8, PropModeReplace,
      reinterpret_cast<const unsigned char*>(it->data->data() + it->sent), static_cast<int>(count));
  it->sent += count;
  if (count == 0 || !written) {
    Window requestor = it->requestor;
    g_outgoing.erase(it);
    unwatch_if_idle(display, requestor);
  }
  return true;
}

struct Read {
  bool ok = false;
  Atom type = None;
  int format = 0;
  std::string bytes;
};

// The whole property, deleted once read (in several reads when it is large).
Read read_and_delete(Display* display, Window w, Atom property, std::size_t room) {
  Read read;
  for (long offset = 0;; offset += kReadUnits) {
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, w, property, offset, kReadUnits, True, AnyPropertyType,
                           &read.type, &read.format, &items, &after, &data) != Success)
      return read;
    std::size_t bytes = items * static_cast<std::size_t>(read.format / 8);
    bool fits = read.bytes.size() + bytes <= room;
    if (fits && data) read.bytes.append(reinterpret_cast<const char*>(data), bytes);
    XFree(data);
    if (!fits || read.type == None) return read;
    if (after == 0) break;
  }
  read.ok = true;
  return read;
}

void finish(std::vector<Incoming>::iterator it, bool ok, std::vector<Finished>& finished) {
  std::string text = it->type == names().string ? from_latin1(it->text) : std::move(it->text);
  finished.push_back({it->arrived, it->context, it->selection, ok, std::move(text)});
  g_incoming.erase(it);
}

std::vector<Incoming>::iterator incoming(Window requestor, Atom selection) {
  return std::find_if(g_incoming.begin(), g_incoming.end(), [&](const Incoming& in) {
    return in.requestor == requestor && in.selection == selection;
  });
}

bool on_answer(Display* display, const XSelectionEvent& answer, std::vector<Finished>& finished) {
  auto it = incoming(answer.requestor, answer.selection);
  if (it == g_incoming.end() || it->incremental) return false;
  const Names& n = names();
  if (answer.property == None) {
    bool retried =
        it->target == n.utf8_string &&
        XConvertSelection(display, it->selection, n.string, it->selection, it->requestor, it->time);
    if (retried)
      it->target = n.string;
    else
      finish(it, false, finished);
    return true;
  }
  Read read = read_and_delete(display, it->requestor, answer.property, kMaxTextBytes);
  if (read.ok && read.type == n.incr) {  // the pieces follow as the owner writes them
    it->incremental = true;
    return true;
  }
  it->type = read.type;
  it->text = std::move(read.bytes);
  finish(it, read.ok && read.format == 8, finished);
  return true;
}

bool on_piece(Display* display, const XPropertyEvent& event, std::vector<Finished>& finished) {
  auto it = incoming(event.window, event.atom);  // the property is named after the selection
  if (it == g_incoming.end()) return false;
  if (!it->incremental) return true;  // the answer's own property: read with the answer
  Read piece =
      read_and_delete(display, it->requestor, it->selection, kMaxTextBytes - it->text.size());
  if (!piece.ok || piece.format != 8) {
    finish(it, false, finished);
    return true;
  }
  if (piece.bytes.empty()) {
    finish(it, true, finished);
    return true;
  }
  it->type = piece.type;
  it->text += piece.bytes;
  return true;
}

bool on_clear(const XSelectionClearEvent& clear) {
  std::erase_if(g_served, [&](const Served& s) {
    bool stale =
        clear.time != CurrentTime && s.acquired != CurrentTime && before(clear.time, s.acquired);
    return s.selection == clear.selection && s.owner == clear.window && !stale;
  });
  return false;  // the caller may want to drop its highlight too
}

}  // namespace

Bool ov_win32_own_text(Display* display, Window owner, Atom selection, const char* text, int length,
                       Time time) {
  if (length < 0 || (length > 0 && !text) || selection == None || owner == None) return False;
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  forget_on_close();
  XSetSelectionOwner(display, selection, owner, time);
  if (XGetSelectionOwner(display, selection) != owner) return False;
  std::erase_if(g_served, [&](const Served& s) { return s.selection == selection; });
  g_served.push_back(
      {owner, selection, time, std::make_shared<const std::string>(text, text + length)});
  return True;
}

Bool ov_win32_request_text(Display* display, Window requestor, Atom selection, Time time,
                           OvTextArrived arrived, void* context) {
  std::vector<Finished> replaced;
  bool asked = false;
  {
    std::lock_guard<std::recursive_mutex> hold(g_mu);
    DrawableImpl* record = (requestor & kOvForeignWindow) ? nullptr : find_drawable(requestor);
    if (!record || !record->is_window || !arrived || selection == None) return False;
    forget_on_close();
    auto old = incoming(requestor, selection);
    if (old != g_incoming.end()) finish(old, false, replaced);
    watch(display, requestor);
    XDeleteProperty(display, requestor, selection);  // nothing left from an earlier transfer
    asked = XConvertSelection(display, selection, names().utf8_string, selection, requestor, time);
    if (asked) {
      Incoming in;
      in.requestor = requestor;
      in.selection = selection;
      in.target = names().utf8_string;
      in.time = time;
      in.arrived = arrived;
      in.context = context;
      g_incoming.push_back(std::move(in));
    }
  }
  run(replaced);
  return asked ? True : False;
}

Bool ov_win32_selection_event(Display* display, const XEvent* event) {
  if (!event) return False;
  std::vector<Finished> finished;
  bool handled = false;
  {
    std::lock_guard<std::recursive_mutex> hold(g_mu);
    switch (event->type) {
      case SelectionRequest: handled = on_request(display, event->xselectionrequest); break;
      case SelectionNotify: handled = on_answer(display, event->xselection, finished); break;
      case SelectionClear: handled = on_clear(event->xselectionclear); break;
      case PropertyNotify:
        if (event->xproperty.state == PropertyDelete)
          handled = on_deleted(display, event->xproperty);
        else
          handled = on_piece(display, event->xproperty, finished);
        break;
      default: break;
    }
  }
  run(finished);
  return handled ? True : False;
}
