// Design trees and the binding's form and control members over them.
#include "shared/vbproject/designprops.h"
#include "shared/vbproject/project.h"

#include "platform/core/codec.h"
#include "platform/core/textfile.h"
#include "platform/core/vbconv.h"

#include <QRegularExpression>
#include <QSize>
#include <algorithm>

namespace vbproject {

namespace {

[[noreturn]] void fail(int number, const QString& description) {
    throw host::HostError(number, description);
}

const char* const kFontKeys[] = {"Name", "Size", "Bold", "Italic", "Underline", "Strikethrough"};

// Width and height the border and caption take, by BorderStyle.
QSize borderSize(int borderStyle) {
    switch (borderStyle) {
    case 0:
        return {0, 0};
    case 1:
    case 3:
        return {90, 375};
    case 4:
        return {90, 300};
    case 5:
        return {120, 330};
    default:
        return {120, 405};
    }
}

// A label's caption split into lines at CR LF, a lone CR or a lone LF.
QStringList captionLines(const QString& caption) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return caption.split(breaks);
}

// Lines a text takes when wrapped at blanks to `perLine` characters (a longer word is cut).
int wrappedLineCount(const QString& line, int perLine) {
    if (line.isEmpty())
        return 1;
    int lines = 1;
    int used = 0;
    const QStringList words = line.split(QLatin1Char(' '));
    for (qsizetype i = 0; i < words.size(); ++i) {
        const int word = int(words[i].size());
        const int needed = used == 0 ? word : used + 1 + word;
        if (i == 0 || needed <= perLine) {
            used = i == 0 ? word : needed;
        } else {
            ++lines;
            used = word;
        }
        while (used > perLine) { // a word wider than the label is cut
            ++lines;
            used -= perLine;
        }
    }
    return lines;
}

// Where a new property line goes: before the first one whose name sorts after it, as the files
// list them by name.
qsizetype sortedPosition(const QList<PropertyLine>& list, const QString& name) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].kind != PropertyLine::Other && list[i].name.compare(name, Qt::CaseInsensitive) > 0)
            return i;
    return list.size();
}

PropertyLine* findIn(QList<PropertyLine>& list, const QString& name, PropertyLine::Kind kind) {
    for (PropertyLine& p : list)
        if (p.kind == kind && p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// The members of a font block by our names, and the older single lines.
QString blockMember(const QString& key) {
    return key.compare(QLatin1String("Bold"), Qt::CaseInsensitive) == 0 ? QStringLiteral("weight") : key.toLower();
}
QString legacyFontLine(const QString& key) {
    return key.compare(QLatin1String("Strikethrough"), Qt::CaseInsensitive) == 0 ? QStringLiteral("FontStrikethru")
                                                                                  : QStringLiteral("Font") + key;
}

bool isGeometry(const QString& lower) {
    return lower == QLatin1String("width") || lower == QLatin1String("height") || lower == QLatin1String("left") ||
           lower == QLatin1String("top") || lower == QLatin1String("borderstyle");
}

} // namespace

// ---- Control ---------------------------------------------------------------------------------------

Control::Control(Designer* designer, const QString& className) : designer_(designer), className_(className) {}
// The tree is freed with a list of its own rather than by each node freeing its children, so no
// depth of nesting can exhaust the stack.
Control::~Control() {
    std::vector<std::unique_ptr<Control>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<Control> last = std::move(pending.back());
        pending.pop_back();
        for (auto& child : last->children_)
            pending.push_back(std::move(child));
        last->children_.clear(); // `last` is freed at the end of this pass, childless
    }
}

QString Control::name() const {
    return name_;
}

int Control::index() const {
    const PropertyLine* p = find(QStringLiteral("Index"));
    return p ? props::parseValue(QStringLiteral("Index"), p->value).toInt() : -1;
}

QList<Control*> Control::descendants() const {
    // Depth first in file order, with a stack of the children still to visit (last on top).
    QList<Control*> list;
    std::vector<Control*> pending;
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        pending.push_back(it->get());
    while (!pending.empty()) {
        Control* c = pending.back();
        pending.pop_back();
        list.append(c);
        for (auto it = c->children_.rbegin(); it != c->children_.rend(); ++it)
            pending.push_back(it->get());
    }
    return list;
}

