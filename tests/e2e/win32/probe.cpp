// Test probe: prints Dormo's windows (the application window, the timer
// window with its child windows, and its message boxes) one per line:
// class (\"icon\" after a static control that shows an icon), handle, process, visible, enabled, rectangle,
// text (UTF-8), styles. With "queryend" it asks Dormo's application and timer
// windows instead whether the session may end, as Windows does at a
// shutdown, and prints for each: class, whether it answered within two
// seconds, the answer, the milliseconds it took.
#include <windows.h>

#include <cstdio>
#include <string>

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
    std::printf("%s%s%s hwnd=%p pid=%lu visible=%d enabled=%d rect=%ld,%ld,%ld,%ld style=%08lx ex=%08lx "
                "text=%s\n",
                indent, className, hasIcon ? " icon" : "", static_cast<void*>(window), pid, IsWindowVisible(window) ? 1 : 0,
                IsWindowEnabled(window) ? 1 : 0, r.left, r.top, r.right, r.bottom,
                static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)),
                static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE)),
                Utf8(window).c_str());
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
    const LRESULT sent = SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, 0,
                                             SMTO_ABORTIFHUNG, 2000, &answer);
    std::printf("queryend %s %d %lu %lu\n", className, sent != 0 ? 1 : 0,
                static_cast<unsigned long>(answer), GetTickCount() - before);
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "queryend")
        EnumWindows(QueryEnd, 0);
    else
        EnumWindows(TopLevel, 0);
    std::fflush(stdout);
    return 0;
}
