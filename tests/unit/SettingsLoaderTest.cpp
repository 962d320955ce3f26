#include "settings/SettingsLoader.h"
#include "sim/SimPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What the first start writes into a file that does not exist: each key of
// the table with its default (the Linux one when `onLinux`), the keys of a
// section in the order they are read, the sections in the order first met.
std::string FreshFile(bool onLinux) {
    std::vector<std::string_view> sections;
    for (const SettingsKey& row : SettingsKeys) {
        if (std::find(sections.begin(), sections.end(), row.section) == sections.end())
            sections.push_back(row.section);
    }
    std::string text;
    for (const std::string_view section : sections) {
        text += "[" + std::string(section) + "]\r\n";
        for (const SettingsKey& row : SettingsKeys) {
            if (row.section == section)
                text += std::string(row.key) + "=" +
                        std::string(onLinux ? LinuxFallback(row) : row.fallback) + "\r\n";
        }
    }
    return text;
}

TEST(SettingsLoader, FirstStartWritesTheTwelveKeysAndShowsOff) {
    SimPlatform sim;
    const TimerState& state = sim.Start().State();
    EXPECT_EQ(sim.settingsText, FreshFile(false));
    // Written one by one as they are read, in the table's order.
    const auto writes = sim.RecordsOf("write");
    ASSERT_EQ(writes.size(), SettingsKeys.size());
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const SettingsKey& row = SettingsKeys[i];
        EXPECT_EQ(writes[i].detail, std::string(row.section) + "|" + std::string(row.key) + "|" +
                                        std::string(row.fallback));
    }
    EXPECT_EQ(sim.caption(), "OFF");
    EXPECT_EQ(sim.color(), colors::Yellow);
    EXPECT_TRUE(sim.visible());
    // Centred: 1920 div 2 - 392 div 2, 1080 div 2 - 166 div 2.
    EXPECT_EQ(sim.left(), 764);
    EXPECT_EQ(sim.top(), 457);
    EXPECT_EQ(state.TimePause, 10);
    EXPECT_EQ(state.PauseLeft, 10);
    EXPECT_EQ(state.TimeMaximum, 120);
    EXPECT_EQ(state.TimeStep, 10);
    EXPECT_EQ(state.FileName2, "shutdown.exe");
    EXPECT_EQ(state.Param2, "-s -t 0");
    EXPECT_FALSE(state.TestMode);
    EXPECT_TRUE(sim.dialogs().empty());
}

TEST(SettingsLoader, ACompleteFileIsReadAndLeftAlone) {
    SimPlatform sim;
    sim.settingsText = "; my timer\r\n[Timer]\r\nTimePause = 5\r\nTimeMaximum=90\r\n"
                       "PositionTop=-100\r\nPositionLeft=20\r\nPositionCenter=yes\r\n"
                       "Test=1\r\n[AppStart]\r\nFileName1=\"C:\\a b\\warn.exe\"\r\n"
                       "Param1=now\r\nFileName2=\r\nParam2=\r\n[Text]\r\nFontName=Arial\r\n"
                       "FontSize=36\r\n";
    const std::string before = sim.settingsText;
    const TimerState& state = sim.Start().State();
    EXPECT_EQ(sim.settingsText, before);
    EXPECT_TRUE(sim.RecordsOf("write").empty());
    EXPECT_EQ(state.TimePause, 5);
    EXPECT_EQ(state.TimeMaximum, 120); // 90 raised to whole hours
    EXPECT_EQ(state.FileName1, "C:\\a b\\warn.exe");
    EXPECT_EQ(state.FileName2, "");
    EXPECT_TRUE(state.TestMode);
    // Not centred ("yes" is not "1"): top first, then left, unchecked.
    EXPECT_EQ(sim.RecordsOf("top"), (std::vector<SimRecord>{{"top", "-100"}}));
    EXPECT_EQ(sim.left(), 20);
    EXPECT_EQ(sim.RecordsOf("font"), (std::vector<SimRecord>{{"font", "Arial"}}));
    EXPECT_EQ(sim.RecordsOf("height"), (std::vector<SimRecord>{{"height", "48"}})); // 36*96/72
}

