#include "shared/vbproject/project.h"

#include "platform/core/codec.h"
#include "platform/core/textfile.h"
#include "platform/core/userfile.h"
#include "shared/vbproject/componentio.h"
#include "shared/vbproject/designprops.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vbproject {

namespace {

[[noreturn]] void fail(int number, const QString& description) {
    throw host::HostError(number, description);
}

const QStringList& componentKeys() {
    static const QStringList keys{"Form",         "Module",       "Class",    "UserControl",
                                  "PropertyPage", "UserDocument", "Designer"};
    return keys;
}

bool isDesignerKind(const QString& kind) {
    return kind != QLatin1String("Module") && kind != QLatin1String("Class");
}

QString extensionFor(const QString& kind) {
    static const QMap<QString, QString> map{{"Form", "frm"},          {"Module", "bas"},
                                            {"Class", "cls"},         {"UserControl", "ctl"},
                                            {"PropertyPage", "pag"},  {"UserDocument", "dob"},
                                            {"Designer", "dsr"}};
    return map.value(kind, QStringLiteral("txt"));
}

QString kindForExtension(const QString& suffix) {
    static const QMap<QString, QString> map{{"frm", "Form"},          {"bas", "Module"},
                                            {"cls", "Class"},         {"ctl", "UserControl"},
                                            {"pag", "PropertyPage"},  {"dob", "UserDocument"},
                                            {"dsr", "Designer"}};
    return map.value(suffix.toLower());
}

QString companionExtension(const QString& suffix) {
    static const QMap<QString, QString> map{{"frm", "frx"}, {"ctl", "ctx"}, {"pag", "pgx"},
                                            {"dob", "dox"}, {"dsr", "dsx"}};
    return map.value(suffix.toLower());
}

QString rootClassFor(const QString& kind) {
    return kind == QLatin1String("Form") ? QStringLiteral("VB.Form") : QStringLiteral("VB.") + kind;
}

// A path written on Windows ("Forms\Main.frm") found on this disk whatever its letter case; ""
// when there is no such file.
QString resolvePath(const QString& folder, const QString& entry) {
    QString path = entry.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty() || QRegularExpression(QStringLiteral("^[A-Za-z]:")).match(path).hasMatch())
        return {};
    QString current = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : folder;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString exact = QDir(current).filePath(part);
        if (part == QLatin1String(".") || part == QLatin1String("..") || QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        const QStringList entries =
            QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QString match;
        for (const QString& e : entries)
            if (e.compare(part, Qt::CaseInsensitive) == 0) {
                match = e;
                break;
            }
        if (match.isEmpty())
            return {};
        current = QDir(current).filePath(match);
    }
    return QFileInfo(current).isFile() ? QDir::cleanPath(current) : QString();
}

// A file beside `path` with another extension, in any letter case; "" when none.
QString companionOf(const QString& path) {
    const QFileInfo info(path);
    const QString ext = companionExtension(info.suffix());
    if (ext.isEmpty())
        return {};
    return resolvePath(info.absolutePath(), info.completeBaseName() + QLatin1Char('.') + ext);
}

QString keyOf(const QString& line) {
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
    if (path.startsWith(QLatin1Char('/')) || QRegularExpression(QStringLiteral("^[A-Za-z]:")).match(path).hasMatch())
        return true;
    return path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

} // namespace

QString Message::toString() const {
    return line > 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(text) : QStringLiteral("%1: %2").arg(file, text);
}

// ---- Hooks -----------------------------------------------------------------------------------------

std::unique_ptr<Component> ProjectHooks::createComponent(Project* project, const QString& kind) {
    if (isDesignerKind(kind))
        return std::unique_ptr<Component>(new Designer(project, kind));
    return std::unique_ptr<Component>(new Component(project, kind));
}

std::unique_ptr<Control> ProjectHooks::createControl(Designer* designer, const QString& className) {
    return std::unique_ptr<Control>(new Control(designer, className));
}

// ---- Components ------------------------------------------------------------------------------------

Component::Component(Project* project, const QString& kind) : project_(project), kind_(kind) {}
Component::~Component() = default;

bool Component::isDesigner() const {
    return dynamic_cast<const Designer*>(this) != nullptr;
}

QString Component::Name() const {
    project_->enter("Name");
    return name_;
}

void Component::touch() {
    dirty_ = true;
}

void Component::setCode(const QString& code) {
    code_ = crlf(code);
    touch();
    project_->hooks()->codeChanged(*this);
}

