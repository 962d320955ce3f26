// The big label's font height: a size in points as a character height in
// screen pixels at a screen's dots per inch, and the tallest height a front
// end draws. Pure arithmetic, used by start-up and by a front end whose window
// moves to a screen of another DPI.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

// The tallest character height a front end draws, also after a move to a
// screen of another DPI. Qt draws nothing once a font's ascent passes 16383
// pixels (about 17650 pixels of height), Wine's GDI nothing from about 20000
// (tools/font-height-limit); 10000 leaves room for faces whose ascent is well
// above their em height.
inline constexpr int LargestFontHeight = 10000;

// A point is a 72nd of an inch.
inline constexpr int FontPointsPerInch = 72;

// `numerator / denominator` (above 0) rounded to the nearest, halves away from
// zero, as the system's MulDiv rounds.
constexpr std::int64_t RoundedQuotient(std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t half = denominator / 2;
    return numerator >= 0 ? (numerator + half) / denominator : (numerator - half) / denominator;
}

// A font size in points as a character height in pixels, rounded, so that a
// size and its negative give heights of the same magnitude.
constexpr int FontPointsToPixels(std::int64_t points, int pixelsPerInch) {
    const std::int64_t rounded = RoundedQuotient(points * pixelsPerInch, FontPointsPerInch);
    return static_cast<int>(std::clamp<std::int64_t>(rounded, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// A height a front end draws: 0 is the platform's default size, and none is
// taller than `LargestFontHeight`.
constexpr int DrawableFontHeight(int pixels) {
    return std::clamp(pixels, 0, LargestFontHeight);
}

// A height set for a screen of `fromDpi` on one of `toDpi`: the size in points
// it came from (recovered exactly at 72 DPI and above) at the new DPI.
constexpr int RescaledFontHeight(int pixels, int fromDpi, int toDpi) {
    if (fromDpi == toDpi)
        return pixels;
    const std::int64_t points = RoundedQuotient(std::int64_t{pixels} * FontPointsPerInch, fromDpi);
    return DrawableFontHeight(FontPointsToPixels(points, toDpi));
}
