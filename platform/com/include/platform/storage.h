// Structured storage held in memory: storages that hold named streams and
// further storages, as a host document passes them to its components.
//
// Modes: the access is STGM_READ (0), STGM_WRITE (1) or STGM_READWRITE (2);
// STGM_SHARE_EXCLUSIVE (0x10) is accepted and not enforced; STGM_CREATE
// (0x1000) lets a create replace an existing element of the name. A stream
// opened for reading refuses writes and one opened for writing refuses
// reads (STG_E_ACCESSDENIED); a storage opened for reading refuses to
// create elements or open them for writing.
//
// Names are 16-bit, 1 to 31 characters, without '/', '\', ':' or '!'
// (STG_E_INVALIDNAME otherwise), and compare without regard to ASCII letter
// case. Creating a name that exists without STGM_CREATE gives
// STG_E_FILEALREADYEXISTS; opening a name that is missing, or that is an
// element of the other kind, gives STG_E_FILENOTFOUND. What is written is
// there at once for every object open on the element (no transactions:
// Commit does nothing and succeeds). An element replaced or destroyed while
// open stays readable through the objects open on it.
#pragma once

#include "platform/com.h"

inline constexpr IID IID_ISequentialStream = platform::com::Guid("{0C733A30-2A1C-11CE-ADE5-00AA0044773D}");
inline constexpr IID IID_IStream = platform::com::Guid("{0000000C-0000-0000-C000-000000000046}");
inline constexpr IID IID_IStorage = platform::com::Guid("{0000000B-0000-0000-C000-000000000046}");

inline constexpr DWORD STGM_READ = 0x0;
inline constexpr DWORD STGM_WRITE = 0x1;
inline constexpr DWORD STGM_READWRITE = 0x2;
inline constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x10;
inline constexpr DWORD STGM_CREATE = 0x1000;

inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

inline constexpr DWORD STGTY_STORAGE = 1;
inline constexpr DWORD STGTY_STREAM = 2;
inline constexpr DWORD STATFLAG_DEFAULT = 0;
inline constexpr DWORD STATFLAG_NONAME = 1;

inline constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
inline constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002u);
inline constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);
inline constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);
inline constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = static_cast<HRESULT>(0x80030050u);
inline constexpr HRESULT STG_E_INVALIDFLAG = static_cast<HRESULT>(0x800300FFu);
inline constexpr HRESULT STG_E_INVALIDNAME = static_cast<HRESULT>(0x800300FCu);

struct LARGE_INTEGER {
  std::int64_t QuadPart;
};
struct ULARGE_INTEGER {
  std::uint64_t QuadPart;
};

// An element's description. `pwcsName` is the caller's to free with
// CoTaskMemFree (null with STATFLAG_NONAME).
struct STATSTG {
  LPOLESTR pwcsName;
  DWORD type;  // STGTY_STORAGE or STGTY_STREAM
  ULARGE_INTEGER cbSize;
  DWORD grfMode;
  CLSID clsid;
};

struct ISequentialStream : IUnknown {
  // Reads up to `size` bytes from the position; fewer at the end (S_OK).
  virtual HRESULT Read(void* data, ULONG size, ULONG* done) = 0;
  // Writes at the position, growing the stream as needed.
  virtual HRESULT Write(const void* data, ULONG size, ULONG* done) = 0;

 protected:
  ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
  // A position before the start gives STG_E_INVALIDFUNCTION (unchanged);
  // one past the end is allowed and a write there fills the gap with zeros.
  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
  virtual HRESULT CopyTo(IStream* to, ULARGE_INTEGER size, ULARGE_INTEGER* read, ULARGE_INTEGER* written) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) = 0;
  virtual HRESULT Stat(STATSTG* out, DWORD flags) = 0;
  virtual HRESULT Clone(IStream** out) = 0;

 protected:
  ~IStream() = default;
};

// The slots this stand-in does not offer keep their places and answer
// E_NOTIMPL (CopyTo, MoveElementTo, Revert, EnumElements, RenameElement,
// SetElementTimes, SetClass, SetStateBits).
struct IStorage : IUnknown {
  virtual HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2, IStream** out) = 0;
  virtual HRESULT OpenStream(LPCOLESTR name, void* reserved1, DWORD mode, DWORD reserved2, IStream** out) = 0;
  virtual HRESULT CreateStorage(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2, IStorage** out) = 0;
  virtual HRESULT OpenStorage(LPCOLESTR name, IStorage* priority, DWORD mode, void* exclude, DWORD reserved,
                              IStorage** out) = 0;
  virtual HRESULT CopyTo(DWORD excludeCount, const IID* exclude, void* excludeNames, IStorage* to) = 0;
  virtual HRESULT MoveElementTo(LPCOLESTR name, IStorage* to, LPCOLESTR newName, DWORD flags) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, void** out) = 0;
  // Removes an element; STG_E_FILENOTFOUND when there is none; refused
  // (STG_E_ACCESSDENIED) in a storage opened for reading.
  virtual HRESULT DestroyElement(LPCOLESTR name) = 0;
  virtual HRESULT RenameElement(LPCOLESTR oldName, LPCOLESTR newName) = 0;
  virtual HRESULT SetElementTimes(LPCOLESTR name, const void* created, const void* accessed,
                                  const void* modified) = 0;
  virtual HRESULT SetClass(REFCLSID clsid) = 0;
  virtual HRESULT SetStateBits(DWORD bits, DWORD mask) = 0;
  virtual HRESULT Stat(STATSTG* out, DWORD flags) = 0;

 protected:
  ~IStorage() = default;
};

namespace platform::com {

// A new empty storage, open for reading and writing, named "Root Entry".
HRESULT CreateMemoryStorage(IStorage** out);

// Test aid: the next CreateStream or CreateStorage of any storage fails
// with `hr` (once), as a full medium would make it.
void FailNextStorageCreate(HRESULT hr = STG_E_MEDIUMFULL);

}  // namespace platform::com
