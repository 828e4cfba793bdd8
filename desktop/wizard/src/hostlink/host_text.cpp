/*
 * Converts text between the wizard's 8-bit strings and the BSTRs a host takes, and keeps a
 * process-wide counter that makes a set number of the next conversions to BSTR fail as if memory
 * had run out.
 */
#include "host_text.h"

#include <atomic>

#include "platform/variant.h"
#include "wizard/transfer_wizard.h"

namespace wizard {
namespace {

std::atomic<int> g_failures{0};

bool ConversionFails() {
  int left = g_failures.load();
  // A failed exchange reloads left, so concurrent conversions use up each count once and the
  // counter stops at 0.
  while (left > 0)
    if (g_failures.compare_exchange_weak(left, left - 1)) return true;
  return false;
}

}  // namespace

void FailHostTextConversions(int count) { g_failures = count; }

HostText::HostText(const std::string& text)
    : bstr_(ConversionFails() ? nullptr : platform::com::BstrFromNarrow(text)) {
  if (!bstr_) throw platform::com::ComError(E_OUTOFMEMORY);
}

HostText::~HostText() { SysFreeString(bstr_); }

std::string FromHostText(BSTR text) { return platform::com::NarrowFromBstr(text); }

}  // namespace wizard
