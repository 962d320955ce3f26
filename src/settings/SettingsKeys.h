// The twelve keys of the settings file, in the order the loader reads them:
// section, key, the value written when the key is missing, and the value on
// Linux where that differs (command 2 names each system's own way to switch
// off: on Linux the tool beside `dormo` that asks the desktop session).
// The loader, its tests and the fuzzer read this table; the documentation's
// table and the end-to-end tests' reader follow it. Constant, lives forever.
#pragma once

#include <array>
#include <optional>
#include <string_view>

struct SettingsKey {
    std::string_view section;
    std::string_view key;
    std::string_view fallback;
    std::optional<std::string_view> linuxFallback = std::nullopt;
};

inline constexpr std::array<SettingsKey, 12> SettingsKeys{{
    {"Timer", "TimePause", "10"},
    {"Timer", "TimeMaximum", "120"},
    {"AppStart", "FileName1", ""},
    {"AppStart", "Param1", ""},
    {"AppStart", "FileName2", "shutdown.exe", "dormo-poweroff"},
    {"AppStart", "Param2", "-s -t 0", ""},
    {"Text", "FontName", "Impact"},
    {"Text", "FontSize", "120"},
    {"Timer", "PositionTop", "50"},
    {"Timer", "PositionLeft", "50"},
    {"Timer", "PositionCenter", "1"},
    {"Timer", "Test", "0"},
}};

// The row of a key, found while compiling: a name not in the table does not
// compile.
consteval const SettingsKey& SettingsKeyNamed(std::string_view key) {
    for (const SettingsKey& row : SettingsKeys) {
        if (row.key == key)
            return row;
    }
    throw "no such settings key";
}

// The default of a key on Linux: its own where it has one.
constexpr std::string_view LinuxFallback(const SettingsKey& key) {
    return key.linuxFallback.value_or(key.fallback);
}
