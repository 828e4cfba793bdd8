// Registry calls over hive files: open keys, hives loaded at first use, and
// the write-then-rename after every change.
#include "platform/registry.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "hive.h"
#include "platform/files.h"
#include "platform/wtext.h"

namespace platform {
namespace {

using registry::Key;
using registry::Value;

// One loaded hive file. Open handles and g_hives share the same object, so a changed tree or
// read-only flag is seen through all of them at once.
struct Hive {
  std::u16string device_path;  // the machine's own name of the file
  std::shared_ptr<Key> root;
  bool desktop = false;        // the desktop checks access rights
  bool read_only = false;
};

// What a handle stands for. Holding `hive` as well as `key` keeps the root alive, so the raw
// parent pointers above the key stay valid while it is in the tree.
struct OpenKey {
  std::shared_ptr<Hive> hive;
  std::shared_ptr<Key> key;
  // Resolve leaves this default for the predefined roots, so they carry every right and only a
  // read-only hive limits them.
  REGSAM access = KEY_ALL_ACCESS;
};

constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | 0x00010000 /* DELETE */;

// Guards the maps, the handle counter and all the key trees. The public W calls take it, while the
// helpers above them expect it to be held; it is not recursive, so the A calls must not take it
// before calling a W form.
std::mutex g_mutex;
// Atomic because SetRegistryMachine and RegistryHivePath use it without the mutex.
std::atomic<RegistryMachine> g_machine{RegistryMachine::Handheld};
std::map<std::string, std::shared_ptr<Hive>> g_hives;  // by Linux path
std::map<std::uintptr_t, OpenKey> g_open;
std::map<std::string, bool> g_read_only;  // by Linux path of the hive file
std::uintptr_t g_next_handle = 0x1000;  // never reused, so stale handles stay stale

// An empty result means that the handle is not a predefined root. The classes root shares the
// machine hive's file, so both lead to one Hive.
std::u16string DevicePath(HKEY root) {
  const char16_t* file = nullptr;
  if (root == HKEY_CURRENT_USER)
    file = u"Windows\\registry-user.txt";
  else if (root == HKEY_LOCAL_MACHINE || root == HKEY_CLASSES_ROOT)
    file = u"Windows\\registry-machine.txt";
  else
    return {};
  return std::u16string(g_machine == RegistryMachine::Desktop ? u"C:\\" : u"\\") + file;
}

void SetAside(const std::string& path) {
  std::string aside = path + ".damaged";
  // The first free name is taken, so earlier damaged files are kept: ".damaged", then
  // ".damaged.1", ".damaged.2" and so on.
  for (int n = 1; std::filesystem::exists(aside); ++n) aside = path + ".damaged." + std::to_string(n);
  std::error_code ec;
  // The error_code form does not throw; a failed move only changes the message, and loading goes
  // on with an empty hive.
  std::filesystem::rename(path, aside, ec);
  std::fprintf(stderr, "registry: hive %s cannot be read; kept as %s, starting empty\n",
               path.c_str(), ec ? "(not moved)" : aside.c_str());
}

// Finds the hive in the cache or reads its file once. Later edits to the file by others are not
// seen until RegistryUnload empties the cache. Null comes back only for a handle that is not a
// predefined root.
std::shared_ptr<Hive> LoadHive(HKEY root) {
  std::u16string device = DevicePath(root);
  if (device.empty()) return nullptr;
  std::string path = MapPath(device);
  auto found = g_hives.find(path);
  if (found != g_hives.end()) return found->second;
  auto hive = std::make_shared<Hive>();
  hive->device_path = device;
  hive->desktop = g_machine == RegistryMachine::Desktop;
  // Picks up a flag that was set before the hive was loaded; a path without an entry reads as
  // false.
  hive->read_only = g_read_only[path];
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::ostringstream text;
    text << in.rdbuf();
    hive->root = registry::ReadHive(text.str());
    // ReadHive refuses a damaged text as a whole. The file has to be moved away now, since the
    // next SaveHive would replace it with the nearly empty tree.
    if (!hive->root) SetAside(path);
  } else if (std::filesystem::exists(path)) {
    SetAside(path);
  }
  // The empty root lives in memory only; no file appears until the first change is saved.
  if (!hive->root) hive->root = std::make_shared<Key>();
  g_hives[path] = hive;
  return hive;
}

// Writes the hive to "<file>.new" and renames that over the file. Returns
// ERROR_SUCCESS or the error of the step that failed; the old file is kept.
LONG SaveHive(const Hive& hive) {
  std::string text = registry::WriteHive(*hive.root);
  std::error_code ec;
  // A failure is not checked here, as creating the file below then fails and gives the error to
  // return.
  std::filesystem::create_directories(std::filesystem::path(MapPath(hive.device_path)).parent_path(),
                                      ec);
  // The new text lies beside the hive, so the rename stays within one folder and the old file is
  // complete until it is replaced.
  std::u16string temp = hive.device_path + u".new";
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<LONG>(GetLastError());
  DWORD done = 0;
  BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
  DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  // CloseHandle runs in either case, but its error counts only when the write succeeded, so the
  // first failure is the one reported.
  if (!CloseHandle(file) && ok) {
    ok = FALSE;
    error = GetLastError();
  }
  if (ok && !MoveFileExW(temp.c_str(), hive.device_path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    ok = FALSE;
    error = GetLastError();
  }
  if (!ok) {
    // `error` was fetched before this call because DeleteFileW can change the thread's last error.
    DeleteFileW(temp.c_str());
    // Callers take 0 for success and would skip their undo, so a failure without a code still
    // returns a nonzero error.
    return static_cast<LONG>(error ? error : ERROR_WRITE_FAULT);
  }
  return ERROR_SUCCESS;
}

// FindChild gives a plain pointer; this finds the shared_ptr that owns it, so that an OpenKey can
// share the ownership. Null when `child` is not directly below `parent`.
std::shared_ptr<Key> SharedChild(const Key& parent, const Key* child) {
  for (const auto& c : parent.children)
    if (c.get() == child) return c;
  return nullptr;
}

// The classes key of the machine hive, made in memory when missing (it is
// written with the hive's next change).
std::shared_ptr<Key> ClassesKey(const std::shared_ptr<Key>& root) {
  std::shared_ptr<Key> at = root;
  for (const char16_t* part : {u"Software", u"Classes"}) {
    Key* child = at->FindChild(part);
    if (!child) {
      auto made = std::make_shared<Key>();
      made->name = part;
      made->parent = at.get();
      at->children.push_back(made);
      at = made;
    } else {
      at = SharedChild(*at, child);
    }
  }
  return at;
}

// The open key behind a handle or root key, or the error that stops the call.
LONG Resolve(HKEY handle, OpenKey* out) {
  if (handle == HKEY_CURRENT_USER || handle == HKEY_LOCAL_MACHINE) {
    out->hive = LoadHive(handle);
    out->key = out->hive->root;
    return ERROR_SUCCESS;
  }
  if (handle == HKEY_CLASSES_ROOT) {
    out->hive = LoadHive(handle);
    out->key = ClassesKey(out->hive->root);
    return ERROR_SUCCESS;
  }
  auto found = g_open.find(reinterpret_cast<std::uintptr_t>(handle));
  if (found == g_open.end()) return static_cast<LONG>(ERROR_INVALID_HANDLE);
  // The handle still keeps a deleted key's memory alive, but the key is out of the tree, so a
  // change to it would never be saved. The handle stays registered until RegCloseKey.
  if (found->second.key->deleted) return ERROR_KEY_DELETED;
  *out = found->second;
  return ERROR_SUCCESS;
}

// Null or empty text gives no parts, which callers take as the key itself. Empty parts are
// dropped, so "\A\\B\" gives A and B, whereas MakePath refuses such a path. The views point into
// `sub` and must not outlive it.
std::vector<std::u16string_view> SplitKeyPath(const char16_t* sub) {
  std::vector<std::u16string_view> parts;
  if (!sub) return parts;
  std::u16string_view rest(sub);
  while (!rest.empty()) {
    std::size_t end = rest.find(u'\\');
    std::u16string_view part = rest.substr(0, end);
    if (!part.empty()) parts.push_back(part);
    rest.remove_prefix(end == std::u16string_view::npos ? rest.size() : end + 1);
  }
  return parts;
}

// Each call makes a new handle, even for a key that is already open, and each has to be closed on
// its own.
HKEY Register(const OpenKey& key) {
  std::uintptr_t id = g_next_handle;
  g_next_handle += 4;
  g_open[id] = key;
  return reinterpret_cast<HKEY>(id);
}

// Marks the whole subtree, since a handle may be open on any key below the deleted one. Call it
// only after the save has succeeded; there is no way back.
void MarkDeleted(Key* key) {
  key->deleted = true;
  // The pointer does not own the parent, which may be freed before a handle to this key is closed.
  key->parent = nullptr;
  for (auto& c : key->children) MarkDeleted(c.get());
}

// The desktop refuses to open a key of a read-only hive for writing and to
// change a key opened without the right to set values.
LONG CheckOpenAccess(const OpenKey& at, REGSAM access) {
  // Judges the rights being asked for, whereas CheckChange judges those the handle already has.
  // KEY_READ passes even on a read-only hive.
  if (at.hive->desktop && at.hive->read_only && (access & kWriteRights))
    return static_cast<LONG>(ERROR_ACCESS_DENIED);
  return ERROR_SUCCESS;
}

LONG CheckChange(const OpenKey& at) {
  if (at.hive->desktop && (at.hive->read_only || !(at.access & KEY_SET_VALUE)))
    return static_cast<LONG>(ERROR_ACCESS_DENIED);
  return ERROR_SUCCESS;
}

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

}  // namespace

// Hives are cached by path, so hives already loaded for the other machine stay in the cache and
// their handles stay open.
void SetRegistryMachine(RegistryMachine machine) { g_machine = machine; }

std::string RegistryHivePath(HKEY root) {
  std::u16string device = DevicePath(root);
  return device.empty() ? std::string() : MapPath(device);
}

// Drops the state without saving, which loses no change because each successful call has already
// written its hive. g_next_handle is not reset, so handles from before give ERROR_INVALID_HANDLE
// afterwards.
void RegistryUnload() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_open.clear();
  g_hives.clear();
  g_read_only.clear();
}

