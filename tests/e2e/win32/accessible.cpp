// Test probe: what a screen reader gets of Dormo's timer window through MSAA.
//   accessible tree
//     prints the client object of the timer window ("form") and of each of
//     its child windows ("child"), one line each: window class, role, state,
//     name; then the window class that has the keyboard focus ("focus");
//   accessible watch FILE SECONDS
//     appends a line to FILE for each focus, name-change and live-region event
//     of Dormo's windows (time, event, window class, object, and the name of
//     the object the event is about), until the timer window has come and
//     gone, or SECONDS have passed.
#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr DWORD LiveRegionChanged = 0x8019; // EVENT_OBJECT_LIVEREGIONCHANGED

std::string Utf8(const wchar_t* text) {
    if (text == nullptr)
        return "";
    char out[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr);
    return out;
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string Failed(HRESULT result) {
    char text[32];
    std::snprintf(text, sizeof text, "(error %08lx)", static_cast<unsigned long>(result));
    return text;
}

std::string Name(IAccessible* object, VARIANT child) {
    BSTR name = nullptr;
    const HRESULT result = object->get_accName(child, &name);
    if (FAILED(result))
        return Failed(result);
    std::string text = Utf8(name);
    SysFreeString(name);
    return text;
}

long Role(IAccessible* object, VARIANT child) {
    VARIANT role;
    VariantInit(&role);
    if (FAILED(object->get_accRole(child, &role)) || role.vt != VT_I4)
        return -1;
    return role.lVal;
}

long State(IAccessible* object, VARIANT child) {
    VARIANT state;
    VariantInit(&state);
    if (FAILED(object->get_accState(child, &state)) || state.vt != VT_I4)
        return -1;
    return state.lVal;
}

VARIANT Self() {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

HWND Timer() {
    return FindWindowA("TForm1", "Dormo");
}

// One line about `window`'s client object: what a screen reader reads of it.
void PrintClient(const char* what, HWND window) {
    IAccessible* client = nullptr;
    const HRESULT found =
        AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                   reinterpret_cast<void**>(&client));
    if (FAILED(found)) {
        std::printf("%s class=%s %s\n", what, ClassOf(window).c_str(), Failed(found).c_str());
        return;
    }
    std::printf("%s class=%s role=%ld state=%08lx name=%s\n", what, ClassOf(window).c_str(),
                Role(client, Self()), State(client, Self()), Name(client, Self()).c_str());
    client->Release();
}

BOOL CALLBACK PrintChild(HWND window, LPARAM) {
    PrintClient("child", window);
    return TRUE;
}

int Tree() {
    HWND form = Timer();
    if (form == nullptr) {
        std::printf("no window\n");
        return 1;
    }
    PrintClient("form", form);
    EnumChildWindows(form, PrintChild, 0);
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &info);
    std::printf("focus %s\n", info.hwndFocus ? ClassOf(info.hwndFocus).c_str() : "(none)");
    return 0;
}

FILE* events = nullptr;

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                      DWORD) {
    if (event != EVENT_OBJECT_FOCUS && event != EVENT_OBJECT_NAMECHANGE &&
        event != LiveRegionChanged)
        return;
    if (window == nullptr)
        return;
    const std::string owner = ClassOf(window);
    if (owner != "DormoBigLabel" && owner != "TForm1" && owner != "Static")
        return;
    std::string name = "(none)";
    IAccessible* about = nullptr;
    VARIANT id;
    VariantInit(&id);
    if (SUCCEEDED(AccessibleObjectFromEvent(window, static_cast<DWORD>(object),
                                            static_cast<DWORD>(child), &about, &id))) {
        name = Name(about, id);
        about->Release();
    }
    std::fprintf(events, "%lu event=%04lx class=%s object=%ld name=%s\n",
                 static_cast<unsigned long>(GetTickCount()), static_cast<unsigned long>(event),
                 owner.c_str(), object, name.c_str());
    std::fflush(events);
}

int Watch(const char* file, int seconds) {
    events = std::fopen(file, "a");
    if (events == nullptr)
        return 1;
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, LiveRegionChanged, nullptr, OnEvent, 0,
                                         0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (hook == nullptr)
        return 1;
    std::fprintf(events, "ready\n");
    std::fflush(events);
    const DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    bool seen = false;
    while (GetTickCount() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        const bool there = Timer() != nullptr;
        if (seen && !there)
            break;
        seen = seen || there;
    }
    UnhookWinEvent(hook);
    std::fclose(events);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int result = 2;
    if (argc == 2 && std::string(argv[1]) == "tree")
        result = Tree();
    else if (argc == 4 && std::string(argv[1]) == "watch")
        result = Watch(argv[2], std::atoi(argv[3]));
    std::fflush(stdout);
    CoUninitialize();
    return result;
}
