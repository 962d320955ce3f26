// Loads the settings file at start-up: reads the twelve keys in order, writes
// back any that is missing with its default, and converts and normalises the
// numbers. It only reads and writes the file; the caller applies the font and
// the window's place that it returns. The first bad number or refused write
// stops the load: the keys after it are neither read nor written, and the
// result keeps what was read before it, with the error.
#pragma once

#include "services/SettingsFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsValues.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The value a read returns for a missing key, to tell it from an empty one.
inline constexpr std::string_view MissingValue = "Error";

// `TimeMaximum` in minutes raised to whole hours, within one to 24 hours.
std::int32_t NormalisedTimeMaximum(std::int32_t minutes);
// Minutes per step for a normalised maximum.
std::int32_t TimeStepFor(std::int32_t timeMaximum);

// How a platform's texts are encoded: one byte a character in the system's
// code page (Windows), or UTF-8 (Linux).
enum class TextEncoding { CodePage, Utf8 };

// What the settings differ in from one platform to another: command 2's
// defaults, which name the platform's own shutdown tool, and the encoding of
// the texts read from the file.
struct CommandDefaults {
    std::string FileName2{SettingsKeyNamed("FileName2").fallback};
    std::string Param2{SettingsKeyNamed("Param2").fallback};
    TextEncoding encoding = TextEncoding::CodePage;
};

// Linux names its own shutdown tool for command 2; its texts are UTF-8.
inline CommandDefaults LinuxCommandDefaults() {
    return {std::string(LinuxFallback(SettingsKeyNamed("FileName2"))),
            std::string(LinuxFallback(SettingsKeyNamed("Param2"))), TextEncoding::Utf8};
}

// Where the window goes: centred on the screen, or at `top` and `left`.
struct WindowPlace {
    bool centred = true;
    std::int32_t top = 0;
    std::int32_t left = 0;
};

// What a load found. Each part is there once its keys were read; the values'
// fields not read keep their zero, false or empty.
struct LoadedSettings {
    SettingsValues values;
    // For the big label: the name (not empty, cut to 31 characters) and the
    // size in points, as the file gives it.
    std::optional<std::string> fontName;
    std::optional<std::int32_t> fontSize;
    std::optional<WindowPlace> place;
    // The text of the error that stopped the load.
    std::optional<std::string> error;
};

LoadedSettings LoadSettings(SettingsFile& file, const CommandDefaults& defaults = {});
