// Strings and system utilities: the conversions between the data layer's
// 8-bit text and the user interface's 16-bit text, the handheld string calls
// on 8-bit text, sorting, and the tick calls.
//
// 8-bit text takes no code page: widening zero-extends each byte, narrowing
// keeps the low byte of each character.
//
// The conversion results live in two rings of 20 buffers of 256 characters
// (one ring per direction) kept per thread: a converted text holds at most
// 255 characters (longer ones are cut) and stays valid until 20 further
// conversions in the same direction on the same thread. Left and StrFormatF
// likewise return buffers of the calling thread that the next call
// overwrites. Copy what you keep.
#pragma once

#include "map/types.h"

// 8-bit to wide, into the next buffer of the ring; null gives null.
MAP_API WChar* CharPtr2TCharPtr(const char* s);
MAP_API WChar* CharPtr2TCharPtr(const unsigned char* s);
// Wide to 8-bit, into the next buffer of the other ring; null gives null.
MAP_API char* TCharPtr2CharPtr(const WChar* s);
// Conversions with the terminator into the caller's buffer, which must hold
// the whole text; nothing happens when either pointer is null.
MAP_API void CopyCharsToWChars(const char* s, WChar* out);
MAP_API void CopyCharsToWChars(const unsigned char* s, WChar* out);
MAP_API void CopyWCharsToChars(const WChar* s, char* out);
MAP_API void CopyWCharsToChars(const WChar* s, unsigned char* out);

// The handheld string calls on 8-bit text. Comparisons are byte-wise and give
// the difference of the first differing bytes (as unsigned), 0 when equal.
MAP_API Int16 StrLen(const Char* s);
MAP_API Char* StrCopy(Char* dst, const Char* src);
// Copies at most n characters and pads with NULs up to n; no terminator is
// added when src is n long or longer. n of 0 or below copies nothing.
MAP_API Char* StrNCopy(Char* dst, const Char* src, Int16 n);
MAP_API Char* StrCat(Char* dst, const Char* src);
MAP_API Int16 StrCompare(const Char* a, const Char* b);
MAP_API Int16 StrNCompare(const Char* a, const Char* b, Int32 n);
MAP_API Int16 StrCaselessCompare(const Char* a, const Char* b);
MAP_API Int16 StrNCaselessCompare(const Char* a, const Char* b, Int32 n);
MAP_API Char* StrChr(const Char* s, int c);
MAP_API Char* StrStr(const Char* s, const Char* t);
// Formatted print into dst (the C library's conversions); returns the length.
MAP_API Int16 StrPrintF(Char* dst, const Char* format, ...) __attribute__((format(printf, 2, 3)));

// Formatted print into a buffer of 136 bytes of the calling thread (longer
// results are cut); returns it.
MAP_API Char* StrFormatF(const Char* format, ...) __attribute__((format(printf, 1, 2)));
// StrNCopy, then the byte at n-1 becomes NUL: at most n-1 characters, always
// terminated. A null src empties dst. Returns null.
MAP_API Char* SafeStrNCopy(Char* dst, const Char* src, Int16 n);
// True for null, empty, or only space, tab, LF, VT, FF, CR.
MAP_API Boolean StringIsEmpty(const Char* s);
// The first n characters of s (at most 255), terminated, in a buffer of 256
// bytes of the calling thread.
MAP_API Char* Left(const Char* s, Int16 n);

// Compares two elements: negative, 0 or positive.
using CmpFuncPtr = Int16 (*)(void* a, void* b, void* other);
// Sorts n elements of width bytes with the C library's quicksort (not stable);
// n or width of 0 or below sorts nothing. A sort may be started from inside a
// comparator; the outer sort goes on with its own comparator afterwards.
MAP_API void SysQSort(void* base, Int16 numOfElements, Int16 width, CmpFuncPtr compare, void* other);

// 100.
MAP_API UInt16 SysTicksPerSecond();
// The system's millisecond count divided by 10 (100 ticks a second); wraps
// with the millisecond count.
MAP_API UInt32 TimGetTicks();
// Kept for callers; has no effect.
MAP_API void LogGlueStateSummary();
