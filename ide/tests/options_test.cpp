// The host's options in vbide.ini: what a settings file gives (good values, values out of range,
// not numbers, a damaged file), what saving writes, and the whole numbers a field may hold.
#include "ide/core/options.h"
#include "platform/core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace ide;

namespace {

// Every helper and test here goes through this one path, so each test removes the file when it
// ends, leaving nothing for the next test to read.
QString settingsPath() {
    return vb::settingsFile(QStringLiteral("vbide"));
}

void writeSettings(const QByteArray& bytes) {
    // The folder is made first because opening a file for writing fails when its folder is
    // missing, as it may be on a fresh machine.
    QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
    QFile file(settingsPath());
    // A fatal assertion inside a void helper returns only from the helper, so the test that called
    // it keeps running and then reads whatever file is there.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readSettings() {
    QFile file(settingsPath());
    // A file that cannot be opened reads as empty bytes, so a check for text in it fails instead
    // of crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of a literal, NULs included.
template <std::size_t N>
QByteArray raw(const char (&bytes)[N]) {
    // N - 1 drops only the literal's closing NUL and keeps every byte before it, embedded NULs
    // included; raw("a\0b") is three bytes, where building from a plain char pointer would stop at
    // the first NUL.
    return QByteArray(bytes, qsizetype(N - 1));
}

// The structs are filled field by field, so these builders let each case's expectation sit on one
// line.
DesignGrid grid(bool show, bool align, int width, int height) {
    DesignGrid g;
    g.show = show;
    g.align = align;
    g.width = width;
    g.height = height;
    return g;
}

EditorOptions editor(int tabWidth, bool autoIndent, const char* fontName, int fontSize) {
    EditorOptions e;
    e.tabWidth = tabWidth;
    e.autoIndent = autoIndent;
    e.fontName = QString::fromLatin1(fontName);
    e.fontSize = fontSize;
    return e;
}

} // namespace

TEST(Options, ASettingsFileReadsAsItsValuesOrTheDefaults) {
    const DesignGrid defaultGrid;
    const EditorOptions defaultEditor;
    const struct {
        const char* what;
        QByteArray file;
        DesignGrid grid;
        EditorOptions editor;
    } cases[] = {
        {"no file", QByteArray(), defaultGrid, defaultEditor},
        {"good",
         "[Designer]\r\nShowGrid=False\r\nAlignToGrid=true\r\nGridWidth=60\r\nGridHeight=240\r\n"
         "[Editor]\r\nTabWidth=2\r\nAutoIndent=FALSE\r\nFontName=Liberation Mono\r\nFontSize=12\r\n",
         grid(false, true, 60, 240), editor(2, false, "Liberation Mono", 12)},
        {"the ends of the ranges",
         "[Designer]\r\nGridWidth=24\r\nGridHeight= 1188 \r\n[Editor]\r\nTabWidth=32\r\nFontSize=6\r\n",
         grid(true, true, 24, 1188), editor(32, true, "", 6)},
        {"an older single size", "[Designer]\r\nGridSize=48\r\n", grid(true, true, 48, 48), defaultEditor},
        {"the older size under a newer width", "[Designer]\r\nGridSize=48\r\nGridWidth=96\r\n",
         grid(true, true, 96, 48), defaultEditor},
        {"out of range",
         "[Designer]\r\nGridSize=2000\r\nGridWidth=23\r\nGridHeight=1189\r\n"
         "[Editor]\r\nTabWidth=0\r\nFontSize=73\r\n",
         defaultGrid, defaultEditor},
        {"not numbers",
         "[Designer]\r\nShowGrid=maybe\r\nAlignToGrid=1\r\nGridWidth=abc\r\nGridHeight=12.5\r\n"
         "[Editor]\r\nTabWidth=\r\nAutoIndent=yes\r\nFontSize=ten\r\n",
         defaultGrid, defaultEditor},
        {"damaged lines",
         raw("[Designer\r\nShowGrid\r\n=False\r\n\x01\x02\xff\xfe\r\n[Editor]\r\nTabWidth=\x80\x81\r\n"),
         defaultGrid, defaultEditor},
        {"not text at all", raw("\0\0\xff\xfe\x80[Designer]\0GridWidth=60\0"), defaultGrid, defaultEditor},
    };
    // Both loaders are checked against the same file, so one case covers the designer and editor
    // sections together.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's file is removed first; the "no file" case has a null array, so
        // nothing is written and both loaders must fall back to their defaults.
        QFile::remove(settingsPath());
        if (!c.file.isNull())
            writeSettings(c.file);
        EXPECT_EQ(DesignGrid::load(), c.grid);
        EXPECT_EQ(EditorOptions::load(), c.editor);
    }
    QFile::remove(settingsPath());
}

// Saving writes the two sections through the settings store, keeps the file's other lines and
// drops the older single size, which the width and height now say.
TEST(Options, SavingWritesBothSectionsAndKeepsTheRest) {
    // The file starts with a note line, a section the options don't own and the older single size,
    // so the checks below can show what saving keeps and what it drops.
    writeSettings("; the user's note\r\n[Recent]\r\nFile1=/tmp/a.vbp\r\n[Designer]\r\nGridSize=48\r\n");
    const DesignGrid g = grid(false, true, 60, 240);
    const EditorOptions e = editor(8, false, "DejaVu Sans Mono", 0);
    g.save();
    e.save();
    EXPECT_EQ(DesignGrid::load(), g);
    EXPECT_EQ(EditorOptions::load(), e);
    const QByteArray text = readSettings();
    EXPECT_TRUE(text.contains("; the user's note")) << text.constData();
    EXPECT_TRUE(text.contains("File1=/tmp/a.vbp")) << text.constData();
    EXPECT_FALSE(text.contains("GridSize")) << text.constData();
    EXPECT_TRUE(text.contains("GridWidth=60")) << text.constData();
    QFile::remove(settingsPath());
}

// The cases bound the grid's range from both sides: 24 and 1188 are held and 23 and 1189 are not;
// spaces around the digits are allowed, while signs, decimals, exponents, letters, empty text and
// a number too large for an int all give nothing.
TEST(Options, AFieldHoldsAWholeNumberInItsRange) {
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"120", 120}, {" 24 ", 24}, {"1188", 1188}, {"23", std::nullopt},  {"1189", std::nullopt},
        {"", std::nullopt}, {"12a", std::nullopt}, {"1e2", std::nullopt}, {"120.0", std::nullopt},
        {"-120", std::nullopt}, {"99999999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wholeNumberIn(QString::fromLatin1(c.text), DesignGrid::kSmallest, DesignGrid::kLargest), c.value)
            << c.text;
}
