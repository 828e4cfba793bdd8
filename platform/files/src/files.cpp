// File handles, reads and writes, deletion, renaming and directory search.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "paths.h"
#include "platform/files.h"
#include "platform/threads.h"
#include "platform/wtext.h"

namespace platform {
namespace {

// Every handle points at one of these; the live set tells real handles from
// stale or made-up ones.
struct Object {
  // The virtual destructor lets CloseHandle delete a file or a device through Object*, and it
  // makes Object polymorphic, which the dynamic_cast tests on handles need.
  virtual ~Object() = default;
};

// An open file. dev and ino identify it whatever name it was opened by, so SharingConflict and
// IsOpen compare those rather than paths. access and share keep what the opener asked for. The
// object owns fd, and deleting it closes the descriptor.
struct FileObject : Object {
  int fd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
  DWORD access = 0;
  DWORD share = 0;
  ~FileObject() override {
    if (fd >= 0) ::close(fd);
  }
};

// A handle served by a device opener; deleting the holder destroys the device. It is not a
// FileObject, so calls that look up a file, such as SetFilePointer or GetFileSize, answer
// ERROR_INVALID_HANDLE for it.
struct DeviceHolder : Object {
  std::unique_ptr<DeviceObject> device;
};

// A directory search is a list of matches taken once by FindFirstFileW; next is the index of the
// entry that FindNextFileW hands out next.
struct SearchObject : Object {
  std::vector<WIN32_FIND_DATAW> entries;
  std::size_t next = 0;
};

// Guards g_live and g_openers. It is not recursive, so code that holds it must not call Register,
// Lookup or IsOpen, which lock it themselves.
std::mutex g_mutex;
// The pointers here do not own their objects. Whoever erases an entry, CloseHandle or FindClose,
// deletes the object afterwards.
std::unordered_set<Object*> g_live;
std::vector<DeviceOpener> g_openers;
// Bytes that WriteFile may still put into files before it reports a full disk; a negative value
// means no limit.
std::atomic<std::int64_t> g_disk_full_after{-1};

// Takes an Object* so that the untyped handle holds the address of the base. Lookup casts it back
// to Object*, and the two casts must match.
HANDLE Register(Object* o) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_live.insert(o);
  return static_cast<HANDLE>(o);
}

// Turns a handle into the wanted kind, or null when it is not live or is of another kind. The set
// is searched by address alone, so a made-up handle is rejected before dynamic_cast would read
// through it.
template <typename T>
T* Lookup(HANDLE h) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* o = static_cast<Object*>(h);
  if (!g_live.count(o)) return nullptr;
  return dynamic_cast<T*>(o);
}

// Maps errno to a Windows error. The fallback lets each caller name its own failure for codes not
// listed: ReadFile passes ERROR_READ_FAULT, WriteFile passes ERROR_WRITE_FAULT.
DWORD ErrorFromErrno(int e, DWORD fallback) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EISDIR: case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC: case EFBIG: case EDQUOT: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return fallback;
  }
}

