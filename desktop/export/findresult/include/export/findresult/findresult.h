// CZtFindResult, the "FindResult Object": one find result (address lines,
// names, positions, rectangles and numbers) behind property methods, in the
// one chain of methods that IZtFindResult, IZtFindResult2 and
// IZtFindResult3 extend each other into.
//
// Fields: list A of address lines and list B of texts (8-bit); texts T1-T34
// (empty at creation); numbers N1-N21 (0, but N6 and N17 -1; N20 a
// latitude/longitude format code); pairs P1-P12 (P1 a position as a
// geoPoint's x and y) and rectangles R1-R3 (geoRect order: west, north,
// east, south), 0; two point lists, empty. Numbers are signed 32-bit.
//
// Every method answers an HRESULT; a null output gives E_POINTER. A put
// stores its argument, S_OK; a get copies the value out (texts as new
// BSTRs the caller frees), S_OK, except:
//   - AddAddressLine turns line feeds into carriage returns, each pair of
//     carriage returns into one blank and the other carriage returns into
//     blanks, trims blanks at both ends and adds nothing when that leaves
//     nothing. AddListText adds as given, empty texts too.
//   - GetAddressLine, GetListText outside their list: an empty text, E_FAIL;
//     GetPoint1, GetPoint2 outside theirs: zeros, E_FAIL.
//   - get_Rect1, get_Rect2 while all four numbers are 0, and get_Pair1,
//     get_Pair11 while both are 0: the zeros copied out, E_FAIL.
//   - GetSelectedAddressLine: line N8 of list A, or an empty text (S_OK).
//   - GetPoint2Bounds: Orbenth's rectangle of the second point list as a
//     line of shape 2; zeros and E_FAIL when the list is empty.
//   - GetLevelInTens: N9 of 1-7 as 10-70, anything else 0.
//   - IsValid: S_OK when P1 lies on the globe and R1 is a valid rectangle
//     (both corners on the globe, south not above north, east not west of
//     west), else E_FAIL.
//   - GetDisplayName: T9; with T9 and T10 both set and different,
//     T9 + " (" + T10 + ")"; with T9 empty and T10 set, T10.
//   - put_LatLonFormat takes only a code that PanekitUValidLatLonFormat
//     accepts; another gives E_FAIL and changes nothing.
//
// Positions in the table count the three IUnknown methods, so 3 is the
// first method of IZtFindResult; each line gives the method's position and
// the field it serves.
//
// The class is complete and its factory can make it (Create), but the
// component's object map does not list it and the module does not register
// it. Apartment-threaded; no locks.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/com.h"
#include "platform/comobject.h"

inline constexpr CLSID CLSID_ZtFindResult = platform::com::Guid("{00878392-F4F5-4B87-B526-A547424E4656}");
inline constexpr IID IID_IZtFindResult = platform::com::Guid("{05CA3C6F-7CC4-4DBD-B2E7-90D339610993}");
inline constexpr IID IID_IZtFindResult2 = platform::com::Guid("{2C48DF92-1192-493F-AA91-1E8F4FDCFEFA}");
inline constexpr IID IID_IZtFindResult3 = platform::com::Guid("{643E3C39-91DB-431E-B677-44A01EE7EF48}");
// The class's description in the string table.
inline constexpr int kFindResultDescriptionString = 17600;

