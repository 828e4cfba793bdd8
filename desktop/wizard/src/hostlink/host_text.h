// Texts crossing to the host: 8-bit text into a BSTR the caller owns, the
// way the class library's string converts. A conversion that cannot get
// its memory throws the COM error E_OUTOFMEMORY, which every operation
// that converts catches where it starts.
#pragma once

#include <string>

#include "hostcom/hostcom.h"

namespace wizard {

class HostText {
 public:
  explicit HostText(const std::string& text);
  ~HostText();
  HostText(const HostText&) = delete;
  HostText& operator=(const HostText&) = delete;
  operator BSTR() const { return bstr_; }  // NOLINT: passed as the host's string

 private:
  BSTR bstr_;
};

// A BSTR the host gave (null: empty) as 8-bit text.
std::string FromHostText(BSTR text);

// Frees a BSTR the host gave when it goes.
class ReceivedText {
 public:
  ReceivedText() = default;
  ~ReceivedText() { SysFreeString(bstr_); }
  ReceivedText(const ReceivedText&) = delete;
  ReceivedText& operator=(const ReceivedText&) = delete;
  BSTR* out() {
    SysFreeString(bstr_);
    bstr_ = nullptr;
    return &bstr_;
  }
  BSTR get() const { return bstr_; }
  std::string text() const { return FromHostText(bstr_); }

 private:
  BSTR bstr_ = nullptr;
};

}  // namespace wizard
