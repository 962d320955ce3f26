#include "timer/WindowPlacement.h"

#include <algorithm>

namespace {

struct Box {
    std::int64_t left, top, right, bottom;
};

Box BoxOf(const ScreenRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

bool Meet(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The gap between two intervals on one axis; 0 where they meet or touch.
std::int64_t Gap(std::int64_t aFrom, std::int64_t aTo, std::int64_t bFrom, std::int64_t bTo) {
    return std::max<std::int64_t>({0, bFrom - aTo, aFrom - bTo});
}

// The square of the distance between the nearest points of two boxes; in
// floating point, as the squares of gaps of up to 2^32 pixels would not fit
// in 64 bits.
double SquaredDistance(const Box& a, const Box& b) {
    const auto dx = static_cast<double>(Gap(a.left, a.right, b.left, b.right));
    const auto dy = static_cast<double>(Gap(a.top, a.bottom, b.top, b.bottom));
    return dx * dx + dy * dy;
}

// `from` moved as little as it takes for [from, from + size) to lie within
// [low, high); its start at `low` where it is longer than that.
std::int32_t Inside(std::int64_t from, std::int64_t size, std::int64_t low, std::int64_t high) {
    const std::int64_t last = std::max(low, high - size);
    return static_cast<std::int32_t>(std::clamp(from, low, last));
}

} // namespace

WindowPosition PlaceOnAMonitor(WindowPosition asked, int width, int height,
                               const std::vector<Monitor>& monitors) {
    const Box window{asked.left, asked.top, std::int64_t{asked.left} + width,
                     std::int64_t{asked.top} + height};
    const auto meets = [&window](const Monitor& m) { return Meet(window, BoxOf(m.area)); };
    if (monitors.empty() || std::any_of(monitors.begin(), monitors.end(), meets))
        return asked;
    // The first of the nearest, in the order the system lists them.
    const auto nearest = std::min_element(
        monitors.begin(), monitors.end(), [&window](const Monitor& a, const Monitor& b) {
            return SquaredDistance(window, BoxOf(a.area)) < SquaredDistance(window, BoxOf(b.area));
        });
    const Box work = BoxOf(nearest->workArea);
    return {Inside(window.left, width, work.left, work.right),
            Inside(window.top, height, work.top, work.bottom)};
}
