#include "timer/WindowPlacement.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

void PrintTo(const WindowPosition& p, std::ostream* out) {
    *out << "(" << p.left << ", " << p.top << ")";
}

namespace {

// A window of the design size.
constexpr int Width = 392;
constexpr int Height = 166;

// Two monitors side by side: a primary 1920 x 1080 with a 40-pixel taskbar
// at its bottom, and a 1280 x 1024 one to its right, all of it work area.
const std::vector<Monitor> SideBySide{
    {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
    {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}},
};
// The same two with a gap of 600 pixels between them.
const std::vector<Monitor> Apart{
    {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
    {{2520, 0, 3800, 1024}, {2520, 0, 3800, 1024}},
};

struct PlacementCase {
    const char* name;
    const std::vector<Monitor>* monitors;
    WindowPosition asked;
    WindowPosition placed;
};

TEST(WindowPlacement, AWindowOffEveryMonitorGoesOntoTheNearestWorkArea) {
    const std::vector<Monitor> none;
    const PlacementCase cases[] = {
        {"on the primary", &SideBySide, {50, 50}, {50, 50}},
        {"partly above the primary", &SideBySide, {50, -100}, {50, -100}},
        // 1919 + 392 reaches into the second monitor.
        {"across both", &SideBySide, {1700, 500}, {1700, 500}},
        {"on the second, partly below it", &SideBySide, {3000, 900}, {3000, 900}},
        {"one pixel on the primary, under its taskbar", &SideBySide, {-391, 1079}, {-391, 1079}},
        // Touching the primary's left edge: 0 - 392 ends just outside.
        {"beside the primary's left edge", &SideBySide, {-392, 100}, {0, 100}},
        {"wholly off to the left", &SideBySide, {-5000, 100}, {0, 100}},
        // 3200 - 392 = 2808: the second monitor's right edge.
        {"wholly off to the right", &SideBySide, {5000, 100}, {2808, 100}},
        {"wholly off above", &SideBySide, {100, -500}, {100, 0}},
        // Below both: the primary is 1920 away, the second 1976; the
        // taskbar's top is 1040, so 1040 - 166 = 874.
        {"wholly off below", &SideBySide, {100, 3000}, {100, 874}},
        // Below the second (26 away) and right of the primary (580 away):
        // 1024 - 166 = 858.
        {"below the second", &SideBySide, {2500, 1050}, {2500, 858}},
        // In the gap: 2000 is 80 from the primary and 2520 - 2392 = 128 from
        // the second (1920 - 392 = 1528); 2100 is 180 and 2520 - 2492 = 28.
        {"between two monitors, nearer the first", &Apart, {2000, 300}, {1528, 300}},
        {"between two monitors, nearer the second", &Apart, {2100, 300}, {2520, 300}},
        {"the largest numbers",
         &SideBySide,
         {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
         {2808, 858}},
        {"the smallest numbers",
         &SideBySide,
         {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()},
         {0, 0}},
        {"no monitor known", &none, {-5000, -5000}, {-5000, -5000}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceOnAMonitor(c.asked, Width, Height, *c.monitors), c.placed);
    }
}

TEST(WindowPlacement, AWindowLargerThanTheWorkAreaStartsAtItsCorner) {
    const std::vector<Monitor> small{{{0, 0, 300, 100}, {0, 20, 300, 100}}};
    EXPECT_EQ(PlaceOnAMonitor({900, 900}, Width, Height, small), (WindowPosition{0, 20}));
}

} // namespace
