#pragma once
// The host's options as vbide.ini keeps them (the per-user settings of "vbide"): the form
// designer's grid in section [Designer], the code editor's in section [Editor]. Knows the keys,
// their defaults and the values allowed; knows no windows. A missing or damaged value reads as its
// default; writing goes through the settings store (raising the run-time's file errors).
#include <QString>
#include <optional>

namespace ide {

// The whole number a field or a setting holds when it lies from `low` to `high` (blanks around
// allowed); nothing for anything else: blank, letters, decimals, out of range.
std::optional<int> wholeNumberIn(const QString& text, int low, int high);

// The form designer's grid. The width and the height are kept apart; an older vbide.ini's single
// GridSize serves as both until the two are written.
struct DesignGrid {
    static constexpr int kDefault = 120; // twips
    static constexpr int kSmallest = 24;
    static constexpr int kLargest = 1188;

    bool show = true;
    bool align = true;
    int width = kDefault;
    int height = kDefault;

    static DesignGrid load();
    void save() const;
    bool operator==(const DesignGrid&) const = default;
};

// What the code editor honours: the tab width (tab stops and the indent of Tab and Shift+Tab on
// selected lines), Return keeping the indentation, and its font.
struct EditorOptions {
    static constexpr int kDefaultTabWidth = 4;
    static constexpr int kSmallestTabWidth = 1;
    static constexpr int kLargestTabWidth = 32;
    static constexpr int kSmallestFontSize = 6; // points
    static constexpr int kLargestFontSize = 72;

    int tabWidth = kDefaultTabWidth;
    bool autoIndent = true;
    QString fontName; // "" : the system's fixed-pitch font
    int fontSize = 0; // points; 0 : that font's own size

    static EditorOptions load();
    void save() const;
    bool operator==(const EditorOptions&) const = default;
};

} // namespace ide
