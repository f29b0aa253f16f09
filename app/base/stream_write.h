// Writing text out so that a failure is known: a report that did not reach its reader must not
// count as written.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Writes `text` whole to `stream`, after whatever the stream still buffers. False with the
// system's reason when any of it could not be written.
bool write_stream(std::FILE* stream, std::string_view text, std::string& reason);
