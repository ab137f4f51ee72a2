// What the program says about itself: in the log's system report, on the
// splash and about windows, and to the crash-report and build-check services.
#pragma once

constexpr const char* kQvVersionText = "2.00";
// The platform target, as the build line and the services name it.
constexpr const char* kQvTargetText = "L64";
constexpr int kQvBuildNumber = 13647;

#include <string>

// When this build was made, in the C locale's asctime form ("Wed Sep 12
// 09:26:15 2012"), from the compiler's date and time of the build.
std::string QvBuildDate();
// The same form from the compiler's two texts: date "Sep 12 2012" (the day
// padded with a blank), time "09:26:15". Empty when they are not in that form.
std::string QvBuildDateFrom(const char* date, const char* time);
