// Design trees and the binding's form and control members over them.
#include "shared/vbproject/componentio.h"
#include "shared/vbproject/controlclass.h"
#include "shared/vbproject/designer.h"
#include "shared/vbproject/designprops.h"
#include "shared/vbproject/project.h"

#include "platform/core/codec.h"
#include "platform/core/textfile.h"
#include "platform/core/vbconv.h"

#include <QRegularExpression>
#include <QSize>
#include <algorithm>
#include <climits>

namespace vbproject {

namespace {

// Errors of the binding's members are raised as host::HostError, so the add-in that called gets
// the error number and text; the user's edits further down raise vb::VbError through refuse
// instead.
[[noreturn]] void fail(int number, const QString& description) {
    throw host::HostError(number, description);
}

// The members of the map that designProperty returns for "Font", in this order; each is read
// through fontMember, and the same names, prefixed "Font.", are what store and applyProperty take.
const char* const kFontKeys[] = {"Name", "Size", "Bold", "Italic", "Underline", "Strikethrough"};

// Width and height the border and caption take, by BorderStyle.
QSize borderSize(int borderStyle) {
    // BorderStyle 0 takes nothing; any value not listed, 2 among them, takes the last pair.
    // Example: a form 4800 wide and 3600 high with BorderStyle 2 has an inside of 4680 by 3195.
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

// The inside of a form (its size less the border) or of a picture box (less its border line,
// two pixels in 3D, one flat), in twips.
QSize insideOf(const Control& control) {
    // A form's inside comes from the designer's size-less-border rule. Any other control loses its
    // border line from its own Width and Height: BorderStyle 0 takes nothing, Appearance 1 takes
    // 60, anything else 30. Example: a 3D picture box 1215 wide has an inside 1155 wide; the qMax
    // keeps a box narrower than its border at 0.
    if (control.designer()->root() == &control)
        return {control.designer()->scaleWidth(), control.designer()->scaleHeight()};
    const int border = control.designProperty(QStringLiteral("BorderStyle")).toInt() == 0 ? 0
                       : control.designProperty(QStringLiteral("Appearance")).toInt() == 1 ? 60
                                                                                            : 30;
    return {qMax(0, control.designProperty(QStringLiteral("Width")).toInt() - border),
            qMax(0, control.designProperty(QStringLiteral("Height")).toInt() - border)};
}

// A label's caption split into lines at CR LF, a lone CR or a lone LF.
QStringList captionLines(const QString& caption) {
    // The alternation tries CR LF before the lone characters, so "a\r\nb" gives two lines and not
    // three. The static pattern is compiled once for every call.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return caption.split(breaks);
}

// Lines a text takes when wrapped at blanks to `perLine` characters (a longer word is cut).
int wrappedLineCount(const QString& line, int perLine) {
    // An empty line still takes one line of height, so a caption ending in a break counts its
    // last, empty line.
    if (line.isEmpty())
        return 1;
    int lines = 1;
    int used = 0;
    // Two blanks in a row give an empty word, which still costs the blank before it on the current
    // line.
    const QStringList words = line.split(QLatin1Char(' '));
    for (qsizetype i = 0; i < words.size(); ++i) {
        const int word = int(words[i].size());
        const int needed = used == 0 ? word : used + 1 + word;
        // The first word always starts on the first line, however long it is; the cut loop below
        // then breaks it.
        if (i == 0 || needed <= perLine) {
            used = i == 0 ? word : needed;
        } else {
            ++lines;
            used = word;
        }
        // Each full perLine chunk of an overlong word moves to a new line, leaving only the
        // remainder counted in `used` for the next word.
        while (used > perLine) { // a word wider than the label is cut
            ++lines;
            used -= perLine;
        }
    }
    return lines;
}

// Where a new property line goes: before the first one that comes after it in VB's order for the
// class (by name where the class or a line is not in the table).
qsizetype sortedPosition(const QList<PropertyLine>& list, const QString& name, const QString& className) {
    // A class the table does not know, or a name it does not order, gives -1 and falls back to
    // comparing names without regard to case.
    const ControlClass* cls = controlClass(className);
    const int order = cls ? cls->order(name) : -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Lines of kind Other are passed over: a new line is placed only against named value and
        // block lines.
        if (list[i].kind == PropertyLine::Other)
            continue;
        const int other = cls ? cls->order(list[i].name) : -1;
        // Orders are compared only when both names are in the class's order; otherwise, e.g. a new
        // "Caption" before an unordered "Zebra", the alphabetical rule decides.
        const bool after = order >= 0 && other >= 0 ? other > order
                                                    : list[i].name.compare(name, Qt::CaseInsensitive) > 0;
        if (after)
            return i;
    }
    // When no line comes after the new one it goes last; an empty list gives position 0.
    return list.size();
}

// Returns the first line of the given kind whose name matches without regard to case, so a value
// line and a block line of the same name are told apart; null when there is none.
PropertyLine* findIn(QList<PropertyLine>& list, const QString& name, PropertyLine::Kind kind) {
    for (PropertyLine& p : list)
        if (p.kind == kind && p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// The members of a font block by our names, and the older single lines.
QString blockMember(const QString& key) {
    // Examples: "Bold" gives "weight" and "Italic" gives "italic", the names a Font block uses for
    // its members.
    return key.compare(QLatin1String("Bold"), Qt::CaseInsensitive) == 0 ? QStringLiteral("weight") : key.toLower();
}
QString legacyFontLine(const QString& key) {
    // Examples: "Size" gives "FontSize", and "Strikethrough" gives "FontStrikethru", the
    // single-line form that files without a Font block use.
    return key.compare(QLatin1String("Strikethrough"), Qt::CaseInsensitive) == 0 ? QStringLiteral("FontStrikethru")
                                                                                  : QStringLiteral("Font") + key;
}

// The prefix and the first number no control of the form has taken ("Command3").
QString firstFreeName(const Designer& designer, const QString& prefix) {
    // The list is taken once; names are compared without regard to case, so with "command1" and
    // "Command2" taken the prefix "Command" gives "Command3". The loop ends at the first free
    // number.
    const QList<Control*> all = designer.controls();
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (std::none_of(all.begin(), all.end(),
                         [&](const Control* c) { return c->name().compare(name, Qt::CaseInsensitive) == 0; }))
            return name;
    }
}

bool isGeometry(const QString& lower) {
    // Besides the four position and size names, BorderStyle counts, because it changes the border
    // and so the form's client area lines.
    return lower == QLatin1String("width") || lower == QLatin1String("height") || lower == QLatin1String("left") ||
           lower == QLatin1String("top") || lower == QLatin1String("borderstyle");
}

} // namespace

// ---- Control ---------------------------------------------------------------------------------------

Control::Control(Designer* designer, const QString& className) : designer_(designer), className_(className) {}
// The tree is freed with a list of its own rather than by each node freeing its children, so no
// depth of nesting can exhaust the stack.
Control::~Control() {
    // The children are moved into the list first, so freeing this node's own member afterwards
    // finds nothing left to free.
    std::vector<std::unique_ptr<Control>> pending = std::move(children_);
    while (!pending.empty()) {
        // Each node taken off the list hands its children to the list before it goes, so every
        // node is freed only once it has none.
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
    // -1 stands for a control outside any control array; Designer::control matches against that
    // value.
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
    // Only value lines count; a Font block or an Other line of the same name is never returned.
    for (const PropertyLine& p : properties_)
        if (p.kind == PropertyLine::Value && p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

PropertyLine* Control::find(const QString& name) {
    // The non-const lookup shares findIn with the font code, so both agree on case and kind.
    return findIn(properties_, name, PropertyLine::Value);
}

QString Control::valueText(const QString& name) const {
    const PropertyLine* p = find(name);
    // No line gives an empty string, not the class's default; designProperty is the reader that
    // falls back to defaults.
    return p ? p->value : QString();
}

bool Control::hasProperty(const QString& name) const {
    return find(name) != nullptr;
}

QString Control::ClassName() const {
    // "VB.Label" gives "Label"; a class of another library, such as "MSComctlLib.ProgressBar",
    // keeps its full name.
    return className_.startsWith(QLatin1String("VB."), Qt::CaseInsensitive) ? className_.mid(3) : className_;
}

QVariant Control::fontMember(const QString& key) const {
    // Three sources are tried in turn: a member of a Font block, then the single legacy line, then
    // the class's default for "Font." plus the key.
    const QString full = QStringLiteral("Font.") + key;
    for (const PropertyLine& p : properties_) {
        if (p.kind != PropertyLine::Block || p.name.compare(QLatin1String("Font"), Qt::CaseInsensitive) != 0)
            continue;
        for (const PropertyLine& m : p.members) {
            if (m.kind != PropertyLine::Value)
                continue;
            // Bold has no member of its own in a block; a weight of 700 or more reads as True, so
            // 700 gives True and 400 gives False.
            if (key == QLatin1String("Bold") && (m.name.compare(QLatin1String("weight"), Qt::CaseInsensitive) == 0))
                return props::parseValue(QStringLiteral("weight"), m.value).toInt() >= 700;
            if (m.name.compare(key, Qt::CaseInsensitive) == 0)
                return props::parseValue(full, m.value);
        }
    }
    // A file without a Font block may still hold lines such as "FontBold" or "FontStrikethru".
    if (const PropertyLine* p = find(legacyFontLine(key)))
        return props::parseValue(full, p->value);
    return props::defaultValue(className_, full);
}

QVariant Control::designProperty(const QString& name) const {
    // The order of the lookups below decides which value wins: the name field, the whole font, a
    // value set through the binding, a font member, the file's line, then derived values for
    // forms, and only then the class default.
    const QString lower = name.toLower();
    // The name lives in name_, not in a property line, so it is answered before any line is
    // searched.
    if (lower == QLatin1String("name"))
        return name_;
    if (lower == QLatin1String("font")) {
        QVariantMap map;
        for (const char* key : kFontKeys)
            map.insert(QString::fromLatin1(key), fontMember(QString::fromLatin1(key)));
        return map;
    }
    // Values stored through the binding are found before the file's lines, so a value an add-in
    // set is read back as it was given even where store wrote no line for it.
    for (const auto& [key, value] : typed_)
        if (key == lower)
            return value;
    if (lower.startsWith(QLatin1String("font.")))
        return fontMember(name.mid(5, 1).toUpper() + name.mid(6).toLower());
    if (const PropertyLine* p = find(name))
        return props::parseValue(name, p->value);
    // A control with no Index line gives an empty variant here rather than a default, which is how
    // a caller tells it is not in an array.
    if (lower == QLatin1String("index"))
        return QVariant(); // not part of a control array
    // Only a form without its own Width, Height, Left or Top line gets here. Example with
    // BorderStyle 2: ClientWidth 4560 gives Width 4680, ClientLeft 60 gives Left 0, and ClientTop
    // 345 gives Top 345 - (405 - 60) = 0.
    if (isRoot() && (lower == QLatin1String("width") || lower == QLatin1String("height") ||
                     lower == QLatin1String("left") || lower == QLatin1String("top"))) {
        // A VB 5/6 form file gives the client area only.
        const QSize border = borderSize(designProperty(QStringLiteral("BorderStyle")).toInt());
        // The client lines are parsed as "Width" would be, so they read as the same kind of number
        // as the size lines.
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
    // Only a class whose table has a ScaleMode default, and whose ScaleMode is 1, derives its
    // scale from its inside; any other ScaleMode without a line goes on to the class default.
    if ((lower == QLatin1String("scalewidth") || lower == QLatin1String("scaleheight")) &&
        props::defaultValue(className_, QStringLiteral("ScaleMode")).isValid() &&
        designProperty(QStringLiteral("ScaleMode")).toInt() == 1) {
        // Without its line a twips scale is the inside itself, as VB shows it.
        const QSize inside = insideOf(*this);
        return lower == QLatin1String("scalewidth") ? inside.width() : inside.height();
    }
    // A name with no line, no derived value and no default in the table is an error rather than an
    // empty value.
    const QVariant fallback = props::defaultValue(className_, name);
    if (!fallback.isValid())
        fail(vb::errPropertyNotFound, QStringLiteral("Property not found: %1.%2").arg(ClassName(), name));
    return fallback;
}

// A line that already holds the same text keeps its raw text; only a different value clears raw.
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
    // The new line is placed by the class's property order, not appended, so it falls among the
    // property lines as sortedPosition chooses.
    properties_.insert(sortedPosition(properties_, name, className_), p);
}

void Control::store(const QString& name, const QVariant& value) {
    const QString lower = name.toLower();
    // Any earlier typed value of the same name is dropped first, so typed_ holds at most one entry
    // per lower-case name and designProperty finds the latest.
    typed_.removeIf([&](const auto& entry) { return entry.first == lower; });
    typed_.append({lower, value});
    // Font members go to the block or legacy line through setFontMember and never become lines of
    // their own.
    if (lower.startsWith(QLatin1String("font."))) {
        setFontMember(name.mid(5, 1).toUpper() + name.mid(6).toLower(), value);
        return;
    }
    // The typed value stored above is then the only record of the new size; designProperty reads
    // it first, and syncClientArea turns it into the client lines.
    if (isRoot() && designer_->modernFormat() &&
        (lower == QLatin1String("width") || lower == QLatin1String("height") || lower == QLatin1String("left") ||
         lower == QLatin1String("top")) &&
        !find(name))
        return; // a VB 5/6 form keeps these in its client area lines (kept in step below)
    // The value is turned into file text by the class's rules, so True, colours and quoted text
    // take their file form.
    storeText(name, props::valueText(name, value, className_));
}

void Control::setFontMember(const QString& key, const QVariant& value) {
    // Where a legacy line for the member exists and there is no block, only that line changes; no
    // block is made over it.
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
        // The flag names are turned to "Underline", "Italic" and "Strikethrough" for fontMember,
        // and written with the Boolean text rules that Font.Bold uses.
        for (const char* flag : {"underline", "italic", "strikethrough"})
            member(QString::fromLatin1(flag),
                   props::valueText(QStringLiteral("Font.Bold"),
                                    fontMember(QString::fromLatin1(flag).left(1).toUpper() +
                                               QString::fromLatin1(flag).mid(1))));
        properties_.insert(sortedPosition(properties_, b.name, className_), b);
        // The block is found again in the list, since the one inserted is a copy of `b`, and the
        // member must be written into the list's copy.
        block = findIn(properties_, QStringLiteral("Font"), PropertyLine::Block);
    }
    const QString memberName = blockMember(key);
    // Bold is written as weight 700 or 400, and Name is quoted; every other member takes the
    // ordinary text of its value.
    const QString text = key == QLatin1String("Bold") ? (value.toBool() ? QStringLiteral("700") : QStringLiteral("400"))
                         : key == QLatin1String("Name") ? props::quote(value.toString())
                                                         : props::valueText(full, value);
    // A member missing from an existing block is appended rather than sorted into place.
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
    // Only a form has client area lines; for any other control this does nothing.
    if (!isRoot())
        return;
    // These are read before any line is written, so a new size held only in typed_ is what the
    // client lines follow.
    const int width = designProperty(QStringLiteral("Width")).toInt();
    const int height = designProperty(QStringLiteral("Height")).toInt();
    const int left = designProperty(QStringLiteral("Left")).toInt();
    const int top = designProperty(QStringLiteral("Top")).toInt();
    const int sw = designer_->scaleWidth();
    const int sh = designer_->scaleHeight();
    // Example: Width 4800, BorderStyle 2 and scale 4680 give a border of 60, so Left 0 gives
    // ClientLeft 60; with Top 0, Height 3600 and scale 3195, ClientTop is 345, the inverse of what
    // designProperty derives.
    const int border = (width - sw) / 2;
    storeText(QStringLiteral("ClientHeight"), QString::number(sh));
    storeText(QStringLiteral("ClientLeft"), QString::number(left + border));
    storeText(QStringLiteral("ClientTop"), QString::number(top + height - sh - border));
    storeText(QStringLiteral("ClientWidth"), QString::number(sw));
    // The Scale lines follow the client area only in a twips scale; a form with another ScaleMode
    // keeps its own scale.
    if (find(QStringLiteral("ScaleMode")) == nullptr ||
        designProperty(QStringLiteral("ScaleMode")).toInt() == 1) {
        storeText(QStringLiteral("ScaleHeight"), QString::number(sh));
        storeText(QStringLiteral("ScaleWidth"), QString::number(sw));
    }
}

void Control::applyProperty(const QString& name, const QVariant& value, bool logged) {
    // The name is checked before anything changes, so a bad name leaves the control untouched.
    props::requirePropertyName(name);
    const QString lower = name.toLower();
    if (lower == QLatin1String("name")) {
        const QString newName = value.toString();
        // A form's name is its component's, so renaming the root goes through the designer; a
        // control's name is checked first and then taken.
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
        // The whole font must come as a map of member names to values.
        if (value.typeId() != QMetaType::QVariantMap)
            throw host::HostError(vb::errInvalidPropertyValue, QStringLiteral("Invalid property value: Font"));
        const QVariantMap map = value.toMap();
        QList<QPair<QString, QVariant>> values;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const QString full = QStringLiteral("Font.") + it.key();
            props::requirePropertyName(full);
            // Every member is checked and normalised before any is stored, so a bad member in the
            // map leaves the font as it was.
            values.append({full, props::normalise(full, it.value())}); // all checked before any is kept
        }
        for (const auto& [key, v] : values)
            store(key, v);
    } else {
        const QVariant normalised = props::normalise(name, value);
        store(name, normalised);
        // A change to a form's size, position or border is followed at once by new client area
        // lines.
        if (isRoot() && isGeometry(lower))
            syncClientArea();
    }
    // Only calls through the binding pass `logged`; the user's edits in FormDesign pass false.
    if (logged)
        setLog_.append({name, value});
    // AutoSize runs after the store, so a Label's new Caption, font or WordWrap resizes it in the
    // same call; then the designer is marked and listeners hear the name as given.
    autoSize();
    designer_->touch();
    designer_->project()->notify(&ProjectListener::propertyChanged, *this, name);
}

void Control::setDesignProperty(const QString& name, const QVariant& value) {
    // The binding's setter always records its change in setLog_.
    applyProperty(name, value, true);
}

QVariant Control::Property(const QString& name) const {
    // Each binding member first hands its own name to the project's enter, as every member below
    // does.
    designer_->project()->enter("Property");
    return designProperty(name);
}

void Control::SetProperty(const QString& name, const QVariant& value) {
    designer_->project()->enter("SetProperty");
    // A form taken out of its project refuses changes through the binding; reading is still
    // allowed.
    if (designer_->isRemoved())
        fail(vb::errInvalidCall, QStringLiteral("The form %1 is no longer in a project").arg(designer_->name()));
    setDesignProperty(name, value);
}

void Control::autoSize() {
    // Only a Label with AutoSize True is resized; any other control returns here unchanged.
    if (ClassName().compare(QLatin1String("Label"), Qt::CaseInsensitive) != 0 ||
        !designProperty(QStringLiteral("AutoSize")).toBool())
        return;
    const double scale = designProperty(QStringLiteral("Font.Size")).toDouble() / 8.25;
    const int charWidth = qMax(1, int(vb::roundHalfEven(90 * scale)));
    const int lineHeight = qMax(1, int(vb::roundHalfEven(195 * scale)));
    const QStringList lines = captionLines(designProperty(QStringLiteral("Caption")).toString());
    if (designProperty(QStringLiteral("WordWrap")).toBool()) {
        // With WordWrap the width is kept and only the height follows the number of wrapped lines;
        // a Width narrower than one character still allows one character per line.
        const int perLine = qMax(1, designProperty(QStringLiteral("Width")).toInt() / charWidth);
        int count = 0;
        for (const QString& line : lines)
            count += wrappedLineCount(line, perLine);
        store(QStringLiteral("Height"), count * lineHeight);
    } else {
        // Without WordWrap the width follows the longest line and the height counts every line,
        // empty ones too.
        qsizetype longest = 0;
        for (const QString& line : lines)
            longest = qMax(longest, line.size());
        store(QStringLiteral("Width"), int(longest) * charWidth);
        store(QStringLiteral("Height"), int(lines.size()) * lineHeight);
    }
}

// ---- ControlTemplates ---------------------------------------------------------------------------

host::HostControlTemplate* ControlTemplateList::Add(const QString& className) {
    // Add goes straight to the designer, outside the user's undo steps.
    designer_->project()->enter("Add");
    return designer_->addControl(className);
}

long ControlTemplateList::Count() const {
    designer_->project()->enter("Count");
    // The count covers every control of the form at any depth, not only those placed on the form
    // itself; the form is not counted.
    return long(designer_->controls().size());
}

host::HostControlTemplate* ControlTemplateList::Item(long index) {
    designer_->project()->enter("Item");
    // Item is zero-based over the same depth-first file order that Count counts, so valid indexes
    // run from 0 to Count - 1.
    const QList<Control*> all = designer_->controls();
    if (index < 0 || index >= all.size())
        fail(vb::errSubscript, QStringLiteral("Subscript out of range: control %1").arg(index));
    return all[index];
}

// ---- Designer ---------------------------------------------------------------------------------------

Designer::Designer(Project* project, const QString& kind) : Component(project, kind) {}
// Destruction is defaulted here, where the types the members hold are complete.
Designer::~Designer() = default;

FormDesign& Designer::design() {
    // The edit history is made on first use, so a designer the user never edits carries none.
    if (!design_)
        design_ = std::make_unique<FormDesign>(this);
    return *design_;
}

bool Designer::modernFormat() const {
    // Only the first VERSION line of the header decides: "VERSION 5.00" gives true, "VERSION 4.00"
    // gives false, and a header without one gives false.
    for (const QString& line : header_) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("VERSION "), Qt::CaseInsensitive))
            return vb::Val(t.mid(8)) >= 5;
    }
    return false;
}

