#include "timer/ShowTime.h"

#include "timer/TimerState.h"

TimeDisplay DisplayFor(std::int32_t seconds, bool countdown) {
    if (!countdown) {
        if (seconds == 0)
            return {"OFF", colors::Yellow};
        return {std::to_string(seconds / SecondsPerMinute), colors::Lime};
    }
    // Counting down, a started minute counts whole: 61..119 seconds read "2".
    if (seconds > SecondsPerMinute)
        return {std::to_string(seconds / SecondsPerMinute + 1), colors::Lime};
    if (seconds == 0)
        return {"OFF", colors::Red};
    return {std::to_string(seconds), colors::Red};
}

namespace {

// "1 minute", "2 minutes": the number as the caption draws it.
std::string Counted(const std::string& number, const std::string& unit) {
    return number + " " + unit + (number == "1" ? "" : "s");
}

} // namespace

std::string SpokenCaption(std::int32_t seconds, bool countdown) {
    const std::string number = DisplayFor(seconds, countdown).caption;
    if (!countdown)
        return seconds == 0 ? "Timer off" : Counted(number, "minute") + " set";
    if (seconds == 0)
        return "Time is up";
    // Above a minute the caption counts started minutes, below it seconds.
    return Counted(number, seconds > SecondsPerMinute ? "minute" : "second") + " left";
}

std::string MinutesSecondsText(std::int32_t seconds) {
    const std::int32_t minutes = seconds / SecondsPerMinute;
    const std::int32_t rest = seconds % SecondsPerMinute;
    return std::to_string(minutes) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}
