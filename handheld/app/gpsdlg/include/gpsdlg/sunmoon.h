// The Sun/Moon dialog: for a date, a place and a time zone, the times of
// sunrise, sunset, moonrise and moonset, the moon's phase name, its lit
// percentage with its trend, and a picture of the phase.
#pragma once

#include <cstdint>

#include "coords/geopoint.h"
#include "platform/ui.h"

namespace qarnhh {

// The dialog's record: allocated when the dialog opens if missing, freed by
// OK and at GPS shut-down (SunMoonRelease).
struct SunMoonRecord {
  std::uint8_t behindGmt;  // 1 when the zone lies west of Greenwich
  std::uint8_t daylight;
  geoPoint position;
  std::uint16_t day;
  std::uint16_t month;
  std::uint16_t year;
  std::int32_t zone;  // hours, 0 to 12
};

// Where the dialog starts when it has no position of its own.
inline constexpr double kSunMoonDefaultLatitude = 43.48;
inline constexpr double kSunMoonDefaultLongitude = -70.09;

// The record, null while none exists.
SunMoonRecord* SunMoonRecordGet();
// Frees the record (GPS shut-down calls it too).
void SunMoonRelease();
// The open dialog, null while it is closed.
HWND SunMoonDialogWindow();

// The zone of the GPS settings, null while there are none. Until the GPS
// link keeps settings, there are none.
using SunMoonSettingsZoneFn = const std::int32_t* (*)();
void SunMoonSetSettingsZone(SunMoonSettingsZoneFn fn);

BOOL SunMoonDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs the dialog modally over `owner`; its result.
INT_PTR SunMoonDialogRun(HWND owner);

// Fills the record: the default position, today's date in UTC, the flags
// (daylight time from the system's time-zone information) and the zone.
// 0 when the record is missing.
std::int32_t SunMoonInit(SunMoonRecord* record);
// Zone field and the two check boxes from the record.
void SunMoonShowZone(HWND dialog);
// Computes and shows every result; the signed illumination (0 without a
// record).
double SunMoonCompute(HWND dialog);
// "%02ld:%02ld", or "--:--" when the hour is negative.
void SunMoonShowTime(HWND field, std::int32_t hour, std::int32_t minute);
// The phase picture for a signed illumination.
void SunMoonShowPhasePicture(HWND dialog, double illumination);
// The bitmap of a truncated signed illumination (135-142).
std::int32_t SunMoonPhaseBitmap(std::int32_t v);
// The time zone the ephemeris takes: hours to add to local clock time to
// get Universal Time.
double SunMoonZoneHours(const SunMoonRecord& record);
// Steps the zone field up (direction > 0) or down; beeps at 12 and 0.
// 1 when the zone changed.
std::int32_t ZoneStep(HWND field, std::int32_t direction);

}  // namespace qarnhh