struct IZtFindResult : IUnknown {
  virtual HRESULT AddAddressLine(BSTR line) = 0;                                        // 3
  virtual HRESULT GetAddressLine(LONG index, BSTR* line) = 0;                           // 4
  virtual HRESULT GetAddressLineCount(LONG* count) = 0;                                 // 5
  virtual HRESULT AddListText(BSTR text) = 0;                                           // 6
  virtual HRESULT GetListTextCount(LONG* count) = 0;                                    // 7
  virtual HRESULT GetListText(LONG index, BSTR* text) = 0;                              // 8
  virtual HRESULT put_Text1(BSTR text) = 0;                                             // 9 T1
  virtual HRESULT get_Text1(BSTR* text) = 0;                                            // 10 T1
  virtual HRESULT put_Text2(BSTR text) = 0;                                             // 11 T2
  virtual HRESULT get_Text2(BSTR* text) = 0;                                            // 12 T2
  virtual HRESULT put_Text3(BSTR text) = 0;                                             // 13 T3
  virtual HRESULT get_Text3(BSTR* text) = 0;                                            // 14 T3
  virtual HRESULT put_Text4(BSTR text) = 0;                                             // 15 T4
  virtual HRESULT get_Text4(BSTR* text) = 0;                                            // 16 T4
  virtual HRESULT put_Text5(BSTR text) = 0;                                             // 17 T5
  virtual HRESULT get_Text5(BSTR* text) = 0;                                            // 18 T5
  virtual HRESULT put_Rect1(LONG xmin, LONG ymin, LONG xmax, LONG ymax) = 0;            // 19 R1
  virtual HRESULT get_Rect1(LONG* xmin, LONG* ymin, LONG* xmax, LONG* ymax) = 0;        // 20 R1
  virtual HRESULT put_Rect2(LONG xmin, LONG ymin, LONG xmax, LONG ymax) = 0;            // 21 R2
  virtual HRESULT get_Rect2(LONG* xmin, LONG* ymin, LONG* xmax, LONG* ymax) = 0;        // 22 R2
  virtual HRESULT put_Pair1(LONG first, LONG second) = 0;                               // 23 P1
  virtual HRESULT get_Pair1(LONG* first, LONG* second) = 0;                             // 24 P1
  virtual HRESULT put_Pair2(LONG first, LONG second) = 0;                               // 25 P2
  virtual HRESULT get_Pair2(LONG* first, LONG* second) = 0;                             // 26 P2
  virtual HRESULT put_Number1(LONG value) = 0;                                          // 27 N1
  virtual HRESULT get_Number1(LONG* value) = 0;                                         // 28 N1
  virtual HRESULT put_Number2(LONG value) = 0;                                          // 29 N2
  virtual HRESULT get_Number2(LONG* value) = 0;                                         // 30 N2
  virtual HRESULT put_Number3(LONG value) = 0;                                          // 31 N3
  virtual HRESULT get_Number3(LONG* value) = 0;                                         // 32 N3
  virtual HRESULT put_Rect3(LONG xmin, LONG ymin, LONG xmax, LONG ymax) = 0;            // 33 R3
  virtual HRESULT get_Rect3(LONG* xmin, LONG* ymin, LONG* xmax, LONG* ymax) = 0;        // 34 R3
  virtual HRESULT put_Number4(LONG value) = 0;                                          // 35 N4
  virtual HRESULT get_Number4(LONG* value) = 0;                                         // 36 N4
  virtual HRESULT get_Number5(LONG* value) = 0;                                         // 37 N5
  virtual HRESULT put_Number5(LONG value) = 0;                                          // 38 N5
  virtual HRESULT put_Number6(LONG value) = 0;                                          // 39 N6
  virtual HRESULT get_Number6(LONG* value) = 0;                                         // 40 N6
  virtual HRESULT get_Number7(LONG* value) = 0;                                         // 41 N7
  virtual HRESULT put_Number7(LONG value) = 0;                                          // 42 N7
  virtual HRESULT get_Number8(LONG* value) = 0;                                         // 43 N8
  virtual HRESULT put_Number8(LONG value) = 0;                                          // 44 N8
  virtual HRESULT GetSelectedAddressLine(BSTR* line) = 0;                               // 45
  virtual HRESULT AddPoint1(LONG x, LONG y) = 0;                                        // 46
  virtual HRESULT GetPoint1Count(LONG* count) = 0;                                      // 47
  virtual HRESULT GetPoint1(LONG index, LONG* x, LONG* y) = 0;                          // 48
  virtual HRESULT AddPoint2(LONG x, LONG y) = 0;                                        // 49
  virtual HRESULT GetPoint2Count(LONG* count) = 0;                                      // 50
  virtual HRESULT GetPoint2(LONG index, LONG* x, LONG* y) = 0;                          // 51
  virtual HRESULT GetPoint2Bounds(LONG* xmin, LONG* ymin, LONG* xmax, LONG* ymax) = 0;  // 52
  virtual HRESULT get_Number9(LONG* value) = 0;                                         // 53 N9
  virtual HRESULT put_Number9(LONG value) = 0;                                          // 54 N9
  virtual HRESULT GetLevelInTens(LONG* level) = 0;                                      // 55 N9

