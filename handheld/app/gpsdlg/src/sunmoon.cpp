// The Sun/Moon dialog. The astronomy lives in coords/ephemeris.h; this file
// keeps the dialog's record and turns it into the ephemeris' arguments and
// the results into texts and a picture.
#include "gpsdlg/sunmoon.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "coords/ephemeris.h"
#include "coords/units.h"
#include "coordsdlg/coordsdlg.h"
#include "helpers/dialogs.h"
#include "platform/datepick.h"
#include "platform/sound.h"
#include "platform/systemtime.h"
#include "prefs/prefs.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "shell/help.h"

namespace qarnhh {

namespace {

// Shows rise and set times of sun and moon and the moon's phase for a date, place and time zone
// kept in one global record. Opening the dialog fills the record with defaults; each control
// handler then changes its part of the record and calls Recompute, which rewrites the result texts
// and the picture. The record lives from opening until OK, and code that uses it must allow for
// null, because its allocation may fail. The moon bitmap is held separately, until it is replaced
// or the window is destroyed.
constexpr int kHelpTopic = 11;
constexpr DWORD kTimeZoneIdDaylight = 2;

SunMoonRecord* g_record = nullptr;
HWND g_dialog = nullptr;
HBITMAP g_picture = nullptr;  // the static shows it but does not own it
// Optional source of the zone setting; while it is null, SunMoonInit uses 5.
SunMoonSettingsZoneFn g_settingsZone = nullptr;

std::u16string Widen(const char* text) {
  std::u16string out;
  for (const char* p = text; *p; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  return out;
}

void SetText(HWND dialog, int id, const std::u16string& text) { SetDlgItemTextW(dialog, id, text.c_str()); }

void ShowPosition(HWND dialog, double latitude, double longitude) {
  ComboSetPosition(GetDlgItem(dialog, IDC_SUNMOON_COORDS), latitude, longitude, PrefGetFormat());
}

void ShowDate(HWND dialog) {
  if (!g_record) return;
  SYSTEMTIME date{};
  date.wYear = g_record->year;
  date.wMonth = g_record->month;
  date.wDay = g_record->day;
  SendDlgItemMessageW(dialog, IDC_SUNMOON_DATE, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&date));
}

// SunMoonCompute returns the signed illumination, which then selects the picture. Without a record
// it returns 0 and leaves the texts alone, so the new moon picture is shown.
void Recompute(HWND dialog) { SunMoonShowPhasePicture(dialog, SunMoonCompute(dialog)); }

void Open(HWND dialog) {
  DialogMakeFullScreen(dialog);
  g_dialog = dialog;
  if (!g_record) g_record = new (std::nothrow) SunMoonRecord{};
  // The dialog stays open after this message, which is why the later handlers test the record
  // themselves.
  if (!g_record) {
    MessageBoxW(dialog, u"Error creating Sun Moon form", u"ERROR", MB_ICONEXCLAMATION);
    return;
  }
  // The record must be filled before the calls below, which copy it to the controls and compute
  // from it.
  SunMoonInit(g_record);
  ShowPosition(dialog, kSunMoonDefaultLatitude, kSunMoonDefaultLongitude);
  ShowDate(dialog);
  SunMoonShowZone(dialog);
  Recompute(dialog);
}

// Frees the record but not the bitmap, which WM_DESTROY deletes.
void Close(HWND dialog) {
  SunMoonRelease();
  EndDialog(dialog, 1);
  g_dialog = nullptr;
}

// "Coords:": the coordinates entry dialog starts at the fix while there is
// one, else at the default position.
void EnterPosition(HWND dialog) {
  double latitude = kSunMoonDefaultLatitude, longitude = kSunMoonDefaultLongitude;
  if (GpsHasFix() && g_gpsState) {
    latitude = g_gpsState->latitude;
    longitude = g_gpsState->longitude;
  }
  // The start position has to be handed over before the entry dialog is run.
  CoordsSetInitial(latitude, longitude, PrefGetFormat());
  // Leaving the entry dialog by anything but OK keeps the old position and results.
  if (DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_COORDS), dialog, &CoordsDialogProc, 0) != IDOK) return;
  CoordsFormatText(nullptr, &latitude, &longitude);
  if (!g_record) return;
  DegreesToGeoPoint(latitude, longitude, &g_record->position);
  ShowPosition(dialog, latitude, longitude);
  Recompute(dialog);
}

