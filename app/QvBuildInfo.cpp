/*
 * Parses the compiler's date and time texts into a calendar time, works out the weekday they lack
 * and formats the result; text that does not parse gives an empty string.
 */
#include "app/QvBuildInfo.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "scene/QvSceneLog.h"

std::string QvBuildDateFrom(const char* date, const char* time) {
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  char month[4] = {};
  std::tm t{};
  if (!date || !time || std::sscanf(date, "%3s %d %d", month, &t.tm_mday, &t.tm_year) != 3 ||
      std::sscanf(time, "%d:%d:%d", &t.tm_hour, &t.tm_min, &t.tm_sec) != 3) {
    return std::string();
  }
  const char* found = std::strlen(month) == 3 ? std::strstr(kMonths, month) : nullptr;
  // Only whole names count: "Sep" sits at offset 24 and gives month 8, while "anF" matches at 1
  // and is refused.
  if (!found || (found - kMonths) % 3 != 0) return std::string();
  t.tm_mon = static_cast<int>(found - kMonths) / 3;
  t.tm_year -= 1900;
  // The weekday from the calendar date alone: no time zone enters.
  std::tm day = t;
  // Noon never converts to -1, so -1 can only mean failure.
  day.tm_hour = 12;
  day.tm_min = day.tm_sec = 0;
  if (timegm(&day) == static_cast<std::time_t>(-1)) return std::string();
  t.tm_wday = day.tm_wday;
  return QvAsctimeText(t);
}

std::string QvBuildDate() { return QvBuildDateFrom(__DATE__, __TIME__); }
