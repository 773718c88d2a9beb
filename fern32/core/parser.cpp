#include "fern32/core/parser.h"

#include "fern32/core/sortkey.h"
#include "platform/core/codec.h"
#include "platform/core/ports.h"
#include "platform/core/textfile.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace fern {

namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// `line` starts with `prefix` (lower-case ASCII) without regard to letter case. Bytes outside
// ASCII never equal an ASCII letter, so a byte comparison is enough for these keywords.
bool startsWithNoCase(QByteArrayView line, std::string_view prefix) {
    if (line.size() < qsizetype(prefix.size()))
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (lowerAscii(line[qsizetype(i)]) != prefix[i])
            return false;
    }
    return true;
}

constexpr std::array<std::string_view, 4> kHeaderPrefixes{"sub", "private sub", "private function",
                                                          "function"};
constexpr std::array<std::string_view, 2> kEndMarkers{"end sub", "end function"};

// The further header forms of the all-kinds option: scope, optional Static, kind. These must be
// followed by a blank or a tab, so a declaration such as "Public Subtotal As Long" stays out.
std::vector<std::string> buildExtraPrefixes() {
    const std::array<std::string_view, 4> scopes{"", "public ", "private ", "friend "};
    const std::array<std::string_view, 2> statics{"", "static "};
    const std::array<std::string_view, 5> kinds{"sub", "function", "property get", "property let",
                                                "property set"};
    std::vector<std::string> out;
    for (auto scope : scopes)
        for (auto stat : statics)
            for (auto kind : kinds) {
                std::string p = std::string(scope) + std::string(stat) + std::string(kind);
                if (std::find(kHeaderPrefixes.begin(), kHeaderPrefixes.end(), p) == kHeaderPrefixes.end())
                    out.push_back(std::move(p));
            }
    return out;
}

const std::vector<std::string>& extraPrefixes() {
    static const std::vector<std::string> prefixes = buildExtraPrefixes();
    return prefixes;
}

bool startsWithWord(QByteArrayView line, std::string_view word) {
    if (!startsWithNoCase(line, word) || line.size() == qsizetype(word.size()))
        return false;
    const char next = line[qsizetype(word.size())];
    return next == ' ' || next == '\t';
}

} // namespace

bool isHeaderLine(QByteArrayView line, const ParserOptions& options) {
    if (line.isEmpty())
        return false;
    // Every header begins with S, P or F (also those of the all-kinds option).
    const char first = lowerAscii(line[0]);
    if (first != 's' && first != 'p' && first != 'f')
        return false;
    for (auto prefix : kHeaderPrefixes)
        if (startsWithNoCase(line, prefix))
            return true;
    if (options.allKinds) {
        for (const std::string& prefix : extraPrefixes())
            if (startsWithWord(line, prefix))
                return true;
    }
    return false;
}

bool isEndMarkerLine(QByteArrayView line, const ParserOptions& options) {
    for (auto marker : kEndMarkers)
        if (startsWithNoCase(line, marker))
            return true;
    return options.allKinds && startsWithNoCase(line, "end property");
}

bool isAttributeLine(QByteArrayView line) {
    return startsWithNoCase(line, "attribute");
}

void ShowErrorBox(const vb::VbError& error) {
    vb::Beep();
    vb::MsgBox(error.description(), vb::vbOKOnly | vb::vbCritical, QString::fromLatin1(kAppTitle));
}

ProcedureParser::ProcedureParser() : onError_(ShowErrorBox) {}

ProcedureParser::~ProcedureParser() = default;

void ProcedureParser::setErrorHandler(ErrorHandler handler) {
    onError_ = handler ? std::move(handler) : ErrorHandler(ShowErrorBox);
}

void ProcedureParser::report(const vb::VbError& error) {
    onError_(error);
}

vb::LineReader& ProcedureParser::reader() {
    // After a failed open the kept file number names no open file.
    if (!file_)
        vb::raise(vb::errBadFileName);
    return *file_;
}

void ProcedureParser::appendLine(QByteArrayView raw) {
    pane_ += vb::fromAnsi(raw);
    pane_ += QLatin1String("\r\n");
}

