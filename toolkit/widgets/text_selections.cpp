/*
 * Ties the text widgets to the layer's selection helper through one process-wide State, which
 * holds the PRIMARY owner, the last input time and the requests still waiting. Each event enters
 * through text_selection_event, which notes its time, lets the helper act on it and turns what
 * happened into an outcome for the window. A paste travels as a heap record that the helper
 * carries as its context and hands back to text_arrived. A client that dies only blanks its
 * pointer in those records, since the helper still holds them. Owning or requesting first installs
 * the close hook, which frees whatever is left.
 */
#include "toolkit/widgets/text_selections.h"

#include <set>

namespace xf {
namespace {

// Membership in State::pending means the record is still alive. It is freed in one of three
// places: text_arrived, forget_display, or request when the helper turns it down.
struct Pending {
  const SelectionClient* client = nullptr;  // null once the client went away
  std::function<void(const std::string&)> arrived;
};

struct State {
  bool watching = false;
  Time time = CurrentTime;  // of the last input event handed in
  const SelectionClient* primary_holder = nullptr;
  Window primary_window = None;
  std::function<void()> primary_lost;
  std::set<Pending*> pending;  // the helper calls back each exactly once, or the display closes
  bool delivered = false;      // text reached a widget during the current event
};

// Never destroyed, so that a widget that outlives static destruction can still forget itself.
State& state() {
  static State* s = new State;
  return *s;
}

// The helper's calls back end with the display; so do the records waiting for them.
void forget_display(Display*) {
  State& s = state();
  for (Pending* p : s.pending) delete p;
  s.pending.clear();
  // The lost callback is dropped without being run, so closing the display does not clear the
  // holder's selection.
  s.primary_holder = nullptr;
  s.primary_window = None;
  s.primary_lost = nullptr;
  s.time = CurrentTime;
}

void watch_display() {
  State& s = state();
  // The flag stays set after a display closes, so the hook is registered once per process.
  if (s.watching) return;
  ov_win32_on_close_display(forget_display);
  s.watching = true;
}

Atom selection_atom(Display* display, bool clipboard) {
  return XInternAtom(display, clipboard ? "CLIPBOARD" : "PRIMARY", False);
}

void text_arrived(void* context, Atom, const char* text, int length) {
  State& s = state();
  auto* p = static_cast<Pending*>(context);
  // Looks the pointer up by value before touching it: a record that forget_display already freed
  // is no longer in the set.
  if (s.pending.erase(p) == 0) return;
  // Null text frees the record silently and leaves delivered false, so no redraw follows. A
  // non-null text of length 0 still counts as delivered.
  if (text != nullptr && p->client != nullptr && p->arrived) {
    p->arrived(std::string(text, std::size_t(length)));
    s.delivered = true;
  }
  delete p;
}

Time input_time(const XEvent& event) {
  switch (event.type) {
    case KeyPress:
    case KeyRelease: return event.xkey.time;
    case ButtonPress:
    case ButtonRelease: return event.xbutton.time;
    case MotionNotify: return event.xmotion.time;
    default: return CurrentTime;
  }
}

}  // namespace

SelectionOutcome text_selection_event(Display* display, const XEvent& event) {
  State& s = state();
  const Time time = input_time(event);
  if (time != CurrentTime) s.time = time;
  // Reset before the helper runs because text_arrived may set it during that call. It is tested
  // ahead of taken, so a paste reports redraw whatever the helper returned.
  s.delivered = false;
  const bool taken = ov_win32_selection_event(display, &event);
  if (s.delivered) return SelectionOutcome::redraw;
  if (taken) return SelectionOutcome::done;
  if (event.type == SelectionClear) {
    const XSelectionClearEvent& clear = event.xselectionclear;
    if (s.primary_holder == nullptr || clear.window != s.primary_window ||
        clear.selection != selection_atom(display, false))
      return SelectionOutcome::done;
    s.primary_holder = nullptr;
    // The callback is moved out and the state cleared before it runs, so a callback that takes
    // PRIMARY again does not have its new registration wiped.
    const std::function<void()> lost = std::move(s.primary_lost);
    s.primary_lost = nullptr;
    if (lost) lost();
    return SelectionOutcome::redraw;
  }
  if (event.type == SelectionRequest || event.type == SelectionNotify)
    return SelectionOutcome::done;
  return SelectionOutcome::route;
}

SelectionClient::~SelectionClient() {
  State& s = state();
  if (s.primary_holder == this) {
    s.primary_holder = nullptr;
    s.primary_lost = nullptr;
  }
  for (Pending* p : s.pending)
    if (p->client == this) p->client = nullptr;
}

void SelectionClient::own_primary(const WidgetCore& widget, const std::string& text,
                                  std::function<void()> lost) {
  watch_display();
  State& s = state();
  // On refusal the previous holder and its callback stay as they were.
  if (!ov_win32_own_text(widget.display, widget.window, selection_atom(widget.display, false),
                         text.data(), int(text.size()), s.time))
    return;
  std::function<void()> previous_lost;
  // With a selection in A and then one in B, A's callback runs last, when State already names B.
  // When the same client serves again, its old callback is just replaced.
  if (s.primary_holder != this) previous_lost = std::move(s.primary_lost);
  s.primary_holder = this;
  s.primary_window = widget.window;
  s.primary_lost = std::move(lost);
  if (previous_lost) previous_lost();
}

void SelectionClient::own_clipboard(const WidgetCore& widget, const std::string& text) {
  watch_display();
  ov_win32_own_text(widget.display, widget.window, selection_atom(widget.display, true),
                    text.data(), int(text.size()), state().time);
}

void SelectionClient::request(const WidgetCore& widget, bool clipboard,
                              std::function<void(const std::string&)> arrived) {
  watch_display();
  State& s = state();
  auto* p = new Pending{this, std::move(arrived)};
  // Inserted before the call, so that a reply coming during it would find its record.
  s.pending.insert(p);
  if (!ov_win32_request_text(widget.display, widget.window,
                             selection_atom(widget.display, clipboard), s.time, text_arrived, p)) {
    s.pending.erase(p);
    delete p;
  }
}

bool clipboard_command(EditCommand command, const WidgetCore& widget, SelectionClient& selections,
                       bool editable, bool exportable, const std::string& selected,
                       std::function<void(const std::string&)> replace) {
  switch (command) {
    case EditCommand::none:
    case EditCommand::select_all: return false;
    case EditCommand::copy:
      if (exportable) selections.own_clipboard(widget, selected);
      return true;
    case EditCommand::paste:
      if (!editable) return false;
      selections.request(widget, true, std::move(replace));
      return true;
    case EditCommand::cut:
      if (!editable) return false;
      // A masked selection is neither copied nor deleted, yet the key counts as used.
      if (!exportable) return true;
      selections.own_clipboard(widget, selected);
      replace("");
      return true;
  }
  return false;
}

}  // namespace xf
