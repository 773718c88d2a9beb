/*
 * Holds a project read from a .vbp file: its lines, each tied to at most one component, and the
 * components they list, which ComponentIo reads. Loading keeps each line's bytes, so a line that
 * is never touched is written back byte for byte. Renaming, adding or moving a component rewrites
 * only that component's line from lineFor and clears its bytes. write works out a path for every
 * component, updates the model, hands all the files to one FileSetWrite and restores the model if
 * anything throws. Edits mark components dirty through touch and tell the ProjectListener objects;
 * the binding members report themselves through enter, and those of the project and its lists also
 * check that it is open.
 */
#include "shared/vbproject/project.h"

#include "platform/core/codec.h"
#include "platform/core/textfile.h"
#include "platform/core/userfile.h"
#include "shared/vbproject/componentio.h"
#include "shared/vbproject/controlclass.h"
#include "shared/vbproject/designprops.h"
#include "shared/vbproject/folderindex.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace vbproject {

namespace {

// Always throws a HostError with the given number and text.
[[noreturn]] void fail(int number, const QString& description) {
    throw host::HostError(number, description);
}

// A kind not in the table (a .vbp key of a later version) is taken for a designer, its root class
// VB's of that name, so its file is kept as read.
bool isDesignerKind(const QString& kind) {
    const ComponentKind* k = componentKind(kind);
    return !k || k->designer();
}

QString extensionFor(const QString& kind) {
    const ComponentKind* k = componentKind(kind);
    // A kind outside the table names its new file with "txt".
    return k ? k->extension : QStringLiteral("txt");
}

QString kindForExtension(const QString& suffix) {
    const ComponentKind* k = componentKindForExtension(suffix);
    return k ? k->key : QString();
}

QString companionExtension(const QString& suffix) {
    const ComponentKind* k = componentKindForExtension(suffix);
    return k ? k->companion : QString();
}

QString rootClassFor(const QString& kind) {
    const ComponentKind* k = componentKind(kind);
    return k && k->designer() ? k->rootClass : QStringLiteral("VB.") + kind;
}

// A path written on Windows ("Forms\Main.frm") found on this disk whatever its letter case; ""
// when there is no such file. Without `index` the folders are listed afresh; an open shares one
// index across all its lookups.
QString resolvePath(const QString& folder, const QString& entry, FolderIndex* index = nullptr) {
    // Without an index, a one-off index is made for this single lookup, so the folders are listed
    // afresh each time.
    FolderIndex once;
    return (index ? *index : once).resolve(folder, entry);
}

// A file beside `path` with another extension, in any letter case; "" when none.
QString companionOf(const QString& path, FolderIndex* index = nullptr) {
    const QFileInfo info(path);
    // A kind with no companion in the table is never looked up. The base name runs to the last
    // dot, so the companion of "My.Form.frm" is looked for as "My.Form." followed by the
    // companion's extension.
    const QString ext = companionExtension(info.suffix());
    if (ext.isEmpty())
        return {};
    return resolvePath(info.absolutePath(), info.completeBaseName() + QLatin1Char('.') + ext, index);
}

QString keyOf(const QString& line) {
    // Only a line with an "=" after its first character has a key, so "Form=Main.frm" gives
    // "Form", while "=x" or a line with no "=" gives "". valueOf follows the same rule.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq > 0 ? line.left(eq).trimmed() : QString();
}

QString valueOf(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq > 0 ? line.mid(eq + 1).trimmed() : QString();
}

bool isAbsoluteOrOutside(const QString& entry) {
    QString path = entry;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An entry that starts at "/" or names a drive counts as outside the project's folder.
    if (path.startsWith(QLatin1Char('/')) || QRegularExpression(QStringLiteral("^[A-Za-z]:")).match(path).hasMatch())
        return true;
    // Any ".." part counts, even one that comes back inside, as in "a/../b".
    return path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

} // namespace

QString Message::toString() const {
    // "Main.frm:12: text" when the line is known, and "Main.frm: text" when the line is 0.
    return line > 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(text) : QStringLiteral("%1: %2").arg(file, text);
}

// ---- Hooks -----------------------------------------------------------------------------------------

std::unique_ptr<Component> ProjectHooks::createComponent(Project* project, const QString& kind) {
    // Designer kinds are made as Designer, which is what isDesigner and the casts elsewhere test
    // for.
    if (isDesignerKind(kind))
        return std::unique_ptr<Component>(new Designer(project, kind));
    return std::unique_ptr<Component>(new Component(project, kind));
}

std::unique_ptr<Control> ProjectHooks::createControl(Designer* designer, const QString& className) {
    return std::unique_ptr<Control>(new Control(designer, className));
}

// ---- Components ------------------------------------------------------------------------------------

Component::Component(Project* project, const QString& kind) : project_(project), kind_(kind) {
    // Every change to the code marks the component changed, then tells the listeners through
    // codeChanged.
    code_.setChangeHandler([this] {
        touch();
        project_->notify(&ProjectListener::codeChanged, *this);
    });
}
Component::~Component() = default;

bool Component::isDesigner() const {
    return dynamic_cast<const Designer*>(this) != nullptr;
}

QString Component::Name() const {
    // A binding call: the member's name goes to the hooks first.
    project_->enter("Name");
    return name_;
}

void Component::touch() {
    // Only the first change since the last save tells the listeners through modifiedChanged.
    if (dirty_)
        return;
    dirty_ = true;
    project_->notify(&ProjectListener::modifiedChanged);
}

void Component::setCode(const QString& code) {
    // The text goes through the buffer, so its change handler marks the component and notifies.
    code_.setText(code);
}

// Gives the offset where the first procedure header begins, or where the comment lines right above
// it begin, so "' helper" before "Sub A()" moves the offset up to the comment. With no procedure,
// the offset is the end of the code.
qsizetype Component::declarationsEnd() const {
    static const QRegularExpression procedure(
        QStringLiteral("^\\s*((Public|Private|Friend|Static)\\s+)*(Sub|Function|Property\\s+(Get|Let|Set))\\s"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression comment(QStringLiteral("^\\s*('|Rem\\b)"), QRegularExpression::CaseInsensitiveOption);
    const QString code = code_.text();
    QList<qsizetype> commentStarts; // comment lines right above the current line
    qsizetype pos = 0;
    bool continued = false;
    while (pos < code.size()) {
        qsizetype end = code.indexOf(QLatin1Char('\n'), pos);
        end = end < 0 ? code.size() : end + 1;
        const QString line = code.mid(pos, end - pos);
        // A line that continues the one before with " _" is never taken for a header, so a
        // continued declaration is not mistaken for a procedure.
        if (!continued && procedure.match(line).hasMatch())
            return commentStarts.isEmpty() ? pos : commentStarts.first();
        if (!continued && comment.match(line).hasMatch())
            commentStarts.append(pos);
        else
            commentStarts.clear();
        continued = line.trimmed().endsWith(QLatin1String(" _"));
        pos = end;
    }
    return code.size();
}

void Component::placeCode(const QString& text) {
    QString block = crlf(text);
    // The block is made to end in CR LF, so the code after it starts on a line of its own.
    if (!block.isEmpty() && !block.endsWith(QLatin1String("\r\n")))
        block += QStringLiteral("\r\n");
    const qsizetype at = declarationsEnd();
    const QString code = code_.text();
    // When the code before the insertion point has no final line break, a break is put in first,
    // so the block starts on a line of its own.
    if (at > 0 && code[at - 1] != QLatin1Char('\n'))
        block.prepend(QStringLiteral("\r\n"));
    // One blank line keeps the inserted lines apart from the code that follows (a procedure's
    // comment or header), unless the text ends in one.
    if (!block.isEmpty() && !QStringView(code).mid(at).trimmed().isEmpty() &&
        !block.endsWith(QLatin1String("\r\n\r\n")))
        block += QStringLiteral("\r\n");
    code_.replace(at, 0, block); // one edit: one step of the window's undo
}

void Component::insertCode(const QString& text) {
    const CodeBuffer::EditGroup group(code_);
    placeCode(text);
    // insertions_ records the text as it was given, not as placeCode normalised it.
    insertions_.append({CodeInsertion::InsertCode, text, {}});
}

void Component::rename(const QString& newName) {
    // The name is checked first, so a refused name leaves everything as it was.
    project_->checkName(newName, this);
    const QString oldName = name_;
    name_ = newName;
    if (auto* d = dynamic_cast<Designer*>(this); d && d->root_) {
        // The root control takes the new name too. Its kept bytes are cleared, as for the project
        // line below, so the new name is written instead of the bytes read.
        d->root_->name_ = newName;
        d->root_->beginRaw_.clear();
    }
    for (auto& line : project_->lines_)
        if (line.component == this) {
            // Every project line of this component is rewritten from lineFor, which for a Module
            // or Class carries the name.
            line.text = project_->lineFor(this);
            line.raw.clear();
            project_->projectDirty_ = true;
        }
    touch();
    project_->notify(&ProjectListener::componentRenamed, *this, oldName);
}

void insertCode(Project* project, host::HostComponent* component, const QString& code) {
    // A null component raises error 91. A component of another project, a removed one, or one
    // whose project is closed raises the invalid-call error.
    if (!component)
        fail(vb::errObjectNotSet, QStringLiteral("No component given to InsertCode"));
    auto* target = dynamic_cast<Component*>(component);
    if (!target || !project || target->project() != project || target->isRemoved() || project->isClosed())
        fail(vb::errInvalidCall, QStringLiteral("The component is not in the open project"));
    target->insertCode(code);
}

namespace {
// A path as the add-ins of the original platform wrote it: backslashes, any letter case.
QString comparablePath(const QString& path) {
    // Backslashes become slashes, and the path is made absolute and cleaned. QFileInfo makes a
    // relative path absolute from the current working folder.
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(QFileInfo(p).absoluteFilePath());
}

bool sameFile(const QString& a, const QString& b) {
    // An empty path never matches. Paths that differ only in letter case match first; after that,
    // canonical paths tie links together. A file that does not exist has no canonical path, so it
    // matches only by its text.
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString left = comparablePath(a), right = comparablePath(b);
    if (left.compare(right, Qt::CaseInsensitive) == 0)
        return true;
    const QString canonicalLeft = QFileInfo(left).canonicalFilePath();
    return !canonicalLeft.isEmpty() && canonicalLeft == QFileInfo(right).canonicalFilePath();
}
} // namespace

// The first component whose file is the same file as `file` is searched.
CodeLocation locateCode(Project* project, const QString& file, const QString& procedureHeader) {
    Component* target = nullptr;
    if (project && !project->isClosed())
        for (Component* c : project->components())
            if (sameFile(c->path(), file)) {
                target = c;
                break;
            }
    if (!target)
        fail(vb::errInvalidCall, QStringLiteral("%1 belongs to no component of the open project").arg(file));
    // Only the header's first line is used, with its blanks collapsed, so "Public  Sub   Main()"
    // matches a line "public sub main()".
    const QString header = procedureHeader.section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0).simplified();
    const QStringList lines = target->code().split(QStringLiteral("\r\n"));
    // The result is the zero-based number of the first matching line. An empty header matches
    // nothing.
    for (int i = 0; !header.isEmpty() && i < lines.size(); ++i)
        if (lines[i].simplified().compare(header, Qt::CaseInsensitive) == 0)
            return {target, i};
    // The message names the header as compared, or the text as given when that header is empty.
    fail(vb::errInvalidCall,
         QStringLiteral("\"%1\" is no longer in %2").arg(header.isEmpty() ? procedureHeader : header, target->name()));
}

// ---- Component lists ---------------------------------------------------------------------------------

QList<Component*> ComponentList::list() const {
    project_->checkOpen();
    // A current list gives the selected components; any other list gives all of them in project
    // order.
    return current_ ? project_->current() : project_->components();
}

long ComponentList::Count() const {
    project_->enter("Count");
    return long(list().size());
}

host::HostComponent* ComponentList::Item(long index) {
    project_->enter("Item");
    const QList<Component*> components = list();
    // The index is zero-based, so Item(0) is the first and Item(Count) is out of range.
    if (index < 0 || index >= components.size())
        fail(vb::errSubscript, QStringLiteral("Subscript out of range: component %1").arg(index));
    return components[index];
}

host::HostComponent* ComponentList::Item(const QString& name) {
    project_->enter("Item");
    // The first component whose name matches without regard to case is returned.
    for (Component* component : list())
        if (component->name().compare(name, Qt::CaseInsensitive) == 0)
            return component;
    fail(vb::errSubscript, QStringLiteral("Subscript out of range: component \"%1\"").arg(name));
}

// ---- Project -----------------------------------------------------------------------------------------

Project::Project(ProjectHooks* hooks) : hooks_(hooks ? hooks : &defaultHooks_) {}
Project::~Project() = default;

std::unique_ptr<Project> Project::open(const QString& path, ProjectHooks* hooks) {
    auto project = std::make_unique<Project>(hooks);
    // When load throws, the unique_ptr drops the half-read project, so a failed open leaves
    // nothing behind.
    project->load(path);
    return project;
}

void Project::load(const QString& path) {
    // The project is read whole under its lock, so a save by another program is seen whole or
    // not at all; a save that was killed is finished (or undone) first.
    const vb::FileLock lock(path);
    try {
        // A failure here is only recorded; the project still opens from the bytes on disk.
        vb::recoverFileSet(path);
    } catch (const vb::VbError& e) {
        // Opened as it is on disk; the next save (which needs the same rights) tries again.
        messages_.append({QFileInfo(path).fileName(), 0, QStringLiteral("An interrupted save could not be finished: %1").arg(e.description())});
    }
    // A project file that cannot be read raises here, before filePath_ or any line is set.
    const QByteArray bytes = vb::readWholeFile(path);
    const QFileInfo info(path);
    filePath_ = info.absoluteFilePath();
    workspace_ = Workspace::read(filePath_);
    projectRaw_ = bytes;
    projectKnown_ = true;
    const QString folder = info.absolutePath();
    const QString shown = info.fileName();
    FolderIndex index; // each folder listed once, however many components miss a companion
    const QList<RawLine> raw = splitLines(bytes);
    for (qsizetype n = 0; n < raw.size(); ++n) {
        Line line;
        // raw keeps the bytes up to the line's end so they can be written back unchanged, while
        // text is decoded only up to textEnd.
        line.raw = bytes.mid(raw[n].start, raw[n].end - raw[n].start);
        line.text = vb::fromAnsi(QByteArrayView(bytes.constData() + raw[n].start, raw[n].textEnd - raw[n].start));
        const QString key = keyOf(line.text);
        // Only keys found in the component-kind table make a component. Every other line,
        // references and settings alike, stays a plain line with no component.
        if (const ComponentKind* listed = componentKind(key)) {
            const QString kind = listed->key;
            QString value = valueOf(line.text);
            QString vbpName;
            // A Module or Class line carries "Name; file", so "Module=Util; Util.bas" gives the
            // name "Util" and the file "Util.bas". A line with no ';' keeps its whole value as the
            // file.
            if (kind == QLatin1String("Module") || kind == QLatin1String("Class")) {
                const qsizetype semi = value.indexOf(QLatin1Char(';'));
                if (semi >= 0) {
                    vbpName = value.left(semi).trimmed();
                    value = value.mid(semi + 1).trimmed();
                }
            }
            std::unique_ptr<Component> c = hooks_->createComponent(this, kind);
            c->vbpName_ = vbpName;
            c->fileEntry_ = value;
            c->path_ = resolvePath(folder, value, &index);
            // A file that cannot be found still makes a component, marked not loaded, and the
            // message gives the line's one-based number.
            if (c->path_.isEmpty()) {
                c->loaded_ = false;
                messages_.append({shown, int(n) + 1, QStringLiteral("File not found: %1").arg(value)});
            } else {
                try {
                    if (!ComponentIo::read(*c, vb::readWholeFile(c->path_), value, messages_))
                        c->loaded_ = false;
                    c->known_ = true;
                    c->companionPath_ = companionOf(c->path_, &index);
                } catch (const vb::VbError& e) {
                    c->loaded_ = false;
                    messages_.append({shown, int(n) + 1, QStringLiteral("%1: %2").arg(value, e.description())});
                }
            }
            // With no name read from the file, the .vbp name is used, or else the file's base
            // name, so "Forms\Main.frm" gives "Main".
            if (c->name_.isEmpty())
                c->name_ = !vbpName.isEmpty() ? vbpName : QFileInfo(QString(value).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
            // A designer that has no root control, because its file was not read or gave none,
            // gets a made-up root named like the designer.
            if (auto* d = dynamic_cast<Designer*>(c.get()); d && !d->root_) {
                d->root_ = hooks_->createControl(d, rootClassFor(kind));
                d->root_->name_ = d->name_;
                d->syntheticRoot_ = true;
            }
            line.component = c.get();
            components_.push_back(std::move(c));
        }
        lines_.append(line);
    }
    // After loading, the first component is the current one.
    if (!components_.empty())
        current_ = {components_.front().get()};
}

QString Project::name() const {
    for (const Line& line : lines_)
        if (keyOf(line.text).compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
            return props::unquote(valueOf(line.text));
    return QStringLiteral("Project1");
}

QString Project::type() const {
    for (const Line& line : lines_)
        if (keyOf(line.text).compare(QLatin1String("Type"), Qt::CaseInsensitive) == 0)
            return valueOf(line.text);
    return {};
}

QString Project::startup() const {
    for (const Line& line : lines_)
        if (keyOf(line.text).compare(QLatin1String("Startup"), Qt::CaseInsensitive) == 0)
            return props::unquote(valueOf(line.text));
    return {};
}

bool Project::isDirty() const {
    // The project counts as changed when its own lines changed or any component is dirty.
    if (projectDirty_)
        return true;
    for (const auto& c : components_)
        if (c->dirty_)
            return true;
    return false;
}

void Project::close() {
    // Each component is marked removed, so InsertCode refuses them, but they stay in components_.
    closed_ = true;
    for (const auto& c : components_)
        c->removed_ = true;
}

QList<Component*> Project::components() const {
    QList<Component*> list;
    list.reserve(qsizetype(components_.size()));
    for (const auto& c : components_)
        list.append(c.get());
    return list;
}

Component* Project::component(const QString& name) const {
    for (const auto& c : components_)
        if (c->name_.compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

void Project::addListener(ProjectListener* listener) {
    // A null listener or one already added is ignored, so each listener is called once per notice.
    if (listener && !listeners_.contains(listener))
        listeners_.append(listener);
}

void Project::removeListener(ProjectListener* listener) {
    listeners_.removeAll(listener);
}

void Project::setCurrent(const QList<Component*>& components) {
    current_ = components;
}

QString Project::lineFor(const Component* c) const {
    if (c->kind_ == QLatin1String("Module") || c->kind_ == QLatin1String("Class"))
        return QStringLiteral("%1=%2; %3").arg(c->kind_, c->name_, c->fileEntry_);
    return QStringLiteral("%1=%2").arg(c->kind_, c->fileEntry_);
}

void Project::listComponent(Component* c) {
    // After the line of the component before it, so the file lists them in project order; the
    // first one after the references.
    qsizetype at = -1;
    // at ends just after the line of the last component, before c in project order, that has a
    // line.
    for (const auto& other : components_) {
        if (other.get() == c)
            break;
        for (qsizetype i = 0; i < lines_.size(); ++i)
            if (lines_[i].component == other.get())
                at = i + 1;
    }
    // When none of the earlier components has a line, the new line goes after the last Type,
    // Reference or Object line, or at the top. These keys are compared case-sensitively.
    if (at < 0) {
        at = 0;
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            const QString key = keyOf(lines_[i].text);
            if (key == QLatin1String("Type") || key == QLatin1String("Reference") || key == QLatin1String("Object"))
                at = i + 1;
        }
    }
    Line line;
    line.text = lineFor(c);
    line.component = c;
    lines_.insert(at, line);
    projectDirty_ = true;
}

Component* Project::adopt(std::unique_ptr<Component> component, bool listInProjectFile) {
    Component* c = component.get();
    components_.push_back(std::move(component));
    if (listInProjectFile)
        listComponent(c);
    // The first component of an empty project becomes the current one.
    if (current_.isEmpty())
        current_.append(c);
    notify(&ProjectListener::componentAdded, *c);
    return c;
}

Component* Project::addFile(const QString& path) {
    const QFileInfo info(path);
    const QString kind = kindForExtension(info.suffix());
    // Only an extension found in the kind table is taken, and the error is raised before the file
    // is read.
    if (kind.isEmpty())
        throw vb::VbError(vb::errBadFileName, QStringLiteral("Not a component file: %1").arg(path));
    std::unique_ptr<Component> c = hooks_->createComponent(this, kind);
    QList<Message> found;
    if (!ComponentIo::read(*c, vb::readWholeFile(path), info.fileName(), found))
        throw vb::VbError(vb::errInvalidCall, found.last().toString());
    if (c->name_.isEmpty())
        c->name_ = info.completeBaseName();
    // A name that is already taken is refused before the read's messages are kept, so a refused
    // file leaves no messages.
    if (component(c->name_))
        throw vb::VbError(vb::errInvalidPropertyValue,
                          QStringLiteral("The project already has a component named %1").arg(c->name_));
    messages_.append(found);
    if (auto* d = dynamic_cast<Designer*>(c.get()); d && !d->root_) {
        d->root_ = hooks_->createControl(d, rootClassFor(kind));
        d->root_->name_ = d->name_;
        d->syntheticRoot_ = true;
    }
    c->path_ = info.absoluteFilePath();
    c->companionPath_ = companionOf(c->path_);
    c->vbpName_ = c->name_;
    // The entry is the path relative to the project's folder, with backslashes: a project in /p
    // and a file /p/forms/A.frm give "forms\A.frm". A project that was never saved keeps the
    // absolute path.
    if (!filePath_.isEmpty()) {
        const QString rel = QDir(QFileInfo(filePath_).absolutePath()).relativeFilePath(c->path_);
        c->fileEntry_ = QString(rel).replace(QLatin1Char('/'), QLatin1Char('\\'));
    } else {
        c->fileEntry_ = c->path_;
    }
    return adopt(std::move(c), true);
}

Component* Project::addComponent(const QString& kind, const QString& name) {
    // A designer always needs a valid, unique name. Any other kind is checked only when it is
    // given a name.
    if (!name.isEmpty() || isDesignerKind(kind))
        checkName(name, nullptr);
    std::unique_ptr<Component> c = hooks_->createComponent(this, kind);
    c->name_ = name;
    // Marked changed so it is written at the next save. It is not listed in the project file yet:
    // write lists it once it has a file entry.
    c->dirty_ = true;
    if (auto* d = dynamic_cast<Designer*>(c.get()))
        ComponentIo::initialise(*d, rootClassFor(kind));
    else if (!name.isEmpty())
        c->attributes_ = {QStringLiteral("Attribute VB_Name = \"%1\"").arg(name)};
    if (kind == QLatin1String("Class"))
        c->header_ = {QStringLiteral("VERSION 1.0 CLASS"), QStringLiteral("BEGIN"),
                      QStringLiteral("  MultiUse = -1  'True"), QStringLiteral("END")};
    return adopt(std::move(c), false);
}

Designer* Project::addForm() {
    QString name;
    // The first free name in the series Form1, Form2, and so on, compared without regard to case.
    for (int n = 1;; ++n) {
        name = QStringLiteral("Form%1").arg(n);
        if (!component(name))
            break;
    }
    return static_cast<Designer*>(addComponent(QStringLiteral("Form"), name));
}

void Project::remove(Component* component) {
    for (auto it = components_.begin(); it != components_.end(); ++it) {
        if (it->get() != component)
            continue;
        // The component goes to removed_ rather than being destroyed, so the pointer handed to the
        // listeners stays valid. A component that is not in the project is ignored.
        component->removed_ = true;
        current_.removeAll(component);
        for (qsizetype i = 0; i < lines_.size(); ++i)
            if (lines_[i].component == component) {
                // Only the first line tied to the component is removed.
                lines_.removeAt(i);
                projectDirty_ = true;
                break;
            }
        removed_.push_back(std::move(*it));
        components_.erase(it);
        notify(&ProjectListener::componentRemoved, *component);
        notify(&ProjectListener::modifiedChanged);
        return;
    }
}

QStringList Project::projectLines() const {
    QStringList list;
    for (const Line& line : lines_)
        list.append(line.text);
    return list;
}

namespace {
// The bytes of a project file from its lines: those read keep their bytes, the others end in CR LF.
QByteArray projectBytes(const QList<QByteArray>& raws, const QStringList& texts, const QString& fileName) {
    QByteArray out;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // A kept line with no line break, such as a last line, gets CR LF before the next line is
        // added.
        if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r'))
            out += "\r\n";
        // Lines that keep their bytes are copied as read; any other line is encoded with a CR LF
        // ending.
        out += raws[i].isEmpty() ? encodeAnsi(texts[i] + QStringLiteral("\r\n"), fileName) : raws[i];
    }
    return out;
}

bool samePath(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() &&
           QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// True when `path` holds other bytes than `known`; a file that is gone is not overwritten, so it
// is no conflict.
bool changedOnDisk(const QString& path, const QByteArray& known) {
    if (!QFileInfo::exists(path))
        return false;
    return vb::readWholeFile(path) != known;
}

QString slashes(QString entry) {
    return entry.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// A designer's property lines that name its companion ("Form1.frx":0000), with where they are.
void companionReferences(QList<PropertyLine>& lines, const QString& companion, QList<PropertyLine*>& found) {
    const QString quoted = QLatin1Char('"') + companion + QStringLiteral("\":");
    for (PropertyLine& line : lines) {
        // The match is a prefix that ignores case, so a value "form1.FRX":0000 matches
        // "Form1.frx". Blocks are searched into, at any depth.
        if (line.kind == PropertyLine::Value && line.value.startsWith(quoted, Qt::CaseInsensitive))
            found.append(&line);
        if (line.kind == PropertyLine::Block)
            companionReferences(line.members, companion, found);
    }
}

// A file's place in a save: which file a component goes to, and its companion.
struct Placement {
    // One placement per component, in components_ order, filled by the first pass and used when
    // writing.
    Component* component = nullptr;
    QString entry;         // as the .vbp will write it
    QString path;          // on disk
    bool written = false;
    QString companionFrom; // the companion to copy, "" for none
    QString companionTo;
};
} // namespace

void Project::write(const QString& projectPath, bool everything, bool newFolderOnly) {
    const QString target = QDir::cleanPath(QFileInfo(projectPath).absoluteFilePath());
    // Every file goes into this set and reaches disk only at commit.
    vb::FileSetWrite set(target, newFolderOnly);
    const QString shown = QFileInfo(target).fileName();
    const QString folder = QFileInfo(target).absolutePath();
    const QString oldFolder = filePath_.isEmpty() ? QString() : QFileInfo(filePath_).absolutePath();
    const auto refuseChanged = [&] {
        throw ChangedOnDiskError(vb::errPathFileAccess, shown + QStringLiteral(": changed on disk since it was opened"));
    };
    // A save over the very project file that was read is refused when its bytes no longer match
    // those read.
    if (projectKnown_ && samePath(target, filePath_) && changedOnDisk(target, projectRaw_))
        refuseChanged();

    // Where every component goes. Names are kept apart without regard to case, as on Windows.
    QSet<QString> taken;
    // The key is the lowercased relative path, so names that differ only in case collide, as on
    // Windows.
    const auto key = [&](const QString& path) { return QDir(folder).relativeFilePath(path).toLower(); };
    // In a new folder nothing on disk is in the way. Otherwise a file that already exists, in any
    // case, is free only when it is this component's own file.
    const auto freeOnDisk = [&](const QString& entry, const Component* c) {
        const QString found = set.newFolder() ? QString() : resolvePath(folder, entry);
        return found.isEmpty() || samePath(found, c->path_);
    };
    // "Util.bas" -> "Util2.bas", "Util3.bas" ..., as the host names new components.
    const auto freeEntry = [&](const QString& entry, const Component* c) {
        const QFileInfo info(slashes(entry));
        const QString dir = info.path() == QLatin1String(".") ? QString() : QString(info.path()).replace(QLatin1Char('/'), QLatin1Char('\\')) + QLatin1Char('\\');
        QString candidate = entry;
        // The entry itself is tried first, then numbered names in the same folder:
        // "Mods\Util.bas", then "Mods\Util2.bas", then "Mods\Util3.bas".
        for (int n = 2; taken.contains(key(QDir(folder).filePath(slashes(candidate)))) || !freeOnDisk(candidate, c); ++n)
            candidate = QStringLiteral("%1%2%3.%4").arg(dir, info.completeBaseName()).arg(n).arg(info.suffix());
        return candidate;
    };
    std::vector<Placement> places(components_.size());
    std::vector<size_t> moved; // placed after the ones that keep their place
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        Placement& p = places[i];
        p.component = c;
        p.entry = c->fileEntry_;
        // New components are named after all the others are placed, so an existing file keeps its
        // name ahead of a new one.
        if (c->fileEntry_.isEmpty()) {
            moved.push_back(i); // a new component: named by the component
            continue;
        }
        // On a plain save each component keeps its path, or its entry under the project's folder
        // when it has no path.
        if (!everything) {
            p.path = c->path_.isEmpty() ? QDir(folder).filePath(slashes(c->fileEntry_)) : c->path_;
            taken.insert(key(p.path));
            continue;
        }
        // Inside the old folder, the file keeps its place and the name it has on disk; a path
        // outside it is put in the new folder by its file name.
        QString relative;
        if (!oldFolder.isEmpty() && !c->path_.isEmpty()) {
            const QString r = QDir(oldFolder).relativeFilePath(c->path_);
            if (!r.startsWith(QLatin1String("..")) && !QDir::isAbsolutePath(r))
                relative = r;
        }
        // An entry outside the old folder goes into the new folder under its file name only.
        if (relative.isEmpty() && isAbsoluteOrOutside(c->fileEntry_)) {
            p.entry = QFileInfo(slashes(c->fileEntry_)).fileName();
            moved.push_back(i);
            continue;
        }
        p.path = QDir(folder).filePath(relative.isEmpty() ? slashes(c->fileEntry_) : relative);
        // A place that is already taken sends the component to the numbered names below.
        if (taken.contains(key(p.path))) {
            p.entry = relative.isEmpty() ? c->fileEntry_ : QString(relative).replace(QLatin1Char('/'), QLatin1Char('\\'));
            moved.push_back(i);
            continue;
        }
        taken.insert(key(p.path));
    }
    for (const size_t i : moved) {
        Placement& p = places[i];
        const Component* c = p.component;
        // A component with no entry is named after itself, as in "Module1.bas"; an unknown kind
        // gets "txt".
        const QString wanted = p.entry.isEmpty() ? c->name_ + QLatin1Char('.') + extensionFor(c->kind_) : p.entry;
        p.entry = freeEntry(wanted, c);
        p.path = QDir(folder).filePath(slashes(p.entry));
        taken.insert(key(p.path));
    }

    // What is written, and the model as it will be once written; undone if the save fails.
    const QList<Line> oldLines = lines_;
    const bool oldProjectDirty = projectDirty_;
    struct Undo {
        Component* component;
        QString fileEntry;
        bool dirty;
    };
    std::vector<Undo> undo;
    struct Reference {
        PropertyLine* line;
        QString value;
        QString raw;
    };
    QList<Reference> references;
    const auto restore = [&] {
        lines_ = oldLines;
        projectDirty_ = oldProjectDirty;
        for (const Undo& u : undo) {
            u.component->fileEntry_ = u.fileEntry;
            u.component->dirty_ = u.dirty;
        }
        for (const Reference& r : references) {
            r.line->value = r.value;
            r.line->raw = r.raw;
        }
    };
    std::vector<QByteArray> bytes(places.size());
    try {
        // The project file names every component by its new place.
        QSet<const Component*> listed;
        QSet<const Component*> replaced;
        for (const Line& line : lines_)
            listed.insert(line.component);
        for (const Placement& p : places) {
            // Every component is recorded before any is changed, so restore can undo them all.
            undo.push_back({p.component, p.component->fileEntry_, p.component->dirty_});
            if (p.entry != p.component->fileEntry_) {
                p.component->fileEntry_ = p.entry;
                replaced.insert(p.component);
                projectDirty_ = true;
            }
        }
        for (Line& line : lines_)
            if (replaced.contains(line.component)) {
                line.text = lineFor(line.component);
                line.raw.clear();
            }
        // Components that had no line, new ones among them, are listed in the project file now.
        for (const Placement& p : places)
            if (replaced.contains(p.component) && !listed.contains(p.component))
                listComponent(p.component);
        for (size_t i = 0; i < places.size(); ++i) {
            Placement& p = places[i];
            Component* c = p.component;
            // A plain save writes only the components that changed.
            if (!everything && !c->dirty_)
                continue;
            // A component that could not be read and has no changes is skipped with a message. Its
            // placement stays unwritten, so its path is kept.
            if (!c->loaded_ && !c->dirty_) {
                messages_.append({shown, 0, QStringLiteral("%1 not saved: its file could not be read").arg(p.entry)});
                continue;
            }
            // What stands in for a file that could not be read holds none of its code: written, it
            // would replace the user's form or module with the few lines added since.
            if (!c->loaded_ && !c->path_.isEmpty() && QFileInfo::exists(c->path_))
                throw vb::VbError(vb::errPathFileAccess,
                                  QStringLiteral("%1: its file could not be read when the project was opened, so "
                                                 "changes to it cannot be saved; mend the file or remove it "
                                                 "from the project")
                                      .arg(QFileInfo(c->path_).fileName()));
            // The companion follows its file's name; the form names it, so its references follow.
            if (everything && !c->companionPath_.isEmpty()) {
                const QFileInfo companion(c->companionPath_);
                const QFileInfo placed(p.path);
                QString name = companion.fileName();
                // The companion is renamed only when the file's base name changes. Its references
                // then follow, so "Main.frx":0000 becomes "Main2.frx":0000.
                if (placed.completeBaseName() != QFileInfo(c->path_).completeBaseName()) {
                    name = placed.completeBaseName() + QLatin1Char('.') + companion.suffix();
                    if (auto* d = dynamic_cast<Designer*>(c); d && d->root_) {
                        QList<PropertyLine*> found;
                        companionReferences(d->root_->properties_, companion.fileName(), found);
                        for (Control* control : d->root_->descendants())
                            companionReferences(control->properties_, companion.fileName(), found);
                        for (PropertyLine* line : found) {
                            references.append({line, line->value, line->raw});
                            // The part kept after the old name is the closing quote and the
                            // offset.
                            line->value = QLatin1Char('"') + name + line->value.mid(companion.fileName().size() + 1);
                            line->raw.clear();
                        }
                        if (!found.isEmpty())
                            c->dirty_ = true;
                    }
                }
                p.companionFrom = c->companionPath_;
                p.companionTo = QDir(placed.absolutePath()).filePath(name);
            }
            // Each file written over its own path is checked against the bytes read, just as the
            // project file was.
            if (c->known_ && samePath(p.path, c->path_) && changedOnDisk(p.path, c->raw_))
                refuseChanged();
            // A changed component is encoded anew; an unchanged one is copied from the bytes read.
            bytes[i] = c->dirty_ ? encodeAnsi(ComponentIo::text(*c), QFileInfo(p.path).fileName()) : c->raw_;
            set.add(p.path, bytes[i]);
            p.written = true;
            // The companion is copied only when its path changes.
            if (!p.companionFrom.isEmpty() && !samePath(p.companionFrom, p.companionTo))
                set.add(p.companionTo, vb::readWholeFile(p.companionFrom));
        }
        QByteArray project;
        // The project file is written on each save-as, and on a plain save only when its lines
        // changed.
        const bool writeProject = everything || projectDirty_;
        if (writeProject) {
            QList<QByteArray> raws;
            QStringList texts;
            for (const Line& line : lines_) {
                raws.append(line.raw);
                texts.append(line.text);
            }
            // Lines read keep their bytes, so an untouched project file is copied byte for byte.
            project = projectBytes(raws, texts, shown);
        }
        // The windows' places go with the project they belong to, renamed into place before it.
        const std::optional<Workspace> places = workspaceSource_ ? std::optional(workspaceSource_()) : workspace_;
        const QString placesPath = Workspace::pathFor(target);
        const QFileInfo placesFile(placesPath);
        // A workspace that is not a plain file the user may write is left alone: it is not worth
        // refusing the save of the project for.
        const bool writePlaces = places && !samePath(placesPath, target) &&
                                 (!placesFile.exists() || (placesFile.isFile() && placesFile.isWritable()));
        if (writePlaces)
            set.add(placesPath, encodeAnsi(places->toText(), placesFile.fileName()));
        if (writeProject)
            set.add(target, project);
        // Nothing reaches disk before this call. Anything thrown up to here, the commit included,
        // restores the model.
        set.commit();
        if (writePlaces)
            workspace_ = places;
        if (writeProject) {
            projectRaw_ = project;
            projectKnown_ = true;
        }
    } catch (...) {
        restore();
        throw;
    }
    for (size_t i = 0; i < places.size(); ++i) {
        const Placement& p = places[i];
        Component* c = p.component;
        // Only the files that were written take their new bytes and path and count as clean and
        // loaded.
        if (p.written) {
            c->raw_ = bytes[i];
            c->known_ = true;
            c->path_ = p.path;
            c->dirty_ = false;
            c->loaded_ = true;
        }
        if (!p.companionTo.isEmpty())
            c->companionPath_ = p.companionTo;
    }
    // The project now lives at its new path and is clean, and the listeners are told.
    filePath_ = target;
    projectDirty_ = false;
    notify(&ProjectListener::modifiedChanged);
}

void Project::save() {
    // A project that was never saved has no path to save to, so it needs saveAs.
    if (filePath_.isEmpty())
        throw vb::VbError(vb::errPathFileAccess, QStringLiteral("The project has never been saved"));
    write(filePath_, false, false);
}

void Project::saveAs(const QString& projectPath, bool newFolderOnly) {
    write(projectPath, true, newFolderOnly);
}

// ---- Binding ---------------------------------------------------------------------------------------

void Project::enter(const char* member) const {
    // Each binding member's name goes to the hooks before it does anything else.
    hooks_->memberCalled(member);
}

void Project::checkOpen() const {
    // After close every binding call here raises error 91.
    if (closed_)
        fail(vb::errObjectNotSet, QStringLiteral("The project was closed"));
}

void Project::checkName(const QString& name, const Component* self) const {
    checkOpen();
    if (!props::validName(name))
        fail(vb::errInvalidPropertyValue,
             QStringLiteral("Invalid property value: \"%1\" is not a valid name").arg(name));
    // The component itself is left out of the search, so renaming "Form1" to "FORM1" passes.
    for (const auto& other : components_)
        if (other.get() != self && other->name_.compare(name, Qt::CaseInsensitive) == 0)
            fail(vb::errInvalidPropertyValue,
                 QStringLiteral("Invalid property value: the project already has a component named %1")
                     .arg(other->name_));
}

// A new Form with the first free name, Form1, Form2 and so on.
host::HostFormTemplate* Project::AddFormTemplate() {
    enter("AddFormTemplate");
    checkOpen();
    return addForm();
}

host::HostComponentList* Project::CurrentComponents() {
    enter("CurrentComponents");
    checkOpen();
    return &currentList_;
}

host::HostComponentList* Project::AllComponents() {
    enter("AllComponents");
    checkOpen();
    return &allList_;
}

// "" while the project has never been saved; otherwise the absolute path it was last read from or
// written to.
QString Project::ProjectFileName() const {
    enter("ProjectFileName");
    checkOpen();
    return filePath_;
}

} // namespace vbproject
