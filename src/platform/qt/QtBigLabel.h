// The big label `LMDLabel1` over a QLabel of the window: one centred line on
// opaque black, in the configured face and pixel height and the colour the
// timer logic draws with; its accessible name is the caption in words, and an
// announcement shows the window's notice until the name next changes. The
// QLabel and the notice belong to the window; this wrapper lives as long as
// the window.
#pragma once

#include "TimerAccessibility.h"
#include "services/BigLabel.h"

#include <QLabel>

class QtBigLabel final : public BigLabel {
public:
    QtBigLabel(QLabel& label, TimerNotice& notice) : label_(label), notice_(notice) {}

    void SetCaption(const std::string& caption) override;
    void SetFontColor(Rgb color) override;
    void SetFontName(const std::string& name) override;
    void SetFontHeight(int pixels) override;
    void SetAccessibleName(const std::string& words) override;
    void Announce(const std::string& words) override;

private:
    QLabel& label_;
    TimerNotice& notice_;
};
