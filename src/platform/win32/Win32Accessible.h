// What screen readers get of the big label on Windows: through MSAA (which
// UI Automation reads through its proxy) a static text whose name is the
// caption in words, a name-change event at each new name, and an
// announcement that does not wait for the user. `LabelAccessibility` is owned
// by the label's wrapper and lives as long as it; the accessible objects it
// hands out are reference-counted and may outlive it, reading the words it
// shares with them.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <memory>
#include <string>

class LabelAccessibility {
public:
    // `label`: the big label's window, a child that lives as long as the form.
    explicit LabelAccessibility(HWND label);

    // New words: kept for the label's accessible object, and screen readers
    // are told that its name changed.
    void SetName(const std::string& words);
    // Has a screen reader say `words` now: a UI Automation notification where
    // the system has one (Windows 10 1709 and later), else a live-region
    // change of the label, which is read with its name.
    void Announce(const std::string& words) const;
    // The answer to WM_GETOBJECT for the label's client area; 0 for the
    // system's default object.
    LRESULT ClientObject(WPARAM wParam) const;

private:
    HWND label_;
    std::shared_ptr<std::string> name_; // UTF-8, shared with the objects handed out
};