 protected:
  ~IZtFindResult() = default;
};

struct IZtFindResult2 : IZtFindResult {
  virtual HRESULT get_Pair3(LONG* first, LONG* second) = 0;                             // 56 P3
  virtual HRESULT put_Pair3(LONG first, LONG second) = 0;                               // 57 P3
  virtual HRESULT get_Pair4(LONG* first, LONG* second) = 0;                             // 58 P4
  virtual HRESULT put_Pair4(LONG first, LONG second) = 0;                               // 59 P4
  virtual HRESULT get_Number10(LONG* value) = 0;                                        // 60 N10
  virtual HRESULT put_Number10(LONG value) = 0;                                         // 61 N10
  virtual HRESULT put_Text6(BSTR text) = 0;                                             // 62 T6
  virtual HRESULT get_Text6(BSTR* text) = 0;                                            // 63 T6
  virtual HRESULT put_Text7(BSTR text) = 0;                                             // 64 T7
  virtual HRESULT get_Text7(BSTR* text) = 0;                                            // 65 T7
  virtual HRESULT put_Text8(BSTR text) = 0;                                             // 66 T8
  virtual HRESULT get_Text8(BSTR* text) = 0;                                            // 67 T8
  virtual HRESULT get_Pair5(LONG* first, LONG* second) = 0;                             // 68 P5
  virtual HRESULT put_Pair5(LONG first, LONG second) = 0;                               // 69 P5
  virtual HRESULT get_Pair6(LONG* first, LONG* second) = 0;                             // 70 P6
  virtual HRESULT put_Pair6(LONG first, LONG second) = 0;                               // 71 P6
  virtual HRESULT get_Pair7(LONG* first, LONG* second) = 0;                             // 72 P7
  virtual HRESULT put_Pair7(LONG first, LONG second) = 0;                               // 73 P7
  virtual HRESULT get_Pair8(LONG* first, LONG* second) = 0;                             // 74 P8
  virtual HRESULT put_Pair8(LONG first, LONG second) = 0;                               // 75 P8
  virtual HRESULT get_Pair9(LONG* first, LONG* second) = 0;                             // 76 P9
  virtual HRESULT put_Pair9(LONG first, LONG second) = 0;                               // 77 P9
  virtual HRESULT put_Text9(BSTR text) = 0;                                             // 78 T9
  virtual HRESULT get_Text9(BSTR* text) = 0;                                            // 79 T9
  virtual HRESULT put_Text10(BSTR text) = 0;                                            // 80 T10
  virtual HRESULT get_Text10(BSTR* text) = 0;                                           // 81 T10
  virtual HRESULT put_Text11(BSTR text) = 0;                                            // 82 T11
  virtual HRESULT get_Text11(BSTR* text) = 0;                                           // 83 T11
  virtual HRESULT put_Text12(BSTR text) = 0;                                            // 84 T12
  virtual HRESULT get_Text12(BSTR* text) = 0;                                           // 85 T12
  virtual HRESULT put_Text13(BSTR text) = 0;                                            // 86 T13
  virtual HRESULT get_Text13(BSTR* text) = 0;                                           // 87 T13
  virtual HRESULT get_Number11(LONG* value) = 0;                                        // 88 N11
  virtual HRESULT put_Number11(LONG value) = 0;                                         // 89 N11
  virtual HRESULT get_Number12(LONG* value) = 0;                                        // 90 N12
  virtual HRESULT put_Number12(LONG value) = 0;                                         // 91 N12
  virtual HRESULT get_Pair10(LONG* first, LONG* second) = 0;                            // 92 P10
  virtual HRESULT put_Pair10(LONG first, LONG second) = 0;                              // 93 P10
  virtual HRESULT put_Pair11(LONG first, LONG second) = 0;                              // 94 P11
  virtual HRESULT get_Pair11(LONG* first, LONG* second) = 0;                            // 95 P11
  virtual HRESULT put_Number13(LONG value) = 0;                                         // 96 N13
  virtual HRESULT get_Number13(LONG* value) = 0;                                        // 97 N13
  virtual HRESULT put_Text14(BSTR text) = 0;                                            // 98 T14
  virtual HRESULT get_Text14(BSTR* text) = 0;                                           // 99 T14
  virtual HRESULT put_Text15(BSTR text) = 0;                                            // 100 T15
  virtual HRESULT get_Text15(BSTR* text) = 0;                                           // 101 T15
  virtual HRESULT put_Text16(BSTR text) = 0;                                            // 102 T16
  virtual HRESULT get_Text16(BSTR* text) = 0;                                           // 103 T16
  virtual HRESULT get_Pair12(LONG* first, LONG* second) = 0;                            // 104 P12
  virtual HRESULT put_Pair12(LONG first, LONG second) = 0;                              // 105 P12
  virtual HRESULT put_Text17(BSTR text) = 0;                                            // 106 T17
  virtual HRESULT get_Text17(BSTR* text) = 0;                                           // 107 T17
  virtual HRESULT put_Text18(BSTR text) = 0;                                            // 108 T18
  virtual HRESULT get_Text18(BSTR* text) = 0;                                           // 109 T18
  virtual HRESULT put_Text19(BSTR text) = 0;                                            // 110 T19
  virtual HRESULT get_Text19(BSTR* text) = 0;                                           // 111 T19
  virtual HRESULT put_Number14(LONG value) = 0;                                         // 112 N14
  virtual HRESULT get_Number14(LONG* value) = 0;                                        // 113 N14
  virtual HRESULT put_Number15(LONG value) = 0;                                         // 114 N15
  virtual HRESULT get_Number15(LONG* value) = 0;                                        // 115 N15
  virtual HRESULT put_Number16(LONG value) = 0;                                         // 116 N16
  virtual HRESULT get_Number16(LONG* value) = 0;                                        // 117 N16