qsizetype Component::declarationsEnd() const {
    static const QRegularExpression procedure(
        QStringLiteral("^\\s*((Public|Private|Friend|Static)\\s+)*(Sub|Function|Property\\s+(Get|Let|Set))\\s"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression comment(QStringLiteral("^\\s*('|Rem\\b)"), QRegularExpression::CaseInsensitiveOption);
    QList<qsizetype> commentStarts; // comment lines right above the current line
    qsizetype pos = 0;
    bool continued = false;
    while (pos < code_.size()) {
        qsizetype end = code_.indexOf(QLatin1Char('\n'), pos);
        end = end < 0 ? code_.size() : end + 1;
        const QString line = code_.mid(pos, end - pos);
        if (!continued && procedure.match(line).hasMatch())
            return commentStarts.isEmpty() ? pos : commentStarts.first();
        if (!continued && comment.match(line).hasMatch())
            commentStarts.append(pos);
        else
            commentStarts.clear();
        continued = line.trimmed().endsWith(QLatin1String(" _"));
        pos = end;
    }
    return code_.size();
}

void Component::placeCode(const QString& text) {
    QString block = crlf(text);
    if (!block.isEmpty() && !block.endsWith(QLatin1String("\r\n")))
        block += QStringLiteral("\r\n");
    qsizetype at = declarationsEnd();
    if (at > 0 && code_[at - 1] != QLatin1Char('\n')) {
        code_.insert(at, QStringLiteral("\r\n"));
        at += 2;
    }
    // One blank line keeps the inserted lines apart from the code that follows (a procedure's
    // comment or header), unless the text ends in one.
    if (!block.isEmpty() && !QStringView(code_).mid(at).trimmed().isEmpty() &&
        !block.endsWith(QLatin1String("\r\n\r\n")))
        block += QStringLiteral("\r\n");
    code_.insert(at, block);
    touch();
    project_->hooks()->codeChanged(*this);
}

void Component::insertCode(const QString& text) {
    placeCode(text);
    insertions_.append({CodeInsertion::InsertCode, text, {}});
}

void Component::rename(const QString& newName) {
    project_->checkName(newName, this);
    const QString oldName = name_;
    name_ = newName;
    if (auto* d = dynamic_cast<Designer*>(this); d && d->root_) {
        d->root_->name_ = newName;
        d->root_->beginRaw_.clear();
    }
    for (auto& line : project_->lines_)
        if (line.component == this) {
            line.text = project_->lineFor(this);
            line.raw.clear();
            project_->projectDirty_ = true;
        }
    touch();
    project_->hooks()->componentRenamed(*this, oldName);
}

void insertCode(Project* project, host::HostComponent* component, const QString& code) {
    if (!component)
        fail(vb::errObjectNotSet, QStringLiteral("No component given to InsertCode"));
    auto* target = dynamic_cast<Component*>(component);
    if (!target || !project || target->project() != project || target->isRemoved() || project->isClosed())
        fail(vb::errInvalidCall, QStringLiteral("The component is not in the open project"));
    target->insertCode(code);
}

// ---- Component lists ---------------------------------------------------------------------------------

QList<Component*> ComponentList::list() const {
    project_->checkOpen();
    return current_ ? project_->current() : project_->components();
}

long ComponentList::Count() const {
    project_->enter("Count");
    return long(list().size());
}

host::HostComponent* ComponentList::Item(long index) {
    project_->enter("Item");
    const QList<Component*> components = list();
    if (index < 0 || index >= components.size())
        fail(vb::errSubscript, QStringLiteral("Subscript out of range: component %1").arg(index));
    return components[index];
}

host::HostComponent* ComponentList::Item(const QString& name) {
    project_->enter("Item");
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
    project->load(path);
    return project;
}

void Project::load(const QString& path) {
    const QByteArray bytes = vb::readWholeFile(path);
    const QFileInfo info(path);
    filePath_ = info.absoluteFilePath();
    projectRaw_ = bytes;
    const QString folder = info.absolutePath();
    const QString shown = info.fileName();
    const QList<RawLine> raw = splitLines(bytes);
    for (qsizetype n = 0; n < raw.size(); ++n) {
        Line line;
        line.raw = bytes.mid(raw[n].start, raw[n].end - raw[n].start);
        line.text = vb::fromAnsi(QByteArrayView(bytes.constData() + raw[n].start, raw[n].textEnd - raw[n].start));
        const QString key = keyOf(line.text);
        const qsizetype keyAt = componentKeys().indexOf(key, 0);
        if (keyAt >= 0) {
            const QString kind = componentKeys()[keyAt];
            QString value = valueOf(line.text);
            QString vbpName;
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
            c->path_ = resolvePath(folder, value);
            if (c->path_.isEmpty()) {
                c->loaded_ = false;
                messages_.append({shown, int(n) + 1, QStringLiteral("File not found: %1").arg(value)});
            } else {
                try {
                    ComponentIo::read(*c, vb::readWholeFile(c->path_), value, messages_);
                    c->companionPath_ = companionOf(c->path_);
                } catch (const vb::VbError& e) {
                    c->loaded_ = false;
                    messages_.append({shown, int(n) + 1, QStringLiteral("%1: %2").arg(value, e.description())});
                }
            }
            if (c->name_.isEmpty())
                c->name_ = !vbpName.isEmpty() ? vbpName : QFileInfo(QString(value).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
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

bool Project::isDirty() const {
    if (projectDirty_)
        return true;
    for (const auto& c : components_)
        if (c->dirty_)
            return true;
    return false;
}

void Project::close() {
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
    for (const auto& other : components_) {
        if (other.get() == c)
            break;
        for (qsizetype i = 0; i < lines_.size(); ++i)
            if (lines_[i].component == other.get())
                at = i + 1;
    }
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
    if (current_.isEmpty())
        current_.append(c);
    hooks_->componentAdded(*c);
    return c;
}

Component* Project::addFile(const QString& path) {
    const QFileInfo info(path);
    const QString kind = kindForExtension(info.suffix());
    if (kind.isEmpty())
        throw vb::VbError(vb::errBadFileName, QStringLiteral("Not a component file: %1").arg(path));
    std::unique_ptr<Component> c = hooks_->createComponent(this, kind);
    QList<Message> found;
    ComponentIo::read(*c, vb::readWholeFile(path), info.fileName(), found);
    if (c->name_.isEmpty())
        c->name_ = info.completeBaseName();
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
    if (!filePath_.isEmpty()) {
        const QString rel = QDir(QFileInfo(filePath_).absolutePath()).relativeFilePath(c->path_);
        c->fileEntry_ = QString(rel).replace(QLatin1Char('/'), QLatin1Char('\\'));
    } else {
        c->fileEntry_ = c->path_;
    }
    return adopt(std::move(c), true);
}

Component* Project::addComponent(const QString& kind, const QString& name) {
    if (!name.isEmpty() || isDesignerKind(kind))
        checkName(name, nullptr);
    std::unique_ptr<Component> c = hooks_->createComponent(this, kind);
    c->name_ = name;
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
        component->removed_ = true;
        current_.removeAll(component);
        for (qsizetype i = 0; i < lines_.size(); ++i)
            if (lines_[i].component == component) {
                lines_.removeAt(i);
                projectDirty_ = true;
                break;
            }
        removed_.push_back(std::move(*it));
        components_.erase(it);
        return;
    }
}

QStringList Project::projectLines() const {
    QStringList list;
    for (const Line& line : lines_)
        list.append(line.text);
    return list;
}

void Project::writeComponent(Component* c, const QString& path) {
    const QByteArray bytes = c->dirty_ ? encodeAnsi(ComponentIo::text(*c), QFileInfo(path).fileName()) : c->raw_;
    {
        const vb::FileLock lock(path);
        vb::writeFileAtomically(path, bytes);
    }
    c->raw_ = bytes;
    c->path_ = path;
    c->dirty_ = false;
}

namespace {
// The bytes of a project file from its lines: those read keep their bytes, the others end in CR LF.
QByteArray projectBytes(const QList<QByteArray>& raws, const QStringList& texts, const QString& fileName) {
    QByteArray out;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r'))
            out += "\r\n";
        out += raws[i].isEmpty() ? encodeAnsi(texts[i] + QStringLiteral("\r\n"), fileName) : raws[i];
    }
    return out;
}
} // namespace

void Project::save() {
    if (filePath_.isEmpty())
        throw vb::VbError(vb::errPathFileAccess, QStringLiteral("The project has never been saved"));
    const QString folder = QFileInfo(filePath_).absolutePath();
    for (const auto& c : components_) {
        if (c->fileEntry_.isEmpty()) {
            // A new component: a file of its own beside the project, never over another.
            QString entry = c->name_ + QLatin1Char('.') + extensionFor(c->kind_);
            for (int n = 2; !resolvePath(folder, entry).isEmpty(); ++n)
                entry = QStringLiteral("%1%2.%3").arg(c->name_).arg(n).arg(extensionFor(c->kind_));
            c->fileEntry_ = entry;
            bool listed = false;
            for (Line& line : lines_)
                if (line.component == c.get()) {
                    line.text = lineFor(c.get());
                    line.raw.clear();
                    listed = true;
                }
            if (!listed)
                listComponent(c.get());
            projectDirty_ = true;
            c->path_ = QDir(folder).filePath(entry);
        }
        if (!c->dirty_)
            continue;
        QString path = c->path_;
        if (path.isEmpty())
            path = QDir(folder).filePath(QString(c->fileEntry_).replace(QLatin1Char('\\'), QLatin1Char('/')));
        writeComponent(c.get(), path);
    }
    if (projectDirty_) {
        QList<QByteArray> raws;
        QStringList texts;
        for (const Line& line : lines_) {
            raws.append(line.raw);
            texts.append(line.text);
        }
        const QByteArray bytes = projectBytes(raws, texts, QFileInfo(filePath_).fileName());
        {
            const vb::FileLock lock(filePath_);
            vb::writeFileAtomically(filePath_, bytes);
        }
        projectRaw_ = bytes;
        projectDirty_ = false;
    }
}

void Project::saveAs(const QString& projectPath) {
    const QFileInfo target(projectPath);
    const QString folder = target.absolutePath();
    const QString oldFolder = filePath_.isEmpty() ? QString() : QFileInfo(filePath_).absolutePath();
    QDir().mkpath(folder);
    for (const auto& c : components_) {
        if (c->fileEntry_.isEmpty())
            continue; // placed by save() below
        QString entry = c->fileEntry_;
        // Inside the old folder, the file keeps its place and the name it has on disk; a path
        // outside it is put in the new folder by its file name.
        QString relative;
        if (!oldFolder.isEmpty() && !c->path_.isEmpty()) {
            const QString r = QDir(oldFolder).relativeFilePath(c->path_);
            if (!r.startsWith(QLatin1String("..")) && !QDir::isAbsolutePath(r))
                relative = r;
        }
        if (relative.isEmpty() && isAbsoluteOrOutside(entry)) {
            entry = QFileInfo(QString(entry).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
            c->fileEntry_ = entry;
            for (Line& line : lines_)
                if (line.component == c.get()) {
                    line.text = lineFor(c.get());
                    line.raw.clear();
                    projectDirty_ = true;
                }
        }
        if (relative.isEmpty())
            relative = QString(entry).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString path = QDir(folder).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!c->loaded_ && !c->dirty_) {
            messages_.append({target.fileName(), 0, QStringLiteral("%1 not saved: its file could not be read").arg(entry)});
            continue;
        }
        const QString companion = c->companionPath_;
        writeComponent(c.get(), path);
        if (!companion.isEmpty()) {
            const QString copy = QDir(QFileInfo(path).absolutePath()).filePath(QFileInfo(companion).fileName());
            if (QFileInfo(copy).absoluteFilePath() != QFileInfo(companion).absoluteFilePath()) {
                const vb::FileLock lock(copy);
                vb::writeFileAtomically(copy, vb::readWholeFile(companion));
            }
            c->companionPath_ = copy;
        }
    }
    filePath_ = target.absoluteFilePath();
    projectDirty_ = true; // the project file is written in its new place whatever changed
    // Lines read keep their bytes, so an untouched project file is copied byte for byte.
    save();
}

// ---- Binding ---------------------------------------------------------------------------------------

void Project::enter(const char* member) const {
    hooks_->memberCalled(member);
}

void Project::checkOpen() const {
    if (closed_)
        fail(vb::errObjectNotSet, QStringLiteral("The project was closed"));
}

void Project::checkName(const QString& name, const Component* self) const {
    checkOpen();
    if (!props::validName(name))
        fail(vb::errInvalidPropertyValue,
             QStringLiteral("Invalid property value: \"%1\" is not a valid name").arg(name));
    for (const auto& other : components_)
        if (other.get() != self && other->name_.compare(name, Qt::CaseInsensitive) == 0)
            fail(vb::errInvalidPropertyValue,
                 QStringLiteral("Invalid property value: the project already has a component named %1")
                     .arg(other->name_));
}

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

QString Project::ProjectFileName() const {
    enter("ProjectFileName");
    checkOpen();
    return filePath_;
}

} // namespace vbproject