// ERROR_PATH_NOT_FOUND when the folder is missing, else ERROR_FILE_NOT_FOUND.
DWORD MissingError(const MappedPath& m) {
  struct stat st;
  if (::stat(m.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  return ERROR_FILE_NOT_FOUND;
}

// True when an open of (dev, ino) with `access` and `share` conflicts with
// one already open. Caller holds g_mutex.
bool SharingConflict(dev_t dev, ino_t ino, DWORD access, DWORD share) {
  for (Object* o : g_live) {
    auto* f = dynamic_cast<FileObject*>(o);
    if (!f || f->dev != dev || f->ino != ino) continue;
    if ((access & GENERIC_READ) && !(f->share & FILE_SHARE_READ)) return true;
    if ((access & GENERIC_WRITE) && !(f->share & FILE_SHARE_WRITE)) return true;
    if ((f->access & GENERIC_READ) && !(share & FILE_SHARE_READ)) return true;
    if ((f->access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) return true;
  }
  return false;
}

// True when (dev, ino) is open through any handle (deletion and renaming
// of open files are refused, as the handheld refuses them).
bool IsOpen(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (Object* o : g_live) {
    auto* f = dynamic_cast<FileObject*>(o);
    if (f && f->dev == st.st_dev && f->ino == st.st_ino) return true;
  }
  return false;
}

FILETIME ToFileTime(const timespec& t) {
  // 100 ns intervals between 1601-01-01 and 1970-01-01.
  constexpr std::uint64_t kEpoch = 116444736000000000ull;
  // Seconds become ten million intervals each, and nanoseconds are divided by 100. One second and
  // 500 ns after the Unix epoch gives kEpoch + 10000005.
  std::uint64_t v = kEpoch + static_cast<std::uint64_t>(t.tv_sec) * 10000000ull +
                    static_cast<std::uint64_t>(t.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

}  // namespace

void RegisterDeviceOpener(DeviceOpener opener) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_openers.push_back(opener);
}

DeviceObject* DeviceFromHandle(HANDLE handle) {
  auto* d = Lookup<DeviceHolder>(handle);
  return d ? d->device.get() : nullptr;
}

void SimulateDiskFullAfter(std::int64_t bytes) { g_disk_full_after = bytes; }

std::size_t OpenHandleCount() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_live.size();
}

}  // namespace platform

using platform::DeviceHolder;
using platform::FileObject;
using platform::SearchObject;

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, void*, DWORD disposition, DWORD, HANDLE) {
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string_view name(path);
  // The openers are copied so that they run with g_mutex free; one that opened or closed a handle
  // itself would otherwise block on the lock.
  std::vector<platform::DeviceOpener> openers;
  {
    std::lock_guard<std::mutex> lock(platform::g_mutex);
    openers = platform::g_openers;
  }
  // Openers are asked in the order they were registered, and the first to return a device or claim
  // the name ends the search.
  for (auto opener : openers) {
    bool served = false;
    platform::DeviceObject* d = opener(name, access, share, disposition, &served);
    if (d) {
      auto* holder = new DeviceHolder;
      holder->device.reset(d);
      SetLastError(ERROR_SUCCESS);
      return platform::Register(holder);
    }
    // The opener claimed the name but gave no device: the open fails with the last error as the
    // opener left it, and the name is not tried as a file.
    if (served) return INVALID_HANDLE_VALUE;
  }

  platform::MappedPath m = platform::Map(name);
  // O_CLOEXEC keeps the descriptor from being inherited by a program started with exec.
  int flags = O_CLOEXEC;
  if ((access & GENERIC_READ) && (access & GENERIC_WRITE))
    flags |= O_RDWR;
  else if (access & GENERIC_WRITE)
    flags |= O_WRONLY;
  else
    flags |= O_RDONLY;
  struct stat st;
  bool exists = ::stat(m.full.c_str(), &st) == 0;
  // Refused here because Linux would let a directory be opened for reading, and the caller would
  // get a handle whose reads fail.
  if (exists && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // Cutting is a separate step after the open rather than O_TRUNC in flags, so that it can be
  // dropped when this call turns out to create the file.
  bool truncate = false;
  switch (disposition) {
    case CREATE_NEW:
      if (exists) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT;
      truncate = true;
      break;
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      truncate = true;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  if (!exists && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) {
    SetLastError(platform::MissingError(m));
    return INVALID_HANDLE_VALUE;
  }

  // Held from the sharing check until the new object is in g_live. Without that, two threads could
  // both pass the check and open the same file with conflicting modes.
  std::lock_guard<std::mutex> lock(platform::g_mutex);
  if (exists && platform::SharingConflict(st.st_dev, st.st_ino, access, share)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  // A file that this open creates is empty already: it is made exclusively
  // and not cut, since cutting a file to nothing asks the file system to
  // flush it at its close. Should one appear in between, it is opened and
  // cut as any existing file.
  int fd = -1;
  // Only CREATE_ALWAYS meets this test: CREATE_NEW never sets truncate, and TRUNCATE_EXISTING
  // never sets O_CREAT. If the exclusive attempt fails, the plain open below has its turn.
  if (truncate && !exists && (flags & O_CREAT)) {
    fd = ::open(m.full.c_str(), flags | O_EXCL, 0644);
    if (fd >= 0) truncate = false;
  }
  if (fd < 0) fd = ::open(m.full.c_str(), flags, 0644);
  if (fd < 0) {
    // ENOENT alone does not say whether the file or its folder is missing, so MissingError looks
    // at the folder.
    SetLastError(errno == ENOENT ? platform::MissingError(m) : platform::ErrorFromErrno(errno, ERROR_ACCESS_DENIED));
    return INVALID_HANDLE_VALUE;
  }
  if (truncate && ::ftruncate(fd, 0) != 0) {
    // Translated before the close, which may change errno.
    DWORD e = platform::ErrorFromErrno(errno, ERROR_ACCESS_DENIED);
    ::close(fd);
    SetLastError(e);
    return INVALID_HANDLE_VALUE;
  }
  ::fstat(fd, &st);
  auto* f = new FileObject;
  f->fd = fd;
  // Taken from the opened descriptor, since the earlier stat filled nothing in for a file that did
  // not exist yet.
  f->dev = st.st_dev;
  f->ino = st.st_ino;
  f->access = access;
  f->share = share;
  // Inserted directly because Register would lock g_mutex a second time. The return below makes
  // the same cast through Object* that Register relies on.
  platform::g_live.insert(f);
  // Windows reports an existing file replaced or opened this way.
  SetLastError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                      : ERROR_SUCCESS);
  return static_cast<HANDLE>(static_cast<platform::Object*>(f));
}

namespace {

// What a read and a write do before their own transfer: the argument
// checks, the whole transfer of a device (made by `device`), and the
// handle's kind and access. The file object when the transfer is the
// caller's to make; null when the call is over, with its value in *result.
template <typename DeviceTransfer>
FileObject* BeginTransfer(HANDLE file, const void* buffer, DWORD count, DWORD* done, void* overlapped,
                          DWORD access, DeviceTransfer device, BOOL* result) {
  *result = FALSE;
  // Cleared before any check, so a call that fails early reports no bytes moved.
  if (done) *done = 0;
  // Overlapped transfers are refused. A null buffer is accepted only with a count of zero.
  if (overlapped || (!buffer && count)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (auto* d = platform::DeviceFromHandle(file)) {
    // The device gets a local counter, so it has somewhere to write even when the caller passed no
    // done pointer.
    DWORD n = 0;
    *result = device(d, &n);
    if (done) *done = n;
    return nullptr;
  }
  auto* f = platform::Lookup<FileObject>(file);
  if (!f || !(f->access & access)) {
    // A live file opened without the needed right gives ERROR_ACCESS_DENIED; a stale handle or one
    // of another kind, such as a search, gives ERROR_INVALID_HANDLE.
    SetLastError(f ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return f;
}

}  // namespace

// Reads until count is met or the file ends, and reaching the end is a success with a smaller
// count. With 30 bytes left and 100 asked for, the first read returns 30, the next 0, and the call
// returns TRUE with *done at 30. CopyFileW takes a count of zero as the end.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, void* overlapped) {
  BOOL result = FALSE;
  auto* f = BeginTransfer(
      file, buffer, count, done, overlapped, GENERIC_READ,
      [&](platform::DeviceObject* d, DWORD* n) { return d->Read(buffer, count, n); }, &result);
  if (!f) return result;
  auto* p = static_cast<char*>(buffer);
  DWORD total = 0;
  while (total < count) {
    ssize_t n = ::read(f->fd, p + total, count - total);
    if (n < 0) {
      // A signal interrupted the call before any data moved; it is repeated from the same place.
      if (errno == EINTR) continue;
      if (done) *done = total;
      SetLastError(platform::ErrorFromErrno(errno, ERROR_READ_FAULT));
      return FALSE;
    }
    if (n == 0) break;
    total += static_cast<DWORD>(n);
  }
  if (done) *done = total;
  return TRUE;
}

// Writes the whole count unless the system reports an error or the simulated limit cuts it short,
// in which case the part that fits is still written.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, void* overlapped) {
  BOOL result = FALSE;
  auto* f = BeginTransfer(
      file, buffer, count, done, overlapped, GENERIC_WRITE,
      [&](platform::DeviceObject* d, DWORD* n) { return d->Write(buffer, count, n); }, &result);
  if (!f) return result;
  DWORD allowed = count;
  std::int64_t budget = platform::g_disk_full_after.load();
  // With a budget of 100, a write of 60 passes whole and leaves 40. A second write of 60 puts 40
  // bytes into the file, leaves 0 and fails with ERROR_DISK_FULL and *done at 40.
  if (budget >= 0 && budget < static_cast<std::int64_t>(count)) allowed = static_cast<DWORD>(budget);
  const auto* p = static_cast<const char*>(buffer);
  DWORD total = 0;
  while (total < allowed) {
    ssize_t n = ::write(f->fd, p + total, allowed - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (done) *done = total;
      SetLastError(platform::ErrorFromErrno(errno, ERROR_WRITE_FAULT));
      return FALSE;
    }
    total += static_cast<DWORD>(n);
  }
  // Left alone when there is no limit; subtracting from -1 would lose nothing visible but the
  // marker must stay as it was set.
  if (budget >= 0) platform::g_disk_full_after = budget - total;
  if (done) *done = total;
  if (total < count) {
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD origin) {
  auto* f = platform::Lookup<FileObject>(file);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  // The low half goes through an unsigned type so that its top bit does not spread into the high
  // half: *high of 1 with a distance of -1 means 0x1FFFFFFFF. Without a high half the distance is
  // signed, so -10 from FILE_END steps back ten bytes.
  std::int64_t move = high ? (static_cast<std::int64_t>(*high) << 32) | static_cast<std::uint32_t>(distance)
                           : static_cast<std::int64_t>(distance);
  int whence = origin == FILE_BEGIN ? SEEK_SET : origin == FILE_CURRENT ? SEEK_CUR : origin == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  off_t pos = ::lseek(f->fd, static_cast<off_t>(move), whence);
  if (pos < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (high) *high = static_cast<LONG>(static_cast<std::uint64_t>(pos) >> 32);
  // A valid position may have 0xFFFFFFFF as its low half, which equals INVALID_SET_FILE_POINTER.
  // Callers tell the two apart by the last error, so success has to clear it.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(static_cast<std::uint64_t>(pos));
}

// Makes the current position the file's length. After SetFilePointer to 10, a 100-byte file keeps
// its first ten bytes; a position past the end extends the file with zeros.
BOOL SetEndOfFile(HANDLE file) {
  auto* f = platform::Lookup<FileObject>(file);
  if (!f || !(f->access & GENERIC_WRITE)) {
    SetLastError(f ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
  if (pos < 0 || ::ftruncate(f->fd, pos) != 0) {
    SetLastError(platform::ErrorFromErrno(errno, ERROR_WRITE_FAULT));
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// Returns the low 32 bits and puts the rest in *high when given: 5 GiB is 0x140000000, so *high is
// 1 and the result 0x40000000. As in SetFilePointer, success clears the last error because a low
// half can equal the failure value.
DWORD GetFileSize(HANDLE file, DWORD* high) {
  auto* f = platform::Lookup<FileObject>(file);
  struct stat st;
  if (!f || ::fstat(f->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  auto size = static_cast<std::uint64_t>(st.st_size);
  if (high) *high = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* access, FILETIME* write) {
  auto* f = platform::Lookup<FileObject>(file);
  struct stat st;
  if (!f || ::fstat(f->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Linux keeps no creation time: the last write stands in for it, as in
  // directory searches.
  if (creation) *creation = platform::ToFileTime(st.st_mtim);
  if (access) *access = platform::ToFileTime(st.st_atim);
  if (write) *write = platform::ToFileTime(st.st_mtim);
  return TRUE;
}

// Closes files and devices here and passes other handles on to the thread layer. Search handles
// are left alone, since FindClose is the call that ends them.
BOOL CloseHandle(HANDLE handle) {
  platform::Object* o = nullptr;
  {
    std::lock_guard<std::mutex> lock(platform::g_mutex);
    auto* candidate = static_cast<platform::Object*>(handle);
    if (platform::g_live.count(candidate) && !dynamic_cast<SearchObject*>(candidate)) {
      // Found and erased under one lock, so of two threads closing the same handle only one gets
      // the object to delete.
      platform::g_live.erase(candidate);
      o = candidate;
    }
  }
  if (!o) {
    // Threads and events are closed by the same call.
    if (platform::base::CloseWaitable(handle)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Deleted with g_mutex released, because a device's destructor runs here and may itself use
  // handles.
  delete o;
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  platform::MappedPath m = platform::Map(path);
  struct stat st;
  // lstat looks at a symbolic link itself, which is also what unlink removes.
  if (::lstat(m.full.c_str(), &st) != 0) {
    SetLastError(platform::MissingError(m));
    return FALSE;
  }
  if (S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (platform::IsOpen(m.full)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (::unlink(m.full.c_str()) != 0) {
    SetLastError(platform::ErrorFromErrno(errno, ERROR_ACCESS_DENIED));
    return FALSE;
  }
  return TRUE;
}

// Renames a file or folder. Both ends must be closed, and an existing target needs
// MOVEFILE_REPLACE_EXISTING unless it is the source itself.
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (!from || !to || !*from || !*to) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  platform::MappedPath src = platform::Map(from);
  platform::MappedPath dst = platform::Map(to);
  struct stat sst;
  if (::lstat(src.full.c_str(), &sst) != 0) {
    SetLastError(platform::MissingError(src));
    return FALSE;
  }
  if (dst.leaf.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The target takes the spelling given; an entry that is the target under
  // another letter case is the one replaced.
  std::string target = dst.folder + "/" + platform::ToUtf8(dst.leaf);
  std::string existing = dst.full;  // resolved: exact, or the one case-insensitive match
  struct stat dstat;
  bool target_exists = ::lstat(existing.c_str(), &dstat) == 0;
  // True for a change of letter case: moving "a.txt" to "A.TXT" resolves the target to the source.
  // That needs no replace flag, and the cleanup at the end must not unlink it.
  bool same_file = target_exists && dstat.st_dev == sst.st_dev && dstat.st_ino == sst.st_ino;
  if (target_exists && !same_file) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    if (S_ISDIR(dstat.st_mode)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (platform::IsOpen(existing)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
  }
  if (platform::IsOpen(src.full)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  // rename does not cross file systems; that failure has no entry in ErrorFromErrno and comes out
  // as ERROR_ACCESS_DENIED.
  if (::rename(src.full.c_str(), target.c_str()) != 0) {
    SetLastError(platform::ErrorFromErrno(errno, ERROR_ACCESS_DENIED));
    return FALSE;
  }
  // The replaced file under another spelling goes too, so that one file of
  // the name remains.
  if (target_exists && !same_file && existing != target) ::unlink(existing.c_str());
  return TRUE;
}

BOOL MoveFileW(LPCWSTR from, LPCWSTR to) { return MoveFileExW(from, to, 0); }

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
  if (!from || !to || !*from || !*to) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // Sharing only reads makes the copy fail while another handle has the source open for writing.
  HANDLE in = CreateFileW(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE) return FALSE;
  {
    // The same file under another name would be truncated by the create below.
    struct stat a, b;
    if (::stat(platform::Map(from).full.c_str(), &a) == 0 && ::stat(platform::Map(to).full.c_str(), &b) == 0 &&
        a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
      CloseHandle(in);
      SetLastError(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
  }
  HANDLE out = CreateFileW(to, GENERIC_WRITE, 0, nullptr, failIfExists ? CREATE_NEW : CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    // Saved because closing the source may replace the last error.
    const DWORD error = GetLastError();
    CloseHandle(in);
    SetLastError(error);
    return FALSE;
  }
  // A file of 150000 bytes is copied in pieces of 65536, 65536 and 18928, and then a read of zero
  // ends the loop.
  std::vector<char> buffer(64 * 1024);
  DWORD error = 0;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      error = GetLastError();
      break;
    }
    if (got == 0) break;
    DWORD put = 0;
    // WriteFile returns FALSE for a partial write, so put needs no check of its own.
    if (!WriteFile(out, buffer.data(), got, &put, nullptr)) {
      error = GetLastError();
      break;
    }
  }
  CloseHandle(in);
  CloseHandle(out);
  if (error != 0) {
    // The unfinished target is removed. Both handles are closed by now, as they must be, since
    // DeleteFileW refuses an open file. The copy's own error is set again afterwards.
    DeleteFileW(to);
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CopyFileA(const char* from, const char* to, BOOL failIfExists) {
  if (!from || !to) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // Only null is tested above; empty names are turned down by CopyFileW.
  return CopyFileW(platform::Widen(from).c_str(), platform::Widen(to).c_str(), failIfExists);
}

BOOL CreateDirectoryA(const char* path, void*) {
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  const std::u16string wide = platform::Widen(path);
  platform::MappedPath m = platform::Map(wide);
  struct stat st;
  // Any existing entry of the name counts, file or folder, and so does a path with no last part.
  if (m.leaf.empty() || ::lstat(m.full.c_str(), &st) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  // Makes one level only. ENOENT therefore means that the parent is missing, which is reported as
  // ERROR_PATH_NOT_FOUND.
  if (::mkdir(m.full.c_str(), 0777) != 0) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : platform::ErrorFromErrno(errno, ERROR_ACCESS_DENIED));
    return FALSE;
  }
  return TRUE;
}

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
  if (!pattern || !*pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // The pattern's folder alone: the listing below is the only one.
  platform::MappedPath m = platform::MapFolder(pattern);
  DIR* dir = ::opendir(m.folder.c_str());
  if (!dir) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Owned here until it is registered, so the return for an empty result frees it.
  auto search = std::make_unique<SearchObject>();
  while (const dirent* e = ::readdir(dir)) {
    std::u16string name = platform::FromUtf8(e->d_name);
    if (name == u"." || name == u"..") continue;
    // An empty pattern name matches everything in the folder.
    if (!m.leaf.empty() && !platform::WildcardMatch(m.leaf, name)) continue;
    // Built from the raw directory name, not the converted one, so stat sees the exact bytes on
    // disk.
    std::string full = m.folder + "/" + e->d_name;
    struct stat st;
    // An entry that vanished since it was listed, or a link with no target, is left out.
    if (::stat(full.c_str(), &st) != 0) continue;
    WIN32_FIND_DATAW d{};
    d.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    // Judged by the owner's write bit alone, whoever runs the program.
    if (!(st.st_mode & S_IWUSR)) d.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    d.ftCreationTime = platform::ToFileTime(st.st_mtim);
    d.ftLastAccessTime = platform::ToFileTime(st.st_atim);
    d.ftLastWriteTime = platform::ToFileTime(st.st_mtim);
    if (!S_ISDIR(st.st_mode)) {
      auto size = static_cast<std::uint64_t>(st.st_size);
      d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
      d.nFileSizeLow = static_cast<DWORD>(size);
    }
    // Longer names are cut to leave room for the terminator.
    std::size_t n = std::min<std::size_t>(name.size(), MAX_PATH - 1);
    std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n), d.cFileName);
    d.cFileName[n] = 0;
    search->entries.push_back(d);
  }
  ::closedir(dir);
  if (search->entries.empty()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return INVALID_HANDLE_VALUE;
  }
  // readdir promises no order, so the entries are sorted to give repeatable results. Comparison is
  // by code unit, which puts "B.txt" before "a.txt".
  std::sort(search->entries.begin(), search->entries.end(), [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
    return std::u16string_view(a.cFileName) < std::u16string_view(b.cFileName);
  });
  *data = search->entries[0];
  // Entry 0 has just been handed out.
  search->next = 1;
  SetLastError(ERROR_SUCCESS);
  return platform::Register(search.release());
}

// Serves the list taken by FindFirstFileW, so files added or removed since then do not change it.
// At the end it keeps failing with ERROR_NO_MORE_FILES and leaves *data untouched.
BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* data) {
  auto* s = platform::Lookup<SearchObject>(handle);
  if (!s || !data) {
    SetLastError(s ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (s->next >= s->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = s->entries[s->next++];
  return TRUE;
}

// The counterpart of CloseHandle for searches: a live handle of another kind is refused and stays
// open.
BOOL FindClose(HANDLE handle) {
  SearchObject* s = nullptr;
  {
    std::lock_guard<std::mutex> lock(platform::g_mutex);
    auto* candidate = static_cast<platform::Object*>(handle);
    if (platform::g_live.count(candidate)) {
      s = dynamic_cast<SearchObject*>(candidate);
      if (s) platform::g_live.erase(candidate);
    }
  }
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete s;
  return TRUE;
}

BOOL GetStoreInformation(STORE_INFORMATION* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct statvfs fs {};
  const std::string root = platform::MapPath(u"\\");
  if (statvfs(root.c_str(), &fs) != 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // The handheld's counts are 32-bit. A larger store reads as the largest
  // one with its free share kept: clamping each count alone would show a
  // half-full disk as an empty 4 GiB store and hide every low-memory ratio.
  auto clamp = [](unsigned long long bytes) {
    return static_cast<DWORD>(bytes > 0xFFFFFFFFull ? 0xFFFFFFFFull : bytes);
  };
  const unsigned long long total = static_cast<unsigned long long>(fs.f_blocks) * fs.f_frsize;
  // Capped at the total so that the share computed below cannot exceed one.
  const unsigned long long avail = std::min(static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize, total);
  info->dwStoreSize = clamp(total);
  // A half-free 100 GiB store shows about 2147483647 bytes free of 4294967295, while a store that
  // fits in 32 bits reports its exact count.
  info->dwFreeSize = total > 0xFFFFFFFFull
                         ? static_cast<DWORD>(static_cast<long double>(avail) / total * 0xFFFFFFFFull)
                         : static_cast<DWORD>(avail);
  if (const char* free = std::getenv("QARN_HANDHELD_FREE_STORE")) {
    char* end = nullptr;
    const unsigned long long bytes = std::strtoull(free, &end, 10);
    // Replaces only the free size, and only if the text starts with a decimal number; otherwise
    // the measured value stays.
    if (end != free) info->dwFreeSize = clamp(bytes);
  }
  return TRUE;
}