void ProcedureParser::CloseSourceFile() {
    file_.reset();
}

void ProcedureParser::OpenSourceFile(const QString& path) {
    try {
        CloseSourceFile();
        entries_.clear();
        pane_.clear();
        lastStart_ = 0;
        entries_.append(QString::fromLatin1(kDeclarations));
        // Only one source file is ever open, so the first free number is always 1.
        fileNumber_ = 1;
        path_ = path;
        file_ = std::make_unique<vb::LineReader>(path);
        QByteArrayView line;
        while (file_->readRawLine(line)) {
            if (isHeaderLine(line, options_))
                entries_.append(vb::fromAnsi(line));
        }
    } catch (const vb::VbError& e) {
        report(e);
    }
}

void ProcedureParser::SelectEntry(const QString& entry) {
    if (entry.compare(QLatin1String(kDeclarations), Qt::CaseInsensitive) == 0)
        ShowDeclarations();
    else
        ShowProcedure(entry);
}

void ProcedureParser::ShowDeclarations() {
    try {
        pane_.clear();
        lastStart_ = 0;
        vb::LineReader& in = reader();
        in.seek(0);
        walkDeclarations<QByteArray>([&](QByteArray& line) { return in.readRawLine(line); },
                                     [&](const QByteArray& line) { appendLine(line); }, options_);
    } catch (const vb::VbError& e) {
        report(e);
    }
}

void ProcedureParser::ShowProcedure(const QString& entry) {
    qint64 start = 0;
    try {
        pane_.clear();
        lastStart_ = 0;
        vb::LineReader& in = reader();
        in.seek(0);
        // Lines are single bytes per character, so only lines of the entry's length can match.
        const qsizetype wanted = vb::toAnsi(entry).size();
        QByteArray line;
        for (;;) {
            if (!in.readRawLine(line))
                return; // not in the file: the pane stays empty
            if (line.size() == wanted && vb::fromAnsi(line).compare(entry, Qt::CaseInsensitive) == 0)
                break;
        }
        // The reader knows where the header line began, whatever its line end; positions are
        // 64-bit, so headers anywhere in the file are reached.
        start = in.lineOffset() + 1;
    } catch (const vb::VbError& e) {
        report(e);
        return;
    }
    ReadProcedureText(start);
}

void ProcedureParser::ReadProcedureText(qint64 start) {
    try {
        vb::LineReader& in = reader();
        in.seek(start - 1);
        lastStart_ = start;
        QByteArray line;
        for (;;) {
            if (!in.readRawLine(line))
                vb::raise(vb::errInputPastEnd); // no end marker: the pane keeps what it has
            appendLine(line);
            if (isEndMarkerLine(line, options_))
                return;
        }
    } catch (const vb::VbError& e) {
        report(e);
    }
}

QStringList ProcedureParser::sortedEntries() const {
    if (entries_.isEmpty())
        return {};
    // Fold each entry once into one buffer of UTF-8 keys: UTF-8 bytes order as the characters do
    // (the code page's characters are all in the basic plane), so keys compare with memcmp.
    std::string arena;
    arena.reserve(size_t(entries_.size()) * 48);
    std::vector<std::pair<qsizetype, qsizetype>> spans; // offset and length in arena
    spans.reserve(size_t(entries_.size()));
    for (const QString& e : entries_) {
        const size_t from = arena.size();
        appendFoldedUtf8(arena, e);
        spans.emplace_back(qsizetype(from), qsizetype(arena.size() - from));
    }
    const char* base = arena.data();
    auto key = [&](qsizetype i) {
        const auto& s = spans[size_t(i)];
        return std::string_view(base + s.first, size_t(s.second));
    };
    std::vector<qsizetype> order(size_t(entries_.size() - 1));
    std::iota(order.begin(), order.end(), qsizetype(1));
    // Equal keys keep their file order (duplicates are listed as found).
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int c = key(a).compare(key(b));
        return c < 0 || (c == 0 && a < b);
    });
    QStringList out;
    out.reserve(entries_.size());
    out.append(entries_.first());
    for (qsizetype i : order)
        out.append(entries_[i]);
    return out;
}

} // namespace fern
