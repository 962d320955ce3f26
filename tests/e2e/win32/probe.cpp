// Test probe, run inside the test's Wine prefix. Without arguments it prints
// Dormo's windows (the application window, the timer window with its child
// windows, and its message boxes) one per line: class ("icon" after a static
// control that shows an icon), handle, process, visible, enabled, rectangle,
// styles, text (UTF-8); then the desktop's foreground window ("foreground
// hwnd=..."). Otherwise:
//   show           whether the timer window is minimised, visible and the
//                  foreground window; its rectangle, its outline's box and its
//                  child windows' rectangles (relative to it)
//   minimize       minimises the timer window
//   dpi N L T R B  sends the timer window the message of a move to a monitor
//                  of N dots per inch, with the suggested rectangle placed in
//                  the timer's own memory, as Windows places it
//   version FILE   a program's version resource: its numbers and ProductVersion
//   queryend       asks Dormo's application and timer windows, as Windows does
//                  at a shutdown, whether the session may end; prints for each
//                  "queryend" class, whether it answered within two seconds,
//                  the answer, the milliseconds it took
// Exit status 2: no timer window.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string Utf8(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    char out[4096] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr);
    std::string s(out);
    for (auto& c : s)
        if (c == '\n' || c == '\r')
            c = '|';
    return s;
}

void Print(const char* indent, HWND window) {
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    RECT r;
    GetWindowRect(window, &r);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    const bool iconControl = std::string(className) == "Static" && (style & SS_TYPEMASK) == SS_ICON;
    const bool hasIcon = iconControl && SendMessageA(window, STM_GETICON, 0, 0) != 0;
    std::printf(
        "%s%s%s hwnd=%p pid=%lu visible=%d enabled=%d rect=%ld,%ld,%ld,%ld style=%08lx ex=%08lx "
        "text=%s\n",
        indent, className, hasIcon ? " icon" : "", static_cast<void*>(window), pid,
        IsWindowVisible(window) ? 1 : 0, IsWindowEnabled(window) ? 1 : 0, r.left, r.top, r.right,
        r.bottom, static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)),
        static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE)), Utf8(window).c_str());
}

BOOL CALLBACK Child(HWND window, LPARAM) {
    Print("  ", window);
    return TRUE;
}

BOOL CALLBACK TopLevel(HWND window, LPARAM) {
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    const std::string name(className);
    if (name != "DormoApplication" && name != "TForm1" && name != "#32770")
        return TRUE;
    if (Utf8(window) != "Dormo")
        return TRUE;
    Print("", window);
    if (name != "DormoApplication")
        EnumChildWindows(window, Child, 0);
    return TRUE;
}

BOOL CALLBACK QueryEnd(HWND window, LPARAM) {
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    const std::string name(className);
    if ((name != "DormoApplication" && name != "TForm1") || Utf8(window) != "Dormo")
        return TRUE;
    DWORD_PTR answer = 0;
    const DWORD before = GetTickCount();
    const LRESULT sent =
        SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer);
    std::printf("queryend %s %d %lu %lu\n", className, sent != 0 ? 1 : 0,
                static_cast<unsigned long>(answer), GetTickCount() - before);
    return TRUE;
}

void Rect(const char* name, HWND window, HWND parent) {
    RECT r;
    GetWindowRect(window, &r);
    if (parent)
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    std::printf("%s %ld %ld %ld %ld\n", name, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

BOOL CALLBACK ChildRect(HWND window, LPARAM parent) {
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    Rect(className, window, reinterpret_cast<HWND>(parent));
    return TRUE;
}

int Show(HWND form) {
    std::printf("state %d %d %d\n", IsIconic(form) ? 1 : 0, IsWindowVisible(form) ? 1 : 0,
                GetForegroundWindow() == form ? 1 : 0);
    Rect("TForm1", form, nullptr);
    HRGN outline = CreateRectRgn(0, 0, 0, 0);
    RECT box{};
    if (GetWindowRgn(form, outline) != ERROR)
        GetRgnBox(outline, &box);
    DeleteObject(outline);
    std::printf("outline %ld %ld %ld %ld\n", box.left, box.top, box.right, box.bottom);
    EnumChildWindows(form, ChildRect, reinterpret_cast<LPARAM>(form));
    return 0;
}

int MoveToDpi(HWND form, char** args) {
    RECT suggested{std::atol(args[1]), std::atol(args[2]), std::atol(args[3]), std::atol(args[4])};
    DWORD pid = 0;
    GetWindowThreadProcessId(form, &pid);
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
    if (!process)
        return 3;
    void* there = VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT, PAGE_READWRITE);
    const bool placed =
        there && WriteProcessMemory(process, there, &suggested, sizeof suggested, nullptr);
    CloseHandle(process);
    if (!placed)
        return 3;
    const WORD dpi = static_cast<WORD>(std::atoi(args[0]));
    SendMessageA(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(there));
    return 0;
}

int Version(const char* file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
    std::string data(size, '\0');
    if (size == 0 || !GetFileVersionInfoA(file, 0, size, data.data()))
        return 4;
    VS_FIXEDFILEINFO* fixed = nullptr;
    char* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) ||
        !VerQueryValueA(data.data(), "\\StringFileInfo\\040904B0\\ProductVersion",
                        reinterpret_cast<void**>(&text), &length))
        return 5;
    std::printf("version %lu %lu %lu %lu\n", fixed->dwFileVersionMS >> 16,
                fixed->dwFileVersionMS & 0xFFFF, fixed->dwFileVersionLS >> 16,
                fixed->dwFileVersionLS & 0xFFFF);
    std::printf("product %s\n", text);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command.empty()) {
        EnumWindows(TopLevel, 0);
        std::printf("foreground hwnd=%p\n", static_cast<void*>(GetForegroundWindow()));
        std::fflush(stdout);
        return 0;
    }
    if (command == "version" && argc == 3)
        return Version(argv[2]);
    if (command == "queryend" && argc == 2) {
        EnumWindows(QueryEnd, 0);
        std::fflush(stdout);
        return 0;
    }
    HWND form = FindWindowA("TForm1", "Dormo");
    if (!form)
        return 2;
    if (command == "show" && argc == 2)
        return Show(form);
    if (command == "minimize" && argc == 2) {
        ShowWindow(form, SW_MINIMIZE);
        return 0;
    }
    if (command == "dpi" && argc == 7)
        return MoveToDpi(form, argv + 2);
    std::fprintf(stderr, "unknown command\n");
    return 1;
}
