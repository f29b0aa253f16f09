/*
 * Holds the fixed table that layout, focus and drawing loop over, and the lookup from a row to its
 * widget. A row stores the address of a process-wide pointer, so the table can be constant while
 * widget_of reads what that pointer holds at the time of the call. Row order is drawing order and
 * the index into the boxes of layout_widgets; Tab order comes from the focus column alone. A new
 * row needs kWidgetCount raised with it: a count above the number of rows leaves empty rows with a
 * null slot, which widget_of would dereference.
 */
#include "app/gui/window_table.h"

namespace {

// At a width of 860 the minimum entry's right edge goes from 325 to 375 and the keep label's left
// edge from 345 to 395: the gap stays 20, and both entries grow from 180 to 230.
constexpr Across kStays = Across::stays, kHalf = Across::half, kWhole = Across::whole;
// The extra height already contains the hint's growth, so the report pays for the second line. At
// a height of 600 with a growth of 16, its top goes from 196 to 212 and its bottom from 512 to
// 552.
constexpr Down kTop = Down::stays, kHint = Down::hint, kBottom = Down::bottom;

// This text is measured in its font to decide on the second line. The layout grants one extra line
// at most, so a text that needs three is cut.
constexpr const char* kHintText =
    "Scan and Plan only read; Delete copies removes non-kept files. Keep: newest oldest largest "
    "smallest";

}  // namespace

// clang-format off
const WidgetRow kWindowWidgets[kWidgetCount] = {
//   name               widget               box at 760 x 560     left    right   top    bottom     style      text             placeholder                                       command           focus result line
    {"directory label", &g_dir_label,       {20, 17, 135, 39,    kStays, kStays, kTop,  kTop},     "default", "Directory:",    "",                                               Command::none,     -1, false},
    {"minimum label",   &g_min_label,       {20, 57, 135, 79,    kStays, kStays, kTop,  kTop},     "default", "Min size:",     "",                                               Command::none,     -1, false},
    {"keep label",      &g_keep_label,      {345, 57, 405, 79,   kHalf,  kHalf,  kTop,  kTop},     "default", "Keep:",         "",                                               Command::none,     -1, false},
    {"hint",            &g_hint_label,      {20, 92, 740, 114,   kStays, kWhole, kTop,  kHint},    "hint",    kHintText,       "",                                               Command::none,     -1, false},
    {"directory entry", &g_dir_entry,       {145, 12, 740, 44,   kStays, kWhole, kTop,  kTop},     "default", "",              "directory tree (required, nothing scanned yet)", Command::scan,      0, false},
    {"minimum entry",   &g_min_entry,       {145, 52, 325, 84,   kStays, kHalf,  kTop,  kTop},     "default", "1",             "1",                                              Command::scan,      1, false},
    {"keep entry",      &g_keep_entry,      {410, 52, 590, 84,   kHalf,  kWhole, kTop,  kTop},     "default", "newest",        "newest",                                         Command::scan,      2, false},
    {"JSON check",      &g_json_check,      {610, 52, 740, 84,   kWhole, kWhole, kTop,  kTop},     "default", "JSON",          "",                                               Command::none,      3, false},
    {"Scan",            &g_scan_button,     {20, 124, 140, 158,  kStays, kStays, kHint, kHint},    "default", "Scan",          "",                                               Command::scan,      4, false},
    {"Plan",            &g_plan_button,     {150, 124, 270, 158, kStays, kStays, kHint, kHint},    "default", "Plan",          "",                                               Command::plan,      5, false},
    {"Delete copies",   &g_delete_button,   {280, 124, 440, 158, kStays, kStays, kHint, kHint},    "default", "Delete copies", "",                                               Command::remove,    6, false},
    {"Run selftest",    &g_selftest_button, {450, 124, 600, 158, kStays, kStays, kHint, kHint},    "default", "Run selftest",  "",                                               Command::selftest,  7, false},
    {"Show mock",       &g_mock_button,     {610, 124, 740, 158, kStays, kStays, kHint, kHint},    "default", "Show mock",     "",                                               Command::mock,      8, false},
    {"status",          &g_status_label,    {20, 168, 740, 190,  kStays, kWhole, kHint, kHint},    "default", "",              "",                                               Command::none,     -1, true},
    {"report",          &g_view,            {20, 196, 740, 512,  kStays, kWhole, kHint, kBottom},  "default", "",              "",                                               Command::none,      9, false},
    {"summary",         &g_summary_label,   {20, 520, 740, 542,  kStays, kWhole, kBottom, kBottom}, "default", "",             "",                                               Command::none,     -1, true},
};
// clang-format on

WidgetCore* widget_of(const WidgetRow& row) {
  // The alternatives are different pointer types, and std::visit needs one result type for them
  // all, so the lambda names WidgetCore* as its return type.
  return std::visit([](auto slot) -> WidgetCore* { return *slot; }, row.widget);
}
