// `ComRef`: holds one reference to a COM object and releases it when it goes
// away; moves transfer it. The owner of a COM reference keeps one of these.
#pragma once

#include <utility>

// Holds one COM reference and releases it when it goes away.
template <typename T> class ComRef {
public:
    ComRef() = default;
    explicit ComRef(T* adopted) : pointer_(adopted) {}
    ComRef(ComRef&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept {
        if (this != &other)
            reset(std::exchange(other.pointer_, nullptr));
        return *this;
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() { reset(); }

    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    // For a call that hands out a new reference.
    T** put() {
        reset();
        return &pointer_;
    }
    void reset(T* adopted = nullptr) {
        if (pointer_ != nullptr)
            pointer_->Release();
        pointer_ = adopted;
    }

private:
    T* pointer_ = nullptr;
};
