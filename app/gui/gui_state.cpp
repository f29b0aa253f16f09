#include "app/gui/gui_state.h"

Display* g_display = nullptr;
Window g_window = 0;
GC g_gc = nullptr;
SStyle_Manager* g_styles = nullptr;

GtkLabel* g_dir_label = nullptr;
GtkLabel* g_min_label = nullptr;
GtkLabel* g_keep_label = nullptr;
GtkLabel* g_hint_label = nullptr;
GtkEntry* g_dir_entry = nullptr;
GtkEntry* g_min_entry = nullptr;
GtkEntry* g_keep_entry = nullptr;
GtkCheckButton* g_json_check = nullptr;
GtkButton* g_scan_button = nullptr;
GtkButton* g_plan_button = nullptr;
GtkButton* g_delete_button = nullptr;
GtkButton* g_selftest_button = nullptr;
GtkButton* g_mock_button = nullptr;
GtkLabel* g_status_label = nullptr;
GtkTextView* g_view = nullptr;
GtkLabel* g_summary_label = nullptr;
