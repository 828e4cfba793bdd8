// Internal view of a CGPSapi object: the receiver registry (an id list in
// ascending order for the polling pass and a hash of search trees for
// look-ups) and the object's lock, flags and thread, for the library's own
// code only.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "gps/gpsapi.h"
#include "port.h"

namespace ztgps {

constexpr std::uint32_t kBuckets = 199;

// The id list: every receiver, ascending ids, with the bytes its reader
// took from the port and has not framed yet (only the polling pass touches
// them, under the object's lock).
struct ListNode {
  std::uint32_t id;
  _NAVIGATE* rec;
  ListNode* next;
  PortBytes pending{};
};
struct ListCell {
  ListNode* head;
};

// One bucket's unbalanced search tree, smaller ids to the left.
struct TreeNode {
  std::uint32_t id;
  _NAVIGATE* rec;
  TreeNode* left;
  TreeNode* right;
};
struct BucketCell {
  TreeNode* root;
};

// Bucket of an id: (id * 3) mod 199 in unsigned 32-bit arithmetic.
constexpr std::uint32_t BucketOf(std::uint32_t id) { return static_cast<std::uint32_t>(id * 3u) % kBuckets; }

// Registry operations over an object's buckets and list cell. None takes the
// lock: callers hold it.
_NAVIGATE* RegistryFind(BucketCell* const* buckets, std::uint32_t id);
// Links rec (whose id is set) into list and index; false when the id is
// already there (nothing changes then).
bool RegistryInsert(BucketCell** buckets, ListCell* list, _NAVIGATE* rec);
// Unlinks the id from list and index and returns its record (for the caller
// to free), or null when it was not registered.
_NAVIGATE* RegistryRemove(BucketCell** buckets, ListCell* list, std::uint32_t id);

// What the library's own code (the polling pass, the readers and parsers)
// reaches of a CGPSapi object.
struct ObjectAccess {
  static std::recursive_mutex& Lock(CGPSapi& api) { return api.m_lock; }
  // Head of the id list; read it under the lock.
  static ListNode* Head(CGPSapi& api) { return api.m_list ? api.m_list->head : nullptr; }
  static _NAVIGATE* Find(CGPSapi& api, std::uint32_t id) { return RegistryFind(api.m_buckets, id); }
  static std::int32_t AutoDetectFlag(const CGPSapi& api) { return api.m_autoDetect.load(); }
  // The object's polling-thread state: "running" (set when the thread is
  // started, cleared when it ends) and "stop requested".
  static std::atomic<std::int32_t>& ThreadRunning(CGPSapi& api) { return api.m_threadRunning; }
  static std::atomic<std::int32_t>& StopRequested(CGPSapi& api) { return api.m_stopRequested; }
  static std::thread& Thread(CGPSapi& api) { return api.m_thread; }
};

}  // namespace ztgps
