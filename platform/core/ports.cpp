/*
 * Provides console fallbacks for every port, a process-wide table of the ports in force, and
 * run-time helpers that go through that table. ports() creates its table from the console ports on
 * first use; installPorts replaces only the non-null members and returns the previous table so a
 * caller can restore it. Dialog texts live in one process-wide DialogTexts, which each request
 * struct copies when it is built. File filter parsing and CR LF line-break normalisation complete
 * the file.
 */
#include "platform/core/ports.h"

#include "platform/core/vberror.h"

#include <cstdio>
#include <cstdlib>

namespace vb {

// Reads the parts in pairs, and a trailing unpaired part is dropped. For example, "Text|*.txt;
// *.log|All|*.*" gives two entries, the first with patterns *.txt and *.log. A pair whose two
// parts are both empty is skipped; a description with no patterns is kept.
QList<FileFilter> parseFilter(const QString& filter) {
    QList<FileFilter> out;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            continue;
        FileFilter f;
        f.description = parts[i];
        for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            if (!t.isEmpty())
                f.patterns.append(t);
        }
        out.append(f);
    }
    return out;
}

namespace {
class ConsoleMessageBox final : public MessageBoxPort {
public:
    // Prints only the text and answers as if the default button were pressed. For example, vbYesNo
    // + vbDefaultButton2 = 260 gives defaultButton 1, which returns vbNo. An index beyond a
    // style's buttons falls to that style's first button.
    int show(const MessageRequest& r) override {
        std::fprintf(stderr, "%s\n", r.text.toUtf8().constData());
        switch (r.buttons()) {
        case vbOKCancel: return r.defaultButton() == 1 ? vbCancel : vbOK;
        case vbAbortRetryIgnore: return r.defaultButton() == 0 ? vbAbort : r.defaultButton() == 1 ? vbRetry : vbIgnore;
        case vbYesNoCancel: return r.defaultButton() == 0 ? vbYes : r.defaultButton() == 1 ? vbNo : vbCancel;
        case vbYesNo: return r.defaultButton() == 1 ? vbNo : vbYes;
        case vbRetryCancel: return r.defaultButton() == 1 ? vbCancel : vbRetry;
        default: return vbOK;
        }
    }
};

class NoFileDialog final : public FileDialogPort {
public:
    // Shows nothing. The request is treated as cancelled: it raises when cancelError is set, and
    // otherwise returns an empty file name.
    FileDialogResult show(const FileDialogRequest& r) override {
        if (r.cancelError)
            raise(errCancel);
        return {};
    }
};

class MemoryClipboard final : public ClipboardPort {
public:
    QString text() override { return text_; }
    bool hasText() override { return !text_.isEmpty(); }
    void setText(const QString& t) override { text_ = t; }
    void clear() override { text_.clear(); }

private:
    QString text_;
};

class NoHelp final : public HelpPort {
public:
    bool winHelp(const HelpRequest&) override { return false; }
};

class NoKeys final : public KeySenderPort {
public:
    void sendKeys(const QString&, bool) override {}
};

class ConsoleSystem final : public SystemPort {
public:
    void beep() override {}
    void setMousePointer(int p) override { pointer_ = p; }
    int mousePointer() const override { return pointer_; }
    // A fixed 1024 by 768 screen at 15 twips per pixel.
    int screenWidthTwips() const override { return 1024 * 15; }
    int screenHeightTwips() const override { return 768 * 15; }
    // _Exit skips atexit handlers and static destructors, so the streams are flushed by hand
    // first.
    void endProgram(int exitCode) override {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(exitCode);
    }

private:
    int pointer_ = 0;
};

// The port objects are statics, so the pointers stay valid for the life of the process and every
// call hands out the same objects.
Ports makeConsolePorts() {
    static ConsoleMessageBox mb;
    static NoFileDialog fd;
    static MemoryClipboard cb;
    static NoHelp help;
    static NoKeys keys;
    static ConsoleSystem sys;
    return Ports{&mb, &fd, &cb, &help, &keys, &sys};
}
} // namespace

Ports consolePorts() { return makeConsolePorts(); }

Ports& ports() {
    static Ports current = makeConsolePorts();
    return current;
}

// Every member of `old` is non-null, because the table starts with console ports and only non-null
// pointers replace them. Passing `old` back therefore restores it fully.
Ports installPorts(const Ports& p) {
    Ports& cur = ports();
    const Ports old = cur;
    if (p.messageBox) cur.messageBox = p.messageBox;
    if (p.fileDialog) cur.fileDialog = p.fileDialog;
    if (p.clipboard) cur.clipboard = p.clipboard;
    if (p.help) cur.help = p.help;
    if (p.keys) cur.keys = p.keys;
    if (p.system) cur.system = p.system;
    return old;
}

namespace {
DialogTexts& texts() {
    static DialogTexts t;
    return t;
}
} // namespace

void setDialogTexts(const DialogTexts& t) {
    texts() = t;
}

const DialogTexts& dialogTexts() {
    return texts();
}

int MsgBox(const QString& text, int style, const QString& title) {
    return ports().messageBox->show(MessageRequest{text, style, title});
}

void Beep() { ports().system->beep(); }

// When a test's endProgram records the call and returns, the throw stops the command and keeps the
// [[noreturn]] promise.
void EndProgram(int exitCode) {
    ports().system->endProgram(exitCode);
    throw ProgramEnded{};
}

// Lone CR, lone LF and CR LF all become CR LF; for example, "a\rb\nc\r\n" gives "a\r\nb\r\nc\r\n".
// The reserve adds one sixteenth as room for the extra characters.
QString toCrLf(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            out += QStringLiteral("\r\n");
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

// Only reading normalises line breaks; setText stores the text as given.
QString ClipboardGetText() { return toCrLf(ports().clipboard->text()); }
void ClipboardSetText(const QString& text) { ports().clipboard->setText(text); }
void ClipboardClear() { ports().clipboard->clear(); }

} // namespace vb
