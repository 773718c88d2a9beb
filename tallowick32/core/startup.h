#pragma once
// The Comments window's options and position in the per-user settings store.
#include <QString>

namespace tallowick {

inline constexpr const char* kAppName = "Tallowick95";
inline constexpr const char* kSection = "StartUp";
inline constexpr const char* kKeyFeed = "Carriage Return";
inline constexpr const char* kKeyBlank = "Blank Lines";
inline constexpr const char* kKeyLength = "Length";
inline constexpr const char* kKeyStay = "Stay On Line";
inline constexpr const char* kKeyLeft = "Left";
inline constexpr const char* kKeyTop = "Top";

// The option fields as texts, and the check box value (0 clear, 1 set, 2 greyed). The initial
// values are the window's own, shown only where a setting cannot be read.
struct StartUpValues {
    QString carriageReturn = QStringLiteral("1");
    QString blankLines = QStringLiteral("2");
    QString length = QStringLiteral("400");
    int stayOnLine = 0;
};

// Reads the four options, each on its own: a step that fails leaves that value as it was.
// Missing keys give the first-start values "0", "1", "300" and 1.
StartUpValues readStartUpValues(StartUpValues values = {});

// A stored check box value: the text read as a count; only 0, 1 and 2 are values a check box can
// take (false otherwise).
bool readStayValue(const QString& stored, int* value);

// The stored texts of "Left" and "Top" ("" when missing).
struct StoredPosition {
    QString left;
    QString top;
};
StoredPosition readStoredPosition();

// One coordinate of the window, in twips: the centred one for an empty text; 0 for a text that is
// not a number or lies outside 0..limit; otherwise the stored number.
double placeCoordinate(const QString& stored, double limit, double centred);

// Writes the six keys in order; raises the store's VbError at the first that cannot be written.
void saveStartUp(const StartUpValues& values, long long leftTwips, long long topTwips);

} // namespace tallowick
