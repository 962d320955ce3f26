#include "services/FontHeight.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>

namespace {

TEST(FontHeight, FontPointsBecomePixelsAtTheScreensResolution) {
    const std::tuple<std::int32_t, int, int> cases[] = {
        {120, 96, 160}, {120, 144, 240}, {10, 96, 13},                 // 13.33 rounds down
        {9, 96, 12},    {1, 120, 2},                                   // 1.67 rounds up
        {0, 96, 0},     {-10, 96, -13},  {2147483647, 96, 2147483647}, // cannot overflow
    };
    for (const auto& [points, dpi, pixels] : cases)
        EXPECT_EQ(FontPointsToPixels(points, dpi), pixels) << points << " pt at " << dpi;
}

struct RescaleCase {
    int pixels;
    int fromDpi;
    int toDpi;
    int rescaled;
};

// A window that moves to a screen of another DPI draws its number at the size
// in points it was set to, within the heights a front end draws.
TEST(FontHeight, AHeightMovesToAnotherDpiByItsSizeInPoints) {
    const RescaleCase cases[] = {
        {160, 96, 144, 240},     // 120 pt
        {240, 144, 96, 160},     // and back
        {160, 96, 96, 160},      // the same DPI: as it was
        {13, 96, 192, 27},       // 13 px is 9.75, so 10 pt: 26.67 px at 192
        {1, 96, 72, 1},          // 0.75 pt rounds to 1 pt
        {0, 96, 144, 0},         // the default size stays the default size
        {3000, 96, 120, 3750},   // 2250 pt
        {10000, 96, 192, 10000}, // 7500 pt would be 20000 px: the tallest drawn
    };
    for (const RescaleCase& c : cases) {
        EXPECT_EQ(RescaledFontHeight(c.pixels, c.fromDpi, c.toDpi), c.rescaled)
            << c.pixels << " px from " << c.fromDpi << " to " << c.toDpi;
    }
}

} // namespace
