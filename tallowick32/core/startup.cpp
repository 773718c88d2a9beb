/*
 * Reads and writes the Comments window's options and position in the settings store, under one
 * application name and one section. Each read runs on its own, so a key that cannot be read keeps
 * the value the caller passed in. The stay value is used only when it is a value a check box can
 * take. Writes go in a fixed order and let the store's first error reach the caller.
 */
#include "tallowick32/core/startup.h"

#include "platform/core/settings.h"
#include "platform/core/vbconv.h"
#include "tallowick32/core/block.h"

#include <exception>

namespace tallowick {

namespace {
QString get(const char* key, const char* defaultValue) {
    return vb::GetSetting(QString::fromLatin1(kAppName), QString::fromLatin1(kSection),
                          QString::fromLatin1(key), QString::fromLatin1(defaultValue));
}
void save(const char* key, const QString& value) {
    // An empty field is stored as an empty value: a null text would delete the key instead.
    vb::SaveSetting(QString::fromLatin1(kAppName), QString::fromLatin1(kSection), QString::fromLatin1(key),
                    value.isNull() ? QStringLiteral("") : value);
}
// One reading step on its own: a key that cannot be read leaves `target` as it was.
void readInto(QString* target, const char* key, const char* defaultValue) {
    try {
        *target = get(key, defaultValue);
    } catch (const std::exception&) {
    }
}
} // namespace

bool readStayValue(const QString& stored, int* value) {
    // The text is read as a count capped at 32767, so "5" or "40000" is refused, and "2.5" halves
    // to even and gives 2. On refusal `*value` is left untouched.
    const int v = readCount(stored, 32767);
    if (v < 0 || v > 2)
        return false;
    *value = v;
    return true;
}

// `values` comes in by copy, so the caller's values stand wherever a read fails.
StartUpValues readStartUpValues(StartUpValues values) {
    readInto(&values.carriageReturn, kKeyFeed, "0");
    readInto(&values.blankLines, kKeyBlank, "1");
    readInto(&values.length, kKeyLength, "300");
    // If "Stay On Line" holds "7", the read succeeds but readStayValue refuses it, so `stayOnLine`
    // keeps its incoming value, not the default 1.
    try {
        int stay = 0;
        if (readStayValue(get(kKeyStay, "1"), &stay))
            values.stayOnLine = stay;
    } catch (const std::exception&) {
    }
    return values;
}

StoredPosition readStoredPosition() {
    StoredPosition p;
    // The empty default turns a missing key into the centred position in placeCoordinate.
    readInto(&p.left, kKeyLeft, "");
    readInto(&p.top, kKeyTop, "");
    return p;
}

double placeCoordinate(const QString& stored, double limit, double centred) {
    if (stored.isEmpty())
        return centred;
    double v = 0;
    // With a limit of 5000: "abc", "-5" and "6000" give 0, and "1200" gives 1200.
    if (!vb::IsNumeric(stored, &v) || v < 0 || v > limit)
        return 0;
    return v;
}

// No step is caught here: if the stay value cannot be written, "Left" and "Top" are not written
// either.
void saveStartUp(const StartUpValues& values, long long leftTwips, long long topTwips) {
    save(kKeyFeed, values.carriageReturn);
    save(kKeyBlank, values.blankLines);
    save(kKeyLength, values.length);
    save(kKeyStay, vb::decimal(values.stayOnLine));
    save(kKeyLeft, vb::decimal(leftTwips));
    save(kKeyTop, vb::decimal(topTwips));
}

} // namespace tallowick