QList<Control*> Designer::controls() const {
    // A designer without a root has no controls rather than failing.
    return root_ ? root_->descendants() : QList<Control*>();
}

Control* Designer::control(const QString& name, int index) const {
    // An index of -1 finds the control of that name outside any control array; a member of an
    // array needs its own Index.
    for (Control* c : controls())
        if (c->name().compare(name, Qt::CaseInsensitive) == 0 && c->index() == index)
            return c;
    return nullptr;
}

int Designer::scaleWidth() const {
    // The form's size less its border: Width 4800 with BorderStyle 2 gives 4680, and a form
    // smaller than its border gives 0 rather than a negative size.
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
    // The scale is always derived from size and border here, whatever the form's own ScaleWidth
    // and ScaleHeight lines hold.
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
    // Since Property derives the scale, setting it is refused rather than written to a line that
    // would not be read back.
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
    // A read error keeps its number and description but is raised as a HostError, so the calling
    // add-in sees the binding's kind of error.
    try {
        bytes = vb::readWholeFile(path);
    } catch (const vb::VbError& error) {
        throw host::HostError(error.number(), error.description());
    }
    const QString text = vb::fromAnsi(bytes);
    // The group is held while placeCode runs; the record of the insertion is appended after the
    // code has been placed.
    const CodeBuffer::EditGroup group(code_);
    placeCode(text);
    insertions_.append({CodeInsertion::InsertFile, text, path});
}

