#pragma once

// Our side of the web view's handler interfaces: a COM object whose Invoke calls a
// function of ours.

#include <atomic>
#include <functional>
#include <tuple>
#include <utility>

#include "shell/webview2/com_ptr.hpp"
#include "shell/webview2/webview2_interfaces.hpp"

namespace tallyforge::webview2 {

template <typename Interface,
          typename Arguments = decltype(invoke_arguments(static_cast<Interface*>(nullptr)))>
class ComCallback;

template <typename Interface, typename... Args>
class ComCallback<Interface, std::tuple<Args...>> final : public Interface {
 public:
  explicit ComCallback(std::function<HRESULT(Args...)> function) : function_(std::move(function)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID requested, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(requested, Interface::iid) || IsEqualIID(requested, IID_IUnknown)) {
      AddRef();
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_(args...); }

 private:
  ~ComCallback() = default;

  std::function<HRESULT(Args...)> function_;
  std::atomic<ULONG> references_{1};
};

// A handler object for the web view, holding our one reference to it.
template <typename Interface, typename Function>
ComPtr<Interface> make_callback(Function&& function) {
  return ComPtr<Interface>::adopt(new ComCallback<Interface>(std::forward<Function>(function)));
}

}  // namespace tallyforge::webview2
