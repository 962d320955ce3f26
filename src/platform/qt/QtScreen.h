// The primary screen as Qt reports it, in Qt's device-independent pixels, the
// same units the window is placed and sized in. Lives with the front end.
#pragma once

#include "services/Screen.h"

class QtScreen final : public Screen {
public:
    int Width() const override;
    int Height() const override;
    int PixelsPerInch() const override;
    // Each screen's geometry and available geometry.
    std::vector<Monitor> Monitors() const override;
};
