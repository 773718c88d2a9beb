/*
 * Restores, stores and centres a window's outer rectangle through the PlacedForm interface, using
 * two registry keys under HKEY_LOCAL_MACHINE named by kLoadedKey and kPositionsKey. SetFormPostion
 * looks in the first key for a per-window mark: without it the window is centred and the mark is
 * written, and with it the four values name+".Top", ".Left", ".Width" and ".Height" are read back
 * from the second key. SaveFormPosition writes those same four names as rounded decimal strings.
 * Each routine runs inside guarded, so a run-time error reaches the error report under that
 * routine's name.
 */
#include "scriv1/shell/placement.h"

#include "platform/core/ports.h"
#include "platform/core/registry.h"
#include "platform/core/vbconv.h"
#include "scriv1/library/settings.h"
#include "scriv1/shell/report.h"

namespace scriv1 {

namespace {

// A stored number read leniently; missing or unreadable values read as 0.
double readNumber(vb::HKEY key, const QString& name) {
    // A null key or a failed query yields 0, so a window whose rectangle was never stored gets
    // zero values applied.
    QString text;
    if (!key || vb::RegQueryString(key, name, &text) != vb::ERROR_SUCCESS)
        return 0;
    return vb::Val(text);
}

} // namespace

void SetFormPostion(PlacedForm& form, const QString& name) {
    guarded(QStringLiteral("Sub SetFormPostion"), [&] {
        using namespace vb;
        // If the key cannot be opened, loaded stays 0, the mark reads empty and the window is
        // centred without anything being recorded, so it is centred again at the next load.
        HKEY loaded = 0;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kLoadedKey, 0, KEY_ALL_ACCESS, &loaded) != ERROR_SUCCESS)
            loaded = 0;
        QString mark;
        if (loaded)
            RegQueryString(loaded, name, &mark);
        // Any value other than exactly "True", including an empty string, counts as a first
        // showing.
        if (mark != QLatin1String("True")) {
            CenterForm(form);
            if (loaded) {
                RegSetString(loaded, name, QStringLiteral("True"));
                RegCloseKey(loaded);
            }
            return;
        }
        // This point is reached only when the mark read "True", which needs an open key, so the
        // close is on a valid handle.
        RegCloseKey(loaded);
        HKEY positions = 0;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kPositionsKey, 0, KEY_ALL_ACCESS, &positions) != ERROR_SUCCESS)
            positions = 0;
        // Values that are missing are applied as 0. setWidth and setHeight then keep at least one
        // client pixel.
        const double top = readNumber(positions, name + QStringLiteral(".Top"));
        const double left = readNumber(positions, name + QStringLiteral(".Left"));
        const double width = readNumber(positions, name + QStringLiteral(".Width"));
        const double height = readNumber(positions, name + QStringLiteral(".Height"));
        if (positions)
            RegCloseKey(positions);
        form.setTop(top);
        form.setLeft(left);
        form.setHeight(height);
        form.setWidth(width);
    });
}

void SaveFormPosition(PlacedForm& form, const QString& name) {
    guarded(QStringLiteral("Sub SaveFormPosition"), [&] {
        using namespace vb;
        if (form.isMaximized())
            return;
        // The values are rounded half to even before storing, so 1234.5 is stored as 1234 and
        // 1235.5 as 1236. Their order matches suffixes below.
        const long long values[] = {static_cast<long long>(roundHalfEven(form.top())),
                                    static_cast<long long>(roundHalfEven(form.left())),
                                    static_cast<long long>(roundHalfEven(form.height())),
                                    static_cast<long long>(roundHalfEven(form.width()))};
        const char* suffixes[] = {".Top", ".Left", ".Height", ".Width"};
        HKEY positions = 0;
        // If the key cannot be opened, nothing is stored and no error is raised.
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kPositionsKey, 0, KEY_ALL_ACCESS, &positions) != ERROR_SUCCESS)
            return;
        for (int i = 0; i < 4; ++i)
            RegSetString(positions, name + QLatin1String(suffixes[i]), decimal(values[i]));
        RegCloseKey(positions);
    });
}

void CenterForm(PlacedForm& form) {
    guarded(QStringLiteral("Sub CenterForm"), [&] {
        vb::SystemPort* system = vb::ports().system;
        system->setMousePointer(vb::vbHourglass);
        // The top is taken from 85% of the screen height. For example, with a screen height of
        // 11520 twips and a form height of 3300, the top is 11520*0.85/2 - 1650 = 3246. With a
        // screen width of 15360 and a form width of 5490, the left is 7680 - 2745 = 4935.
        form.setTop(double(system->screenHeightTwips()) * 0.85 / 2 - form.height() / 2);
        form.setLeft(double(system->screenWidthTwips()) / 2 - form.width() / 2);
        system->setMousePointer(vb::vbDefault);
    });
}

} // namespace scriv1