 protected:
  ~IZtFindResult2() = default;
};

struct IZtFindResult3 : IZtFindResult2 {
  virtual HRESULT put_Text20(BSTR text) = 0;                                            // 118 T20
  virtual HRESULT get_Text20(BSTR* text) = 0;                                           // 119 T20
  virtual HRESULT put_Text21(BSTR text) = 0;                                            // 120 T21
  virtual HRESULT get_Text21(BSTR* text) = 0;                                           // 121 T21
  virtual HRESULT put_Text22(BSTR text) = 0;                                            // 122 T22
  virtual HRESULT get_Text22(BSTR* text) = 0;                                           // 123 T22
  virtual HRESULT put_Text23(BSTR text) = 0;                                            // 124 T23
  virtual HRESULT get_Text23(BSTR* text) = 0;                                           // 125 T23
  virtual HRESULT put_Text24(BSTR text) = 0;                                            // 126 T24
  virtual HRESULT get_Text24(BSTR* text) = 0;                                           // 127 T24
  virtual HRESULT put_Number17(LONG value) = 0;                                         // 128 N17
  virtual HRESULT get_Number17(LONG* value) = 0;                                        // 129 N17
  virtual HRESULT put_Number18(LONG value) = 0;                                         // 130 N18
  virtual HRESULT get_Number18(LONG* value) = 0;                                        // 131 N18
  virtual HRESULT put_Number19(LONG value) = 0;                                         // 132 N19
  virtual HRESULT get_Number19(LONG* value) = 0;                                        // 133 N19
  virtual HRESULT put_Text25(BSTR text) = 0;                                            // 134 T25
  virtual HRESULT get_Text25(BSTR* text) = 0;                                           // 135 T25
  virtual HRESULT put_Text26(BSTR text) = 0;                                            // 136 T26
  virtual HRESULT get_Text26(BSTR* text) = 0;                                           // 137 T26
  virtual HRESULT put_Text27(BSTR text) = 0;                                            // 138 T27
  virtual HRESULT get_Text27(BSTR* text) = 0;                                           // 139 T27
  virtual HRESULT put_Text28(BSTR text) = 0;                                            // 140 T28
  virtual HRESULT get_Text28(BSTR* text) = 0;                                           // 141 T28
  virtual HRESULT put_Text29(BSTR text) = 0;                                            // 142 T29
  virtual HRESULT get_Text29(BSTR* text) = 0;                                           // 143 T29
  virtual HRESULT put_Text30(BSTR text) = 0;                                            // 144 T30
  virtual HRESULT get_Text30(BSTR* text) = 0;                                           // 145 T30
  virtual HRESULT IsValid() = 0;                                                        // 146
  virtual HRESULT GetDisplayName(BSTR* name) = 0;                                       // 147 T9,
  virtual HRESULT put_LatLonFormat(LONG format) = 0;                                    // 148 N20:
  virtual HRESULT get_LatLonFormat(LONG* format) = 0;                                   // 149 N20
  virtual HRESULT put_Text31(BSTR text) = 0;                                            // 150 T31
  virtual HRESULT get_Text31(BSTR* text) = 0;                                           // 151 T31
  virtual HRESULT put_Text32(BSTR text) = 0;                                            // 152 T32
  virtual HRESULT get_Text32(BSTR* text) = 0;                                           // 153 T32
  virtual HRESULT put_Text33(BSTR text) = 0;                                            // 154 T33
  virtual HRESULT get_Text33(BSTR* text) = 0;                                           // 155 T33
  virtual HRESULT put_Text34(BSTR text) = 0;                                            // 156 T34
  virtual HRESULT get_Text34(BSTR* text) = 0;                                           // 157 T34
  virtual HRESULT put_Number21(LONG value) = 0;                                         // 158 N21
  virtual HRESULT get_Number21(LONG* value) = 0;                                        // 159 N21