void SetRegistryReadOnly(HKEY root, bool read_only) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::u16string device = DevicePath(root);
  if (device.empty()) return;
  std::string path = MapPath(device);
  // Remembered for a hive that is loaded later; a hive already in memory is switched below, with
  // effect on handles that are open.
  g_read_only[path] = read_only;
  auto found = g_hives.find(path);
  if (found != g_hives.end()) found->second->read_only = read_only;
}

std::size_t RegistryOpenKeyCount() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_open.size();
}

}  // namespace platform

using namespace platform;

// Walks down from `key` one part at a time and creates nothing. A null or empty `sub` opens a
// second handle to the same key. `*result` stays null on every error.
LONG RegOpenKeyExW(HKEY key, LPCWSTR sub, DWORD, REGSAM access, PHKEY result) {
  if (!result) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  *result = nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  OpenKey at;
  if (LONG r = Resolve(key, &at)) return r;
  // The new handle carries the mask asked for in this call, not the one of the handle it starts
  // from.
  at.access = access;
  for (std::u16string_view part : SplitKeyPath(sub)) {
    Key* child = at.key->FindChild(part);
    if (!child) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    at.key = SharedChild(*at.key, child);
  }
  if (LONG r = CheckOpenAccess(at, access)) return r;
  *result = Register(at);
  return ERROR_SUCCESS;
}

