#include "app/base/scan_counters.h"

ScanCounters g_scan_counters;

void scan_counters_reset() {
  g_scan_counters.files_found = 0;
  g_scan_counters.bytes_to_hash = 0;
  g_scan_counters.bytes_hashed = 0;
}