 protected:
  ~IZtFindResult3() = default;
};

class CZtFindResult final : public platform::com::ComObject<IZtFindResult3> {
 public:
  explicit CZtFindResult(IUnknown* outer);
  ~CZtFindResult() override;

  // The factory's create function.
  static HRESULT Create(IUnknown* outer, REFIID iid, void** out);

  HRESULT AddAddressLine(BSTR line) override;
  HRESULT GetAddressLine(LONG index, BSTR* line) override;
  HRESULT GetAddressLineCount(LONG* count) override;
  HRESULT AddListText(BSTR text) override;
  HRESULT GetListTextCount(LONG* count) override;
  HRESULT GetListText(LONG index, BSTR* text) override;
  HRESULT put_Text1(BSTR text) override;
  HRESULT get_Text1(BSTR* text) override;
  HRESULT put_Text2(BSTR text) override;
  HRESULT get_Text2(BSTR* text) override;
  HRESULT put_Text3(BSTR text) override;
  HRESULT get_Text3(BSTR* text) override;
  HRESULT put_Text4(BSTR text) override;
  HRESULT get_Text4(BSTR* text) override;
  HRESULT put_Text5(BSTR text) override;
  HRESULT get_Text5(BSTR* text) override;
  HRESULT put_Rect1(LONG xmin, LONG ymin, LONG xmax, LONG ymax) override;
  HRESULT get_Rect1(LONG* xmin, LONG* ymin, LONG* xmax, LONG* ymax) override;
  HRESULT put_Rect2(LONG xmin, LONG ymin, LONG xmax, LONG ymax) override;
  HRESULT get_Rect2(LONG* xmin, LONG* ymin, LONG* xmax, LONG* ymax) override;
  HRESULT put_Pair1(LONG first, LONG second) override;
  HRESULT get_Pair1(LONG* first, LONG* second) override;
  HRESULT put_Pair2(LONG first, LONG second) override;
  HRESULT get_Pair2(LONG* first, LONG* second) override;
  HRESULT put_Number1(LONG value) override;
  HRESULT get_Number1(LONG* value) override;
  HRESULT put_Number2(LONG value) override;
  HRESULT get_Number2(LONG* value) override;
  HRESULT put_Number3(LONG value) override;
  HRESULT get_Number3(LONG* value) override;
  HRESULT put_Rect3(LONG xmin, LONG ymin, LONG xmax, LONG ymax) override;
  HRESULT get_Rect3(LONG* xmin, LONG* ymin, LONG* xmax, LONG* ymax) override;
  HRESULT put_Number4(LONG value) override;
  HRESULT get_Number4(LONG* value) override;
  HRESULT get_Number5(LONG* value) override;
  HRESULT put_Number5(LONG value) override;
  HRESULT put_Number6(LONG value) override;
  HRESULT get_Number6(LONG* value) override;
  HRESULT get_Number7(LONG* value) override;
  HRESULT put_Number7(LONG value) override;
  HRESULT get_Number8(LONG* value) override;
  HRESULT put_Number8(LONG value) override;
  HRESULT GetSelectedAddressLine(BSTR* line) override;
  HRESULT AddPoint1(LONG x, LONG y) override;
  HRESULT GetPoint1Count(LONG* count) override;
  HRESULT GetPoint1(LONG index, LONG* x, LONG* y) override;
  HRESULT AddPoint2(LONG x, LONG y) override;
  HRESULT GetPoint2Count(LONG* count) override;
  HRESULT GetPoint2(LONG index, LONG* x, LONG* y) override;
  HRESULT GetPoint2Bounds(LONG* xmin, LONG* ymin, LONG* xmax, LONG* ymax) override;
  HRESULT get_Number9(LONG* value) override;
  HRESULT put_Number9(LONG value) override;
  HRESULT GetLevelInTens(LONG* level) override;
  HRESULT get_Pair3(LONG* first, LONG* second) override;
  HRESULT put_Pair3(LONG first, LONG second) override;
  HRESULT get_Pair4(LONG* first, LONG* second) override;
  HRESULT put_Pair4(LONG first, LONG second) override;
  HRESULT get_Number10(LONG* value) override;
  HRESULT put_Number10(LONG value) override;
  HRESULT put_Text6(BSTR text) override;
  HRESULT get_Text6(BSTR* text) override;
  HRESULT put_Text7(BSTR text) override;
  HRESULT get_Text7(BSTR* text) override;
  HRESULT put_Text8(BSTR text) override;
  HRESULT get_Text8(BSTR* text) override;
  HRESULT get_Pair5(LONG* first, LONG* second) override;
  HRESULT put_Pair5(LONG first, LONG second) override;
  HRESULT get_Pair6(LONG* first, LONG* second) override;
  HRESULT put_Pair6(LONG first, LONG second) override;
  HRESULT get_Pair7(LONG* first, LONG* second) override;
  HRESULT put_Pair7(LONG first, LONG second) override;
  HRESULT get_Pair8(LONG* first, LONG* second) override;
  HRESULT put_Pair8(LONG first, LONG second) override;
  HRESULT get_Pair9(LONG* first, LONG* second) override;
  HRESULT put_Pair9(LONG first, LONG second) override;
  HRESULT put_Text9(BSTR text) override;
  HRESULT get_Text9(BSTR* text) override;
  HRESULT put_Text10(BSTR text) override;
  HRESULT get_Text10(BSTR* text) override;
  HRESULT put_Text11(BSTR text) override;
  HRESULT get_Text11(BSTR* text) override;
  HRESULT put_Text12(BSTR text) override;
  HRESULT get_Text12(BSTR* text) override;
  HRESULT put_Text13(BSTR text) override;
  HRESULT get_Text13(BSTR* text) override;
  HRESULT get_Number11(LONG* value) override;
  HRESULT put_Number11(LONG value) override;
  HRESULT get_Number12(LONG* value) override;
  HRESULT put_Number12(LONG value) override;
  HRESULT get_Pair10(LONG* first, LONG* second) override;
  HRESULT put_Pair10(LONG first, LONG second) override;
  HRESULT put_Pair11(LONG first, LONG second) override;
  HRESULT get_Pair11(LONG* first, LONG* second) override;
  HRESULT put_Number13(LONG value) override;
  HRESULT get_Number13(LONG* value) override;
  HRESULT put_Text14(BSTR text) override;
  HRESULT get_Text14(BSTR* text) override;
  HRESULT put_Text15(BSTR text) override;
  HRESULT get_Text15(BSTR* text) override;
  HRESULT put_Text16(BSTR text) override;
  HRESULT get_Text16(BSTR* text) override;
  HRESULT get_Pair12(LONG* first, LONG* second) override;
  HRESULT put_Pair12(LONG first, LONG second) override;
  HRESULT put_Text17(BSTR text) override;
  HRESULT get_Text17(BSTR* text) override;
  HRESULT put_Text18(BSTR text) override;
  HRESULT get_Text18(BSTR* text) override;
  HRESULT put_Text19(BSTR text) override;
  HRESULT get_Text19(BSTR* text) override;
  HRESULT put_Number14(LONG value) override;
  HRESULT get_Number14(LONG* value) override;
  HRESULT put_Number15(LONG value) override;
  HRESULT get_Number15(LONG* value) override;
  HRESULT put_Number16(LONG value) override;
  HRESULT get_Number16(LONG* value) override;
  HRESULT put_Text20(BSTR text) override;
  HRESULT get_Text20(BSTR* text) override;
  HRESULT put_Text21(BSTR text) override;
  HRESULT get_Text21(BSTR* text) override;
  HRESULT put_Text22(BSTR text) override;
  HRESULT get_Text22(BSTR* text) override;
  HRESULT put_Text23(BSTR text) override;
  HRESULT get_Text23(BSTR* text) override;
  HRESULT put_Text24(BSTR text) override;
  HRESULT get_Text24(BSTR* text) override;
  HRESULT put_Number17(LONG value) override;
  HRESULT get_Number17(LONG* value) override;
  HRESULT put_Number18(LONG value) override;
  HRESULT get_Number18(LONG* value) override;
  HRESULT put_Number19(LONG value) override;
  HRESULT get_Number19(LONG* value) override;
  HRESULT put_Text25(BSTR text) override;
  HRESULT get_Text25(BSTR* text) override;
  HRESULT put_Text26(BSTR text) override;
  HRESULT get_Text26(BSTR* text) override;
  HRESULT put_Text27(BSTR text) override;
  HRESULT get_Text27(BSTR* text) override;
  HRESULT put_Text28(BSTR text) override;
  HRESULT get_Text28(BSTR* text) override;
  HRESULT put_Text29(BSTR text) override;
  HRESULT get_Text29(BSTR* text) override;
  HRESULT put_Text30(BSTR text) override;
  HRESULT get_Text30(BSTR* text) override;
  HRESULT IsValid() override;
  HRESULT GetDisplayName(BSTR* name) override;
  HRESULT put_LatLonFormat(LONG format) override;
  HRESULT get_LatLonFormat(LONG* format) override;
  HRESULT put_Text31(BSTR text) override;
  HRESULT get_Text31(BSTR* text) override;
  HRESULT put_Text32(BSTR text) override;
  HRESULT get_Text32(BSTR* text) override;
  HRESULT put_Text33(BSTR text) override;
  HRESULT get_Text33(BSTR* text) override;
  HRESULT put_Text34(BSTR text) override;
  HRESULT get_Text34(BSTR* text) override;
  HRESULT put_Number21(LONG value) override;
  HRESULT get_Number21(LONG* value) override;