// Opens the path and adds the missing keys in memory, then saves once for all of them. If that
// fails, the new branch is taken off again, so memory and file agree.
LONG RegCreateKeyExW(HKEY key, LPCWSTR sub, DWORD, LPWSTR, DWORD, REGSAM access, void*,
                     PHKEY result, LPDWORD disposition) {
  if (!result) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  *result = nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  OpenKey at;
  if (LONG r = Resolve(key, &at)) return r;
  if (LONG r = CheckOpenAccess(at, access)) return r;
  // Creating needs the right on the handle passed in, so this is worked out before `at.access`
  // takes the new mask. On a read-only desktop hive an existing key can still be opened for
  // reading.
  const bool may_create =
      !at.hive->desktop || (!at.hive->read_only && (at.access & KEY_CREATE_SUB_KEY));
  at.access = access;
  // Names and depth are checked before anything is added, so a refused
  // path leaves no key behind.
  const std::vector<std::u16string_view> parts = SplitKeyPath(sub);
  std::size_t depth = parts.size();
  // Adds the levels from the starting key up to the root, since the limit counts from the root:
  // one part below a key at level 512 makes 513 and is refused.
  for (const Key* k = at.key.get(); k->parent; k = k->parent) ++depth;
  if (depth > registry::kMaxKeyDepth) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  for (std::u16string_view part : parts)
    if (part.size() > 255) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  Key* first_new_parent = nullptr;  // where the first new key was added, for the undo
  for (std::u16string_view part : parts) {
    Key* child = at.key->FindChild(part);
    if (child) {
      at.key = SharedChild(*at.key, child);
      continue;
    }
    if (!may_create) {
      // The new keys form one chain, so removing its top key, the last child of
      // `first_new_parent`, removes them all.
      if (first_new_parent) first_new_parent->children.pop_back();
      return static_cast<LONG>(ERROR_ACCESS_DENIED);
    }
    auto made = std::make_shared<Key>();
    made->name = std::u16string(part);
    made->parent = at.key.get();
    if (!first_new_parent) first_new_parent = at.key.get();
    at.key->children.push_back(made);
    at.key = made;
  }
  // Nothing is written when every part already existed.
  if (first_new_parent) {
    if (LONG r = SaveHive(*at.hive)) {
      first_new_parent->children.pop_back();
      return r;
    }
  }
  if (disposition) *disposition = first_new_parent ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = Register(at);
  return ERROR_SUCCESS;
}