// The number at the start of a field's text (at most two characters); a
// text that holds no number reads as 0.
std::int32_t ReadZone(HWND field) {
  // Room for two characters and the terminator: "7" reads as 7 and "-5" as -5.
  char16_t text[3] = {};
  GetWindowTextW(field, text, 3);
  const char16_t* p = text;
  bool negative = false;
  if (*p == u'-') {
    negative = true;
    ++p;
  }
  std::int32_t value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) value = value * 10 + (*p - u'0');
  return negative ? -value : value;
}


void OnZoneScroll(HWND dialog, WORD code) {
  std::int32_t direction = 0;
  if (code == SB_LINEUP || code == SB_PAGEUP || code == SB_TOP) direction = 1;
  if (code == SB_LINEDOWN || code == SB_PAGEDOWN || code == SB_BOTTOM) direction = -1;
  // Other scroll codes, such as thumb movement or the end of scrolling, change nothing.
  if (direction == 0) return;
  HWND field = GetDlgItem(dialog, IDC_SUNMOON_ZONE);
  if (!ZoneStep(field, direction)) return;
  // ZoneStep changes only the field's text, so the record is read back from there. At a limit
  // ZoneStep returns 0 and neither the record nor the results are touched.
  if (g_record) g_record->zone = ReadZone(field);
  Recompute(dialog);
}

}  // namespace

SunMoonRecord* SunMoonRecordGet() { return g_record; }

void SunMoonRelease() {
  delete g_record;
  g_record = nullptr;
}

HWND SunMoonDialogWindow() { return g_dialog; }

void SunMoonSetSettingsZone(SunMoonSettingsZoneFn fn) { g_settingsZone = fn; }

// Fills the whole starting state and returns 0 only for a null record. The date is taken from UTC,
// not from local time.
std::int32_t SunMoonInit(SunMoonRecord* record) {
  if (!record) return 0;
  DegreesToGeoPoint(kSunMoonDefaultLatitude, kSunMoonDefaultLongitude, &record->position);
  SYSTEMTIME now{};
  GetSystemTime(&now);
  record->day = now.wDay;
  record->month = now.wMonth;
  record->year = now.wYear;
  record->daylight = 0;
  record->behindGmt = 1;
  TIME_ZONE_INFORMATION info{};
  if (GetTimeZoneInformation(&info) == kTimeZoneIdDaylight) record->daylight = 1;
  const std::int32_t* settings = g_settingsZone ? g_settingsZone() : nullptr;
  // The setting is an offset from 5: a setting of 2 gives zone 7, and 0 gives the same 5 as having
  // no setting. The start direction is behind GMT.
  record->zone = settings ? *settings + 5 : 5;
  return 1;
}

void SunMoonShowZone(HWND dialog) {
  if (!g_record) return;
  SetText(dialog, IDC_SUNMOON_ZONE, Widen(std::to_string(g_record->zone).c_str()));
  CheckDlgButton(dialog, IDC_SUNMOON_DST, g_record->daylight ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_SUNMOON_BEHIND, g_record->behindGmt ? BST_CHECKED : BST_UNCHECKED);
}

// Positive results mean hours behind GMT. Daylight time takes one hour off in either direction:
// zone 5 behind becomes 4, and zone 3 ahead goes from -3 to -4.
double SunMoonZoneHours(const SunMoonRecord& record) {
  const double zone = record.behindGmt ? record.zone : -record.zone;
  return record.daylight ? zone - 1 : zone;
}

