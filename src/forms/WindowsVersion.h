#pragma once
// The version of the running Windows, read in a way an application manifest cannot
// change: GetVersionEx answers with the newest version the manifest declares support for,
// RtlGetVersion with the true one.

#include <windows.h>

#include <optional>

namespace Forms {

// The system's version record (platform, major, minor, build, service pack text), or
// nothing when neither call answers.
std::optional<OSVERSIONINFOW> WindowsVersion();

} // namespace Forms
