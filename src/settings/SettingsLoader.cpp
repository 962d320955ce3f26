#include "settings/SettingsLoader.h"

#include "settings/IntegerConversion.h"
#include "settings/SettingsError.h"

#include <algorithm>

namespace {

constexpr std::size_t MaxFontNameLength = 31;

// `TimeMaximum` runs from one hour to a day, in whole hours; up to two hours
// the ring steps by 10 minutes, above that by 30.
constexpr std::int64_t MinutesPerHour = 60;
constexpr std::int64_t LongestMaximum = 24 * MinutesPerHour;
constexpr std::int32_t FineStepsUpTo = 120;
constexpr std::int32_t FineStep = 10;
constexpr std::int32_t CoarseStep = 30;

// Reads one key; a missing key (or one that reads "Error") takes its default,
// which is written back at once.
std::string ReadKey(SettingsFile& file, const SettingsKey& key, std::string_view fallback) {
    const std::string s(key.section);
    const std::string k(key.key);
    std::string value = file.Read(s, k, std::string(MissingValue));
    if (value != MissingValue)
        return value;
    if (!file.Write(s, k, std::string(fallback)))
        throw WriteError(file.Path());
    return std::string(fallback);
}

// The first `count` characters of `text`: bytes in a code page, whole UTF-8
// sequences (a lead byte and its continuation bytes) in UTF-8.
std::string FirstCharacters(const std::string& text, std::size_t count, TextEncoding encoding) {
    if (encoding == TextEncoding::CodePage)
        return text.substr(0, count);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        if (!continuation && characters++ == count)
            return text.substr(0, i);
    }
    return text;
}

std::string ReadKey(SettingsFile& file, const SettingsKey& key) {
    return ReadKey(file, key, key.fallback);
}

std::int32_t ReadInteger(SettingsFile& file, const SettingsKey& key) {
    return StrToInt(ReadKey(file, key));
}

} // namespace

std::int32_t NormalisedTimeMaximum(std::int32_t minutes) {
    std::int64_t value = minutes;
    if (value % MinutesPerHour != 0)
        value = (value / MinutesPerHour + 1) * MinutesPerHour;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, MinutesPerHour, LongestMaximum));
}

std::int32_t TimeStepFor(std::int32_t timeMaximum) {
    return timeMaximum <= FineStepsUpTo ? FineStep : CoarseStep;
}

namespace {

// Fills `loaded` key by key, in the table's order; throws at the first error.
void ReadKeys(SettingsFile& file, const CommandDefaults& defaults, LoadedSettings& loaded) {
    SettingsValues& values = loaded.values;
    values.TimePause = ReadInteger(file, SettingsKeyNamed("TimePause"));
    values.TimeMaximum = NormalisedTimeMaximum(ReadInteger(file, SettingsKeyNamed("TimeMaximum")));
    values.TimeStep = TimeStepFor(values.TimeMaximum);

    values.FileName1 = ReadKey(file, SettingsKeyNamed("FileName1"));
    values.Param1 = ReadKey(file, SettingsKeyNamed("Param1"));
    values.FileName2 = ReadKey(file, SettingsKeyNamed("FileName2"), defaults.FileName2);
    values.Param2 = ReadKey(file, SettingsKeyNamed("Param2"), defaults.Param2);

    // The label keeps its font when the name is empty.
    const std::string fontName = ReadKey(file, SettingsKeyNamed("FontName"));
    if (!fontName.empty())
        loaded.fontName = FirstCharacters(fontName, MaxFontNameLength, defaults.encoding);
    loaded.fontSize = ReadInteger(file, SettingsKeyNamed("FontSize"));

    // Both numbers are read, and must convert, even when the window is centred.
    WindowPlace place;
    place.top = ReadInteger(file, SettingsKeyNamed("PositionTop"));
    place.left = ReadInteger(file, SettingsKeyNamed("PositionLeft"));
    place.centred = ReadKey(file, SettingsKeyNamed("PositionCenter")) == "1";
    loaded.place = place;

    values.TestMode = ReadKey(file, SettingsKeyNamed("Test")) == "1";
}

} // namespace

LoadedSettings LoadSettings(SettingsFile& file, const CommandDefaults& defaults) {
    LoadedSettings loaded;
    try {
        ReadKeys(file, defaults, loaded);
    } catch (const SettingsError& error) {
        loaded.error = error.what();
    }
    return loaded;
}
