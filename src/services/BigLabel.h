// The big label `LMDLabel1` that shows the time: its caption, colour and font,
// and what a screen reader says of it.
#pragma once

#include "services/FontHeight.h"
#include "services/Rgb.h"

#include <string>

class BigLabel {
public:
    virtual ~BigLabel() = default;

    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetFontColor(Rgb color) = 0;
    // A non-empty face name of at most 31 characters (the caller cuts it).
    virtual void SetFontName(const std::string& name) = 0;
    // Character height in screen pixels; any value may arrive from the settings
    // file. 0 is the platform's default size; a front end keeps larger values
    // to `LargestFontHeight`.
    virtual void SetFontHeight(int pixels) = 0;

    // The caption in words, as a screen reader says it; the caption drawn is
    // unchanged. A front end tells assistive technology that the name changed.
    virtual void SetAccessibleName(const std::string& words) = 0;
    // Has a screen reader say `words` at once, as an alert, where the
    // platform has a way to; the label's name stays as it is.
    virtual void Announce(const std::string& words) = 0;
};
