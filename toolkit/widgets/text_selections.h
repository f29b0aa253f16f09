// The text widgets' share of the X selections, over the layer's text helper. A widget owns
// PRIMARY while it shows a selection, puts the selection on CLIPBOARD when asked to copy, and
// asks for CLIPBOARD or PRIMARY to paste. The window's part is one call: it hands every event to
// text_selection_event before routing it. That call serves other clients, brings pasted text to
// the widget that asked for it, tells a widget that another client took PRIMARY, and notes the
// time of each input event, which the next ownership or request carries, as the selection
// protocol asks (a stale time could take a selection back from a newer owner).
#pragma once

#include <functional>
#include <string>

#include "toolkit/widgets/text_editing.h"
#include "toolkit/widgets/widget_core.h"
#include "winx11/x11_win32.h"

namespace xf {

enum class SelectionOutcome {
  route,   // not a selection matter: route the event as usual
  done,    // taken care of; nothing on screen changed
  redraw,  // pasted text arrived or a widget dropped its selection
};

SelectionOutcome text_selection_event(Display* display, const XEvent& event);

// A widget's link to the selections. Every widget instance is a client of its own (a copy too);
// a client that goes away is forgotten: nothing more is delivered to it, and what it served
// stays served until another owner takes it.
class SelectionClient {
 public:
  SelectionClient() = default;
  SelectionClient(const SelectionClient&) {}
  SelectionClient& operator=(const SelectionClient&) { return *this; }
  ~SelectionClient();

  // Serves text as PRIMARY from the widget's window. lost runs when another client or another
  // widget takes PRIMARY; it does not run when this client serves PRIMARY again.
  void own_primary(const WidgetCore& widget, const std::string& text, std::function<void()> lost);
  // Serves text as CLIPBOARD from the widget's window.
  void own_clipboard(const WidgetCore& widget, const std::string& text);
  // Asks for CLIPBOARD (or PRIMARY) as text; arrived runs inside text_selection_event when it
  // comes, and never when there was none, the owner refused or the client went away.
  void request(const WidgetCore& widget, bool clipboard,
               std::function<void(const std::string&)> arrived);
};

// Carries out copy, cut or paste for a text widget: exportable says that it shows a selection the
// clipboard may take (a masked entry's may not), selected is that selection's text, and replace
// puts a text in place of the selection. False for any other command, and for cut or paste in a
// widget that is not editable, whose key then goes on.
bool clipboard_command(EditCommand command, const WidgetCore& widget, SelectionClient& selections,
                       bool editable, bool exportable, const std::string& selected,
                       std::function<void(const std::string&)> replace);

}  // namespace xf
