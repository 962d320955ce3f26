#include "platform/win32/Win32Accessible.h"

#include "platform/win32/ComRef.h"

#include <uiautomationcore.h>

#include <utility>

namespace {

// `utf8` as a new BSTR (null when out of memory), which the caller frees.
BSTR NewBstr(const std::string& utf8) {
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (text != nullptr && length > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text, length);
    return text;
}

// EVENT_OBJECT_LIVEREGIONCHANGED, from Windows 8 on (the program is built for
// Windows 7, where the event means nothing and is passed over).
constexpr DWORD LiveRegionChanged = 0x8019;

bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The label's client object as the system makes it (place, state, parent,
// navigation), with the name and the role of a static text that says the
// caption in words. Reference-counted; it reads the words that the label
// shares with it, so it stays right for as long as a screen reader keeps it.
class LabelObject final : public IAccessible {
public:
    LabelObject(ComRef<IAccessible> standard, std::shared_ptr<const std::string> name)
        : standard_(std::move(standard)), name_(std::move(name)) {}
    LabelObject(const LabelObject&) = delete;
    LabelObject& operator=(const LabelObject&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&references_));
    }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this; // COM's own end of life: the last reference is gone
        return static_cast<ULONG>(left);
    }

    // IDispatch, as the system's object answers it.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return standard_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return standard_->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* wrong) override {
        return standard_->Invoke(member, id, locale, flags, parameters, result, exception, wrong);
    }

    // IAccessible: the name and the role are the label's own.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!IsSelf(child) || name_->empty())
            return standard_->get_accName(child, name);
        if (name == nullptr)
            return E_POINTER;
        *name = NewBstr(*name_);
        return *name != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!IsSelf(child))
            return standard_->get_accRole(child, role);
        if (role == nullptr)
            return E_POINTER;
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_STATICTEXT;
        return S_OK;
    }

    // Everything else is the system's.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return standard_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        return standard_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return standard_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return standard_->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        return standard_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return standard_->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    ~LabelObject() = default; // only through Release

    LONG references_ = 1; // the creator's
    ComRef<IAccessible> standard_;
    std::shared_ptr<const std::string> name_;
};

// A BSTR that is freed when it goes away.
class UniqueBstr {
public:
    explicit UniqueBstr(BSTR adopted) : text_(adopted) {}
    UniqueBstr(const UniqueBstr&) = delete;
    UniqueBstr& operator=(const UniqueBstr&) = delete;
    ~UniqueBstr() { SysFreeString(text_); }
    BSTR get() const { return text_; }

private:
    BSTR text_;
};

// UI Automation's notification, from Windows 10 1709 on: looked up at run
// time, so that the program still starts where it is missing (older
// Windows, Wine).
using HostProviderFromHwnd = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
using RaiseNotificationEvent = HRESULT(WINAPI*)(IRawElementProviderSimple*, int kind,
                                                int processing, BSTR text, BSTR activity);
constexpr int NotificationKindOther = 4;
constexpr int NotificationProcessingImportantMostRecent = 1;

template <typename Function> Function Lookup(HMODULE module, const char* name) {
    // A function pointer of another type, as GetProcAddress hands them out.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// True when UI Automation took the notification.
bool RaiseNotification(HWND window, const std::string& text) {
    // UI Automation's library stays loaded once it is, as its clients expect.
    HMODULE automation = LoadLibraryW(L"uiautomationcore.dll");
    if (automation == nullptr)
        return false;
    const auto raise = Lookup<RaiseNotificationEvent>(automation, "UiaRaiseNotificationEvent");
    const auto host = Lookup<HostProviderFromHwnd>(automation, "UiaHostProviderFromHwnd");
    if (raise == nullptr || host == nullptr)
        return false;
    ComRef<IRawElementProviderSimple> provider;
    if (FAILED(host(window, provider.put())) || !provider)
        return false;
    const UniqueBstr said(NewBstr(text));
    const UniqueBstr activity(SysAllocString(L"Dormo.Alert"));
    if (said.get() == nullptr || activity.get() == nullptr)
        return false;
    return SUCCEEDED(raise(provider.get(), NotificationKindOther,
                           NotificationProcessingImportantMostRecent, said.get(), activity.get()));
}

} // namespace

LabelAccessibility::LabelAccessibility(HWND label)
    : label_(label), name_(std::make_shared<std::string>()) {}

void LabelAccessibility::SetName(const std::string& words) {
    *name_ = words;
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, label_, OBJID_CLIENT, CHILDID_SELF);
}

void LabelAccessibility::Announce(const std::string& words) const {
    if (RaiseNotification(label_, words))
        return;
    NotifyWinEvent(LiveRegionChanged, label_, OBJID_CLIENT, CHILDID_SELF);
}

LRESULT LabelAccessibility::ClientObject(WPARAM wParam) const {
    ComRef<IAccessible> standard;
    if (FAILED(CreateStdAccessibleObject(label_, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(standard.put()))))
        return 0;
    // Handed to the caller, who holds it by its own reference.
    const ComRef<IAccessible> object(new LabelObject(std::move(standard), name_));
    const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, object.get());
    return result > 0 ? result : 0;
}