// A predefined root is accepted and left as it is. A handle to a deleted key can still be closed,
// because Resolve is not used here.
LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_open.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS
                                                              : static_cast<LONG>(ERROR_INVALID_HANDLE);
}

// With null `data` it reports only type and size, which callers use to size their buffer. A null
// or empty name means the key's default value.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (data && !size) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> lock(g_mutex);
  OpenKey at;
  if (LONG r = Resolve(key, &at)) return r;
  const Value* v = at.key->FindValue(name ? name : u"");
  if (!v) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  if (type) *type = v->type;
  const auto needed = static_cast<DWORD>(v->data.size());
  if (data) {
    // The buffer is left untouched and `*size` tells what is needed: a 14-byte value and room for
    // 13 gives 14 and ERROR_MORE_DATA. The type has been set by then.
    if (*size < needed) {
      *size = needed;
      return ERROR_MORE_DATA;
    }
    std::copy(v->data.begin(), v->data.end(), data);
  }
  if (size) *size = needed;
  return ERROR_SUCCESS;
}

// Replaces or adds a value and writes the whole hive. The data is stored as given: no terminator
// is added and the type is not checked against the size.
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> lock(g_mutex);
  OpenKey at;
  if (LONG r = Resolve(key, &at)) return r;
  if (LONG r = CheckChange(at)) return r;
  Value fresh;
  fresh.name = name ? name : u"";
  fresh.type = type;
  if (size) fresh.data.assign(data, data + size);
  Value* v = at.key->FindValue(fresh.name);
  if (v) {
    // The stored name changes along with the data, so the latest spelling is kept. `fresh` now
    // holds the old value, and swapping again undoes the change.
    std::swap(*v, fresh);
    if (LONG r = SaveHive(*at.hive)) {
      std::swap(*v, fresh);
      return r;
    }
  } else {
    // A new value goes to the end, so the undo is to remove the last one.
    at.key->values.push_back(std::move(fresh));
    if (LONG r = SaveHive(*at.hive)) {
      at.key->values.pop_back();
      return r;
    }
  }
  return ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  OpenKey at;
  if (LONG r = Resolve(key, &at)) return r;
  if (LONG r = CheckChange(at)) return r;
  Value* v = at.key->FindValue(name ? name : u"");
  if (!v) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  // A position rather than a pointer, so that after a failed save the value goes back to the same
  // place and the order in the file does not change.
  auto index = v - at.key->values.data();
  Value removed = std::move(*v);
  at.key->values.erase(at.key->values.begin() + index);
  if (LONG r = SaveHive(*at.hive)) {
    at.key->values.insert(at.key->values.begin() + index, std::move(removed));
    return r;
  }
  return ERROR_SUCCESS;
}

