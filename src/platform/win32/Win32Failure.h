// The end of Dormo.exe when the system refuses what the timer cannot work
// without (its windows, its tickers, its message hook): a message box that
// says what failed and why, then the process ends. A timer that half works
// could miss the shutdown it was set for without a word.
#pragma once

#include "form/TForm1Definition.h"

#include <windows.h>

#include <string>

// Shows "`what`: <the system's reason>." in an error box titled "Dormo" and
// ends the process with exit code 1.
[[noreturn]] inline void EndWithSystemError(const std::string& what) {
    const DWORD error = GetLastError();
    char reason[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reason, sizeof reason, nullptr);
    std::string text = what + ": ";
    text += length > 0 ? std::string(reason, length) : "error " + std::to_string(error);
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    const std::string title(TForm1Definition::ApplicationTitle);
    MessageBoxA(nullptr, (text + ".").c_str(), title.c_str(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST);
    ExitProcess(1);
}

// `value` when the call that gave it succeeded (not zero or null); otherwise
// the end, with `what` as the message.
template <typename T> T Required(T value, const char* what) {
    if (!value)
        EndWithSystemError(what);
    return value;
}
