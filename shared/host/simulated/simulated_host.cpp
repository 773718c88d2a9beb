#include "shared/host/simulated/simulated_host.h"

#include "platform/core/codec.h"
#include "platform/core/textfile.h"
#include "platform/core/vbconv.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace host {

namespace {

[[noreturn]] void fail(int number, const QString& description) {
    throw HostError(number, description);
}

[[noreturn]] void failNotFound(const QString& what) {
    fail(vb::errSubscript, QStringLiteral("Subscript out of range: %1").arg(what));
}

bool validName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,39}$"));
    return pattern.match(name).hasMatch();
}

// Properties whose values are numbers (kept as int, except the font size).
bool isNumericProperty(const QString& lower) {
    static const QStringList names{
        QStringLiteral("left"),         QStringLiteral("top"),         QStringLiteral("width"),
        QStringLiteral("height"),       QStringLiteral("borderstyle"), QStringLiteral("appearance"),
        QStringLiteral("alignment"),    QStringLiteral("backstyle"),   QStringLiteral("index"),
        QStringLiteral("tabindex"),     QStringLiteral("windowstate"), QStringLiteral("scalemode"),
        QStringLiteral("backcolor"),    QStringLiteral("forecolor"),   QStringLiteral("borderwidth"),
        QStringLiteral("mousepointer"), QStringLiteral("font.size")};
    return names.contains(lower);
}

bool isBooleanProperty(const QString& lower) {
    static const QStringList names{QStringLiteral("autosize"),       QStringLiteral("wordwrap"),
                                   QStringLiteral("controlbox"),     QStringLiteral("maxbutton"),
                                   QStringLiteral("minbutton"),      QStringLiteral("default"),
                                   QStringLiteral("cancel"),         QStringLiteral("visible"),
                                   QStringLiteral("enabled"),        QStringLiteral("stretch"),
                                   QStringLiteral("keypreview"),     QStringLiteral("tabstop"),
                                   QStringLiteral("font.bold"),      QStringLiteral("font.italic"),
                                   QStringLiteral("font.underline"), QStringLiteral("font.strikethrough")};
    return names.contains(lower);
}

[[noreturn]] void failValue(const QString& property, const QVariant& value) {
    fail(vb::errInvalidPropertyValue,
         QStringLiteral("Invalid property value: %1 = \"%2\"").arg(property, value.toString()));
}

bool toNumber(const QVariant& value, double* number) {
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString)
        return vb::IsNumeric(value.toString(), number);
    if (value.typeId() == QMetaType::Bool) {
        *number = value.toBool() ? -1 : 0;
        return true;
    }
    bool ok = false;
    *number = value.toDouble(&ok);
    return ok && std::isfinite(*number);
}

// Puts a value into the kind the property holds; raises 380 for a value of the wrong kind.
QVariant normalise(const QString& name, const QVariant& value) {
    const QString lower = name.toLower();
    if (isNumericProperty(lower)) {
        double number = 0;
        if (!toNumber(value, &number))
            failValue(name, value);
        if (lower == QLatin1String("font.size")) {
            if (number <= 0 || number > 2160)
                failValue(name, value);
            return number;
        }
        const double rounded = vb::roundHalfEven(number);
        if (std::fabs(rounded) > 2147483647.0)
            failValue(name, value);
        const bool mustBePositive = lower == QLatin1String("width") || lower == QLatin1String("height") ||
                                    lower == QLatin1String("index") || lower == QLatin1String("tabindex");
        if (mustBePositive && rounded < 0)
            failValue(name, value);
        return int(rounded);
    }
    if (isBooleanProperty(lower)) {
        if (value.typeId() == QMetaType::Bool)
            return value.toBool();
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                return true;
            if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                return false;
        }
        double number = 0;
        if (!toNumber(value, &number))
            failValue(name, value);
        return number != 0;
    }
    return value;
}

const char* const kFontKeys[] = {"Name", "Size", "Bold", "Italic", "Underline", "Strikethrough"};

void setFontDefaults(PropertyBag& bag) {
    bag.set(QStringLiteral("Font.Name"), QStringLiteral("MS Sans Serif"));
    bag.set(QStringLiteral("Font.Size"), 8.25);
    bag.set(QStringLiteral("Font.Bold"), false);
    bag.set(QStringLiteral("Font.Italic"), false);
    bag.set(QStringLiteral("Font.Underline"), false);
    bag.set(QStringLiteral("Font.Strikethrough"), false);
}

QVariant fontMap(const PropertyBag& bag) {
    QVariantMap map;
    for (const char* key : kFontKeys)
        map.insert(QString::fromLatin1(key), bag.get(QStringLiteral("Font.") + QString::fromLatin1(key)));
    return map;
}

// Sets a property in a bag, the font as a whole included. Returns the names that changed.
QStringList setInBag(PropertyBag& bag, const QString& name, const QVariant& value) {
    if (name.compare(QLatin1String("Font"), Qt::CaseInsensitive) == 0) {
        if (value.typeId() != QMetaType::QVariantMap)
            failValue(name, value);
        const QVariantMap map = value.toMap();
        QList<QPair<QString, QVariant>> values;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const QString full = QStringLiteral("Font.") + it.key();
            values.append({full, normalise(full, it.value())}); // all checked before any is kept
        }
        QStringList changed;
        for (const auto& [key, v] : values) {
            bag.set(key, v);
            changed.append(key);
        }
        return changed;
    }
    bag.set(name, normalise(name, value));
    return {name};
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
        qsizetype word = words[i].size();
        const int needed = used == 0 ? int(word) : used + 1 + int(word);
        if (i == 0 || needed <= perLine) {
            used = i == 0 ? int(word) : needed;
        } else {
            ++lines;
            used = int(word);
        }
        while (used > perLine) { // a word wider than the label is cut
            ++lines;
            used -= perLine;
        }
    }
    return lines;
}

struct ControlClass {
    const char* className;
    const char* prefix;
    int width;
    int height;
};

