// Any bytes as a project: the bytes before the first NUL are the project file, those after it a
// component file, written as c.frm, c.bas and c.cls so that the project file can name any of them
// (without a NUL, a project file naming all three is used and every byte is the component). The
// reader must neither crash nor hang, and a designer read without a message must read back the
// same from the text it is written as.
#include "shared/vbproject/componentio.h"
#include "shared/vbproject/project.h"

#include "platform/core/codec.h"
#include "platform/core/vberror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace vbproject;

namespace {

const QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

void put(const QString& name, const QByteArray& bytes) {
    QFile f(scratch().filePath(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Each control of a tree with its depth, class, name and property lines, in file order.
QStringList shape(const Designer& d) {
    QStringList out;
    if (!d.root())
        return out;
    QList<Control*> all{d.root()};
    all.append(d.controls());
    for (const Control* c : all) {
        int depth = 0;
        for (const Control* p = c->parent(); p; p = p->parent())
            ++depth;
        out << QStringLiteral("%1 %2 %3 %4").arg(depth).arg(c->className(), c->name()).arg(c->properties().size());
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray vbp = nul >= 0 ? bytes.left(nul) : QByteArray("Type=Exe\r\nForm=c.frm\r\nModule=M; c.bas\r\nClass=K; c.cls\r\n");
    const QByteArray component = nul >= 0 ? bytes.mid(nul + 1) : bytes;
    put(QStringLiteral("p.vbp"), vbp);
    for (const char* name : {"c.frm", "c.bas", "c.cls"})
        put(QString::fromLatin1(name), component);

    std::unique_ptr<Project> project;
    try {
        project = Project::open(scratch().filePath(QStringLiteral("p.vbp")));
    } catch (const vb::VbError&) {
        return 0;
    }
    (void)describe(*project);
    for (Component* c : project->components()) {
        QString text;
        try {
            c->touch();
            text = ComponentIo::text(*c);
        } catch (const vb::VbError&) {
            continue;
        }
        const auto* d = dynamic_cast<const Designer*>(c);
        if (!d || !c->isLoaded() || !project->messages().isEmpty())
            continue;
        // What the writer made of the tree reads back as the same tree.
        Project again;
        try {
            put(QStringLiteral("again.frm"), vb::toAnsiStrict(text));
            Component* back = again.addFile(scratch().filePath(QStringLiteral("again.frm")));
            if (again.messages().isEmpty() && shape(*static_cast<Designer*>(back)) != shape(*d))
                std::abort();
        } catch (const vb::VbError&) {
        }
    }
    return 0;
}
