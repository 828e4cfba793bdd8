// The catalogue code's allocations, which tests can make fail.
#pragma once

namespace qarnhh::catalog_detail {
bool AllocationAllowed();
}
