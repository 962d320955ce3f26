// The inputs the timer acts on, in its own terms. Each front end turns its
// platform's key, mouse and wheel events into these in one place, its input
// hook, and hands them to `AppOnMessage`; the values live only for that call.
#pragma once

enum class UserInput {
    StepUp,    // up or right arrow: one step up the ring
    StepDown,  // down or left arrow: one step down the ring
    Escape,    // takes the setting at once
    OtherKey,  // any other ordinary key press: only keeps the window open
    SystemKey, // F10, Alt, or a key held with Alt: ignored
    Pointer,   // mouse move, or a press, release or double click of a button
    WheelUp,   // the wheel turned away from the user
    WheelDown, // the wheel turned towards the user (or by no distance)
    Other,     // anything else the platform reports: ignored
};
