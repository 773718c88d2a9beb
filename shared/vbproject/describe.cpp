// The command-line forms of the host that need no window: describing and re-saving a project.
#include "shared/vbproject/project.h"

#include "platform/core/stdoutput.h"
#include "platform/core/vberror.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

namespace vbproject {

namespace {

// Each control below `root` on a line of its own, indented two blanks a level, in file order.
void describeControls(QString& out, const Control& root) {
    struct Visit {
        const Control* control;
        int depth;
    };
    std::vector<Visit> pending; // last on top
    auto push = [&](const Control& parent, int depth) {
        for (auto it = parent.children().rbegin(); it != parent.children().rend(); ++it)
            pending.push_back({it->get(), depth});
    };
    push(root, 1);
    while (!pending.empty()) {
        const Visit v = pending.back();
        pending.pop_back();
        out += QString(v.depth * 2, QLatin1Char(' ')) + v.control->className() + QLatin1Char(' ') +
               v.control->name();
        const int index = v.control->index();
        if (index >= 0)
            out += QStringLiteral("(%1)").arg(index);
        out += QLatin1Char('\n');
        push(*v.control, v.depth + 1);
    }
}

// True when every byte reached the stream (a full disk shows only at the flush).
bool writeAll(FILE* stream, const QByteArray& bytes) {
    try {
        vb::writeOutput(stream, bytes);
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

void report(FILE* err, const QList<Message>& messages) {
    QByteArray text;
    for (const Message& m : messages)
        text += m.toString().toUtf8() + '\n';
    writeAll(err, text);
}

} // namespace

QString describe(const Project& project) {
    QString out = project.name();
    if (!project.type().isEmpty())
        out += QLatin1Char(' ') + project.type();
    out += QLatin1Char('\n');
    for (const Component* c : project.components()) {
        out += c->kind() + QLatin1Char(' ') + c->name() + QLatin1Char(' ') + c->fileEntry() + QLatin1Char('\n');
        if (const auto* d = dynamic_cast<const Designer*>(c); d && d->root())
            describeControls(out, *d->root());
    }
    return out;
}

int describeProject(const QString& path, FILE* out, FILE* err) {
    std::unique_ptr<Project> project;
    try {
        project = Project::open(path);
    } catch (const vb::VbError& e) {
        report(err, {{path, 0, e.description()}});
        return 1;
    }
    report(err, project->messages());
    if (!writeAll(out, describe(*project).toUtf8())) {
        report(err, {{path, 0, QStringLiteral("The description could not be written")}});
        return 1;
    }
    return 0;
}

int resaveProject(const QString& path, const QString& dir, FILE* err) {
    std::unique_ptr<Project> project;
    try {
        project = Project::open(path);
    } catch (const vb::VbError& e) {
        report(err, {{path, 0, e.description()}});
        return 1;
    }
    // Never over the user's files: the folder must be new or empty, claimed under a lock, and it
    // appears whole or not at all.
    try {
        project->saveAs(QDir(dir).absoluteFilePath(QFileInfo(path).fileName()), true);
    } catch (const vb::VbError& e) {
        QList<Message> all = project->messages();
        all.append({dir, 0, e.description()});
        report(err, all);
        return 1;
    }
    if (!project->messages().isEmpty()) {
        report(err, project->messages());
        return 1;
    }
    return 0;
}

} // namespace vbproject
