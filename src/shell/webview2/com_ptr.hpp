#pragma once

// Owning holders for what COM hands out: interface pointers and task-allocated texts.

#include <objbase.h>

#include <string_view>
#include <utility>

namespace tallyforge::webview2 {

// Holds one reference to a COM object and releases it when it goes.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference that the caller already owns.
  static ComPtr adopt(T* pointer) {
    ComPtr held;
    held.pointer_ = pointer;
    return held;
  }
  // Takes a reference of its own to an object that the caller only lends.
  static ComPtr retain(T* pointer) {
    if (pointer != nullptr) pointer->AddRef();
    return adopt(pointer);
  }
  ComPtr(const ComPtr& other) : pointer_(other.pointer_) {
    if (pointer_ != nullptr) pointer_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~ComPtr() { reset(); }

  void reset() {
    if (pointer_ != nullptr) std::exchange(pointer_, nullptr)->Release();
  }
  // For a call that writes a new reference out; the old one is released first.
  T** put() {
    reset();
    return &pointer_;
  }
  [[nodiscard]] T* get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

  // The same object seen through another of its interfaces; empty if it has none.
  template <typename Other>
  [[nodiscard]] ComPtr<Other> as() const {
    ComPtr<Other> other;
    if (pointer_ != nullptr) {
      pointer_->QueryInterface(Other::iid, reinterpret_cast<void**>(other.put()));
    }
    return other;
  }

 private:
  T* pointer_ = nullptr;
};

// A text that the web view allocated for us with the COM task allocator.
class CoTaskText {
 public:
  CoTaskText() = default;
  CoTaskText(const CoTaskText&) = delete;
  CoTaskText& operator=(const CoTaskText&) = delete;
  ~CoTaskText() { CoTaskMemFree(text_); }

  LPWSTR* put() {
    CoTaskMemFree(std::exchange(text_, nullptr));
    return &text_;
  }
  [[nodiscard]] std::wstring_view view() const {
    return text_ != nullptr ? std::wstring_view(text_) : std::wstring_view();
  }

 private:
  LPWSTR text_ = nullptr;
};

}  // namespace tallyforge::webview2
