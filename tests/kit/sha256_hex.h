// The SHA-256 of bytes as the report writes it, for the expected texts of tests.
#pragma once

#include <string>

// 64 lower-case hexadecimal digits, by the program's own SHA-256.
std::string sha256_hex(const std::string& bytes);
