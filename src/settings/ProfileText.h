// The rules of a profile file as text: keys in sections of an INI text, read
// and written as the Windows profile functions do. Plain functions over a
// string, with no file and no platform underneath, so they build and are
// tested everywhere; the file on disk is ProfileStore's. Section and key names
// match without regard to case; a read drops the blanks around a value and one
// pair of enclosing quotes and returns at most 2047 characters, ending at a NUL
// as the system's C strings do. A write changes only its own key's line (or
// adds the key at the end of its section, or the section at the end of the
// text), and keeps every other byte and the text's own line ends.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace profile {

inline constexpr std::size_t MaxValueLength = 2047;

// The value of `key` in `section` of an INI text, or `fallback`.
std::string ReadFromText(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view fallback);
// The INI text after writing `key=value` in `section`; nothing when the write
// cannot be represented (a line break or NUL in any argument, "=" in the key,
// a key that starts with ";" or "[", "]" in the section, an empty key or
// section).
std::optional<std::string> WriteToText(std::string_view text, std::string_view section,
                                       std::string_view key, std::string_view value);

} // namespace profile
