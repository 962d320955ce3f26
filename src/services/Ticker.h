// A ticker of the window: `tmUser` and `tmMain` tick once a second, `tmWatch`
// more often while a started command is watched. Ticks arrive through the
// event loop. Starting a running ticker or stopping a stopped one changes
// nothing; a start begins a new schedule, the first tick one period later.
#pragma once

class Ticker {
public:
    virtual ~Ticker() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool Running() const = 0;
};
