// Type libraries, record types and arrays of records: just what a component
// needs to receive an array of structures from another one.
//
// A type library here is a built-in description registered by the program
// under a library file's name and an index inside that file (a file can
// hold several libraries); LoadTypeLib("<folder>\<file>\<index>") finds it
// only while that file exists on disk, as a real library would be read from
// it. A record type is a list of fields, each VT_BSTR (a BSTR the record
// owns) or VT_I4; its fields lie one after the other, each aligned to its
// own size, like a plain C++ structure of BSTR and LONG members.
//
//   platform::com::RegisterTypeLibrary("GPS.ztc", 2, {{kRecordType, {VT_BSTR, VT_I4}}});
//   ITypeLib* lib; LoadTypeLib(u"C:\\Program\\GPS.ztc\\2", &lib);
//   ITypeInfo* type; lib->GetTypeInfoOfGuid(kRecordType, &type);
//   IRecordInfo* info; GetRecordInfoFromTypeInfo(type, &info);
//   SAFEARRAYBOUND bound{0, 0};
//   SAFEARRAY* array = SafeArrayCreateEx(VT_RECORD, 1, &bound, info);
//
// Arrays are one-dimensional arrays of records (VT_RECORD) only; they hold a
// reference on their record information, and destroying or shrinking one
// clears the records it drops (their BSTRs are freed).
#pragma once

#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/variant.h"

inline constexpr VARTYPE VT_RECORD = 36;

inline constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000Du);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = static_cast<HRESULT>(0x8002802Bu);
inline constexpr HRESULT TYPE_E_CANTLOADLIBRARY = static_cast<HRESULT>(0x80029C4Au);

inline constexpr IID IID_ITypeLib = platform::com::Guid("{00020402-0000-0000-C000-000000000046}");
inline constexpr IID IID_ITypeInfo = platform::com::Guid("{00020401-0000-0000-C000-000000000046}");
inline constexpr IID IID_IRecordInfo = platform::com::Guid("{0000002F-0000-0000-C000-000000000046}");

struct ITypeInfo : IUnknown {
  // The identifier of the type.
  virtual HRESULT GetGuid(GUID* guid) = 0;

 protected:
  ~ITypeInfo() = default;
};

struct ITypeLib : IUnknown {
  virtual UINT GetTypeInfoCount() = 0;
  // TYPE_E_ELEMENTNOTFOUND (null out) for a type the library lacks.
  virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) = 0;

 protected:
  ~ITypeLib() = default;
};

struct IRecordInfo : IUnknown {
  // Zeroes a record.
  virtual HRESULT RecordInit(void* record) = 0;
  // Frees what a record owns and zeroes it.
  virtual HRESULT RecordClear(void* record) = 0;
  // Clears `target` and fills it with a deep copy of `source`.
  virtual HRESULT RecordCopy(void* source, void* target) = 0;
  virtual HRESULT GetGuid(GUID* guid) = 0;
  // The size of one record in bytes.
  virtual HRESULT GetSize(ULONG* size) = 0;

 protected:
  ~IRecordInfo() = default;
};

// E_INVALIDARG for a type that is not a record type of this stand-in.
HRESULT GetRecordInfoFromTypeInfo(ITypeInfo* type, IRecordInfo** info);

// `file` names the library file; a trailing "\<number>" picks the library
// inside it (1 without). TYPE_E_CANTLOADLIBRARY when the file does not exist
// or no library of that name and index is registered.
HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** library);

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

inline constexpr USHORT FADF_RECORD = 0x20;

struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
};

// VT_RECORD with one dimension and `extra` the record information; null for
// anything else or when out of memory.
SAFEARRAY* SafeArrayCreateEx(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bound, void* extra);
// New count and lower bound; new records are zeroed, dropped ones cleared.
// DISP_E_ARRAYISLOCKED while the data is accessed.
HRESULT SafeArrayRedim(SAFEARRAY* array, SAFEARRAYBOUND* bound);
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
UINT SafeArrayGetDim(SAFEARRAY* array);
// DISP_E_BADINDEX for a dimension other than 1.
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound);
HRESULT SafeArrayGetRecordInfo(SAFEARRAY* array, IRecordInfo** info);
// Clears every record and frees the array; S_OK for null;
// DISP_E_ARRAYISLOCKED while the data is accessed.
HRESULT SafeArrayDestroy(SAFEARRAY* array);

namespace platform::com {

// A record type: its identifier and its fields (VT_BSTR or VT_I4), in order.
struct RecordType {
  GUID guid;
  std::vector<VARTYPE> fields;
};

// Registers (or replaces) the library `index` of the file named `fileName`
// (compared without letter case with the last part of the path given to
// LoadTypeLib).
void RegisterTypeLibrary(const std::string& fileName, int index, std::vector<RecordType> types);
void UnregisterTypeLibrary(const std::string& fileName, int index);

}  // namespace platform::com
