// Streams as glibc cookie streams over the file calls.
#include "platform/streams.h"

#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/lasterror.h"

namespace platform {
namespace {

// OpenStream makes one per stream and StreamClose deletes it. It owns `file`, so nothing else may
// close that handle while the stream is open.
struct Cookie {
  HANDLE file;
  bool append;
};

ssize_t StreamRead(void* c, char* buffer, size_t size) {
  auto* k = static_cast<Cookie*>(c);
  DWORD done = 0;
  // ReadFile counts in 32 bits, so a larger request is cut to 0x7FFFFFFF bytes and the stream sees
  // a short read. At the end of the file `done` is 0, which glibc takes as end of file.
  const DWORD n = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(size);
  if (!ReadFile(k->file, buffer, n, &done, nullptr)) return -1;
  return static_cast<ssize_t>(done);
}

ssize_t StreamWrite(void* c, const char* buffer, size_t size) {
  auto* k = static_cast<Cookie*>(c);
  // A seek or a read may have moved the position since the last write, so an appending stream goes
  // back to the end before each one.
  if (k->append) {
    LONG high = 0;
    SetFilePointer(k->file, 0, &high, FILE_END);
  }
  DWORD done = 0;
  const DWORD n = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(size);
  if (!WriteFile(k->file, buffer, n, &done, nullptr)) return done > 0 ? static_cast<ssize_t>(done) : -1;
  return static_cast<ssize_t>(done);
}

int StreamSeek(void* c, off64_t* offset, int whence) {
  auto* k = static_cast<Cookie*>(c);
  const DWORD origin = whence == SEEK_SET ? FILE_BEGIN : whence == SEEK_CUR ? FILE_CURRENT : FILE_END;
  LONG high = static_cast<LONG>(static_cast<std::uint64_t>(*offset) >> 32);
  // 0xFFFFFFFF is also a valid low half, as for position 0x1FFFFFFFF. Only the last error tells
  // that from a failure, so an older error must be cleared first.
  SetLastError(ERROR_SUCCESS);
  const DWORD low = SetFilePointer(k->file, static_cast<LONG>(static_cast<DWORD>(*offset)), &high, origin);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return -1;
  *offset = static_cast<off64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(high)) << 32) | low);
  return 0;
}

int StreamClose(void* c) {
  auto* k = static_cast<Cookie*>(c);
  const BOOL ok = CloseHandle(k->file);
  delete k;
  return ok ? 0 : -1;
}

}  // namespace

std::FILE* OpenStream(std::u16string_view path, const char* mode) {
  // strchr also finds the terminating zero, so an empty mode has to be ruled out before it.
  if (!mode || !*mode || !std::strchr("rwa", mode[0])) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool plus = std::strchr(mode, '+') != nullptr;
  DWORD access = 0, disposition = 0;
  switch (mode[0]) {
    case 'r': access = GENERIC_READ | (plus ? GENERIC_WRITE : 0); disposition = OPEN_EXISTING; break;
    case 'w': access = GENERIC_WRITE | (plus ? GENERIC_READ : 0); disposition = CREATE_ALWAYS; break;
    default: access = GENERIC_WRITE | (plus ? GENERIC_READ : 0); disposition = OPEN_ALWAYS; break;
  }
  // The view need not end in a zero, which CreateFileW needs.
  const std::u16string name(path);
  HANDLE h = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  auto* cookie = new Cookie{h, mode[0] == 'a'};
  // glibc takes the same mode letters; "b" is ignored there too.
  std::FILE* f = fopencookie(cookie, mode, cookie_io_functions_t{StreamRead, StreamWrite, StreamSeek, StreamClose});
  if (!f) {
    // Without a stream StreamClose will never run, so both are released here. The error is set
    // last so that CloseHandle cannot replace it.
    CloseHandle(h);
    delete cookie;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return f;
}

bool RemoveStreamFile(std::u16string_view path) {
  const std::u16string name(path);
  return DeleteFileW(name.c_str()) != FALSE;
}

}  // namespace platform