const PropertyLine* Control::find(const QString& name) const {
    for (const PropertyLine& p : properties_)
        if (p.kind == PropertyLine::Value && p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

PropertyLine* Control::find(const QString& name) {
    return findIn(properties_, name, PropertyLine::Value);
}

QString Control::valueText(const QString& name) const {
    const PropertyLine* p = find(name);
    return p ? p->value : QString();
}

bool Control::hasProperty(const QString& name) const {
    return find(name) != nullptr;
}

QString Control::ClassName() const {
    return className_.startsWith(QLatin1String("VB."), Qt::CaseInsensitive) ? className_.mid(3) : className_;
}

QVariant Control::fontMember(const QString& key) const {
    const QString full = QStringLiteral("Font.") + key;
    for (const PropertyLine& p : properties_) {
        if (p.kind != PropertyLine::Block || p.name.compare(QLatin1String("Font"), Qt::CaseInsensitive) != 0)
            continue;
        for (const PropertyLine& m : p.members) {
            if (m.kind != PropertyLine::Value)
                continue;
            if (key == QLatin1String("Bold") && (m.name.compare(QLatin1String("weight"), Qt::CaseInsensitive) == 0))
                return props::parseValue(QStringLiteral("weight"), m.value).toInt() >= 700;
            if (m.name.compare(key, Qt::CaseInsensitive) == 0)
                return props::parseValue(full, m.value);
        }
    }
    if (const PropertyLine* p = find(legacyFontLine(key)))
        return props::parseValue(full, p->value);
    return props::defaultValue(className_, full);
}

QVariant Control::designProperty(const QString& name) const {
    const QString lower = name.toLower();
    if (lower == QLatin1String("name"))
        return name_;
    if (lower == QLatin1String("font")) {
        QVariantMap map;
        for (const char* key : kFontKeys)
            map.insert(QString::fromLatin1(key), fontMember(QString::fromLatin1(key)));
        return map;
    }
    for (const auto& [key, value] : typed_)
        if (key == lower)
            return value;
    if (lower.startsWith(QLatin1String("font.")))
        return fontMember(name.mid(5, 1).toUpper() + name.mid(6).toLower());
    if (const PropertyLine* p = find(name))
        return props::parseValue(name, p->value);
    if (lower == QLatin1String("index"))
        return QVariant(); // not part of a control array
    if (isRoot() && (lower == QLatin1String("width") || lower == QLatin1String("height") ||
                     lower == QLatin1String("left") || lower == QLatin1String("top"))) {
        // A VB 5/6 form file gives the client area only.
        const QSize border = borderSize(designProperty(QStringLiteral("BorderStyle")).toInt());
        auto client = [&](const char* line) {
            const PropertyLine* p = find(QString::fromLatin1(line));
            return p ? props::parseValue(QStringLiteral("Width"), p->value) : QVariant();
        };
        if (lower == QLatin1String("width") && client("ClientWidth").isValid())
            return client("ClientWidth").toInt() + border.width();
        if (lower == QLatin1String("height") && client("ClientHeight").isValid())
            return client("ClientHeight").toInt() + border.height();
        if (lower == QLatin1String("left") && client("ClientLeft").isValid())
            return client("ClientLeft").toInt() - border.width() / 2;
        if (lower == QLatin1String("top") && client("ClientTop").isValid())
            return client("ClientTop").toInt() - (border.height() - border.width() / 2);
    }
    const QVariant fallback = props::defaultValue(className_, name);
    if (!fallback.isValid())
        fail(vb::errPropertyNotFound, QStringLiteral("Property not found: %1.%2").arg(ClassName(), name));
    return fallback;
}

void Control::storeText(const QString& name, const QString& text) {
    if (PropertyLine* p = find(name)) {
        if (p->value != text) {
            p->value = text;
            p->raw.clear();
        }
        return;
    }
    // Controls come after the properties: a new line goes among the properties only.
    PropertyLine p;
    p.name = name;
    p.value = text;
    properties_.insert(sortedPosition(properties_, name), p);
}

void Control::store(const QString& name, const QVariant& value) {
    const QString lower = name.toLower();
    typed_.removeIf([&](const auto& entry) { return entry.first == lower; });
    typed_.append({lower, value});
    if (lower.startsWith(QLatin1String("font."))) {
        setFontMember(name.mid(5, 1).toUpper() + name.mid(6).toLower(), value);
        return;
    }
    if (isRoot() && designer_->modernFormat() &&
        (lower == QLatin1String("width") || lower == QLatin1String("height") || lower == QLatin1String("left") ||
         lower == QLatin1String("top")) &&
        !find(name))
        return; // a VB 5/6 form keeps these in its client area lines (kept in step below)
    storeText(name, props::valueText(name, value));
}

void Control::setFontMember(const QString& key, const QVariant& value) {
    const QString full = QStringLiteral("Font.") + key;
    PropertyLine* block = findIn(properties_, QStringLiteral("Font"), PropertyLine::Block);
    if (!block) {
        if (PropertyLine* legacy = find(legacyFontLine(key))) {
            legacy->value = props::valueText(full, value);
            legacy->raw.clear();
            return;
        }
        // A new font block with every member, as the files write one.
        PropertyLine b;
        b.kind = PropertyLine::Block;
        b.name = QStringLiteral("Font");
        auto member = [&](const QString& n, const QString& text) {
            PropertyLine m;
            m.name = n;
            m.value = text;
            b.members.append(m);
        };
        member(QStringLiteral("name"), props::quote(fontMember(QStringLiteral("Name")).toString()));
        member(QStringLiteral("charset"), QStringLiteral("0"));
        member(QStringLiteral("weight"), fontMember(QStringLiteral("Bold")).toBool() ? QStringLiteral("700")
                                                                                     : QStringLiteral("400"));
        member(QStringLiteral("size"), QString::number(fontMember(QStringLiteral("Size")).toDouble()));
        for (const char* flag : {"underline", "italic", "strikethrough"})
            member(QString::fromLatin1(flag),
                   props::valueText(QStringLiteral("Font.Bold"),
                                    fontMember(QString::fromLatin1(flag).left(1).toUpper() +
                                               QString::fromLatin1(flag).mid(1))));
        properties_.insert(sortedPosition(properties_, b.name), b);
        block = findIn(properties_, QStringLiteral("Font"), PropertyLine::Block);
    }
    const QString memberName = blockMember(key);
    const QString text = key == QLatin1String("Bold") ? (value.toBool() ? QStringLiteral("700") : QStringLiteral("400"))
                         : key == QLatin1String("Name") ? props::quote(value.toString())
                                                         : props::valueText(full, value);
    if (PropertyLine* m = findIn(block->members, memberName, PropertyLine::Value)) {
        if (m->value != text) {
            m->value = text;
            m->raw.clear();
        }
    } else {
        PropertyLine added;
        added.name = memberName;
        added.value = text;
        block->members.append(added);
    }
}

void Control::syncClientArea() {
    if (!isRoot())
        return;
    const int width = designProperty(QStringLiteral("Width")).toInt();
    const int height = designProperty(QStringLiteral("Height")).toInt();
    const int left = designProperty(QStringLiteral("Left")).toInt();
    const int top = designProperty(QStringLiteral("Top")).toInt();
    const int sw = designer_->scaleWidth();
    const int sh = designer_->scaleHeight();
    const int border = (width - sw) / 2;
    storeText(QStringLiteral("ClientHeight"), QString::number(sh));
    storeText(QStringLiteral("ClientLeft"), QString::number(left + border));
    storeText(QStringLiteral("ClientTop"), QString::number(top + height - sh - border));
    storeText(QStringLiteral("ClientWidth"), QString::number(sw));
    if (find(QStringLiteral("ScaleMode")) == nullptr ||
        designProperty(QStringLiteral("ScaleMode")).toInt() == 1) {
        storeText(QStringLiteral("ScaleHeight"), QString::number(sh));
        storeText(QStringLiteral("ScaleWidth"), QString::number(sw));
    }
}

void Control::setDesignProperty(const QString& name, const QVariant& value) {
    props::requirePropertyName(name);
    const QString lower = name.toLower();
    if (lower == QLatin1String("name")) {
        const QString newName = value.toString();
        if (isRoot()) {
            designer_->rename(newName);
        } else {
            if (!props::validName(newName))
                fail(vb::errInvalidPropertyValue,
                     QStringLiteral("Invalid property value: \"%1\" is not a valid name").arg(newName));
            name_ = newName;
            beginRaw_.clear();
        }
    } else if (lower == QLatin1String("font")) {
        if (value.typeId() != QMetaType::QVariantMap)
            throw host::HostError(vb::errInvalidPropertyValue, QStringLiteral("Invalid property value: Font"));
        const QVariantMap map = value.toMap();
        QList<QPair<QString, QVariant>> values;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const QString full = QStringLiteral("Font.") + it.key();
            props::requirePropertyName(full);
            values.append({full, props::normalise(full, it.value())}); // all checked before any is kept
        }
        for (const auto& [key, v] : values)
            store(key, v);
    } else {
        const QVariant normalised = props::normalise(name, value);
        store(name, normalised);
        if (isRoot() && isGeometry(lower))
            syncClientArea();
    }
    setLog_.append({name, value});
    autoSize();
    designer_->touch();
    designer_->project()->notify(&ProjectListener::propertyChanged, *this, name);
}

QVariant Control::Property(const QString& name) const {
    designer_->project()->enter("Property");
    return designProperty(name);
}

void Control::SetProperty(const QString& name, const QVariant& value) {
    designer_->project()->enter("SetProperty");
    if (designer_->isRemoved())
        fail(vb::errInvalidCall, QStringLiteral("The form %1 is no longer in a project").arg(designer_->name()));
    setDesignProperty(name, value);
}

void Control::autoSize() {
    if (ClassName().compare(QLatin1String("Label"), Qt::CaseInsensitive) != 0 ||
        !designProperty(QStringLiteral("AutoSize")).toBool())
        return;
    const double scale = designProperty(QStringLiteral("Font.Size")).toDouble() / 8.25;
    const int charWidth = qMax(1, int(vb::roundHalfEven(90 * scale)));
    const int lineHeight = qMax(1, int(vb::roundHalfEven(195 * scale)));
    const QStringList lines = captionLines(designProperty(QStringLiteral("Caption")).toString());
    if (designProperty(QStringLiteral("WordWrap")).toBool()) {
        const int perLine = qMax(1, designProperty(QStringLiteral("Width")).toInt() / charWidth);
        int count = 0;
        for (const QString& line : lines)
            count += wrappedLineCount(line, perLine);
        store(QStringLiteral("Height"), count * lineHeight);
    } else {
        qsizetype longest = 0;
        for (const QString& line : lines)
            longest = qMax(longest, line.size());
        store(QStringLiteral("Width"), int(longest) * charWidth);
        store(QStringLiteral("Height"), int(lines.size()) * lineHeight);
    }
}

// ---- ControlTemplates ---------------------------------------------------------------------------

host::HostControlTemplate* ControlTemplateList::Add(const QString& className) {
    designer_->project()->enter("Add");
    return designer_->addControl(className);
}

long ControlTemplateList::Count() const {
    designer_->project()->enter("Count");
    return long(designer_->controls().size());
}

host::HostControlTemplate* ControlTemplateList::Item(long index) {
    designer_->project()->enter("Item");
    const QList<Control*> all = designer_->controls();
    if (index < 0 || index >= all.size())
        fail(vb::errSubscript, QStringLiteral("Subscript out of range: control %1").arg(index));
    return all[index];
}

// ---- Designer ---------------------------------------------------------------------------------------

Designer::Designer(Project* project, const QString& kind) : Component(project, kind) {}
Designer::~Designer() = default;

bool Designer::modernFormat() const {
    for (const QString& line : header_) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("VERSION "), Qt::CaseInsensitive))
            return vb::Val(t.mid(8)) >= 5;
    }
    return false;
}

