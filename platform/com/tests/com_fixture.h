// What the COM tests share: an initialised thread, and the check that each
// case leaves no object behind.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/com.h"
#include "platform/variant.h"

namespace comtest {

class ComTest : public ::testing::Test {
 protected:
  void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  void TearDown() override {
    CoUninitialize();
    EXPECT_EQ(platform::com::LiveObjects(), 0);
  }
};

// Takes a BSTR into a string and frees it.
inline std::u16string Take(BSTR text) {
  std::u16string out(platform::com::BstrView(text));
  SysFreeString(text);
  return out;
}

template <class I>
I* Query(IUnknown* object, REFIID iid) {
  void* p = nullptr;
  return object && SUCCEEDED(object->QueryInterface(iid, &p)) ? static_cast<I*>(p) : nullptr;
}

}  // namespace comtest
