// A host service that answers style requests with classes from 0x7000 and
// remembers what it was asked.
#pragma once

#include <vector>

#include "hostcom/hostcom.h"

struct StyleServiceFake final : IVantrel_FrameworkService {
  struct Request {
    LONG kind;
    std::vector<LONG> record;
  };
  std::vector<Request> requests;

  static std::uint32_t Class(int n) { return 0x7000u + static_cast<std::uint32_t>(n); }

  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT FrameworkService_Request(LONG kind, void* record, LONG* answer) override {
    const auto* longs = static_cast<const LONG*>(record);
    requests.push_back(Request{kind, std::vector<LONG>(longs, longs + 6)});
    *answer = static_cast<LONG>(Class(static_cast<int>(requests.size()) - 1));
    return S_OK;
  }
};
