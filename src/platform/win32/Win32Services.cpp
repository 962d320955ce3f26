#include "platform/win32/Win32Services.h"

#include "form/TForm1Definition.h"
#include "settings/SettingsPath.h"

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <vector>

namespace {

// The path of the running executable, however long.
std::string ExecutablePath() {
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size())
            return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

// The application title as the message boxes' caption.
const std::string& Title() {
    static const std::string title(TForm1Definition::ApplicationTitle);
    return title;
}

// The shell's results up to this one are its reasons for a refusal.
constexpr INT_PTR LastShellRefusal = 32;

constexpr UINT BoxStyle = MB_OK | MB_TASKMODAL | MB_TOPMOST;

// Room for the longest value a read returns, 2047 characters, and its NUL.
constexpr DWORD ValueBufferSize = 2048;

// How long a read or write of the settings file waits for another copy's;
// past that it goes on unguarded rather than keep the program from starting.
constexpr DWORD SettingsLockTimeout = 5000;

} // namespace

int Win32Screen::Width() const {
    return GetSystemMetrics(SM_CXSCREEN);
}

int Win32Screen::Height() const {
    return GetSystemMetrics(SM_CYSCREEN);
}

int Win32Screen::PixelsPerInch() const {
    HDC screen = GetDC(nullptr);
    const int ppi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return ppi > 0 ? ppi : TForm1Definition::DesignPixelsPerInch;
}

namespace {

ScreenRect RectOf(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM monitors) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info) == FALSE)
        return TRUE; // one the system cannot describe (unplugged meanwhile)
    auto& list = *reinterpret_cast<std::vector<Monitor>*>(monitors);
    const Monitor found{RectOf(info.rcMonitor), RectOf(info.rcWork)};
    if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0)
        list.insert(list.begin(), found);
    else
        list.push_back(found);
    return TRUE;
}

} // namespace

std::vector<Monitor> Win32Screen::Monitors() const {
    std::vector<Monitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

// No "Global\" prefix: the name lives in this session's own namespace.
Win32SettingsFile::Win32SettingsFile()
    : path_(SettingsPathBeside(ExecutablePath())),
      lock_(CreateMutexA(nullptr, FALSE, (Title() + ".Settings").c_str())) {}

std::string Win32SettingsFile::Read(const std::string& section, const std::string& key,
                                    const std::string& fallback) const {
    const MutexLock hold(lock_.get(), SettingsLockTimeout);
    char buffer[ValueBufferSize];
    const DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(),
                                                  buffer, sizeof buffer, path_.c_str());
    return std::string(buffer, length);
}

bool Win32SettingsFile::Write(const std::string& section, const std::string& key,
                              const std::string& value) {
    const MutexLock hold(lock_.get(), SettingsLockTimeout);
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path_.c_str()) !=
           FALSE;
}

namespace {

// "open" on the file with the parameters as one string, no working folder,
// no owner window, a normal window. SEE_MASK_FLAG_NO_UI, as ShellExecute
// itself asks: a refusal is reported by Dormo, not by the shell. With
// `process`, the started process's handle (where a process was started) and
// the start complete before the call returns.
bool Execute(const std::string& file, const std::string& parameters, HANDLE* process) {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    if (process != nullptr)
        info.fMask |= SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    info.lpVerb = "open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExA(&info) == FALSE)
        return false;
    if (process != nullptr)
        *process = info.hProcess;
    return reinterpret_cast<INT_PTR>(info.hInstApp) > LastShellRefusal;
}

} // namespace

bool Win32Shell::Open(const std::string& file, const std::string& parameters) {
    return Execute(file, parameters, nullptr);
}

WatchedStart Win32Shell::OpenWatched(const std::string& file, const std::string& parameters) {
    HANDLE process = nullptr;
    const bool started = Execute(file, parameters, &process);
    UniqueHandle owned(process);
    if (!started || !owned)
        return {started, nullptr};
    return {true, std::make_unique<Win32ProcessWatch>(std::move(owned))};
}

std::optional<int> Win32ProcessWatch::ExitStatus() {
    if (WaitForSingleObject(process_.get(), 0) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    // An end whose status cannot be read reports nothing: the watch then
    // ends quietly at its time.
    if (GetExitCodeProcess(process_.get(), &code) == FALSE)
        return std::nullopt;
    return static_cast<int>(code);
}

void Win32Dialogs::ShowMessage(const std::u16string& text) {
    const std::wstring wide(text.begin(), text.end());
    const std::wstring caption(Title().begin(), Title().end());
    MessageBoxW(nullptr, wide.c_str(), caption.c_str(), BoxStyle);
}

void Win32Dialogs::ShowError(const std::string& text) {
    MessageBoxA(nullptr, text.c_str(), Title().c_str(), BoxStyle | MB_ICONERROR);
}
