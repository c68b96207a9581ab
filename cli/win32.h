// Text conversions and system message texts shared by the Windows sources. zarn holds every
// text as UTF-8; the conversions happen only at the Win32 calls.
#pragma once

#include <string>
#include <string_view>

namespace cli::win32 {

// UTF-8 to UTF-16 and back; invalid sequences become U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The system's text for an error code, in English where the system has it, without the
// trailing line end: "The system cannot find the path specified."
std::string systemMessage(unsigned long code);

} // namespace cli::win32
