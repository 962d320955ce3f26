// The timer window `TForm1` as a Win32 window: a borderless, always-on-top
// popup with the rounded outline, the big label `LMDLabel1` covering it, the
// status labels `Label1` and `Label2` below its visible area and the context
// menu `PopupMenu1`. Sized for the DPI the window has when it is built, and
// rebuilt for the new DPI when it moves to a monitor of another one. Owned by
// WinMain; lives until the program ends.
#pragma once

#include "platform/win32/Win32Accessible.h"
#include "platform/win32/Win32Application.h"
#include "platform/win32/Win32Handles.h"
#include "services/BigLabel.h"
#include "services/Screen.h"
#include "services/StatusLabel.h"
#include "services/TimerWindow.h"

#include <windows.h>

#include <optional>
#include <string>

// `LMDLabel1`: a child window of its own class that paints its window text in
// one centred line, opaque black behind it. It takes the keyboard focus for
// the form, and to screen readers it is a static text named in words.
class Win32BigLabel final : public BigLabel {
public:
    Win32BigLabel(HWND parent, HINSTANCE instance, int pixelsPerInch);
    void SetCaption(const std::string& caption) override;
    void SetFontColor(Rgb color) override;
    void SetFontName(const std::string& name) override;
    void SetFontHeight(int pixels) override;
    void SetAccessibleName(const std::string& words) override;
    void Announce(const std::string& words) override;
    HWND Handle() const { return window_; }
    // The window moved to a monitor of `pixelsPerInch`: the label's box
    // follows, and the font's configured size in points is converted at it.
    // Heights set through SetFontHeight are meant for the start-up DPI.
    void SetDpi(int pixelsPerInch);

    static constexpr const char* ClassName = "DormoBigLabel";

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();
    void RebuildFont();

    HWND window_ = nullptr; // a child: destroyed with the form
    std::optional<LabelAccessibility> accessibility_;
    UniqueFont font_;
    UniqueBrush background_;
    COLORREF color_;
    std::string fontName_;
    int fontHeight_; // at `startDpi_`
    int startDpi_;
    int dpi_;
};

// `Label1` and `Label2`: plain static controls, hidden (they lie outside the
// window's visible area anyway), so that screen readers pass them over.
class Win32StatusLabel final : public StatusLabel {
public:
    Win32StatusLabel(HWND parent, HINSTANCE instance, const TForm1Definition::LabelBox& box,
                     std::string_view caption, std::string_view fontName, int fontHeight,
                     int pixelsPerInch);
    void SetCaption(const std::string& caption) override;
    // Box and font at the monitor's new DPI.
    void SetDpi(int pixelsPerInch);

private:
    HWND window_ = nullptr;
    UniqueFont font_;
    TForm1Definition::LabelBox box_;
    std::string fontName_;
    int fontHeight_; // at the design DPI
};

class Win32Form final : public TimerWindow {
public:
    Win32Form(Win32Application& application, const Screen& screen);
    Win32Form(const Win32Form&) = delete;
    Win32Form& operator=(const Win32Form&) = delete;

    HWND Handle() const { return window_.get(); }
    BigLabel& LMDLabel1() { return *bigLabel_; }
    StatusLabel& Label1() { return *label1_; }
    StatusLabel& Label2() { return *label2_; }

    void Show() override;
    void Hide() override;
    void Close() override;
    bool IsVisible() const override;
    void SetLeft(int left) override;
    void SetTop(int top) override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }

    static constexpr const char* ClassName = "TForm1";

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OpenMenu(LPARAM at);
    POINT Position() const;
    void ApplyOutline();
    // The window moved to a monitor of `pixelsPerInch`: its size, outline and
    // components follow, at the position the system suggests.
    void ChangeDpi(int pixelsPerInch, const RECT& suggested);

    Win32Application& application_;
    int dpi_;
    int width_;
    int height_;
    UniqueBrush background_;
    UniqueWindow window_;
    UniqueMenu menu_;
    std::optional<Win32BigLabel> bigLabel_;
    std::optional<Win32StatusLabel> label1_;
    std::optional<Win32StatusLabel> label2_;
};