double SunMoonCompute(HWND dialog) {
  if (!g_record) return 0.0;
  const double zone = SunMoonZoneHours(*g_record);
  double latitude = 0, longitude = 0;
  GeoPointToDegrees(g_record->position, &latitude, &longitude);
  // The same day number feeds the sun, moon and phase calculations, so all results belong to one
  // date.
  const double jd = JulianDay(static_cast<std::int16_t>(g_record->year), static_cast<std::int16_t>(g_record->month),
                              static_cast<std::int16_t>(g_record->day), 0);
  const RiseSetEvents sun = SunRiseSet(latitude, longitude, jd, zone);
  const RiseSetEvents moon = MoonRiseSet(latitude, longitude, jd, zone);
  SunMoonShowTime(GetDlgItem(dialog, IDC_SUNMOON_SUNRISE), sun.rise_hour, sun.rise_minute);
  SunMoonShowTime(GetDlgItem(dialog, IDC_SUNMOON_SUNSET), sun.set_hour, sun.set_minute);
  SunMoonShowTime(GetDlgItem(dialog, IDC_SUNMOON_MOONRISE), moon.rise_hour, moon.rise_minute);
  SunMoonShowTime(GetDlgItem(dialog, IDC_SUNMOON_MOONSET), moon.set_hour, moon.set_minute);
  // The size is the lit percentage and the sign the direction: negative while the lit part
  // shrinks.
  double x = MoonPhase(jd).illumination;
  // Must come before the conversion to long below, which is undefined for NaN.
  if (!std::isfinite(x)) x = 0.0;
  SetDlgItemTextW(dialog, IDC_SUNMOON_PHASE, MoonPhaseName(x));
  // The sign is dropped and the value rounded to the nearest whole: -49.6 becomes 50.1 and shows
  // "50%", with the trend "Decreasing".
  const long p = static_cast<long>(std::trunc(std::fmin(std::fabs(x), 100.0) + 0.5));
  char percent[16];
  std::snprintf(percent, sizeof percent, "%ld%%", p);
  SetText(dialog, IDC_SUNMOON_PERCENT, Widen(percent));
  const char16_t* trend = u" ";
  // Tested on the rounded number, so 99.7 shows "100%" and no trend.
  if (p != 0 && p != 100) trend = x < 0 ? u"Decreasing" : u"Increasing";
  SetDlgItemTextW(dialog, IDC_SUNMOON_TREND, trend);
  return x;
}

// A negative hour stands for no event that day and shows dashes, whatever the minute is. Hour 7
// and minute 5 show "07:05".
void SunMoonShowTime(HWND field, std::int32_t hour, std::int32_t minute) {
  char text[32];
  if (hour < 0) {
    std::snprintf(text, sizeof text, "--:--");
  } else {
    std::snprintf(text, sizeof text, "%02ld:%02ld", static_cast<long>(hour), static_cast<long>(minute));
  }
  SetWindowTextW(field, Widen(text).c_str());
}

// Positive values are the waxing half and negative ones the waning half; new and full moon take
// both signs.
std::int32_t SunMoonPhaseBitmap(std::int32_t v) {
  if (v >= -9 && v <= 9) return IDB_MOON_NEW;
  if (v >= 10 && v <= 39) return IDB_MOON_WAXING_CRESCENT;
  if (v >= 40 && v <= 60) return IDB_MOON_FIRST_QUARTER;
  if (v >= 61 && v <= 89) return IDB_MOON_WAXING_GIBBOUS;
  if (v >= 90 || v <= -90) return IDB_MOON_FULL;
  // The order of these tests matters, as each relies on the ones above. -75 gets past the full
  // moon test and stops here; -20 fails them all and falls through to the waning crescent.
  if (v <= -61) return IDB_MOON_WANING_GIBBOUS;
  if (v <= -40) return IDB_MOON_LAST_QUARTER;
  return IDB_MOON_WANING_CRESCENT;
}

