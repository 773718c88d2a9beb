/*
 * Reads and writes the host's options through the settings store under the application name
 * "vbide". Flags are stored as "True" or "False", and numbers as decimal text. Each load starts
 * from a default-built struct, and any missing, unreadable or out-of-range value keeps that
 * default. Each save writes every field back.
 */
#include "ide/core/options.h"

#include "platform/core/settings.h"

namespace ide {

namespace {

const QString kApp = QStringLiteral("vbide");
const QString kDesigner = QStringLiteral("Designer");
const QString kEditor = QStringLiteral("Editor");

// Section and key together name one stored value; the key arrives as a Latin-1 literal.
QString read(const QString& section, const char* key) {
    return vb::GetSetting(kApp, section, QString::fromLatin1(key));
}

void write(const QString& section, const char* key, const QString& value) {
    vb::SaveSetting(kApp, section, QString::fromLatin1(key), value);
}

// "True" or "False" in any case; anything else keeps the default.
bool flag(const QString& section, const char* key, bool fallback) {
    // Surrounding blanks are dropped first, so " true " still reads as true.
    const QString text = read(section, key).trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return fallback;
}

QString flagText(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// For example, TabWidth "40" with a range of 1 to 32 gives `fallback`, not 32: values outside the
// range are never clamped.
int number(const QString& section, const char* key, int low, int high, int fallback) {
    return wholeNumberIn(read(section, key), low, high).value_or(fallback);
}

} // namespace

// For example, "  7 " in 1..32 gives 7, while "4.5", "" and "x" all fail toInt and give nothing.
std::optional<int> wholeNumberIn(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

DesignGrid DesignGrid::load() {
    DesignGrid grid;
    grid.show = flag(kDesigner, "ShowGrid", grid.show);
    grid.align = flag(kDesigner, "AlignToGrid", grid.align);
    // The older single size only serves as the fallback for the width and height. GridSize "240"
    // with no GridWidth gives a width of 240, and an unreadable GridSize falls back to 120.
    const int size = number(kDesigner, "GridSize", kSmallest, kLargest, kDefault);
    grid.width = number(kDesigner, "GridWidth", kSmallest, kLargest, size);
    grid.height = number(kDesigner, "GridHeight", kSmallest, kLargest, size);
    return grid;
}

void DesignGrid::save() const {
    write(kDesigner, "ShowGrid", flagText(show));
    write(kDesigner, "AlignToGrid", flagText(align));
    write(kDesigner, "GridWidth", QString::number(width));
    write(kDesigner, "GridHeight", QString::number(height));
    // The single size of older files would only mislead whoever edits the file by hand.
    vb::DeleteSetting(kApp, kDesigner, QStringLiteral("GridSize"));
}

EditorOptions EditorOptions::load() {
    EditorOptions options;
    options.tabWidth = number(kEditor, "TabWidth", kSmallestTabWidth, kLargestTabWidth, options.tabWidth);
    options.autoIndent = flag(kEditor, "AutoIndent", options.autoIndent);
    options.fontName = read(kEditor, "FontName").trimmed();
    // The default of 0 lies outside 6..72, so a missing or bad FontSize reads back as 0, meaning
    // the font's own size.
    options.fontSize = number(kEditor, "FontSize", kSmallestFontSize, kLargestFontSize, options.fontSize);
    return options;
}

void EditorOptions::save() const {
    write(kEditor, "TabWidth", QString::number(tabWidth));
    write(kEditor, "AutoIndent", flagText(autoIndent));
    write(kEditor, "FontName", fontName);
    // Zero is written as empty text, which fails toInt on load and so reads back as 0.
    write(kEditor, "FontSize", fontSize > 0 ? QString::number(fontSize) : QString());
}

} // namespace ide