 protected:
  IUnknown* Find(REFIID iid) override;

 private:
  struct Point {
    LONG x = 0;
    LONG y = 0;
  };

  HRESULT PutText(int n, BSTR text);
  HRESULT GetText(int n, BSTR* out) const;
  HRESULT PutNumber(int n, LONG value);
  HRESULT GetNumber(int n, LONG* out) const;
  HRESULT PutPair(int n, LONG first, LONG second);
  // `strict`: E_FAIL while both numbers are 0.
  HRESULT GetPair(int n, LONG* first, LONG* second, bool strict) const;
  HRESULT PutRect(int n, LONG xmin, LONG ymin, LONG xmax, LONG ymax);
  // `strict`: E_FAIL while all four numbers are 0.
  HRESULT GetRect(int n, LONG* xmin, LONG* ymin, LONG* xmax, LONG* ymax, bool strict) const;
  static HRESULT GetLine(const std::vector<std::string>& list, LONG index, BSTR* out);
  static HRESULT GetPoint(const std::vector<Point>& list, LONG index, LONG* x, LONG* y);
  static HRESULT Count(std::size_t size, LONG* out);

  std::vector<std::string> lines_;  // list A
  std::vector<std::string> texts_;  // list B
  std::array<std::string, 34> t_;
  std::array<LONG, 21> n_{};
  std::array<std::array<LONG, 2>, 12> p_{};
  std::array<std::array<LONG, 4>, 3> r_{};
  std::vector<Point> points1_;
  std::vector<Point> points2_;
};
