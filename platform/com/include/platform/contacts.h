// The handheld's contacts as an in-process object: an application object
// that logs on, a contacts folder, its items and their collection, and one
// object per contact.
//
// The data is the vCard file "\contacts.vcf" in the handheld root, read at
// Logon (versions 2.1, 3.0 and 4.0; see platform/vcard.h). No file means no
// contacts, not a failure. Logoff forgets the cards; objects already handed
// out keep the cards they were made from, so a worker reading a collection
// never sees it change under it.
#pragma once

#include "platform/com.h"

// The application class and its interface.
inline constexpr CLSID CLSID_ContactsApplication = {
    0x05058F23, 0x20BE, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
inline constexpr IID IID_IContactsApplication = {
    0x05058F22, 0x20BE, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
// The interface of a folder's items as a counted collection.
inline constexpr IID IID_IContactsCollection = {
    0x6E3DBE90, 0x5411, 0x11D3, {0x8F, 0x39, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
inline constexpr IID IID_IContactsFolder = {
    0x6E3DBE91, 0x5411, 0x11D3, {0x8F, 0x39, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
inline constexpr IID IID_IContactItem = {
    0x6E3DBE92, 0x5411, 0x11D3, {0x8F, 0x39, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};

// The default folder number of the contacts.
inline constexpr int kFolderContacts = 10;

struct IContactItem : IUnknown {
  virtual HRESULT get_FirstName(BSTR* out) = 0;
  virtual HRESULT get_MiddleName(BSTR* out) = 0;
  virtual HRESULT get_LastName(BSTR* out) = 0;
  virtual HRESULT get_BusinessAddressStreet(BSTR* out) = 0;
  virtual HRESULT get_BusinessAddressCity(BSTR* out) = 0;
  virtual HRESULT get_BusinessAddressState(BSTR* out) = 0;
  virtual HRESULT get_BusinessAddressPostalCode(BSTR* out) = 0;
  virtual HRESULT get_HomeAddressStreet(BSTR* out) = 0;
  virtual HRESULT get_HomeAddressCity(BSTR* out) = 0;
  virtual HRESULT get_HomeAddressState(BSTR* out) = 0;
  virtual HRESULT get_HomeAddressPostalCode(BSTR* out) = 0;

 protected:
  ~IContactItem() = default;
};

// A folder's items: QueryInterface with IID_IContactsCollection gives the
// counted collection (the items object itself).
struct IContactsCollection : IUnknown {
  virtual HRESULT get_Count(int* out) = 0;
  // Items are counted from 1; E_INVALIDARG outside 1..count.
  virtual HRESULT Item(int index, IContactItem** out) = 0;

 protected:
  ~IContactsCollection() = default;
};

struct IContactsFolder : IUnknown {
  virtual HRESULT get_Items(IUnknown** out) = 0;

 protected:
  ~IContactsFolder() = default;
};

struct IContactsApplication : IUnknown {
  // Reads the contacts file; S_OK also when there is none.
  virtual HRESULT Logon(HANDLE window) = 0;
  virtual HRESULT Logoff() = 0;
  // Folder 10 (contacts) only; E_INVALIDARG for others, E_FAIL before Logon.
  virtual HRESULT GetDefaultFolder(int folder, IContactsFolder** out) = 0;

 protected:
  ~IContactsApplication() = default;
};