// Removes the key with everything below it; unlike a key, the handle's own key cannot be named, so
// an empty path is an error.
LONG RegDeleteKeyW(HKEY key, LPCWSTR sub) {
  std::lock_guard<std::mutex> lock(g_mutex);
  OpenKey at;
  if (LONG r = Resolve(key, &at)) return r;
  if (LONG r = CheckChange(at)) return r;
  auto parts = SplitKeyPath(sub);
  if (parts.empty()) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  Key* parent = at.key.get();
  // Walks all parts but the last, leaving `parent` at the key that holds the target. With a single
  // part the loop does not run.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    parent = parent->FindChild(parts[i]);
    if (!parent) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  }
  Key* target = parent->FindChild(parts.back());
  if (!target) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  auto it = parent->children.begin();
  while (it->get() != target) ++it;
  auto index = it - parent->children.begin();
  // Keeps the subtree alive while it is out of the tree, so a failed save can put it back at its
  // old position. Marking waits until the save has succeeded, so handles into it stay usable after
  // a failure.
  std::shared_ptr<Key> removed = *it;
  parent->children.erase(it);
  if (LONG r = SaveHive(*at.hive)) {
    parent->children.insert(parent->children.begin() + index, removed);
    return r;
  }
  MarkDeleted(removed.get());
  return ERROR_SUCCESS;
}

// 8-bit forms.

LONG RegOpenKeyExA(HKEY key, LPCSTR sub, DWORD options, REGSAM access, PHKEY result) {
  std::u16string wide = Widen(sub ? sub : "");
  return RegOpenKeyExW(key, wide.c_str(), options, access, result);
}

LONG RegCreateKeyExA(HKEY key, LPCSTR sub, DWORD reserved, LPSTR, DWORD options, REGSAM access,
                     void* security, PHKEY result, LPDWORD disposition) {
  std::u16string wide = Widen(sub ? sub : "");
  return RegCreateKeyExW(key, wide.c_str(), reserved, nullptr, options, access, security, result,
                         disposition);
}

// Fetches the value through the 16-bit call first, because the size to report depends on the
// stored type: a string needs one byte for every two stored.
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size) {
  if (data && !size) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  std::u16string wide = Widen(name ? name : "");
  DWORD stored_type = 0, stored_size = 0;
  LONG r = RegQueryValueExW(key, wide.c_str(), reserved, &stored_type, nullptr, &stored_size);
  if (r) return r;
  std::vector<BYTE> stored(stored_size);
  r = RegQueryValueExW(key, wide.c_str(), reserved, &stored_type, stored.data(), &stored_size);
  if (r) return r;  // changed meanwhile by another thread: report what that gave
  stored.resize(stored_size);
  if (IsStringType(stored_type)) {
    std::vector<BYTE> narrow;
    // Takes the low byte of each 16-bit unit, so 22 stored bytes become 11. Other types keep their
    // bytes as they are.
    for (std::size_t i = 0; i < stored.size(); i += 2) narrow.push_back(stored[i]);
    stored.swap(narrow);
  }
  if (type) *type = stored_type;
  const auto needed = static_cast<DWORD>(stored.size());
  if (data) {
    // Compared with the narrowed size, so a caller needs room only for the 8-bit text.
    if (*size < needed) {
      *size = needed;
      return ERROR_MORE_DATA;
    }
    std::copy(stored.begin(), stored.end(), data);
  }
  if (size) *size = needed;
  return ERROR_SUCCESS;
}

// Strings are widened byte by byte and so take twice the size; other types pass through unchanged.
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size) {
  if (!data && size) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  std::u16string wide = Widen(name ? name : "");
  if (!IsStringType(type)) return RegSetValueExW(key, wide.c_str(), reserved, type, data, size);
  std::vector<BYTE> widened;
  for (DWORD i = 0; i < size; ++i) {
    widened.push_back(data[i]);
    // A zero high byte makes the 16-bit unit equal to the byte, so 0xE9 is stored as U+00E9
    // without any code page.
    widened.push_back(0);
  }
  return RegSetValueExW(key, wide.c_str(), reserved, type, widened.data(),
                        static_cast<DWORD>(widened.size()));
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
  std::u16string wide = Widen(name ? name : "");
  return RegDeleteValueW(key, wide.c_str());
}

LONG RegDeleteKeyA(HKEY key, LPCSTR sub) {
  std::u16string wide = Widen(sub ? sub : "");
  return RegDeleteKeyW(key, wide.c_str());
}
