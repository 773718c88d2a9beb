#pragma once
// The library's version (its version resource: file version 1.1.0.0, shown as "1.01").
#include <QString>

namespace pendrel {

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 1;
constexpr int kVersionRevision = 0;

// Major, ".", minor with at least two digits, ".", revision with at least four: 1.1.0 gives
// "1.01.0000", 2.5.12 gives "2.05.0012".
QString versionText(int major, int minor, int revision);
QString versionText(); // of this library

} // namespace pendrel