// Start-up puts a window that would lie off every monitor onto the nearest
// one's work area (the rule's cases are in WindowPlacementTest); the file
// keeps what the user wrote, and centring is left as it is.
TEST(SettingsLoader, APlaceOffEveryMonitorMovesOntoTheNearestWorkArea) {
    struct Case {
        const char* name;
        const char* timer;
        int left, top;
    };
    const Case cases[] = {
        // 1920 - 392 = 1528; the taskbar's top 1040 - 166 = 874.
        {"far off", "PositionTop=5000\r\nPositionLeft=-7000\r\nPositionCenter=0\r\n", 0, 874},
        {"partly off", "PositionTop=-100\r\nPositionLeft=1700\r\nPositionCenter=0\r\n", 1700, -100},
        // (1920 - 392) / 2 = 764, (1080 - 166) / 2 = 457.
        {"centred", "PositionTop=5000\r\nPositionLeft=-7000\r\nPositionCenter=1\r\n", 764, 457},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimPlatform sim;
        sim.monitors = {{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}}};
        sim.settingsText = std::string("[Timer]\r\n") + c.timer;
        const std::string before = sim.settingsText;
        sim.Start();
        EXPECT_EQ(sim.left(), c.left);
        EXPECT_EQ(sim.top(), c.top);
        EXPECT_EQ(sim.settingsText.substr(0, before.size()), before);
    }
}

TEST(SettingsLoader, TimeMaximumIsNormalisedToWholeHours) {
    const std::tuple<std::int32_t, std::int32_t, std::int32_t> cases[] = {
        // written, in memory, step
        {120, 120, 10},
        {30, 60, 10},
        {90, 120, 10},
        {121, 180, 30},
        {150, 180, 30},
        {1440, 1440, 30},
        {5000, 1440, 30},
        {2147483647, 1440, 30},
        {-30, 60, 10},
        {0, 60, 10},
        {-2147483647 - 1, 60, 10},
    };
    for (const auto& [written, normalised, step] : cases) {
        SCOPED_TRACE(written);
        EXPECT_EQ(NormalisedTimeMaximum(written), normalised);
        EXPECT_EQ(TimeStepFor(normalised), step);
    }
}

TEST(SettingsLoader, NegativeFontSizesGiveTheSameHeight) {
    const std::pair<const char*, const char*> cases[] = {
        {"-36", "48"}, {"-2147483648", "2147483647"}, // the largest height, not an overflow
    };
    for (const auto& [size, height] : cases) {
        SimPlatform sim;
        sim.settingsText = std::string("[Text]\r\nFontSize=") + size + "\r\n";
        sim.Start();
        EXPECT_EQ(sim.RecordsOf("height"), (std::vector<SimRecord>{{"height", height}})) << size;
    }
}

TEST(SettingsLoader, AnEmptyFontNameKeepsTheFont) {
    SimPlatform sim;
    sim.settingsText = "[Text]\r\nFontName=\r\n";
    sim.Start();
    EXPECT_TRUE(sim.RecordsOf("font").empty());
}

