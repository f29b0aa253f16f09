// The subset of the Xlib client API that the application and the toolkit draw through.
#pragma once

// Prepares the layer for calls from several threads; always succeeds (returns 1).
int XInitThreads(void);