QList<Control*> Designer::controls() const {
    return root_ ? root_->descendants() : QList<Control*>();
}

Control* Designer::control(const QString& name, int index) const {
    for (Control* c : controls())
        if (c->name().compare(name, Qt::CaseInsensitive) == 0 && c->index() == index)
            return c;
    return nullptr;
}

int Designer::scaleWidth() const {
    const QSize border = borderSize(root_->designProperty(QStringLiteral("BorderStyle")).toInt());
    return qMax(0, root_->designProperty(QStringLiteral("Width")).toInt() - border.width());
}

int Designer::scaleHeight() const {
    const QSize border = borderSize(root_->designProperty(QStringLiteral("BorderStyle")).toInt());
    return qMax(0, root_->designProperty(QStringLiteral("Height")).toInt() - border.height());
}

QVariant Designer::Property(const QString& name) const {
    project_->enter("Property");
    const QString lower = name.toLower();
    if (lower == QLatin1String("scalewidth"))
        return scaleWidth();
    if (lower == QLatin1String("scaleheight"))
        return scaleHeight();
    return root_->designProperty(name);
}

void Designer::SetProperty(const QString& name, const QVariant& value) {
    project_->enter("SetProperty");
    if (removed_)
        fail(vb::errInvalidCall, QStringLiteral("The form %1 is no longer in a project").arg(name_));
    const QString lower = name.toLower();
    if (lower == QLatin1String("scalewidth") || lower == QLatin1String("scaleheight"))
        fail(vb::errPropertyReadOnly, QStringLiteral("Property is read-only: %1").arg(name));
    root_->setDesignProperty(name, value);
}

