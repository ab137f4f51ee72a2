// What the program says about itself: in the log's system report, on the
// splash and about windows, and to the crash-report and build-check services.
#pragma once

constexpr const char* kQvVersionText = "2.00";
// The platform target, as the build line and the services name it.
constexpr const char* kQvTargetText = "L64";
constexpr int kQvBuildNumber = 13647;
constexpr const char* kQvBuildDate = "Wed Sep 12 09:26:15 2012";
