/*
 * Turns a component file's bytes into a Component and turns a Component back into file text.
 * read() splits the bytes into lines and decodes each from ANSI, then takes in order the header
 * lines, one designer Begin ... End tree built through the project's hooks, the Attribute lines
 * and, last, the code, which goes into the code buffer. Reader parses property lines and nested
 * BeginProperty blocks, sharing read()'s line cursor and counting nesting against kMaxNesting.
 * Lines are kept as read on controls and property lines, and text() writes a fresh line only where
 * none was kept. readFragment() reuses read() on clipboard text wrapped as a scratch form, then
 * drops every kept line.
 */
#include "shared/vbproject/componentio.h"

#include "platform/core/codec.h"
#include "platform/core/vberror.h"

#include <QRegularExpression>

namespace vbproject {

// Each of CR, LF and CR LF ends a line: "a\r\nb\nc" gives (start, end, textEnd) (0, 3, 1), (3, 5,
// 4) and (5, 6, 6); a last line without a line end has end equal to textEnd, and empty bytes give
// no lines.
QList<RawLine> splitLines(const QByteArray& bytes) {
    QList<RawLine> lines;
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        RawLine line{start, i + 1, i};
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            line.end = ++i + 1;
        lines.append(line);
        start = i + 1;
    }
    if (start < n)
        lines.append({start, n, n});
    return lines;
}

QString crlf(const QString& text) {
    // CR LF is tried before a lone CR, so a pair becomes one line end: "a\rb\nc\r\n" gives
    // "a\r\nb\r\nc\r\n".
    static const QRegularExpression ends(QStringLiteral("\r\n|\r|\n"));
    QString out = text;
    out.replace(ends, QStringLiteral("\r\n"));
    return out;
}

QByteArray encodeAnsi(const QString& text, const QString& fileName) {
    try {
        return vb::toAnsiStrict(text);
    } catch (const vb::VbError& e) {
        // Keeps the error number and puts the file name before the description.
        throw vb::VbError(e.number(), QStringLiteral("%1: %2").arg(fileName, e.description()));
    }
}