host::HostControlTemplates* Designer::ControlTemplates() {
    project_->enter("ControlTemplates");
    return &templates_;
}

void Designer::InsertFile(const QString& path) {
    project_->enter("InsertFile");
    if (removed_)
        fail(vb::errInvalidCall, QStringLiteral("The form %1 is no longer in a project").arg(name_));
    QByteArray bytes;
    try {
        bytes = vb::readWholeFile(path);
    } catch (const vb::VbError& error) {
        throw host::HostError(error.number(), error.description());
    }
    const QString text = vb::fromAnsi(bytes);
    const CodeBuffer::EditGroup group(code_);
    placeCode(text);
    insertions_.append({CodeInsertion::InsertFile, text, path});
}

Control* Designer::addControl(const QString& className) {
    if (removed_)
        fail(vb::errInvalidCall, QStringLiteral("The form %1 is no longer in a project").arg(name_));
    const QString known = props::knownClass(className);
    if (known.isEmpty())
        fail(vb::errInvalidCall, QStringLiteral("Unknown control class \"%1\"").arg(className));
    const QString prefix = props::namePrefix(known);
    const QList<Control*> all = controls();
    QString name;
    for (int n = 1;; ++n) {
        name = prefix + QString::number(n);
        if (std::none_of(all.begin(), all.end(),
                         [&](const Control* c) { return c->name().compare(name, Qt::CaseInsensitive) == 0; }))
            break;
    }
    std::unique_ptr<Control> control = project_->hooks()->createControl(this, QStringLiteral("VB.") + known);
    control->parent_ = root_.get();
    control->name_ = name;
    const QString lower = known.toLower();
    if (lower == QLatin1String("label") || lower == QLatin1String("commandbutton") ||
        lower == QLatin1String("checkbox") || lower == QLatin1String("optionbutton") || lower == QLatin1String("frame"))
        control->storeText(QStringLiteral("Caption"), props::quote(name));
    else if (lower == QLatin1String("textbox"))
        control->storeText(QStringLiteral("Text"), props::quote(name));
    const QSize size = props::newControlSize(known);
    control->storeText(QStringLiteral("Height"), QString::number(size.height()));
    control->storeText(QStringLiteral("Left"), QStringLiteral("0"));
    control->storeText(QStringLiteral("TabIndex"), QString::number(all.size()));
    control->storeText(QStringLiteral("Top"), QStringLiteral("0"));
    control->storeText(QStringLiteral("Width"), QString::number(size.width()));
    root_->children_.push_back(std::move(control));
    touch();
    project_->notify(&ProjectListener::controlAdded, *root_->children_.back());
    return root_->children_.back().get();
}

} // namespace vbproject