void Designer::placeNew(Control& control, const QRect& twips) {
    // A class missing from the table is taken to have every property, so `has` answers true for
    // it.
    const ControlClass* cls = controlClass(control.className_);
    auto has = [&](const char* name) { return !cls || cls->has(QString::fromLatin1(name)); };
    // A new control shows its own name: in Caption where the class has one, else in Text only
    // where the table says Text is always written.
    if (cls && cls->has(QStringLiteral("Caption")))
        control.storeText(QStringLiteral("Caption"), props::quote(control.name_));
    else if (cls && cls->has(QStringLiteral("Text")) && cls->property(QStringLiteral("Text"))->alwaysWritten)
        control.storeText(QStringLiteral("Text"), props::quote(control.name_));
    // A Line is drawn level along the top of the rectangle, from its left to its right.
    if (has("X1")) {
        control.storeText(QStringLiteral("X1"), QString::number(twips.left()));
        control.storeText(QStringLiteral("X2"), QString::number(twips.left() + twips.width()));
        control.storeText(QStringLiteral("Y1"), QString::number(twips.top()));
        control.storeText(QStringLiteral("Y2"), QString::number(twips.top()));
    }
    if (has("Height"))
        control.storeText(QStringLiteral("Height"), QString::number(twips.height()));
    if (has("Left"))
        control.storeText(QStringLiteral("Left"), QString::number(twips.left()));
    // Counting the other controls that have TabIndex makes the new one last: with three such
    // controls it gets 3.
    if (has("TabIndex")) {
        const QList<Control*> all = controls();
        const auto tabbed = std::count_if(all.begin(), all.end(), [&](const Control* c) {
            return c != &control && c->hasProperty(QStringLiteral("TabIndex"));
        });
        control.storeText(QStringLiteral("TabIndex"), QString::number(tabbed));
    }
    if (has("Top"))
        control.storeText(QStringLiteral("Top"), QString::number(twips.top()));
    if (has("Width"))
        control.storeText(QStringLiteral("Width"), QString::number(twips.width()));
}