namespace {

const QRegularExpression& beginPattern() {
    static const QRegularExpression re(QStringLiteral("^Begin\\s+(\\S+)\\s+(\\S+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
const QRegularExpression& beginPropertyPattern() {
    static const QRegularExpression re(QStringLiteral("^BeginProperty\\s+(\\S+)\\s*(.*)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
const QRegularExpression& valuePattern() {
    // Names may hold dots and parentheses; the line Caption = "Hi" gives name Caption and value
    // "Hi", quotes kept.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_.()]*)\\s*=\\s*(.*)$"));
    return re;
}

// The whole trimmed line must be the word, in any case.
bool isWord(const QString& trimmed, const char* word) {
    return trimmed.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Raised inside the reader when blocks nest past ComponentIo::kMaxNesting at `line` (0-based).
struct TooDeep {
    qsizetype line;
};

// Holds references to read()'s lines and messages; i is the one cursor that readLine() and
// read()'s own loops all move.
struct Reader {
    const QStringList& lines;
    const QString& fileName;
    QList<Message>& messages;
    qsizetype i = 0;
    int depth = 0; // Begin and BeginProperty blocks open around line i

    // One more block opens at `line`.
    void enter(qsizetype line) {
        // Begin and BeginProperty levels count together, and the throw comes before any deeper
        // call, so the 101st open block is refused and recursion stays bounded.
        if (++depth > ComponentIo::kMaxNesting)
            throw TooDeep{line};
    }

    // Lines of a BeginProperty block up to its EndProperty (line i is the block's first member).
    void readBlock(PropertyLine& block, qsizetype beginLine) {
        while (i < lines.size()) {
            const QString& raw = lines[i];
            const QString t = raw.trimmed();
            // Only EndProperty closes the block; a bare End inside it is read as one of its
            // members.
            if (isWord(t, "EndProperty")) {
                block.endRaw = raw;
                ++i;
                return;
            }
            block.members.append(readLine());
        }
        // The file ran out: the block keeps the members read and has no endRaw, so the writer
        // makes a fresh EndProperty.
        messages.append({fileName, int(beginLine) + 1,
                         QStringLiteral("BeginProperty %1 without EndProperty").arg(block.name)});
    }

    // One property line, block or kept line at line i.
    PropertyLine readLine() {
        const QString& raw = lines[i];
        const QString t = raw.trimmed();
        PropertyLine p;
        p.raw = raw;
        // i moves past this line before the block is read, so readBlock() starts at the first
        // member.
        const qsizetype at = i++;
        if (const auto m = beginPropertyPattern().match(t); m.hasMatch()) {
            p.kind = PropertyLine::Block;
            p.name = m.captured(1);
            p.value = m.captured(2).trimmed();
            enter(at);
            readBlock(p, at);
            --depth;
        } else if (const auto v = valuePattern().match(t); v.hasMatch()) {
            p.name = v.captured(1);
            p.value = v.captured(2).trimmed();
        } else {
            p.kind = PropertyLine::Other;
        }
        return p;
    }
};

} // namespace

// The reader keeps each control's Begin and End lines and each property line as read, so an
// unchanged line is written back as it was.
bool ComponentIo::read(Component& c, const QByteArray& bytes, const QString& fileName, QList<Message>& messages) {
    const QList<RawLine> raw = splitLines(bytes);
    QStringList lines;
    lines.reserve(raw.size());
    for (const RawLine& r : raw)
        lines.append(vb::fromAnsi(QByteArrayView(bytes.constData() + r.start, r.textEnd - r.start)));
    c.raw_ = bytes;
    c.header_.clear();
    c.attributes_.clear();
    Reader reader{lines, fileName, messages};
    qsizetype& i = reader.i;
    auto* designer = dynamic_cast<Designer*>(&c);

    // Header: VERSION, Object= and a class's BEGIN ... END block.
    while (i < lines.size()) {
        const QString t = lines[i].trimmed();
        // A line starting Object. is not a header line, though it holds an equals sign.
        if (t.startsWith(QLatin1String("VERSION "), Qt::CaseInsensitive) ||
            (t.startsWith(QLatin1String("Object"), Qt::CaseInsensitive) && t.contains(QLatin1Char('=')) &&
             !t.startsWith(QLatin1String("Object."), Qt::CaseInsensitive))) {
            c.header_.append(lines[i++]);
        } else if (t == QLatin1String("BEGIN")) {
            const qsizetype begin = i;
            while (i < lines.size() && lines[i].trimmed() != QLatin1String("END"))
                c.header_.append(lines[i++]);
            // Without END every remaining line has gone into the header, leaving no design block,
            // attributes or code.
            if (i < lines.size())
                c.header_.append(lines[i++]);
            else
                messages.append({fileName, int(begin) + 1, QStringLiteral("BEGIN without END")});
        } else {
            break;
        }
    }

    // The designer block, a tree of Begin ... End.
    try {
        // A component that is not a designer keeps the block as code: the Attribute loop stops at
        // this Begin line, so it and everything after it are loaded into the code buffer.
        if (i < lines.size() && beginPattern().match(lines[i].trimmed()).hasMatch()) {
            if (!designer) {
                messages.append({fileName, int(i) + 1,
                                 QStringLiteral("A design block in a %1 file is kept as code").arg(c.kind())});
            } else {
                struct Frame {
                    Control* control;
                    qsizetype line;
                };
                QList<Frame> stack;
                // The first line here is a Begin, so the stack is not empty when an End or
                // property line is met. The loop stops once the root's End empties it, so only one
                // top-level block is read and what follows goes to the attributes and code.
                while (i < lines.size()) {
                    const QString& rawLine = lines[i];
                    const QString t = rawLine.trimmed();
                    if (const auto m = beginPattern().match(t); m.hasMatch() && !t.startsWith(QLatin1String("BeginProperty"), Qt::CaseInsensitive)) {
                        reader.enter(i);
                        std::unique_ptr<Control> control =
                            c.project_->hooks()->createControl(designer, m.captured(1));
                        control->name_ = m.captured(2);
                        control->beginRaw_ = rawLine;
                        Control* made = control.get();
                        if (stack.isEmpty()) {
                            designer->root_ = std::move(control);
                        } else {
                            control->parent_ = stack.last().control;
                            stack.last().control->children_.push_back(std::move(control));
                        }
                        stack.append({made, i});
                        ++i;
                    } else if (isWord(t, "End")) {
                        stack.last().control->endRaw_ = rawLine;
                        stack.removeLast();
                        // Gives back the level reader.enter() took for this Begin.
                        --reader.depth;
                        ++i;
                    } else {
                        stack.last().control->properties_.append(reader.readLine());
                    }
                    if (stack.isEmpty())
                        break;
                }
                // Blocks still open when the file ends are reported outermost first; the tree
                // keeps what was read.
                for (const Frame& open : stack)
                    messages.append({fileName, int(open.line) + 1,
                                     QStringLiteral("Begin %1 %2 without End")
                                         .arg(open.control->className(), open.control->name())});
            }
        }
    } catch (const TooDeep& deep) {
        // Nothing half-read is kept: the component stays as one whose file could not be read,
        // and its file is left as it is on disk.
        if (designer)
            designer->root_.reset();
        c.header_.clear();
        c.attributes_.clear();
        c.code_.load(QString());
        // The message shows the line that went too deep, trimmed and cut to 80 characters, and the
        // limit.
        messages.append({fileName, int(deep.line) + 1,
                         QStringLiteral("%1: nested more than %2 levels deep; the file is not read")
                             .arg(lines[deep.line].trimmed().left(80))
                             .arg(kMaxNesting)});
        return false;
    }

    // Attribute lines, then the code.
    while (i < lines.size() && lines[i].trimmed().startsWith(QLatin1String("Attribute "), Qt::CaseInsensitive)) {
        static const QRegularExpression nameAttr(QStringLiteral("^Attribute\\s+VB_Name\\s*=\\s*(.*)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
        if (const auto m = nameAttr.match(lines[i].trimmed()); m.hasMatch()) {
            // Attribute VB_Name = "Form1" names the component Form1; an empty value keeps the name
            // it had.
            const QString name = m.captured(1).trimmed().remove(QLatin1Char('"'));
            if (!name.isEmpty())
                c.name_ = name;
        }
        c.attributes_.append(lines[i++]);
    }
    // The code is decoded from the bytes after the last Attribute line, line ends and all, and
    // load() makes them CR LF; with no lines left it is empty.
    const qsizetype codeStart = i < raw.size() ? raw[i].start : bytes.size();
    c.code_.load(vb::fromAnsi(QByteArrayView(bytes.constData() + codeStart, bytes.size() - codeStart)));
    // Without a VB_Name attribute a designer takes its root control's name.
    if (designer && designer->root_ && c.name_.isEmpty())
        c.name_ = designer->root_->name_;
    return true;
}

namespace {

// A property line made from the model holds its name and value on the one line: a line break in
// either would close the designer block early and turn the rest into code.
void requireOneLine(const PropertyLine& p) {
    static const QRegularExpression breaks(QStringLiteral("[\r\n]"));
    if (p.name.contains(breaks) || p.value.contains(breaks))
        throw vb::VbError(
            vb::errInvalidPropertyValue,
            QStringLiteral("Invalid property value: the property %1 cannot be written on one line")
                .arg(p.name.section(breaks, 0, 0)));
}

// Indents three spaces per level. A kept line is written unchanged, except a block's, whose
// members must still be walked.
void writeProperties(QString& out, const QList<PropertyLine>& list, int depth) {
    const QString indent(depth * 3, QLatin1Char(' '));
    for (const PropertyLine& p : list) {
        if (!p.raw.isEmpty() && p.kind != PropertyLine::Block) {
            out += p.raw + QStringLiteral("\r\n");
            continue;
        }
        switch (p.kind) {
        case PropertyLine::Value:
            requireOneLine(p);
            // The name is padded to 16 columns, never cut: at depth 1, Caption with value "Hi"
            // gives three spaces, Caption, nine spaces, then =, three spaces and "Hi".
            out += indent + p.name.leftJustified(16) + QStringLiteral("=   ") + p.value + QStringLiteral("\r\n");
            break;
        case PropertyLine::Block:
            // A block's own BeginProperty and EndProperty lines are written as read when kept; its
            // members go one level deeper.
            out += (p.raw.isEmpty() ? indent + QStringLiteral("BeginProperty ") + p.name + QLatin1Char(' ') +
                                          p.value
                                    : p.raw) +
                   QStringLiteral("\r\n");
            writeProperties(out, p.members, depth + 1);
            out += (p.endRaw.isEmpty() ? indent + QStringLiteral("EndProperty") : p.endRaw) + QStringLiteral("\r\n");
            break;
        case PropertyLine::Other:
            out += p.raw + QStringLiteral("\r\n");
            break;
        }
    }
}

} // namespace

// Writes a control's Begin line, its properties and children one level deeper, then its End line,
// each as read when kept; for a tree from read() the recursion is at most kMaxNesting deep.
struct TreeWriter {
    static void write(QString& out, const Control& c, int depth) {
        const QString indent(depth * 3, QLatin1Char(' '));
        out += (c.beginRaw_.isEmpty() ? indent + QStringLiteral("Begin ") + c.className_ + QLatin1Char(' ') + c.name_ +
                                            QLatin1Char(' ')
                                      : c.beginRaw_) +
               QStringLiteral("\r\n");
        writeProperties(out, c.properties_, depth + 1);
        for (const auto& child : c.children_)
            write(out, *child, depth + 1);
        out += (c.endRaw_.isEmpty() ? indent + QStringLiteral("End") : c.endRaw_) + QStringLiteral("\r\n");
    }
};

QString ComponentIo::text(const Component& c) {
    QString out;
    for (const QString& line : c.header_)
        out += line + QStringLiteral("\r\n");
    // A root marked syntheticRoot_ is written only once its setLog_ holds an entry or it has a
    // child.
    if (const auto* d = dynamic_cast<const Designer*>(&c);
        d && d->root_ && (!d->syntheticRoot_ || !d->root_->setLog_.isEmpty() || !d->root_->children_.empty()))
        TreeWriter::write(out, *d->root_, 0);
    bool named = false;
    for (const QString& line : c.attributes_) {
        static const QRegularExpression nameAttr(QStringLiteral("^\\s*Attribute\\s+VB_Name\\s*="),
                                                 QRegularExpression::CaseInsensitiveOption);
        // Each VB_Name line is made from the current name, so a rename reaches the file: with name
        // Form2, Attribute VB_Name = "Form1" is written as Attribute VB_Name = "Form2".
        if (nameAttr.match(line).hasMatch()) {
            out += QStringLiteral("Attribute VB_Name = \"%1\"\r\n").arg(c.name_);
            named = true;
        } else {
            out += line + QStringLiteral("\r\n");
        }
    }
    // A named component with no VB_Name line gets one after its other attributes.
    if (!named && !c.name_.isEmpty())
        out += QStringLiteral("Attribute VB_Name = \"%1\"\r\n").arg(c.name_);
    out += c.code_.text();
    return out;
}

QString ComponentIo::fragment(const Control& control) {
    QString out;
    TreeWriter::write(out, control, 0);
    return out;
}

namespace {

// Clears kept lines at every level of nested BeginProperty blocks, so all are written fresh.
void forgetRaw(QList<PropertyLine>& lines) {
    for (PropertyLine& p : lines) {
        p.raw.clear();
        p.endRaw.clear();
        forgetRaw(p.members);
    }
}

} // namespace

std::vector<std::unique_ptr<Control>> ComponentIo::readFragment(Designer& designer, const QString& text) {
    QByteArray bytes;
    try {
        // Wrapped in a form header and a root Begin ... End so read() parses it as a designer
        // block; text the ANSI code page cannot hold gives no controls.
        bytes = vb::toAnsiStrict(QStringLiteral("VERSION 4.00\r\nBegin VB.Form Clipboard\r\n") + text +
                                 QStringLiteral("\r\nEnd\r\n"));
    } catch (const vb::VbError&) {
        return {};
    }
    std::unique_ptr<Component> scratch =
        designer.project_->hooks()->createComponent(designer.project_, QStringLiteral("Form"));
    auto* holder = dynamic_cast<Designer*>(scratch.get());
    QList<Message> messages;
    // The scratch form's messages are dropped; a failed read or a missing root gives no controls.
    if (!holder || !read(*holder, bytes, QStringLiteral("Clipboard"), messages) || !holder->root_)
        return {};
    std::vector<std::unique_ptr<Control>> controls = std::move(holder->root_->children_);
    // Cleared so the moved-from list is surely empty; the scratch form and its root are destroyed
    // on return.
    holder->root_->children_.clear();
    for (auto& top : controls) {
        QList<Control*> tree{top.get()};
        tree.append(top->descendants());
        // Every control in each tree now belongs to the target designer and loses its kept lines,
        // so it is written at the depth where it is put.
        for (Control* c : tree) {
            c->designer_ = &designer;
            c->beginRaw_.clear();
            c->endRaw_.clear();
            forgetRaw(c->properties_);
        }
        top->parent_ = nullptr;
    }
    return controls;
}

void ComponentIo::initialise(Designer& d, const QString& rootClass) {
    // The header and attribute lines of a new form file, named after the designer.
    d.header_ = {QStringLiteral("VERSION 4.00")};
    d.attributes_ = {QStringLiteral("Attribute VB_Name = \"%1\"").arg(d.name_),
                     QStringLiteral("Attribute VB_Creatable = False"),
                     QStringLiteral("Attribute VB_Exposed = False")};
    d.root_ = d.project_->hooks()->createControl(&d, rootClass);
    d.root_->name_ = d.name_;
    // Values are stored as the file's text, so strings carry their quotes.
    d.root_->storeText(QStringLiteral("Caption"), QLatin1Char('"') + d.name_ + QLatin1Char('"'));
    d.root_->storeText(QStringLiteral("Height"), QStringLiteral("3600"));
    d.root_->storeText(QStringLiteral("Left"), QStringLiteral("0"));
    d.root_->storeText(QStringLiteral("LinkTopic"), QLatin1Char('"') + d.name_ + QLatin1Char('"'));
    d.root_->storeText(QStringLiteral("Top"), QStringLiteral("0"));
    d.root_->storeText(QStringLiteral("Width"), QStringLiteral("4800"));
    d.root_->syncClientArea();
}

} // namespace vbproject
