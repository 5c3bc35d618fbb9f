// Code page 932 (Shift-JIS) conversion at the platform edge.
#pragma once
#include <string>
#include <string_view>

// Bytes that do not convert become U+FFFD; never fails.
std::string Cp932ToUtf8(std::string_view sjis);
// For the packer: false (and *bad_at set to the byte offset) when a character has no CP932 form.
bool Utf8ToCp932(std::string_view utf8, std::string* out, size_t* bad_at = nullptr);
// True when `b` is a Shift-JIS lead byte.
inline bool IsSjisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc); }

// A Shift-JIS string from a UTF-8 literal of the program's own texts.
std::string Sjis(std::string_view utf8);