Control* Designer::addControl(const QString& className) {
    // A form taken out of its project cannot gain controls through the binding.
    if (removed_)
        fail(vb::errInvalidCall, QStringLiteral("The form %1 is no longer in a project").arg(name_));
    // An unknown class is refused before a name is taken or anything is made.
    const QString known = props::knownClass(className);
    if (known.isEmpty())
        fail(vb::errInvalidCall, QStringLiteral("Unknown control class \"%1\"").arg(className));
    const QString name = firstFreeName(*this, props::namePrefix(known));
    // The hooks make the control, always with a "VB." class name; its name, parent and lines are
    // set before it joins the tree.
    std::unique_ptr<Control> control = project_->hooks()->createControl(this, QStringLiteral("VB.") + known);
    control->parent_ = root_.get();
    control->name_ = name;
    placeNew(*control, QRect(QPoint(0, 0), props::newControlSize(known)));
    // The new control is placed on the form itself, after its other controls, and is not recorded
    // in the user's undo history.
    root_->children_.push_back(std::move(control));
    touch();
    project_->notify(&ProjectListener::controlAdded, *root_->children_.back());
    return root_->children_.back().get();
}

} // namespace vbproject

// ---- The user's design edits ----------------------------------------------------------------------

namespace vbproject {

namespace {

// Every refusal of the user's edits raises vb::VbError with the invalid-property-value number and
// the given text after a fixed prefix.
[[noreturn]] void refuse(const QString& text) {
    throw vb::VbError(vb::errInvalidPropertyValue, QStringLiteral("Invalid property value: ") + text);
}

// A whole number typed by the user: digits with an optional sign, nothing else.
bool wholeNumber(const QString& text, qint64* value) {
    // At most ten digits, so the conversion below cannot overflow a qint64; range limits are left
    // to the caller. Blanks around the number are allowed.
    static const QRegularExpression pattern(QStringLiteral("\\A\\s*[-+]?\\d{1,10}\\s*\\z"));
    if (!pattern.match(text).hasMatch())
        return false;
    bool ok = false;
    *value = text.trimmed().toLongLong(&ok);
    return ok;
}

// "&H8000000F&", "&HFF&" or a decimal number, as a colour's 32 bits.
bool colourValue(const QString& text, quint32* value) {
    // One to eight hex digits always fit 32 bits; the closing "&" is optional, so "&HFF" is taken
    // like "&HFF&".
    static const QRegularExpression hex(QStringLiteral("\\A\\s*&H([0-9A-Fa-f]{1,8})&?\\s*\\z"));
    if (const auto m = hex.match(text); m.hasMatch()) {
        *value = m.captured(1).toUInt(nullptr, 16);
        return true;
    }
    qint64 n = 0;
    // A decimal colour must lie from 0 to 4294967295, the range of the 32 bits.
    if (wholeNumber(text, &n) && n >= 0 && n <= 0xFFFFFFFFLL) {
        *value = quint32(n);
        return true;
    }
    return false;
}

// The value of a typed text for a property of the table, or a refusal naming what is allowed.
QVariant checkedValue(const PropertySpec& spec, const QString& text) {
    // The trimmed text is used for every type except Text, which keeps its blanks.
    const QString t = text.trimmed();
    switch (spec.type) {
    case PropertyType::Text:
        return text;
    case PropertyType::Whole:
    case PropertyType::Twips: {
        qint64 n = 0;
        // Width, Height, TabIndex and Index may not be negative; Index also stops at 32767, and
        // every other whole number runs over the full signed 32-bit range.
        const bool positive = spec.name.compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0 ||
                              spec.name.compare(QLatin1String("Height"), Qt::CaseInsensitive) == 0 ||
                              spec.name.compare(QLatin1String("TabIndex"), Qt::CaseInsensitive) == 0 ||
                              spec.name.compare(QLatin1String("Index"), Qt::CaseInsensitive) == 0;
        const qint64 low = positive ? 0 : -2147483648LL;
        const qint64 high = spec.name.compare(QLatin1String("Index"), Qt::CaseInsensitive) == 0 ? 32767
                                                                                               : 2147483647LL;
        // An empty Index is allowed and gives an empty variant, which applyValue turns into
        // dropping the Index line.
        if (spec.name.compare(QLatin1String("Index"), Qt::CaseInsensitive) == 0 && t.isEmpty())
            return QVariant(); // no longer an array
        if (!wholeNumber(t, &n) || n < low || n > high)
            refuse(QStringLiteral("%1 must be a whole number from %2 to %3").arg(spec.name).arg(low).arg(high));
        return int(n);
    }
    case PropertyType::Boolean:
        // Besides True and False, only -1 and 0 are taken; any other number is refused.
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("-1"))
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
            return false;
        refuse(QStringLiteral("%1 must be True or False").arg(spec.name));
    case PropertyType::Enumeration: {
        // "1", "1 - Fixed Single" or "Fixed Single".
        static const QRegularExpression numbered(QStringLiteral("\\A(-?\\d+)(\\s*-\\s*.*)?\\z"));
        // When the text starts with a number only that number is compared, so "1" and "1 - Fixed
        // Single" both give 1; otherwise the name must match without regard to case.
        const auto m = numbered.match(t);
        for (const auto& [value, name] : spec.values) {
            if (m.hasMatch() ? m.captured(1).toInt() == value : name.compare(t, Qt::CaseInsensitive) == 0)
                return value;
        }
        // The refusal lists every allowed value in the table's order, in the text enumText gives
        // each.
        QStringList allowed;
        for (const auto& entry : spec.values)
            allowed.append(spec.enumText(entry.first));
        refuse(QStringLiteral("%1 must be one of %2").arg(spec.name, allowed.join(QStringLiteral(", "))));
    }
    case PropertyType::Colour: {
        quint32 colour = 0;
        // A colour with the top bit set may use only its low byte, so "&H8000000F&" passes and
        // "&H80000100&" is refused; without the top bit it may not pass 0xFFFFFF, so "&H1000000&"
        // is refused.
        if (!colourValue(t, &colour) || ((colour & 0x80000000u) && (colour & 0x7FFFFF00u)) ||
            (!(colour & 0x80000000u) && colour > 0xFFFFFF))
            refuse(QStringLiteral("%1 must be a colour, &H00BBGGRR& or a system colour &H800000nn&").arg(spec.name));
        // The 32 bits are returned as an int, so a colour with the top bit set reads as a negative
        // number.
        return int(colour);
    }
    case PropertyType::Font:
        refuse(QStringLiteral("%1 is chosen in the font dialog").arg(spec.name));
    case PropertyType::Picture:
        // A picture can only be cleared here: empty text or "(None)" gives an empty variant, and
        // anything else is refused.
        if (!t.isEmpty() && t.compare(QLatin1String("(None)"), Qt::CaseInsensitive) != 0)
            refuse(QStringLiteral("%1 can only be cleared here").arg(spec.name));
        return QVariant();
    }
    // A type the switch does not list keeps the text as typed.
    return text;
}

bool isTabIndex(const QString& name) {
    // The check is without regard to case, like every property name in this file.
    return name.compare(QLatin1String("TabIndex"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString controlArrayQuestion(const QString& name) {
    return QStringLiteral("You already have a control named '%1'. Do you want to create a control array?").arg(name);
}

// A control's own lines as they stood; its place in the tree is kept by the attach and detach
// records.
struct FormDesign::Saved {
    // The control's name as it stood; for a form, restore passes it on to the designer.
    QString name;
    QString beginRaw;
    QList<PropertyLine> properties;
    // Typed values are saved too, since they win over lines in designProperty and must come back
    // with them.
    QList<QPair<QString, QVariant>> typed;

    // A copy of the control's own lines and values only; its children and place in the tree are
    // not part of it.
    static Saved of(const Control& c) { return {c.name_, c.beginRaw_, c.properties_, c.typed_}; }
    // Puts a control's lines back; a form's own name is its component's.
    static void restore(Designer* designer, Control* c, const Saved& lines) {
        // A form's name belongs to its component, so it goes back through rename; the check keeps
        // an unchanged name from being renamed again.
        if (c->isRoot() && c->name_ != lines.name)
            designer->rename(lines.name);
        c->name_ = lines.name;
        c->beginRaw_ = lines.beginRaw;
        c->properties_ = lines.properties;
        c->typed_ = lines.typed;
    }
    // Lines are compared field by field, raw text and block members included, so a change that
    // only cleared raw still counts as a change.
    static bool same(const QList<PropertyLine>& a, const QList<PropertyLine>& b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i].kind != b[i].kind || a[i].name != b[i].name || a[i].value != b[i].value || a[i].raw != b[i].raw ||
                !same(a[i].members, b[i].members))
                return false;
        return true;
    }
    bool operator==(const Saved& o) const {
        // end compares a control's lines before and after a gesture with this, to leave out
        // controls the gesture did not change.
        return name == o.name && beginRaw == o.beginRaw && typed == o.typed && same(properties, o.properties);
    }
};

struct FormDesign::Step {
    // The text undoText and redoText return for this step, such as "Move" or "Add CommandButton".
    QString text;
    struct Lines {
        Control* control;
        Saved before;
        Saved after;
    };
    // One entry per control the step changed, each holding its lines at the start of the gesture
    // and, once it ends, after it.
    std::vector<Lines> lines;
    struct Move {
        // Moves are kept in the order they were made: undo replays them backwards and redo
        // forwards.
        bool attach; // else a detach
        Control* control;
        Control* container;
        // The child's position in its container at the time of the move; putBack clamps it to the
        // children the container has.
        size_t position;
    };
    std::vector<Move> moves;
    // The controls this step keeps out of the tree (removed, or added and undone).
    std::vector<std::unique_ptr<Control>> limbo;

    std::unique_ptr<Control> take(Control* control) {
        // The control must be in this step's limbo: take is only called for one the step put aside
        // itself.
        const auto at = std::find_if(limbo.begin(), limbo.end(), [&](const auto& c) { return c.get() == control; });
        std::unique_ptr<Control> held = std::move(*at);
        limbo.erase(at);
        return held;
    }
    // Takes a control out of its container into the limbo; false when it was not there.
    void putAside(Control* control, Control* container) {
        // The control must be among the container's children; the limbo takes over its ownership.
        auto& siblings = container->children_;
        const auto at =
            std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == control; });
        limbo.push_back(std::move(*at));
        siblings.erase(at);
    }
    static void putBack(std::unique_ptr<Control> control, Control* container, size_t position) {
        // The parent is set here, so a control coming back from the limbo points at the container
        // it rejoins.
        control->parent_ = container;
        auto& siblings = container->children_;
        // The position is clamped, so a position past the end appends the control.
        siblings.insert(siblings.begin() + qsizetype(std::min(position, siblings.size())), std::move(control));
    }
};

