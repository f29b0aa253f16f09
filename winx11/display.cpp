#include "winx11/x11_win32.h"

// The layer's one recursive lock is created statically, so there is nothing left to prepare.
int XInitThreads(void) { return 1; }