std::string Repeated(std::string_view text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

struct FontNameCase {
    const char* name;
    TextEncoding encoding;
    std::string value;
    std::string used;
};

// A long name is cut to 31 characters: bytes in a code page, whole UTF-8
// sequences on Linux, never in the middle of one.
TEST(SettingsLoader, FontNameIsCutAtThirtyOneCharacters) {
    const FontNameCase cases[] = {
        {"code page", TextEncoding::CodePage, std::string(40, 'F'), std::string(31, 'F')},
        // Cyrillic in code page 1251: one byte each.
        {"code page 1251", TextEncoding::CodePage, std::string(40, '\xC6'),
         std::string(31, '\xC6')},
        {"ASCII in UTF-8", TextEncoding::Utf8, std::string(40, 'F'), std::string(31, 'F')},
        // "Ж" is two bytes: 31 of them are 62 bytes.
        {"two-byte letters", TextEncoding::Utf8, Repeated("Ж", 40), Repeated("Ж", 31)},
        // 30 + 1 characters; a cut at 31 bytes would split the "Ж".
        {"a letter across byte 31", TextEncoding::Utf8, std::string(30, 'F') + "Жx",
         std::string(30, 'F') + "Ж"},
        // "😴" is four bytes.
        {"four-byte sequences", TextEncoding::Utf8, Repeated("😴", 32), Repeated("😴", 31)},
        {"31 characters stay whole", TextEncoding::Utf8, Repeated("é", 31), Repeated("é", 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimPlatform sim;
        sim.settingsText = "[Text]\r\nFontName=" + c.value + "\r\n";
        CommandDefaults defaults;
        defaults.encoding = c.encoding;
        sim.Start(defaults);
        EXPECT_EQ(sim.RecordsOf("font"), (std::vector<SimRecord>{{"font", c.used}}));
    }
}

TEST(SettingsLoader, PresentErrorValueCountsAsMissing) {
    SimPlatform sim;
    sim.settingsText = "[Timer]\r\nTimePause=Error\r\n";
    sim.Start();
    EXPECT_EQ(sim.form().State().TimePause, 10);
    EXPECT_EQ(sim.settingsText.substr(0, 23), "[Timer]\r\nTimePause=10\r\n");
    // The sentinel is compared exactly: "error" is a malformed number.
    SimPlatform lower;
    lower.settingsText = "[Timer]\r\nTimePause=error\r\n";
    lower.Start();
    ASSERT_EQ(lower.dialogs().size(), 1u);
    EXPECT_EQ(lower.dialogs()[0].errorText, "'error' is not a valid integer value.");
}

// A bad number or a refused write stops the load at that key: later keys are
// neither read nor written, and the rest of start-up does not run. What was
// read before the key is still applied.
struct StopCase {
    const char* name;
    std::string file;
    bool refuseWrites;
    std::string error;
    std::size_t writes;           // attempted before the stop
    std::vector<SimRecord> label; // the big label's font and the window's place
    std::int32_t timePause;
};

// Every key but `Test`: the file is complete up to the last key.
const std::string AllButTest = "[Timer]\r\nTimePause=4\r\nTimeMaximum=60\r\nPositionTop=5\r\n"
                               "PositionLeft=7\r\nPositionCenter=0\r\n[AppStart]\r\nFileName1=\r\n"
                               "Param1=\r\nFileName2=probe\r\nParam2=\r\n[Text]\r\n"
                               "FontName=Arial\r\nFontSize=36\r\n";

TEST(SettingsLoader, AnErrorStopsTheLoadAtItsKey) {
    const StopCase cases[] = {
        {"empty TimePause",
         "[Timer]\r\nTimePause=\r\n",
         false,
         "'' is not a valid integer value.",
         0,
         {},
         0},
        // The font's name was read before its size.
        {"bad FontSize",
         "[Text]\r\nFontSize=abc\r\n",
         false,
         "'abc' is not a valid integer value.",
         7,
         {{"font", "Impact"}},
         10},
        {"bad PositionLeft",
         "[Timer]\r\nPositionLeft=0x\r\n",
         false,
         "'0x' is not a valid integer value.",
         9,
         {{"font", "Impact"}, {"height", "160"}},
         10},
        {"refused first write",
         "",
         true,
         "Unable to write to C:\\Program Files\\Dormo\\Dormo.INI.",
         1,
         {},
         0},
        // Only Test is left to read: the window was placed before it.
        {"refused last write",
         AllButTest,
         true,
         "Unable to write to C:\\Program Files\\Dormo\\Dormo.INI.",
         1,
         {{"font", "Arial"}, {"height", "48"}, {"top", "5"}, {"left", "7"}},
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimPlatform sim;
        sim.settingsText = c.file;
        sim.refuseWrites = c.refuseWrites;
        const TimerState& state = sim.Start().State();
        ASSERT_EQ(sim.dialogs().size(), 1u);
        EXPECT_TRUE(sim.dialogs()[0].error);
        EXPECT_EQ(sim.dialogs()[0].errorText, c.error);
        EXPECT_EQ(sim.RecordsOf("write").size(), c.writes);
        std::vector<SimRecord> label;
        for (const SimRecord& r : sim.records()) {
            if (r.what == "font" || r.what == "height" || r.what == "top" || r.what == "left")
                label.push_back(r);
        }
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(state.TimePause, c.timePause);
        // Start-up stopped: the label was never drawn, and the window is
        // still shown with the hooks in place.
        EXPECT_TRUE(sim.RecordsOf("caption").empty());
        EXPECT_EQ(state.PauseLeft, 0);
        EXPECT_TRUE(sim.visible());
        EXPECT_TRUE(sim.form().Hooked());
    }
}

struct StoppedLoadCase {
    const char* settings;
    int ticksToEnd; // idle ticks after the first show's activation
};

// After a stopped load "OFF" is committed once the idle count runs out. The
// count is 0 until the activation of the first show sets it to TimePause, or
// leaves it at 0 when TimePause itself was the bad value.
TEST(SettingsLoader, AfterAStoppedLoadTheProgramEndsAfterTheIdleCount) {
    const StoppedLoadCase cases[] = {
        {"[Text]\r\nFontSize=abc\r\n", 11},                 // TimePause 10 read first
        {"[Timer]\r\nTimePause=3\r\nTimeMaximum=x\r\n", 4}, // TimePause + 1 ticks
        {"[Timer]\r\nTimePause=abc\r\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        SimPlatform sim;
        sim.settingsText = c.settings;
        sim.Start();
        ASSERT_EQ(sim.dialogs().size(), 1u);
        sim.Activate();
        sim.Pump();
        sim.Advance(c.ticksToEnd - 1);
        EXPECT_FALSE(sim.ended());
        sim.Advance(1);
        EXPECT_TRUE(sim.ended());
    }
}

// The box of a settings error waits for the user: the idle ticks that fall
// due while it is open are held back until start-up is done, so none of them
// commits "OFF" (the idle count is still 0) and closes the box.
TEST(SettingsLoader, AnErrorsBoxIsNotClosedByIdleTicks) {
    SimPlatform sim;
    sim.settingsText = "[Text]\r\nFontSize=abc\r\n";
    sim.WhileDialogOpen([&sim] { sim.Advance(30); });
    sim.Start();
    ASSERT_EQ(sim.dialogs().size(), 1u);
    EXPECT_FALSE(sim.dialogs()[0].dismissedByClose);
    EXPECT_FALSE(sim.closeRequested());
    EXPECT_EQ(sim.label1(), ""); // no idle tick ran
    // Once the loop runs, the first idle tick finds the count at 0.
    sim.Advance(1);
    EXPECT_TRUE(sim.ended());
}

TEST(SettingsLoader, CommandTwoDefaultsComeFromTheFrontEnd) {
    SimPlatform sim;
    sim.Start(LinuxCommandDefaults());
    EXPECT_EQ(sim.settingsText, FreshFile(true));
    EXPECT_NE(sim.settingsText.find("FileName2=dormo-poweroff\r\nParam2=\r\n"), std::string::npos);
    EXPECT_EQ(sim.form().State().FileName2, "dormo-poweroff");
    EXPECT_EQ(sim.form().State().Param2, "");
}

TEST(SettingsLoader, CentringUsesTheScaledWindowAndTruncates) {
    SimPlatform sim;
    sim.screenWidth = 1365;
    sim.screenHeight = 767;
    sim.windowWidth = 588; // 392 at 144 dpi
    sim.windowHeight = 249;
    sim.Start();
    // Left before top: 682 - 294, 383 - 124.
    const auto& r = sim.records();
    auto left = std::find(r.begin(), r.end(), SimRecord{"left", "388"});
    auto top = std::find(r.begin(), r.end(), SimRecord{"top", "259"});
    ASSERT_NE(left, r.end());
    ASSERT_NE(top, r.end());
    EXPECT_LT(left, top);
}

} // namespace