FormDesign::FormDesign(Designer* designer) : designer_(designer) {}
FormDesign::~FormDesign() = default;

FormDesign::Gesture::Gesture(FormDesign& design, const QString& text) : design_(design) {
    // Gestures can nest: only the outermost one opens a step, so e.g. moveBy's many setGeometry
    // calls become one undo step.
    design_.begin(text);
}

FormDesign::Gesture::~Gesture() {
    // Closing the last open gesture files the step; inner gestures closing do nothing.
    design_.end();
}

void FormDesign::begin(const QString& text) {
    // depth_ counts the open gestures; the step's text is the outermost one's.
    if (depth_++ == 0) {
        open_ = std::make_unique<Step>();
        open_->text = text;
    }
}

void FormDesign::end() {
    if (--depth_ > 0)
        return;
    std::unique_ptr<Step> step = std::move(open_);
    // A control whose lines are what they were changed nothing.
    std::erase_if(step->lines, [](Step::Lines& l) {
        l.after = Saved::of(*l.control);
        return l.after == l.before;
    });
    // A gesture that changed nothing leaves no step, does not clear redo, and does not mark the
    // designer.
    if (step->lines.empty() && step->moves.empty())
        return;
    done_.push_back(std::move(step));
    // A new step always clears the redo list, so redo only replays steps undone since the last
    // edit.
    undone_.clear();
    designer_->touch();
    designer_->project()->notify(&ProjectListener::designStepped, *designer_);
}

void FormDesign::remember(Control* control) {
    // Only the first call in a step records a control, so `before` is its state at the start of
    // the gesture; it must be called before the control changes.
    for (const Step::Lines& l : open_->lines)
        if (l.control == control)
            return;
    open_->lines.push_back({control, Saved::of(*control), {}});
}

Control* FormDesign::containerOf(Control* container) const {
    // Null stands for the form itself.
    return container ? container : designer_->root();
}

void FormDesign::detach(Control* control) {
    // The position is found before the control leaves, so undo can put it back where it was;
    // listeners hear of the removal after it.
    Control* parent = control->parent_;
    auto& siblings = parent->children_;
    const auto at = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == control; });
    open_->moves.push_back({false, control, parent, size_t(at - siblings.begin())});
    open_->putAside(control, parent);
    designer_->project()->notify(&ProjectListener::controlRemoved, *control);
}

void FormDesign::attach(std::unique_ptr<Control> control, Control* container, size_t position) {
    Control* c = control.get();
    // The clamped position is what the move records, so undo and redo replay the same place.
    position = std::min(position, container->children_.size());
    Step::putBack(std::move(control), container, position);
    open_->moves.push_back({true, c, container, position});
    designer_->project()->notify(&ProjectListener::controlAdded, *c);
}

QString FormDesign::undoText() const {
    // An empty string when there is nothing to undo; redoText does the same for redo.
    return done_.empty() ? QString() : done_.back()->text;
}

QString FormDesign::redoText() const {
    return undone_.empty() ? QString() : undone_.back()->text;
}

void FormDesign::undo() {
    // Undo and redo wait while a gesture is open, since the open step could not be set back.
    if (done_.empty() || depth_ > 0)
        return;
    std::unique_ptr<Step> step = std::move(done_.back());
    done_.pop_back();
    Project* project = designer_->project();
    // Moves are undone last first: an attach is put aside into the step's limbo, and a detach
    // comes back from it to its old container and position.
    for (auto it = step->moves.rbegin(); it != step->moves.rend(); ++it) {
        if (it->attach) {
            step->putAside(it->control, it->container);
            project->notify(&ProjectListener::controlRemoved, *it->control);
        } else {
            Step::putBack(step->take(it->control), it->container, it->position);
            project->notify(&ProjectListener::controlAdded, *it->control);
        }
    }
    // The lines are set back after the tree, to what they were when the gesture began; listeners
    // are told with an empty property name.
    for (const Step::Lines& l : step->lines) {
        Saved::restore(designer_, l.control, l.before);
        project->notify(&ProjectListener::propertyChanged, *l.control, QString());
    }
    // The step keeps the controls it put aside, so redo can reattach them.
    undone_.push_back(std::move(step));
    designer_->touch();
    designer_->project()->notify(&ProjectListener::designStepped, *designer_);
}

void FormDesign::redo() {
    if (undone_.empty() || depth_ > 0)
        return;
    std::unique_ptr<Step> step = std::move(undone_.back());
    undone_.pop_back();
    Project* project = designer_->project();
    // Redo replays the moves in their first order, taking the reattached controls out of the
    // step's limbo again.
    for (const Step::Move& m : step->moves) {
        if (m.attach) {
            Step::putBack(step->take(m.control), m.container, m.position);
            project->notify(&ProjectListener::controlAdded, *m.control);
        } else {
            step->putAside(m.control, m.container);
            project->notify(&ProjectListener::controlRemoved, *m.control);
        }
    }
    // Each control gets the lines end recorded when the gesture closed.
    for (const Step::Lines& l : step->lines) {
        Saved::restore(designer_, l.control, l.after);
        project->notify(&ProjectListener::propertyChanged, *l.control, QString());
    }
    done_.push_back(std::move(step));
    designer_->touch();
    designer_->project()->notify(&ProjectListener::designStepped, *designer_);
}

