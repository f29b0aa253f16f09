// The window's process-wide state: the display and window, the style manager and every widget.
// Made once by the start-up and never destroyed; the process ends right after the loop. All of it
// belongs to the event thread: the worker that runs an action touches none of it
// (action_worker.h).
#pragma once

#include "toolkit/style.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/check_button.h"
#include "toolkit/widgets/entry.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/text_view.h"
#include "winx11/x11_win32.h"

extern Display* g_display;
extern Window g_window;
extern GC g_gc;
extern SStyle_Manager* g_styles;

extern GtkLabel* g_dir_label;
extern GtkLabel* g_min_label;
extern GtkLabel* g_keep_label;
extern GtkLabel* g_hint_label;
extern GtkEntry* g_dir_entry;
extern GtkEntry* g_min_entry;
extern GtkEntry* g_keep_entry;
extern GtkCheckButton* g_json_check;
extern GtkButton* g_scan_button;
extern GtkButton* g_plan_button;
extern GtkButton* g_delete_button;
extern GtkButton* g_selftest_button;
extern GtkButton* g_mock_button;
extern GtkLabel* g_status_label;
extern GtkTextView* g_view;
extern GtkLabel* g_summary_label;
