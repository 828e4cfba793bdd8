// An interface pointer that holds one reference and gives it back when it
// is replaced or goes: what a component keeps of the host's objects.
//
//   auto foo = platform::com::QueryAs<IFoo>(object, IID_IFoo);  // one reference, foo's
//   if (foo) foo->Bar();
//   foo.Reset();                                                 // released, null again
//
// Copies add a reference; moves hand theirs over. Apartment objects: one
// thread.
#pragma once

#include <utility>

#include "platform/com.h"

namespace platform::com {

template <class I>
class ComPtr {
 public:
  ComPtr() = default;
  // Adds a reference to `p` (may be null).
  explicit ComPtr(I* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(const ComPtr& other) {
    Reset(other.p_);
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) Adopt(std::exchange(other.p_, nullptr));
    return *this;
  }
  ~ComPtr() { Reset(); }

  // Holds `p` with a new reference, releasing what was held before.
  void Reset(I* p = nullptr) {
    if (p) p->AddRef();
    Adopt(p);
  }
  // Holds `p` with the reference its caller gave up (a pointer just
  // handed out), releasing what was held before.
  void Adopt(I* p) {
    I* old = std::exchange(p_, p);
    if (old) old->Release();
  }
  // Hands the pointer and its reference to the caller; null remains.
  I* Take() { return std::exchange(p_, nullptr); }

  I* get() const { return p_; }
  I* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  I* p_ = nullptr;
};

// Asks `object` for `iid` into a holder of the interface's type: an empty
// holder when the object is null or does not give it.
template <class I>
ComPtr<I> QueryAs(IUnknown* object, const IID& iid) {
  void* p = nullptr;
  ComPtr<I> out;
  if (object && SUCCEEDED(object->QueryInterface(iid, &p))) out.Adopt(static_cast<I*>(p));
  return out;
}

}  // namespace platform::com