QString FormDesign::freeName(const QString& prefix) const {
    // Uses the same rule as the binding's Add: the first number after the prefix no control has.
    return firstFreeName(*designer_, prefix);
}

QList<Control*> FormDesign::tabOrder() const {
    QList<Control*> tabbed;
    // Only controls with a TabIndex line take part; controls without one have no place in the
    // order.
    for (Control* c : designer_->controls())
        if (c->hasProperty(QStringLiteral("TabIndex")))
            tabbed.append(c);
    // The sort is stable, so controls with the same TabIndex keep their depth-first file order.
    std::stable_sort(tabbed.begin(), tabbed.end(), [](const Control* a, const Control* b) {
        return a->designProperty(QStringLiteral("TabIndex")).toInt() <
               b->designProperty(QStringLiteral("TabIndex")).toInt();
    });
    return tabbed;
}

// TabIndex runs 0, 1, 2 ... without gaps, in the order the controls had.
void FormDesign::renumberTabs() {
    // Example: TabIndex values 0, 2 and 5 become 0, 1 and 2; a control already at its place is not
    // touched.
    const QList<Control*> order = tabOrder();
    for (qsizetype i = 0; i < order.size(); ++i)
        if (order[i]->designProperty(QStringLiteral("TabIndex")).toInt() != i)
            applyValue(order[i], QStringLiteral("TabIndex"), int(i));
}