void SunMoonShowPhasePicture(HWND dialog, double illumination) {
  const double clamped = std::isfinite(illumination) ? std::fmax(-100.0, std::fmin(100.0, illumination)) : 0.0;
  // The cast cuts towards zero while the percent text rounds, so 39.9 still picks the waxing
  // crescent beside a text of "40%".
  const std::int32_t id = SunMoonPhaseBitmap(static_cast<std::int32_t>(clamped));
  HBITMAP bitmap = LoadBitmapW(QarnHHInstance(), MAKEINTRESOURCE(id));
  // If loading fails, the picture shown so far stays in place and stays owned here.
  if (!bitmap) return;
  SendDlgItemMessageW(dialog, IDC_SUNMOON_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  // Deleted only after the static has received the new bitmap, so it is not left showing a deleted
  // one.
  if (g_picture) DeleteObject(g_picture);
  g_picture = bitmap;
}

// Steps within 0 to 12; the behind-GMT box supplies the direction, so no minus sign is needed. Up
// from 12 or down from 0 beeps, leaves the text and returns 0.
std::int32_t ZoneStep(HWND field, std::int32_t direction) {
  const std::int32_t value = ReadZone(field);
  std::int32_t next = value;
  if (direction > 0 && value < 12) next = value + 1;
  if (direction < 0 && value >= 1) next = value - 1;
  if (next == value) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  SetWindowTextW(field, Widen(std::to_string(next).c_str()).c_str());
  return 1;
}

BOOL SunMoonDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      Open(dialog);
      return TRUE;
    case WM_NOTIFY: {
      const auto* change = reinterpret_cast<const NMDATETIMECHANGE*>(lParam);
      // The header is checked first because only this notification carries the date fields read
      // below; other controls send WM_NOTIFY with different structures.
      if (!change || change->nmhdr.code != DTN_DATETIMECHANGE || change->nmhdr.idFrom != IDC_SUNMOON_DATE) {
        return FALSE;
      }
      if (g_record) {
        g_record->day = change->st.wDay;
        g_record->month = change->st.wMonth;
        g_record->year = change->st.wYear;
      }
      Recompute(dialog);
      return TRUE;
    }
    case WM_VSCROLL:
      // For a scroll bar control, lParam is its window handle, which tells this one from other
      // scroll sources.
      if (reinterpret_cast<HWND>(lParam) != GetDlgItem(dialog, IDC_SUNMOON_ZONE_SCROLL)) return FALSE;
      OnZoneScroll(dialog, LOWORD(wParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          Close(dialog);
          return TRUE;
        case IDC_SUNMOON_DST:
          if (g_record) g_record->daylight = IsDlgButtonChecked(dialog, IDC_SUNMOON_DST) == BST_CHECKED ? 1 : 0;
          Recompute(dialog);
          return TRUE;
        case IDC_SUNMOON_BEHIND:
          if (g_record) g_record->behindGmt = IsDlgButtonChecked(dialog, IDC_SUNMOON_BEHIND) == BST_CHECKED ? 1 : 0;
          Recompute(dialog);
          return TRUE;
        case IDC_SUNMOON_COORDS:
          EnterPosition(dialog);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_HELP:
      ShowHelpTopic(dialog, kHelpTopic);
      return TRUE;
    case WM_DESTROY:
      // The last bitmap is freed with the window. Resetting the handle keeps the next opening from
      // deleting it a second time.
      if (g_picture) {
        DeleteObject(g_picture);
        g_picture = nullptr;
      }
      if (g_dialog == dialog) g_dialog = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

// Blocks until the dialog closes and returns 1 after OK.
INT_PTR SunMoonDialogRun(HWND owner) {
  return DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_SUNMOON), owner, &SunMoonDialogProc, 0);
}

}  // namespace qarnhh