const ControlClass kControlClasses[] = {
    {"Label", "Label", 1215, 255},         {"CommandButton", "Command", 1215, 495},
    {"PictureBox", "Picture", 1215, 1215}, {"Image", "Image", 1215, 1215},
    {"TextBox", "Text", 1215, 495},        {"Frame", "Frame", 1215, 495},
    {"CheckBox", "Check", 1215, 495},      {"OptionButton", "Option", 1215, 495},
    {"ComboBox", "Combo", 1215, 495},      {"ListBox", "List", 1215, 495},
    {"Timer", "Timer", 1215, 495},         {"Line", "Line", 1215, 495},
    {"Shape", "Shape", 1215, 495},         {"HScrollBar", "HScroll", 1215, 495},
    {"VScrollBar", "VScroll", 1215, 495},  {"DriveListBox", "Drive", 1215, 495},
    {"DirListBox", "Dir", 1215, 495},      {"FileListBox", "File", 1215, 495},
    {"Data", "Data", 1215, 495},           {"OLE", "OLE", 1215, 495},
};

const ControlClass* findControlClass(const QString& className) {
    for (const ControlClass& c : kControlClasses)
        if (className.compare(QLatin1String(c.className), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const char* const kTopMenus[] = {"&File", "&Edit", "&View", "&Insert", "&Run", "&Tools", "&Add-Ins", "&Help"};
constexpr int kAddInsPosition = 6;

const QString kHostTitleTail = QStringLiteral(" - Microsoft Visual Basic [design]");

} // namespace

// ---- PropertyBag ---------------------------------------------------------------------------------

QVariant PropertyBag::get(const QString& name) const {
    return values_.value(name.toLower()).second;
}

bool PropertyBag::has(const QString& name) const {
    return values_.contains(name.toLower());
}

void PropertyBag::set(const QString& name, const QVariant& value) {
    auto it = values_.find(name.toLower());
    if (it == values_.end())
        values_.insert(name.toLower(), {name, value});
    else
        it->second = value;
}

QStringList PropertyBag::names() const {
    QStringList list;
    for (const auto& entry : values_)
        list.append(entry.first);
    return list;
}

// ---- File events ---------------------------------------------------------------------------------

class SimulatedHost::FileEvents final : public HostFileEvents {
public:
    explicit FileEvents(SimulatedHost* host) : host_(host) {}
    long ConnectEvents(EventHandler* handler) override {
        host_->checkFailure("ConnectEvents");
        if (!handler)
            fail(vb::errObjectNotSet, QStringLiteral("No handler given to ConnectEvents"));
        const long id = host_->newConnectionId();
        handlers_.append({id, handler});
        return id;
    }
    void DisconnectEvents(long connectionId) override {
        host_->checkFailure("DisconnectEvents");
        for (qsizetype i = 0; i < handlers_.size(); ++i) {
            if (handlers_[i].first == connectionId) {
                handlers_.removeAt(i);
                return;
            }
        }
        fail(vb::errInvalidCall, QStringLiteral("No connection with the id %1").arg(connectionId));
    }
    QList<QPair<long, EventHandler*>> handlers_;

private:
    SimulatedHost* host_;
};

// ---- Menus ---------------------------------------------------------------------------------------

SimulatedMenuLine::SimulatedMenuLine(SimulatedHost* host, SimulatedMenuItems* parent, const QString& caption)
    : host_(host), parent_(parent), caption_(caption) {}

void SimulatedMenuLine::checkAlive() const {
    if (removed_)
        fail(vb::errInvalidCall, QStringLiteral("The menu line \"%1\" was removed").arg(caption_));
}

QString SimulatedMenuLine::Caption() const {
    return caption_;
}
HostMenuItems* SimulatedMenuLine::Parent() {
    return parent_;
}

long SimulatedMenuLine::ConnectEvents(EventHandler* handler) {
    host_->checkFailure("ConnectEvents");
    checkAlive();
    if (!handler)
        fail(vb::errObjectNotSet, QStringLiteral("No handler given to ConnectEvents"));
    const long id = host_->newConnectionId();
    handlers_.append({id, handler});
    return id;
}

void SimulatedMenuLine::DisconnectEvents(long connectionId) {
    host_->checkFailure("DisconnectEvents");
    // Allowed after Remove too: add-ins disconnect and remove in either order.
    for (qsizetype i = 0; i < handlers_.size(); ++i) {
        if (handlers_[i].first == connectionId) {
            handlers_.removeAt(i);
            return;
        }
    }
    fail(vb::errInvalidCall,
         QStringLiteral("No connection with the id %1 on \"%2\"").arg(connectionId).arg(caption_));
}

QString SimulatedMenuLine::HelpFilePath() const {
    return helpFilePath_;
}

void SimulatedMenuLine::SetHelpFilePath(const QString& path) {
    checkAlive();
    helpFilePath_ = path;
}

long SimulatedMenuLine::HelpContextNumber() const {
    return helpContext_;
}

void SimulatedMenuLine::SetHelpContextNumber(long topic) {
    checkAlive();
    helpContext_ = topic;
}

QList<EventHandler*> SimulatedMenuLine::handlers() const {
    QList<EventHandler*> list;
    for (const auto& entry : handlers_)
        list.append(entry.second);
    return list;
}

QList<long> SimulatedMenuLine::connectionIds() const {
    QList<long> list;
    for (const auto& entry : handlers_)
        list.append(entry.first);
    return list;
}

SimulatedSubMenu::SimulatedSubMenu(SimulatedHost* host, SimulatedMenuItems* parent, const QString& caption)
    : host_(host), parent_(parent), caption_(caption), items_(new SimulatedMenuItems(host, this)),
      handle_(host->newMenuHandle()) {
    host->menusByHandle_.insert(handle_, this);
}

QString SimulatedSubMenu::Caption() const {
    return caption_;
}
HostMenuItems* SimulatedSubMenu::Parent() {
    return parent_;
}
HostMenuItems* SimulatedSubMenu::MenuItems() {
    host_->checkFailure("MenuItems");
    return items_.get();
}

HostMenuLine* SimulatedMenuItems::Add(const QString& caption) {
    host_->checkFailure("Add");
    if (owner_ && owner_->isRemoved())
        fail(vb::errInvalidCall, QStringLiteral("The menu \"%1\" was removed").arg(owner_->Caption()));
    auto* line = new SimulatedMenuLine(host_, this, caption);
    host_->menuObjects_.emplace_back(line);
    entries_.append(line);
    return line;
}

HostSubMenu* SimulatedMenuItems::AddSubMenu(const QString& caption) {
    host_->checkFailure("AddSubMenu");
    if (owner_ && owner_->isRemoved())
        fail(vb::errInvalidCall, QStringLiteral("The menu \"%1\" was removed").arg(owner_->Caption()));
    auto* menu = new SimulatedSubMenu(host_, this, caption);
    host_->menuObjects_.emplace_back(menu);
    entries_.append(menu);
    return menu;
}

void SimulatedMenuItems::Remove(HostMenuEntry* item) {
    host_->checkFailure("Remove");
    const qsizetype at = entries_.indexOf(item);
    if (!item || at < 0)
        fail(vb::errInvalidCall, QStringLiteral("The entry is not in this menu"));
    entries_.removeAt(at);
    // A removed sub-menu takes its entries with it.
    QList<HostMenuEntry*> pending{item};
    while (!pending.isEmpty()) {
        HostMenuEntry* entry = pending.takeLast();
        if (auto* line = dynamic_cast<SimulatedMenuLine*>(entry)) {
            line->removed_ = true;
        } else if (auto* menu = dynamic_cast<SimulatedSubMenu*>(entry)) {
            menu->removed_ = true;
            pending.append(menu->items_->entries_);
        }
    }
}

long SimulatedMenuItems::Count() const {
    host_->checkFailure("Count");
    return long(entries_.size());
}

HostMenuEntry* SimulatedMenuItems::Item(long index) {
    host_->checkFailure("Item");
    if (index < 0 || index >= entries_.size())
        failNotFound(QStringLiteral("menu entry %1").arg(index));
    return entries_[index];
}

// ---- Components ----------------------------------------------------------------------------------

SimulatedComponent::SimulatedComponent(SimulatedHost* host, ComponentKind kind, const QString& name)
    : host_(host), kind_(kind), name_(name) {}

QString SimulatedComponent::Name() const {
    host_->checkFailure("Name");
    return name_;
}

QString SimulatedComponent::code() const {
    QString text;
    for (const CodeInsertion& insertion : insertions_)
        text += insertion.text;
    return text;
}

SimulatedControlTemplate::SimulatedControlTemplate(SimulatedHost* host, const QString& className,
                                                   const QString& name)
    : host_(host), className_(className) {
    const ControlClass* cls = findControlClass(className);
    props_.set(QStringLiteral("Name"), name);
    props_.set(QStringLiteral("Index"), QVariant());
    props_.set(QStringLiteral("Left"), 0);
    props_.set(QStringLiteral("Top"), 0);
    props_.set(QStringLiteral("Width"), cls ? cls->width : 1215);
    props_.set(QStringLiteral("Height"), cls ? cls->height : 495);
    props_.set(QStringLiteral("Visible"), true);
    props_.set(QStringLiteral("Enabled"), true);
    props_.set(QStringLiteral("Tag"), QString());
    props_.set(QStringLiteral("TabIndex"), 0);
    setFontDefaults(props_);
    const QString cn = className.toLower();
    if (cn == QLatin1String("label")) {
        props_.set(QStringLiteral("Caption"), name);
        props_.set(QStringLiteral("AutoSize"), false);
        props_.set(QStringLiteral("WordWrap"), false);
        props_.set(QStringLiteral("Alignment"), 0);
        props_.set(QStringLiteral("BackStyle"), 1);
        props_.set(QStringLiteral("BorderStyle"), 0);
    } else if (cn == QLatin1String("commandbutton")) {
        props_.set(QStringLiteral("Caption"), name);
        props_.set(QStringLiteral("Default"), false);
        props_.set(QStringLiteral("Cancel"), false);
    } else if (cn == QLatin1String("checkbox") || cn == QLatin1String("optionbutton") ||
               cn == QLatin1String("frame")) {
        props_.set(QStringLiteral("Caption"), name);
    } else if (cn == QLatin1String("textbox")) {
        props_.set(QStringLiteral("Text"), name);
    } else if (cn == QLatin1String("image")) {
        props_.set(QStringLiteral("Stretch"), false);
        props_.set(QStringLiteral("BorderStyle"), 0);
    } else if (cn == QLatin1String("picturebox")) {
        props_.set(QStringLiteral("AutoSize"), false);
        props_.set(QStringLiteral("BorderStyle"), 1);
    }
}

QString SimulatedControlTemplate::ClassName() const {
    return className_;
}

QVariant SimulatedControlTemplate::Property(const QString& name) const {
    host_->checkFailure("Property");
    if (name.compare(QLatin1String("Font"), Qt::CaseInsensitive) == 0)
        return fontMap(props_);
    if (!props_.has(name))
        fail(422, QStringLiteral("Property not found: %1.%2").arg(className_, name));
    return props_.get(name);
}

void SimulatedControlTemplate::SetProperty(const QString& name, const QVariant& value) {
    host_->checkFailure("SetProperty");
    const QString lower = name.toLower();
    if (lower == QLatin1String("name") && !validName(value.toString()))
        failValue(name, value);
    setInBag(props_, name, value);
    setLog_.append({name, value});
    autoSize();
}

QString SimulatedControlTemplate::name() const {
    return props_.get(QStringLiteral("Name")).toString();
}

int SimulatedControlTemplate::index() const {
    const QVariant value = props_.get(QStringLiteral("Index"));
    return value.isValid() ? value.toInt() : -1;
}

void SimulatedControlTemplate::autoSize() {
    if (className_ != QLatin1String("Label") || !props_.get(QStringLiteral("AutoSize")).toBool())
        return;
    const double scale = props_.get(QStringLiteral("Font.Size")).toDouble() / 8.25;
    const int charWidth = qMax(1, int(vb::roundHalfEven(90 * scale)));
    const int lineHeight = qMax(1, int(vb::roundHalfEven(195 * scale)));
    const QStringList lines = captionLines(props_.get(QStringLiteral("Caption")).toString());
    if (props_.get(QStringLiteral("WordWrap")).toBool()) {
        const int perLine = qMax(1, props_.get(QStringLiteral("Width")).toInt() / charWidth);
        int count = 0;
        for (const QString& line : lines)
            count += wrappedLineCount(line, perLine);
        props_.set(QStringLiteral("Height"), count * lineHeight);
    } else {
        qsizetype longest = 0;
        for (const QString& line : lines)
            longest = qMax(longest, line.size());
        props_.set(QStringLiteral("Width"), int(longest) * charWidth);
        props_.set(QStringLiteral("Height"), int(lines.size()) * lineHeight);
    }
}

HostControlTemplate* SimulatedControlTemplates::Add(const QString& className) {
    form_->host_->checkFailure("Add");
    return form_->addControl(className);
}

long SimulatedControlTemplates::Count() const {
    form_->host_->checkFailure("Count");
    return long(form_->controls_.size());
}

HostControlTemplate* SimulatedControlTemplates::Item(long index) {
    form_->host_->checkFailure("Item");
    if (index < 0 || index >= long(form_->controls_.size()))
        failNotFound(QStringLiteral("control %1").arg(index));
    return form_->controls_[size_t(index)].get();
}

SimulatedFormTemplate::SimulatedFormTemplate(SimulatedHost* host, const QString& name)
    : SimulatedComponent(host, ComponentKind::Form, name), templates_(new SimulatedControlTemplates(this)) {
    props_.set(QStringLiteral("Caption"), name);
    props_.set(QStringLiteral("Left"), 0);
    props_.set(QStringLiteral("Top"), 0);
    props_.set(QStringLiteral("Width"), 4800);
    props_.set(QStringLiteral("Height"), 3600);
    props_.set(QStringLiteral("BorderStyle"), 2);
    props_.set(QStringLiteral("Appearance"), 1);
    props_.set(QStringLiteral("ControlBox"), true);
    props_.set(QStringLiteral("MaxButton"), true);
    props_.set(QStringLiteral("MinButton"), true);
    props_.set(QStringLiteral("ScaleMode"), 1);
    props_.set(QStringLiteral("WindowState"), 0);
    props_.set(QStringLiteral("Visible"), true);
    props_.set(QStringLiteral("Enabled"), true);
    props_.set(QStringLiteral("KeyPreview"), false);
    props_.set(QStringLiteral("BackColor"), int(0x8000000F));
    props_.set(QStringLiteral("ForeColor"), int(0x80000012));
    props_.set(QStringLiteral("Tag"), QString());
    setFontDefaults(props_);
}

QVariant SimulatedFormTemplate::Property(const QString& name) const {
    host_->checkFailure("Property");
    const QString lower = name.toLower();
    if (lower == QLatin1String("name"))
        return name_;
    if (lower == QLatin1String("scalewidth"))
        return scaleWidth();
    if (lower == QLatin1String("scaleheight"))
        return scaleHeight();
    if (lower == QLatin1String("font"))
        return fontMap(props_);
    if (!props_.has(name))
        fail(422, QStringLiteral("Property not found: Form.%1").arg(name));
    return props_.get(name);
}

void SimulatedFormTemplate::SetProperty(const QString& name, const QVariant& value) {
    host_->checkFailure("SetProperty");
    if (removed_)
        fail(vb::errInvalidCall, QStringLiteral("The form %1 is no longer in a project").arg(name_));
    const QString lower = name.toLower();
    if (lower == QLatin1String("scalewidth") || lower == QLatin1String("scaleheight"))
        fail(383, QStringLiteral("Property is read-only: %1").arg(name));
    if (lower == QLatin1String("name")) {
        const QString newName = value.toString();
        host_->project_->checkName(newName, this);
        const QString oldName = name_;
        name_ = newName;
        host_->componentRenamed(this, oldName);
    } else {
        setInBag(props_, name, value);
    }
    setLog_.append({name, value});
}

HostControlTemplates* SimulatedFormTemplate::ControlTemplates() {
    host_->checkFailure("ControlTemplates");
    return templates_.get();
}

void SimulatedFormTemplate::InsertFile(const QString& path) {
    host_->checkFailure("InsertFile");
    if (removed_)
        fail(vb::errInvalidCall, QStringLiteral("The form %1 is no longer in a project").arg(name_));
    QByteArray bytes;
    try {
        bytes = vb::readWholeFile(path);
    } catch (const vb::VbError& error) {
        throw HostError(error.number(), error.description());
    }
    insertions_.append({CodeInsertion::InsertFile, vb::fromAnsi(bytes), path});
}

SimulatedControlTemplate* SimulatedFormTemplate::addControl(const QString& className) {
    if (removed_)
        fail(vb::errInvalidCall, QStringLiteral("The form %1 is no longer in a project").arg(name_));
    const ControlClass* cls = findControlClass(className);
    if (!cls)
        fail(vb::errInvalidCall, QStringLiteral("Unknown control class \"%1\"").arg(className));
    const QString prefix = QString::fromLatin1(cls->prefix);
    QString name;
    for (int n = 1;; ++n) {
        name = prefix + QString::number(n);
        if (!control(name) && std::none_of(controls_.begin(), controls_.end(), [&](const auto& c) {
                return c->name().compare(name, Qt::CaseInsensitive) == 0;
            }))
            break;
    }
    controls_.emplace_back(new SimulatedControlTemplate(host_, QString::fromLatin1(cls->className), name));
    return controls_.back().get();
}

SimulatedControlTemplate* SimulatedFormTemplate::control(const QString& name, int index) const {
    for (const auto& c : controls_)
        if (c->name().compare(name, Qt::CaseInsensitive) == 0 && c->index() == index)
            return c.get();
    return nullptr;
}

namespace {
// Width and height the border and caption take, by BorderStyle.
QSize borderSize(int borderStyle) {
    switch (borderStyle) {
    case 0:
        return {0, 0};
    case 1:
        return {90, 375};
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
} // namespace

int SimulatedFormTemplate::scaleWidth() const {
    const QSize border = borderSize(props_.get(QStringLiteral("BorderStyle")).toInt());
    return qMax(0, props_.get(QStringLiteral("Width")).toInt() - border.width());
}

int SimulatedFormTemplate::scaleHeight() const {
    const QSize border = borderSize(props_.get(QStringLiteral("BorderStyle")).toInt());
    return qMax(0, props_.get(QStringLiteral("Height")).toInt() - border.height());
}

// ---- Component lists and projects ----------------------------------------------------------------

QList<SimulatedComponent*> SimulatedComponentList::list() const {
    project_->checkOpen();
    return current_ ? project_->current_ : project_->components_;
}

long SimulatedComponentList::Count() const {
    project_->host_->checkFailure("Count");
    return long(list().size());
}

HostComponent* SimulatedComponentList::Item(long index) {
    project_->host_->checkFailure("Item");
    const QList<SimulatedComponent*> components = list();
    if (index < 0 || index >= components.size())
        failNotFound(QStringLiteral("component %1").arg(index));
    return components[index];
}

HostComponent* SimulatedComponentList::Item(const QString& name) {
    project_->host_->checkFailure("Item");
    for (SimulatedComponent* component : list())
        if (component->name_.compare(name, Qt::CaseInsensitive) == 0)
            return component;
    failNotFound(QStringLiteral("component \"%1\"").arg(name));
}

SimulatedProject::SimulatedProject(SimulatedHost* host, const QString& fileName)
    : host_(host), fileName_(fileName), currentList_(new SimulatedComponentList(this, true)),
      allList_(new SimulatedComponentList(this, false)) {}

void SimulatedProject::checkOpen() const {
    if (closed_)
        fail(vb::errObjectNotSet, QStringLiteral("The project was closed"));
}

void SimulatedProject::checkName(const QString& name, const SimulatedComponent* self) const {
    checkOpen();
    if (!validName(name))
        fail(vb::errInvalidPropertyValue,
             QStringLiteral("Invalid property value: \"%1\" is not a valid name").arg(name));
    for (const SimulatedComponent* other : components_)
        if (other != self && other->name_.compare(name, Qt::CaseInsensitive) == 0)
            fail(vb::errInvalidPropertyValue,
                 QStringLiteral("Invalid property value: the project already has a component named %1")
                     .arg(other->name_));
}

void SimulatedProject::added(SimulatedComponent* component) {
    components_.append(component);
    if (current_.isEmpty())
        current_.append(component);
}

HostFormTemplate* SimulatedProject::AddFormTemplate() {
    host_->checkFailure("AddFormTemplate");
    checkOpen();
    QString name;
    for (int n = 1;; ++n) {
        name = QStringLiteral("Form%1").arg(n);
        if (!component(name))
            break;
    }
    auto* form = new SimulatedFormTemplate(host_, name);
    host_->componentObjects_.emplace_back(form);
    added(form);
    return form;
}

HostComponentList* SimulatedProject::CurrentComponents() {
    host_->checkFailure("CurrentComponents");
    checkOpen();
    return currentList_.get();
}

HostComponentList* SimulatedProject::AllComponents() {
    host_->checkFailure("AllComponents");
    checkOpen();
    return allList_.get();
}

QString SimulatedProject::ProjectFileName() const {
    host_->checkFailure("ProjectFileName");
    checkOpen();
    return fileName_;
}

QString SimulatedProject::name() const {
    if (fileName_.isEmpty())
        return QStringLiteral("Project1");
    QString base = fileName_.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    const qsizetype dot = base.indexOf(QLatin1Char('.'));
    return dot > 0 ? base.left(dot) : base;
}

SimulatedComponent* SimulatedProject::component(const QString& name) const {
    for (SimulatedComponent* c : components_)
        if (c->name_.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

// ---- The host ------------------------------------------------------------------------------------

SimulatedHost::SimulatedHost() : fileEvents_(new FileEvents(this)), codeWindowClass_(codeWindowClass()) {
    menuBar_ = newMenuHandle();
    for (const char* caption : kTopMenus) {
        auto* menu = new SimulatedSubMenu(this, nullptr, QString::fromLatin1(caption));
        menuObjects_.emplace_back(menu);
        topMenus_.append(menu);
    }
    addInMenu_ = topMenus_[kAddInsPosition];

    mainWindow_ = addWindow(QStringLiteral("VbsMainWindow"), QString(), 0, QRect(0, 0, 1024, 110), false);
    leftWindow_ = addWindow(QStringLiteral("VbsToolbox"), QStringLiteral("General"), mainWindow_,
                            QRect(0, 111, 60, 380), false);
    upperRightWindow_ = addWindow(QStringLiteral("VbsProject"), QStringLiteral("Project"), mainWindow_,
                                  QRect(768, 111, 256, 222), false);
    lowerRightWindow_ = addWindow(QStringLiteral("VbsProperties"), QStringLiteral("Properties"), mainWindow_,
                                  QRect(768, 334, 256, 406), false);
    win(mainWindow_)->menu = menuBar_;
    win(mainWindow_)->title = defaultMainTitle();
    activeWindow_ = mainWindow_;
}

SimulatedHost::~SimulatedHost() = default;

HostSubMenu* SimulatedHost::AddInMenu() {
    checkFailure("AddInMenu");
    return addInMenu_;
}

HostProject* SimulatedHost::ActiveProject() {
    checkFailure("ActiveProject");
    if (!project_)
        fail(vb::errObjectNotSet, QStringLiteral("No project is open"));
    return project_;
}

HostFileEvents* SimulatedHost::FileEventSource() {
    checkFailure("FileEventSource");
    return fileEvents_.get();
}

// -- windows

SimulatedWindow* SimulatedHost::win(WindowHandle handle) {
    for (SimulatedWindow& w : windows_)
        if (w.handle == handle)
            return &w;
    return nullptr;
}

const SimulatedWindow* SimulatedHost::win(WindowHandle handle) const {
    for (const SimulatedWindow& w : windows_)
        if (w.handle == handle)
            return &w;
    return nullptr;
}

void SimulatedHost::raise(WindowHandle handle) {
    zOrder_.removeAll(handle);
    zOrder_.prepend(handle);
}

WindowHandle SimulatedHost::FindWindow(const QString& className, const QString& title) {
    for (WindowHandle handle : zOrder_) {
        const SimulatedWindow* w = win(handle);
        if (!className.isEmpty() && w->className.compare(className, Qt::CaseInsensitive) != 0)
            continue;
        if (!title.isEmpty() && w->title.compare(title, Qt::CaseInsensitive) != 0)
            continue;
        return handle;
    }
    return 0;
}

WindowHandle SimulatedHost::GetWindow(WindowHandle window, unsigned relation) {
    const SimulatedWindow* w = win(window);
    if (!w)
        return 0;
    const qsizetype at = zOrder_.indexOf(window);
    switch (relation) {
    case GW_HWNDFIRST:
        return zOrder_.value(0, 0);
    case GW_HWNDLAST:
        return zOrder_.isEmpty() ? 0 : zOrder_.last();
    case GW_HWNDNEXT:
        return zOrder_.value(at + 1, 0);
    case GW_HWNDPREV:
        return at > 0 ? zOrder_[at - 1] : 0;
    case GW_OWNER:
        return win(w->owner) ? w->owner : 0;
    default:
        return 0;
    }
}

QString SimulatedHost::GetWindowText(WindowHandle window, int size) {
    const SimulatedWindow* w = win(window);
    if (!w || size <= 0)
        return {};
    return w->title.left(size - 1);
}

QString SimulatedHost::GetClassName(WindowHandle window, int size) {
    const SimulatedWindow* w = win(window);
    if (!w || size <= 0)
        return {};
    return w->className.left(size - 1);
}

bool SimulatedHost::BringWindowToTop(WindowHandle window) {
    if (!win(window))
        return false;
    raise(window);
    activeWindow_ = window;
    windowCalls_.append({WindowCall::BringToTop, window});
    return true;
}

bool SimulatedHost::ShowWindow(WindowHandle window, int command) {
    SimulatedWindow* w = win(window);
    if (!w)
        return false;
    const bool wasVisible = w->visible;
    switch (command) {
    case SW_HIDE:
        w->visible = false;
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        w->visible = true;
        w->minimized = w->maximized = false;
        activeWindow_ = window;
        break;
    case SW_SHOWNOACTIVATE:
        w->visible = true;
        w->minimized = w->maximized = false;
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case 7: // SW_SHOWMINNOACTIVE
        w->visible = true;
        w->minimized = true;
        w->maximized = false;
        break;
    case SW_SHOWMAXIMIZED:
        w->visible = true;
        w->maximized = true;
        w->minimized = false;
        activeWindow_ = window;
        break;
    case SW_SHOW:
        w->visible = true;
        activeWindow_ = window;
        break;
    case 8: // SW_SHOWNA
        w->visible = true;
        break;
    default:
        break;
    }
    WindowCall call{WindowCall::Show, window};
    call.command = command;
    windowCalls_.append(call);
    return wasVisible;
}

bool SimulatedHost::SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                                 unsigned flags) {
    SimulatedWindow* w = win(window);
    if (!w)
        return false;
    if (!(flags & SWP_NOMOVE))
        w->rect.moveTo(x, y);
    if (!(flags & SWP_NOSIZE))
        w->rect.setSize(QSize(qMax(0, cx), qMax(0, cy)));
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == 0) { // HWND_TOP
            raise(window);
        } else if (insertAfter == 1) { // HWND_BOTTOM
            zOrder_.removeAll(window);
            zOrder_.append(window);
        } else if (insertAfter != window && win(insertAfter)) {
            zOrder_.removeAll(window);
            zOrder_.insert(zOrder_.indexOf(insertAfter) + 1, window);
        }
    }
    if (!(flags & SWP_NOACTIVATE))
        activeWindow_ = window;
    WindowCall call{WindowCall::SetPos, window};
    call.insertAfter = insertAfter;
    call.x = x;
    call.y = y;
    call.cx = cx;
    call.cy = cy;
    call.flags = flags;
    windowCalls_.append(call);
    return true;
}

bool SimulatedHost::GetWindowPlacement(WindowHandle window, WindowPlacement* placement) {
    const SimulatedWindow* w = win(window);
    if (!w || !placement || placement->length != 44)
        return false;
    placement->showCmd = w->minimized ? SW_SHOWMINIMIZED : w->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement->left = w->rect.x() - workArea_.x();
    placement->top = w->rect.y() - workArea_.y();
    placement->right = placement->left + w->rect.width();
    placement->bottom = placement->top + w->rect.height();
    return true;
}

QRect SimulatedHost::WorkArea() {
    return workArea_;
}

MenuHandle SimulatedHost::GetMenu(WindowHandle window) {
    const SimulatedWindow* w = win(window);
    return w ? w->menu : 0;
}

MenuHandle SimulatedHost::GetSubMenu(MenuHandle menu, int position) {
    if (menu == 0)
        return 0;
    if (menu == menuBar_)
        return position >= 0 && position < topMenus_.size() ? topMenus_[position]->handle() : 0;
    SimulatedSubMenu* sub = menusByHandle_.value(menu);
    if (!sub || sub->isRemoved())
        return 0;
    const QList<HostMenuEntry*>& entries = sub->items()->entries();
    if (position < 0 || position >= entries.size())
        return 0;
    auto* child = dynamic_cast<SimulatedSubMenu*>(entries[position]);
    return child && !child->isSeparator() ? child->handle() : 0;
}

int SimulatedHost::GetMenuItemCount(MenuHandle menu) {
    if (menu == 0)
        return -1;
    if (menu == menuBar_)
        return int(topMenus_.size());
    SimulatedSubMenu* sub = menusByHandle_.value(menu);
    if (!sub || sub->isRemoved())
        return -1;
    return int(sub->items()->entries().size());
}

bool SimulatedHost::ModifyMenu(MenuHandle menu, unsigned position, unsigned flags, quint64 newId,
                               const QString& text) {
    (void)newId;
    if (!(flags & MF_BYPOSITION) || menu == 0 || menu == menuBar_)
        return false;
    SimulatedSubMenu* sub = menusByHandle_.value(menu);
    if (!sub || sub->isRemoved())
        return false;
    const QList<HostMenuEntry*>& entries = sub->items()->entries();
    if (position >= unsigned(entries.size()))
        return false;
    HostMenuEntry* entry = entries[qsizetype(position)];
    const bool separator = flags & MF_SEPARATOR;
    if (auto* line = dynamic_cast<SimulatedMenuLine*>(entry)) {
        if (separator)
            line->separator_ = true;
        else
            line->caption_ = text;
    } else if (auto* child = dynamic_cast<SimulatedSubMenu*>(entry)) {
        if (separator)
            child->separator_ = true;
        else
            child->caption_ = text;
    }
    return true;
}

void SimulatedHost::SendKeys(const QString& keys, bool wait) {
    keystrokes_.append({keys, wait, activeWindow_});
}

QString SimulatedHost::CodeWindowClass() const {
    return codeWindowClass_;
}

// -- IdeHelper

void SimulatedHost::ProgressBegin() {
    progressLog_.append({ProgressEvent::Begin, {}, 0});
    progressOpen_ = true;
}

void SimulatedHost::ProgressText(const QString& text) {
    progressLog_.append({ProgressEvent::Text, text, 0});
}

void SimulatedHost::ProgressPercent(int percent) {
    progressLog_.append({ProgressEvent::Percent, {}, percent});
}

void SimulatedHost::ProgressFinish() {
    progressLog_.append({ProgressEvent::Finish, {}, 0});
    progressOpen_ = false;
}

void SimulatedHost::ProgressRelease() {
    progressLog_.append({ProgressEvent::Release, {}, 0});
}

void SimulatedHost::InsertCode(const QString& code, HostComponent* component) {
    checkFailure("InsertCode");
    if (!component)
        fail(vb::errObjectNotSet, QStringLiteral("No component given to InsertCode"));
    auto* target = dynamic_cast<SimulatedComponent*>(component);
    if (!target || !project_ || !project_->components_.contains(target))
        fail(vb::errInvalidCall, QStringLiteral("The component is not in the open project"));
    target->insertions_.append({CodeInsertion::InsertCode, code, {}});
}

// -- FormHelper

void SimulatedHost::FormPrepare(QWidget* window) {
    FormHelperCall call{FormHelperCall::Prepare};
    call.window = window;
    formHelperCalls_.append(call);
}

void SimulatedHost::FormFinish(QWidget* window) {
    FormHelperCall call{FormHelperCall::Finish};
    call.window = window;
    formHelperCalls_.append(call);
}

void SimulatedHost::PreviewAbout(const QString& title, const QString& copyright, const QString& comment,
                                 int options, QWidget* icon) {
    FormHelperCall call{FormHelperCall::PreviewAbout};
    call.title = title;
    call.copyright = copyright;
    call.comment = comment;
    call.options = options;
    call.icon = icon;
    formHelperCalls_.append(call);
}

// -- PathHelper

QString SimulatedHost::JoinPath(const QString& folder, const QString& fileName) {
    checkFailure("JoinPath");
    if (folder.isEmpty())
        return fileName;
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}

QString SimulatedHost::TempFilePath() {
    checkFailure("TempFilePath");
    if (!tempDir_)
        tempDir_.reset(new QTemporaryDir());
    if (!tempDir_->isValid())
        fail(vb::errPathFileAccess, QStringLiteral("Path/File access error: no temporary folder"));
    QString path;
    do {
        path = tempDir_->filePath(QStringLiteral("vbs%1.tmp").arg(++tempCounter_));
    } while (QFileInfo::exists(path));
    tempFilePaths_.append(path);
    return path;
}

// -- menus, inspection

namespace {
HostMenuEntry* findEntry(SimulatedMenuItems* items, const QString& caption, bool wantSubMenu) {
    for (HostMenuEntry* entry : items->entries()) {
        if (entry->Caption() != caption)
            continue;
        if (wantSubMenu ? dynamic_cast<SimulatedSubMenu*>(entry) != nullptr
                        : dynamic_cast<SimulatedMenuLine*>(entry) != nullptr)
            return entry;
    }
    return nullptr;
}
} // namespace

SimulatedSubMenu* SimulatedHost::findSubMenu(const QStringList& captionPath) {
    SimulatedSubMenu* menu = addInMenu_;
    for (const QString& caption : captionPath) {
        menu = static_cast<SimulatedSubMenu*>(findEntry(menu->items(), caption, true));
        if (!menu)
            return nullptr;
    }
    return menu;
}

SimulatedMenuLine* SimulatedHost::findLine(const QStringList& captionPath) {
    if (captionPath.isEmpty())
        return nullptr;
    SimulatedSubMenu* menu = findSubMenu(captionPath.mid(0, captionPath.size() - 1));
    if (!menu)
        return nullptr;
    return static_cast<SimulatedMenuLine*>(findEntry(menu->items(), captionPath.last(), false));
}

bool SimulatedHost::click(HostMenuLine* line) {
    auto* simulated = dynamic_cast<SimulatedMenuLine*>(line);
    if (!simulated || simulated->isRemoved() || simulated->isSeparator())
        return false;
    // A handler may disconnect itself or others while it runs: call only those still connected.
    const QList<long> ids = simulated->connectionIds();
    for (long id : ids) {
        for (const auto& entry : simulated->handlers_) {
            if (entry.first == id) {
                entry.second->AfterClick();
                break;
            }
        }
    }
    return true;
}

bool SimulatedHost::click(const QStringList& captionPath) {
    return click(findLine(captionPath));
}

QString SimulatedHost::menuDump() const {
    QString text;
    struct Walker {
        QString* text;
        void walk(const SimulatedMenuItems* items, int depth) {
            for (HostMenuEntry* entry : items->entries()) {
                const QString indent(depth * 2, QLatin1Char(' '));
                auto* menu = dynamic_cast<SimulatedSubMenu*>(entry);
                auto* line = dynamic_cast<SimulatedMenuLine*>(entry);
                if ((menu && menu->isSeparator()) || (line && line->isSeparator()))
                    *text += indent + QStringLiteral("----\n");
                else if (menu)
                    *text += indent + menu->Caption() + QStringLiteral(" >\n");
                else
                    *text += indent + entry->Caption() + QLatin1Char('\n');
                if (menu && !menu->isSeparator())
                    walk(menu->items(), depth + 1);
            }
        }
    } walker{&text};
    walker.walk(addInMenu_->items(), 0);
    return text;
}

// -- file events

void SimulatedHost::addFile(const QString& fileName) {
    const auto handlers = fileEvents_->handlers_;
    for (const auto& entry : handlers) {
        const bool stillConnected =
            std::any_of(fileEvents_->handlers_.cbegin(), fileEvents_->handlers_.cend(),
                        [&](const auto& e) { return e.first == entry.first; });
        if (stillConnected)
            entry.second->AfterAddFile(fileName);
    }
}

int SimulatedHost::fileEventConnectionCount() const {
    return int(fileEvents_->handlers_.size());
}

// -- projects

QString SimulatedHost::defaultMainTitle() const {
    return project_ ? project_->name() + kHostTitleTail : QStringLiteral("Microsoft Visual Basic [design]");
}

SimulatedProject* SimulatedHost::openProject(const QString& fileName) {
    closeProject();
    auto* project = new SimulatedProject(this, fileName);
    projects_.emplace_back(project);
    project_ = project;
    win(mainWindow_)->title = defaultMainTitle();
    return project;
}

void SimulatedHost::closeProject() {
    if (!project_)
        return;
    for (SimulatedComponent* component : project_->components_) {
        closeCodeWindow(component->name_);
        component->removed_ = true;
    }
    project_->closed_ = true;
    project_ = nullptr;
    win(mainWindow_)->title = defaultMainTitle();
}

SimulatedComponent* SimulatedHost::addComponent(const QString& name, ComponentKind kind) {
    if (!project_)
        fail(vb::errObjectNotSet, QStringLiteral("No project is open"));
    if (kind == ComponentKind::Form || !name.isEmpty())
        project_->checkName(name, nullptr);
    SimulatedComponent* component = kind == ComponentKind::Form ? new SimulatedFormTemplate(this, name)
                                                                : new SimulatedComponent(this, kind, name);
    componentObjects_.emplace_back(component);
    project_->added(component);
    return component;
}

void SimulatedHost::setCurrent(const QString& componentName) {
    setCurrent(componentName.isEmpty() ? QStringList() : QStringList{componentName});
}

void SimulatedHost::setCurrent(const QStringList& componentNames) {
    if (!project_)
        fail(vb::errObjectNotSet, QStringLiteral("No project is open"));
    QList<SimulatedComponent*> current;
    for (const QString& name : componentNames) {
        SimulatedComponent* c = project_->component(name);
        if (!c)
            failNotFound(QStringLiteral("component \"%1\"").arg(name));
        current.append(c);
    }
    project_->current_ = current;
}

SimulatedComponent* SimulatedHost::component(const QString& name) {
    return project_ ? project_->component(name) : nullptr;
}

SimulatedFormTemplate* SimulatedHost::form(const QString& name) {
    return dynamic_cast<SimulatedFormTemplate*>(component(name));
}

QString SimulatedHost::insertedCode(const QString& componentName) {
    const SimulatedComponent* c = component(componentName);
    return c ? c->code() : QString();
}

void SimulatedHost::componentRenamed(SimulatedComponent* component, const QString& oldName) {
    const WindowHandle handle = codeWindows_.take(oldName.toLower());
    if (SimulatedWindow* w = win(handle)) {
        w->title = component->name_;
        codeWindows_.insert(component->name_.toLower(), handle);
    }
}

// -- windows, set-up

WindowHandle SimulatedHost::addWindow(const QString& className, const QString& title, WindowHandle owner,
                                      const QRect& rect, bool atTop) {
    SimulatedWindow w;
    w.handle = nextWindow_++;
    w.className = className;
    w.title = title;
    w.owner = owner;
    w.rect = rect;
    windows_.append(w);
    if (atTop)
        zOrder_.prepend(w.handle);
    else
        zOrder_.append(w.handle);
    return w.handle;
}

void SimulatedHost::removeWindow(WindowHandle window) {
    for (qsizetype i = 0; i < windows_.size(); ++i) {
        if (windows_[i].handle == window) {
            windows_.removeAt(i);
            break;
        }
    }
    zOrder_.removeAll(window);
    for (auto it = codeWindows_.begin(); it != codeWindows_.end();) {
        if (it.value() == window)
            it = codeWindows_.erase(it);
        else
            ++it;
    }
    if (activeWindow_ == window)
        activeWindow_ = win(mainWindow_) ? mainWindow_ : zOrder_.value(0, 0);
}

WindowHandle SimulatedHost::openCodeWindow(const QString& componentName) {
    SimulatedComponent* c = component(componentName);
    if (!c)
        failNotFound(QStringLiteral("component \"%1\"").arg(componentName));
    WindowHandle handle = codeWindows_.value(c->name_.toLower());
    if (!handle) {
        const int offset = int(codeWindows_.size() % 8) * 24;
        handle =
            addWindow(codeWindowClass_, c->name_, mainWindow_, QRect(80 + offset, 140 + offset, 600, 400));
        codeWindows_.insert(c->name_.toLower(), handle);
    }
    raise(handle);
    activeWindow_ = handle;
    return handle;
}

void SimulatedHost::closeCodeWindow(const QString& componentName) {
    const WindowHandle handle = codeWindows_.value(componentName.toLower());
    if (handle)
        removeWindow(handle);
}

WindowHandle SimulatedHost::codeWindow(const QString& componentName) const {
    return codeWindows_.value(componentName.toLower());
}

void SimulatedHost::setWindowTitle(WindowHandle window, const QString& title) {
    if (SimulatedWindow* w = win(window))
        w->title = title;
}

void SimulatedHost::setWindowOwner(WindowHandle window, WindowHandle owner) {
    if (SimulatedWindow* w = win(window))
        w->owner = owner;
}

void SimulatedHost::setWindowState(WindowHandle window, bool visible, bool minimized, bool maximized) {
    if (SimulatedWindow* w = win(window)) {
        w->visible = visible;
        w->minimized = minimized;
        w->maximized = maximized && !minimized;
    }
}

void SimulatedHost::setWindowRect(WindowHandle window, const QRect& screenRect) {
    if (SimulatedWindow* w = win(window))
        w->rect = screenRect;
}

void SimulatedHost::setZOrder(const QList<WindowHandle>& topFirst) {
    QList<WindowHandle> order;
    for (WindowHandle handle : topFirst)
        if (win(handle) && !order.contains(handle))
            order.append(handle);
    for (WindowHandle handle : zOrder_)
        if (!order.contains(handle))
            order.append(handle);
    zOrder_ = order;
}

const SimulatedWindow* SimulatedHost::window(WindowHandle handle) const {
    return win(handle);
}

QRect SimulatedHost::windowRect(WindowHandle handle) const {
    const SimulatedWindow* w = win(handle);
    return w ? w->rect : QRect();
}

void SimulatedHost::setWorkArea(const QRect& area) {
    workArea_ = area;
}

void SimulatedHost::setActiveWindow(WindowHandle window) {
    activeWindow_ = window;
}

void SimulatedHost::setCodeWindowClass(const QString& className) {
    for (WindowHandle handle : codeWindows_)
        if (SimulatedWindow* w = win(handle))
            w->className = className;
    codeWindowClass_ = className;
}

QStringList SimulatedHost::progressTexts() const {
    QStringList texts;
    for (const ProgressEvent& event : progressLog_)
        if (event.kind == ProgressEvent::Text)
            texts.append(event.text);
    return texts;
}

void SimulatedHost::failMember(const QString& member, int number, int count) {
    if (count == 0)
        failures_.remove(member);
    else
        failures_.insert(member, {number, count});
}

void SimulatedHost::clearFailures() {
    failures_.clear();
}

void SimulatedHost::checkFailure(const char* member) {
    if (failures_.isEmpty())
        return;
    auto it = failures_.find(QString::fromLatin1(member));
    if (it == failures_.end())
        return;
    const int number = it->first;
    if (it->second > 0 && --it->second == 0)
        failures_.erase(it);
    fail(number, QStringLiteral("%1 failed (simulated)").arg(QString::fromLatin1(member)));
}

void SimulatedHost::clearRecords() {
    progressLog_.clear();
    keystrokes_.clear();
    formHelperCalls_.clear();
    windowCalls_.clear();
}

} // namespace host