// Sets one normalised value as the user's edit: out of the binding's record, a value at the
// class's default leaving no line.
void FormDesign::applyValue(Control* control, const QString& name, const QVariant& value) {
    // The control is remembered before any change, so even a dropped line is undone.
    remember(control);
    const ControlClass* cls = controlClass(control->className());
    const PropertySpec* spec = cls ? cls->property(name) : nullptr;
    const QString lower = name.toLower();
    // Dropping a line also drops any typed value of that name, so designProperty falls back to the
    // class default; a Label is resized for it.
    auto dropLine = [&] {
        control->typed_.removeIf([&](const auto& entry) { return entry.first == lower; });
        control->properties_.removeIf([&](const PropertyLine& p) {
            return p.kind == PropertyLine::Value && p.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        control->autoSize();
        designer_->project()->notify(&ProjectListener::propertyChanged, *control, name);
    };
    if (!value.isValid()) { // an Index taken away, a picture cleared
        dropLine();
        return;
    }
    // A non-text value equal to the class default leaves no line unless the table says the line is
    // always written; both sides are normalised first, so a default written another way still
    // matches.
    if (spec && !spec->alwaysWritten && spec->defaultValue.isValid() && spec->type != PropertyType::Text &&
        props::normalise(name, value) == props::normalise(name, spec->defaultValue)) {
        dropLine();
        return;
    }
    // Empty text counts as the default for a text property that is not always written, so clearing
    // a Caption drops its line.
    if (spec && spec->type == PropertyType::Text && !spec->alwaysWritten && value.toString().isEmpty()) {
        dropLine();
        return;
    }
    // Anything else goes through the same path as the binding's setter, unlogged.
    control->applyProperty(name, value, false);
}

Control* FormDesign::add(const QString& className, Control* container, const QRect& twips) {
    const ControlClass* cls = controlClass(className);
    // Form classes cannot be added as controls, and a class outside the table is refused.
    if (!cls || cls->root)
        throw vb::VbError(vb::errInvalidCall, QStringLiteral("Unknown control class \"%1\"").arg(className));
    Control* parent = containerOf(container);
    const ControlClass* parentClass = controlClass(parent->className());
    // The container must belong to this form, and its class must be able to hold controls; a class
    // outside the table is let through.
    if (parent->designer() != designer_ || (parentClass && !parentClass->container))
        throw vb::VbError(vb::errInvalidCall, QStringLiteral("%1 cannot hold controls").arg(parent->name()));
    // The gesture opens only after the checks, so a refused add leaves no step.
    const Gesture gesture(*this, QStringLiteral("Add %1").arg(cls->name));
    std::unique_ptr<Control> control =
        designer_->project()->hooks()->createControl(designer_, QStringLiteral("VB.") + cls->name);
    control->name_ = freeName(cls->namePrefix);
    control->parent_ = parent;
    // The rectangle is normalised, so one dragged up or left still gives a positive size.
    designer_->placeNew(*control, twips.normalized());
    Control* made = control.get();
    // The new control goes after its container's other children.
    attach(std::move(control), parent, parent->children_.size());
    return made;
}

void FormDesign::remove(const QList<Control*>& controls) {
    const Gesture gesture(*this, QStringLiteral("Delete"));
    for (Control* c : controls) {
        // A control inside another removed one goes with it.
        bool inside = false;
        // Each control's ancestors are checked against the list, so removing a frame and its
        // button detaches the frame alone and the button goes with it.
        for (Control* p = c->parent_; p; p = p->parent_)
            inside = inside || controls.contains(p);
        if (!inside && !c->isRoot() && c->parent_)
            detach(c);
    }
    // Renumbering inside the same gesture makes the closed gaps undo together with the delete.
    renumberTabs();
}

QRect FormDesign::geometry(const Control* control) const {
    // A value the control cannot give reads as 0 rather than failing.
    auto value = [&](const char* name) {
        try {
            return control->designProperty(QString::fromLatin1(name)).toInt();
        } catch (const std::exception&) {
            return 0;
        }
    };
    // Example: X1 100, X2 40, Y1 and Y2 both 200 give a rectangle from 40 to 100 across, 60 wide
    // and 0 high.
    if (control->hasProperty(QStringLiteral("X1")) || shortClassName(control->className()) == QLatin1String("Line")) {
        const int x1 = value("X1"), x2 = value("X2"), y1 = value("Y1"), y2 = value("Y2");
        return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
            .adjusted(0, 0, -1, -1) // QRect's right is one short of left + width
            .normalized();
    }
    const ControlClass* cls = controlClass(control->className());
    // A class without Width in the table is placed by Left and Top only and given no size; an
    // unknown class is taken to have one.
    const bool sized = !cls || cls->has(QStringLiteral("Width"));
    return QRect(value("Left"), value("Top"), sized ? value("Width") : 0, sized ? value("Height") : 0);
}

void FormDesign::setGeometry(Control* control, const QRect& twips) {
    const Gesture gesture(*this, QStringLiteral("Move"));
    const QRect now = geometry(control);
    // A negative width or height becomes 0; the left and top stay as given.
    const QRect r = QRect(twips.left(), twips.top(), std::max(0, twips.width()), std::max(0, twips.height()));
    if (shortClassName(control->className()) == QLatin1String("Line")) {
        // The ends keep their direction inside the new rectangle.
        const int x1 = control->designProperty(QStringLiteral("X1")).toInt();
        const int x2 = control->designProperty(QStringLiteral("X2")).toInt();
        const int y1 = control->designProperty(QStringLiteral("Y1")).toInt();
        const int y2 = control->designProperty(QStringLiteral("Y2")).toInt();
        const int right = r.left() + r.width(), bottom = r.top() + r.height();
        // Each end keeps the side it had: with X1 greater than X2, X1 takes the right edge and X2
        // the left.
        applyValue(control, QStringLiteral("X1"), x1 <= x2 ? r.left() : right);
        applyValue(control, QStringLiteral("X2"), x1 <= x2 ? right : r.left());
        applyValue(control, QStringLiteral("Y1"), y1 <= y2 ? r.top() : bottom);
        applyValue(control, QStringLiteral("Y2"), y1 <= y2 ? bottom : r.top());
        return;
    }
    // Only values that differ are applied, so a pure move leaves the size lines alone and adds no
    // unchanged control to the step.
    if (r.left() != now.left())
        applyValue(control, QStringLiteral("Left"), r.left());
    if (r.top() != now.top())
        applyValue(control, QStringLiteral("Top"), r.top());
    const ControlClass* cls = controlClass(control->className());
    // A control without a size in the table keeps its position only.
    if (cls && !cls->has(QStringLiteral("Width")))
        return;
    if (r.width() != now.width())
        applyValue(control, QStringLiteral("Width"), r.width());
    if (r.height() != now.height())
        applyValue(control, QStringLiteral("Height"), r.height());
}

void FormDesign::moveBy(const QList<Control*>& controls, const QPoint& delta) {
    const Gesture gesture(*this, QStringLiteral("Move"));
    // The form itself is never moved this way.
    for (Control* c : controls)
        if (!c->isRoot())
            setGeometry(c, geometry(c).translated(delta));
}

void FormDesign::resizeBy(const QList<Control*>& controls, const QSize& delta) {
    const Gesture gesture(*this, QStringLiteral("Size"));
    for (Control* c : controls) {
        const QRect r = geometry(c);
        // Each control keeps its top left, and neither side shrinks below 0.
        setGeometry(c, QRect(r.topLeft(), QSize(std::max(0, r.width() + delta.width()),
                                                std::max(0, r.height() + delta.height()))));
    }
}

void FormDesign::setFormSize(const QSize& client) {
    Control* root = designer_->root();
    // The wanted client size less the current scale: a form 4680 inside asked for 5000 gives dw
    // 440.
    const int dw = std::max(0, client.width()) - designer_->scaleWidth();
    const int dh = std::max(0, client.height()) - designer_->scaleHeight();
    // An unchanged size returns before a gesture opens, so it leaves no step.
    if (dw == 0 && dh == 0)
        return;
    const Gesture gesture(*this, QStringLiteral("Size"));
    remember(root);
    // The Scale lines follow only where the form measures in twips.
    const bool twipsScale = root->find(QStringLiteral("ScaleMode")) == nullptr ||
                            root->designProperty(QStringLiteral("ScaleMode")).toInt() == 1;
    const struct {
        const char* name;
        int delta;
        bool scale;
    } lines[] = {{"ClientHeight", dh, false}, {"ClientWidth", dw, false}, {"Height", dh, false},
                 {"ScaleHeight", dh, true},   {"ScaleWidth", dw, true},   {"Width", dw, false}};
    for (const auto& l : lines) {
        const QString name = QString::fromLatin1(l.name);
        // A value an add-in set stands for its line no longer.
        root->typed_.removeIf([&](const auto& entry) { return entry.first == name.toLower(); });
        const PropertyLine* line = root->find(name);
        if (!line || l.delta == 0 || (l.scale && !twipsScale))
            continue;
        const int now = props::parseValue(QStringLiteral("Width"), line->value).toInt();
        // The line is changed in place without applyValue, so no Label sizing or default check
        // applies; a line never goes below 0.
        root->storeText(name, QString::number(std::max(0, now + l.delta)));
    }
    // Listeners hear of one change, under "Width", whichever lines changed.
    designer_->project()->notify(&ProjectListener::propertyChanged, *root, QStringLiteral("Width"));
}

void FormDesign::reparent(Control* control, Control* container, const QPoint& topLeft) {
    Control* target = containerOf(container);
    // Walking up from the target finds the control itself when the target is the control or lies
    // inside it.
    for (Control* p = target; p; p = p->parent_)
        if (p == control)
            throw vb::VbError(vb::errInvalidCall, QStringLiteral("A control cannot hold itself"));
    const ControlClass* cls = controlClass(target->className());
    if (cls && !cls->container)
        throw vb::VbError(vb::errInvalidCall, QStringLiteral("%1 cannot hold controls").arg(target->name()));
    const Gesture gesture(*this, QStringLiteral("Move"));
    // Only a move to another container detaches it; the detached control goes into the open step's
    // limbo and is taken straight back, so the step holds both moves.
    if (control->parent_ != target) {
        detach(control);
        attach(open_->take(control), target, target->children_.size());
    }
    const QRect r = geometry(control);
    // The size is kept; the top left is then set as given, for the new container.
    setGeometry(control, QRect(topLeft, r.size()));
}

void FormDesign::bringToFront(Control* control) {
    if (control->isRoot())
        return;
    const Gesture gesture(*this, QStringLiteral("Bring to Front"));
    Control* parent = control->parent_;
    // The last child is the front one; a control already there makes no move, and the open gesture
    // then ends with nothing recorded.
    if (parent->children_.back().get() == control)
        return;
    detach(control);
    attach(open_->take(control), parent, parent->children_.size());
}

void FormDesign::sendToBack(Control* control) {
    if (control->isRoot())
        return;
    const Gesture gesture(*this, QStringLiteral("Send to Back"));
    Control* parent = control->parent_;
    // A control already first among its siblings stays put.
    if (parent->children_.front().get() == control)
        return;
    detach(control);
    attach(open_->take(control), parent, 0);
}

QList<Control*> FormDesign::alignFollowers(const QList<Control*>& controls) {
    QList<Control*> followers;
    // The last control of the list is the one the others follow; when it is the form nothing
    // follows.
    if (controls.isEmpty() || controls.back()->isRoot())
        return followers;
    // Followers are the other controls with the same container, without the form and without
    // repeats.
    for (qsizetype i = 0; i + 1 < controls.size(); ++i)
        if (!controls[i]->isRoot() && controls[i]->parent_ == controls.back()->parent_ &&
            controls[i] != controls.back() && !followers.contains(controls[i]))
            followers.append(controls[i]);
    return followers;
}

void FormDesign::align(const QList<Control*>& controls, Align edge) {
    const QList<Control*> followers = alignFollowers(controls);
    if (followers.isEmpty())
        return;
    const QRect to = geometry(controls.back());
    const Gesture gesture(*this, QStringLiteral("Align"));
    for (Control* c : followers) {
        QRect r = geometry(c);
        switch (edge) {
        case Align::Lefts:
            r.moveLeft(to.left());
            break;
        case Align::Centers:
            // Example: a target 100 from the left and 600 wide, and a follower 200 wide, give the
            // follower a left of 100 + 200 = 300.
            r.moveLeft(to.left() + (to.width() - r.width()) / 2);
            break;
        case Align::Rights:
            r.moveLeft(to.left() + to.width() - r.width());
            break;
        case Align::Tops:
            r.moveTop(to.top());
            break;
        case Align::Middles:
            r.moveTop(to.top() + (to.height() - r.height()) / 2);
            break;
        case Align::Bottoms:
            r.moveTop(to.top() + to.height() - r.height());
            break;
        }
        setGeometry(c, r);
    }
}

void FormDesign::makeSameSize(const QList<Control*>& controls, SameSize which) {
    // At least two are needed: the last gives the size and the others take it.
    if (controls.size() < 2)
        return;
    const QRect to = geometry(controls.back());
    const Gesture gesture(*this, QStringLiteral("Size"));
    for (qsizetype i = 0; i + 1 < controls.size(); ++i) {
        Control* c = controls[i];
        if (c->isRoot())
            continue;
        const QRect r = geometry(c);
        // Width keeps each control's height, Height keeps its width, and any other choice takes
        // both.
        setGeometry(c, QRect(r.topLeft(), QSize(which == SameSize::Height ? r.width() : to.width(),
                                                which == SameSize::Width ? r.height() : to.height())));
    }
}

void FormDesign::centerInForm(const QList<Control*>& controls, bool horizontally) {
    const Gesture gesture(*this, QStringLiteral("Center in Form"));
    QList<Control*> containers;
    // Each container is centred on its own: the selected controls in it move together and keep
    // their spacing.
    for (Control* c : controls)
        if (!c->isRoot() && !containers.contains(c->parent_))
            containers.append(c->parent_);
    for (Control* container : containers) {
        QList<Control*> group;
        int low = INT_MAX, high = INT_MIN;
        for (Control* c : controls) {
            if (c->isRoot() || c->parent_ != container)
                continue;
            group.append(c);
            const QRect r = geometry(c);
            low = std::min(low, horizontally ? r.left() : r.top());
            high = std::max(high, horizontally ? r.left() + r.width() : r.top() + r.height());
        }
        // The form's inside is its client area as the file gives it (else its size less the
        // border); a picture box's its scale area; a frame's its size.
        const auto lines = [&](const char* width, const char* height) {
            return QSize(container->designProperty(QString::fromLatin1(width)).toInt(),
                         container->designProperty(QString::fromLatin1(height)).toInt());
        };
        // The form uses its ClientWidth and ClientHeight lines when it has them, else its size
        // less border; another container uses its Scale lines, else its own size.
        const QSize inside = container->isRoot() && container->hasProperty(QStringLiteral("ClientWidth"))
                                 ? lines("ClientWidth", "ClientHeight")
                             : container->isRoot() ? QSize(designer_->scaleWidth(), designer_->scaleHeight())
                             : container->hasProperty(QStringLiteral("ScaleWidth")) ? lines("ScaleWidth", "ScaleHeight")
                                                                                    : geometry(container).size();
        // Example: an inside 4680 wide and controls from 120 to 1320, 1200 across, give a start of
        // 1740 and a shift of 1620.
        const int start = ((horizontally ? inside.width() : inside.height()) - (high - low)) / 2;
        const QPoint delta = horizontally ? QPoint(start - low, 0) : QPoint(0, start - low);
        for (Control* c : group)
            setGeometry(c, geometry(c).translated(delta));
    }
}

void FormDesign::setTabOrder(const QList<Control*>& order) {
    // Controls given that have no TabIndex, and repeats, are dropped; the rest follow in their
    // present order.
    QList<Control*> all = tabOrder();
    QList<Control*> wanted;
    for (Control* c : order)
        if (all.contains(c) && !wanted.contains(c))
            wanted.append(c);
    for (Control* c : all)
        if (!wanted.contains(c))
            wanted.append(c);
    const Gesture gesture(*this, QStringLiteral("Tab Order"));
    for (qsizetype i = 0; i < wanted.size(); ++i)
        if (wanted[i]->designProperty(QStringLiteral("TabIndex")).toInt() != i)
            applyValue(wanted[i], QStringLiteral("TabIndex"), int(i));
}

void FormDesign::setTabIndex(Control* control, int tabIndex) {
    // A control without TabIndex is refused before any step opens.
    if (!control->hasProperty(QStringLiteral("TabIndex")))
        refuse(QStringLiteral("%1 has no TabIndex").arg(control->name()));
    QList<Control*> order = tabOrder();
    if (tabIndex < 0)
        refuse(QStringLiteral("TabIndex must be a whole number from 0 to 2147483647"));
    const Gesture gesture(*this, QStringLiteral("TabIndex"));
    order.removeOne(control);
    // A TabIndex past the end puts the control last: with three controls, 10 gives 2.
    order.insert(std::min<qsizetype>(tabIndex, order.size()), control);
    for (qsizetype i = 0; i < order.size(); ++i)
        if (order[i]->designProperty(QStringLiteral("TabIndex")).toInt() != i)
            applyValue(order[i], QStringLiteral("TabIndex"), int(i));
}

void FormDesign::setProperty(Control* control, const QString& name, const QString& text) {
    // The Properties window's "(Name)" stands for Name.
    QString property = name == QLatin1String("(Name)") ? QStringLiteral("Name") : name;
    if (property.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
        // The name is trimmed before checking and before it is set.
        if (!props::validName(text.trimmed()))
            refuse(QStringLiteral("(Name) must be a letter, then letters, digits or _ (at most 40)"));
        const Gesture gesture(*this, QStringLiteral("Name"));
        remember(control);
        control->applyProperty(QStringLiteral("Name"), text.trimmed(), false);
        return;
    }
    const ControlClass* cls = controlClass(control->className());
    const PropertySpec* spec = cls ? cls->property(property) : nullptr;
    // A class in the table without the property refuses it; a class outside the table takes any
    // name as text.
    if (cls && !spec)
        refuse(QStringLiteral("%1 has no property %2").arg(cls->name, property));
    const PropertySpec free{property, PropertyType::Text, {}, false, {}, {}};
    // The text is checked before any gesture opens, so a refused value leaves no step.
    const QVariant value = checkedValue(spec ? *spec : free, text);
    // TabIndex moves the other controls too, so it goes through setTabIndex and its own gesture.
    if (isTabIndex(property)) {
        setTabIndex(control, value.toInt());
        return;
    }
    const Gesture gesture(*this, property);
    if (spec && spec->type == PropertyType::Picture) {
        remember(control);
        // Clearing a picture removes its line directly, without the default check of applyValue.
        control->properties_.removeIf([&](const PropertyLine& p) {
            return p.kind == PropertyLine::Value && p.name.compare(property, Qt::CaseInsensitive) == 0;
        });
        designer_->project()->notify(&ProjectListener::propertyChanged, *control, property);
        return;
    }
    // The table's spelling of the name is used, so a property typed in another case is stored as
    // the table writes it.
    applyValue(control, spec ? spec->name : property, value);
}

void FormDesign::setFont(Control* control, const QVariantMap& font) {
    const Gesture gesture(*this, QStringLiteral("Font"));
    // The control is remembered before the font changes, so the whole font undoes as one step.
    remember(control);
    control->applyProperty(QStringLiteral("Font"), font, false);
}

QString FormDesign::copy(const QList<Control*>& controls) const {
    QString out;
    for (Control* c : controls) {
        bool inside = false;
        // A control inside another copied one is written once, with its container's fragment, and
        // not again on its own.
        for (Control* p = c->parent_; p; p = p->parent_)
            inside = inside || controls.contains(p);
        if (!inside && !c->isRoot())
            out += ComponentIo::fragment(*c);
    }
    return out;
}

QList<Control*> FormDesign::paste(const QString& text, Control* container,
                                  const std::function<bool(const QString& name)>& makeArray) {
    // The clipboard text is read before any gesture opens, so unreadable or empty text changes
    // nothing.
    std::vector<std::unique_ptr<Control>> pasted = ComponentIo::readFragment(*designer_, text);
    if (pasted.empty())
        refuse(QStringLiteral("the clipboard holds no controls"));
    Control* target = containerOf(container);
    const ControlClass* cls = controlClass(target->className());
    // A target that cannot hold controls gives way to the form itself.
    if (cls && !cls->container)
        target = designer_->root();
    const Gesture gesture(*this, QStringLiteral("Paste"));
    QList<Control*> made;
    for (auto& top : pasted) {
        Control* c = top.get();
        QList<Control*> tree{c};
        tree.append(c->descendants());
        // Names are checked against the form as it now is, so controls pasted earlier in the same
        // call count as taken.
        for (Control* each : tree) {
            const QList<Control*> all = designer_->controls();
            QList<Control*> same;
            for (Control* other : all)
                if (other->name().compare(each->name_, Qt::CaseInsensitive) == 0)
                    same.append(other);
            if (same.isEmpty())
                continue;
            int highest = -1;
            for (Control* other : same)
                highest = std::max(highest, other->index());
            // An existing control with an Index means an array already; only the pasted control at
            // the top, not one inside it, asks whether to make one.
            const bool array = highest >= 0;
            const bool asArray = array || (each == c && makeArray && makeArray(same.first()->name()));
            if (asArray) {
                // Making an array gives the existing control Index 0 as a recorded edit, and the
                // pasted one takes the next index.
                if (!array)
                    applyValue(same.first(), QStringLiteral("Index"), 0);
                each->name_ = same.first()->name();
                // Example: Command1 alone, with the user agreeing, becomes Command1(0) and the
                // paste Command1(1); an array whose highest Index is 2 gives the paste Index 3.
                each->storeText(QStringLiteral("Index"), QString::number(std::max(highest, 0) + 1));
            } else {
                const ControlClass* own = controlClass(each->className());
                // Otherwise the pasted control gets a new name and leaves any array it was in.
                each->name_ = freeName(own ? own->namePrefix : shortClassName(each->className()));
                each->properties_.removeIf([](const PropertyLine& p) {
                    return p.kind == PropertyLine::Value && p.name.compare(QLatin1String("Index"), Qt::CaseInsensitive) == 0;
                });
            }
        }
        // New lines for the new place: Left and Top at the container's top left, the next TabIndex.
        if (c->hasProperty(QStringLiteral("Left")))
            c->storeText(QStringLiteral("Left"), QStringLiteral("0"));
        if (c->hasProperty(QStringLiteral("Top")))
            c->storeText(QStringLiteral("Top"), QStringLiteral("0"));
        // A very high TabIndex puts every pasted control after the existing ones; renumberTabs
        // then closes the gap in paste order.
        for (Control* each : tree)
            if (each->hasProperty(QStringLiteral("TabIndex")))
                each->storeText(QStringLiteral("TabIndex"), QString::number(1 << 30));
        // Each pasted control goes after the target's other children and is recorded in the step,
        // so one undo removes the whole paste.
        attach(std::move(top), target, target->children_.size());
        made.append(c);
    }
    renumberTabs();
    return made;
}

} // namespace vbproject
