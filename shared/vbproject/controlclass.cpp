/*
 * Builds the table of VB's built-in control classes and the list of component kinds, and answers
 * lookups on both. Small maker functions turn a name, category and default into a PropertySpec.
 * makeClass merges a class's own specs over the common ones, sorts them by name ignoring case and
 * wraps them in a ControlClass. makeClasses lists the toolbox classes first and the five designer
 * roots last. classes() caches that list in a function-local static, so every pointer handed out
 * by the lookups below stays valid for the life of the program.
 */
#include "shared/vbproject/controlclass.h"

#include <QHash>

namespace vbproject {

namespace {

using Values = QList<QPair<int, QString>>;

// System colours: as the Colour type describes, a set high bit marks a system colour rather than
// an &H00BBGGRR value. These four are the defaults the class rows below use.
constexpr int kButtonFace = int(0x8000000F);
constexpr int kWindowBackground = int(0x80000005);
constexpr int kWindowText = int(0x80000008);
constexpr int kButtonText = int(0x80000012);

// ---- The properties, one maker per kind of line ----------------------------------------------------

PropertySpec text(const char* name, const char* category, QVariant fallback = QString()) {
    // Field order follows PropertySpec: name, type, default, alwaysWritten, enumeration values,
    // category. alwaysWritten stays false, so a text at its default (the empty string unless a
    // fallback is given) is left out of the file.
    return {QString::fromLatin1(name), PropertyType::Text, fallback, false, {}, QString::fromLatin1(category)};
}
// A text VB writes whatever it holds (a caption starts as the control's name).
PropertySpec ownText(const char* name, const char* category) {
    PropertySpec p = text(name, category);
    // Without this, a Caption or Text equal to the empty default would be dropped when written,
    // and the line read would not come back.
    p.alwaysWritten = true;
    return p;
}
// Only TabIndex passes always = true, so that a 0 is still written. An invalid QVariant fallback,
// as Index uses, means the property has no default at all.
PropertySpec whole(const char* name, const char* category, QVariant fallback, bool always = false) {
    return {QString::fromLatin1(name), PropertyType::Whole, fallback, always, {}, QString::fromLatin1(category)};
}
// VB writes a control's place and size even at 0, so a line read stays a line written.
PropertySpec twips(const char* name, QVariant fallback = 0) {
    // Category is always "Position". The fallback is 0 for controls; the form rows pass 3600 and
    // 4800 for Height and Width, or an invalid QVariant for the Client lines.
    return {QString::fromLatin1(name), PropertyType::Twips, fallback, true, {}, QStringLiteral("Position")};
}
// The origin of a scale: VB writes it only away from 0, the default of a twips scale.
PropertySpec scaleOrigin(const char* name) {
    return {QString::fromLatin1(name), PropertyType::Twips, 0, false, {}, QStringLiteral("Scale")};
}
// The extent of a scale: always written; without a line it follows the inside of the form or
// picture box (Control::designProperty), so the table gives it no fixed default.
PropertySpec scaleExtent(const char* name) {
    // {} here is an invalid QVariant, the table's mark for "no default".
    return {QString::fromLatin1(name), PropertyType::Twips, {}, true, {}, QStringLiteral("Scale")};
}
// Category defaults to "Behavior"; the form's Misc flags, and Cancel and Default, pass "Misc"
// instead.
PropertySpec boolean(const char* name, bool fallback, const char* category = "Behavior") {
    return {QString::fromLatin1(name), PropertyType::Boolean, fallback, false, {}, QString::fromLatin1(category)};
}
// The value list is moved into the spec, so each class row can pass a shared list from below or
// its own literal one. Category defaults to "Appearance".
PropertySpec enumeration(const char* name, int fallback, Values values, const char* category = "Appearance") {
    return {QString::fromLatin1(name), PropertyType::Enumeration, fallback, false, std::move(values),
            QString::fromLatin1(category)};
}
// Category is always "Appearance". The fallback is an int colour, either one of the system colours
// above or plain 0 (FillColor).
PropertySpec colour(const char* name, int fallback) {
    return {QString::fromLatin1(name), PropertyType::Colour, fallback, false, {}, QStringLiteral("Appearance")};
}
// One spec stands for the whole BeginProperty Font group, with no default, so it sorts as a single
// line named "Font".
PropertySpec font() {
    return {QStringLiteral("Font"), PropertyType::Font, {}, false, {}, QStringLiteral("Font")};
}
// No default value: a picture is held in the binary companion, not in the table.
PropertySpec picture(const char* name) {
    return {QString::fromLatin1(name), PropertyType::Picture, {}, false, {}, QStringLiteral("Appearance")};
}

// Each pair is the number VB writes and the name enumText shows after it, for example "1 - 3D".
// Several classes share one list.
const Values kAppearance{{0, "Flat"}, {1, "3D"}};
const Values kBackStyle{{0, "Transparent"}, {1, "Opaque"}};
const Values kAlignment{{0, "Left Justify"}, {1, "Right Justify"}, {2, "Center"}};
const Values kNoneOrSingle{{0, "None"}, {1, "Fixed Single"}};
const Values kDragMode{{0, "Manual"}, {1, "Automatic"}};
// The numbers jump from 15 to 99, so enumText of a value between them, for example 20, falls back
// to the bare "20".
const Values kMousePointer{{0, "Default"},   {1, "Arrow"},        {2, "Cross"},     {3, "I-Beam"},
                           {4, "Icon"},      {5, "Size"},         {6, "Size NE SW"}, {7, "Size N S"},
                           {8, "Size NW SE"}, {9, "Size W E"},    {10, "Up Arrow"}, {11, "Hourglass"},
                           {12, "No Drop"},  {13, "Arrow and Hourglass"}, {14, "Arrow and Question"},
                           {15, "Size All"}, {99, "Custom"}};
const Values kScrollBars{{0, "None"}, {1, "Horizontal"}, {2, "Vertical"}, {3, "Both"}};
const Values kFormBorder{{0, "None"},        {1, "Fixed Single"},     {2, "Sizable"},
                         {3, "Fixed Dialog"}, {4, "Fixed ToolWindow"}, {5, "Sizable ToolWindow"}};
// Shape and Line use this list for BorderStyle, not kNoneOrSingle.
const Values kLineStyle{{0, "Transparent"}, {1, "Solid"},         {2, "Dash"},        {3, "Dot"},
                        {4, "Dash-Dot"},    {5, "Dash-Dot-Dot"},  {6, "Inside Solid"}};
const Values kFillStyle{{0, "Solid"},         {1, "Transparent"},     {2, "Horizontal Line"},
                        {3, "Vertical Line"}, {4, "Upward Diagonal"}, {5, "Downward Diagonal"},
                        {6, "Cross"},         {7, "Diagonal Cross"}};
const Values kShape{{0, "Rectangle"}, {1, "Square"}, {2, "Oval"}, {3, "Circle"}, {4, "Rounded Rectangle"},
                    {5, "Rounded Square"}};
// ScaleMode defaults to 1, the twips scale, which is why scaleOrigin defaults to 0.
const Values kScaleMode{{0, "User"}, {1, "Twip"},       {2, "Point"},      {3, "Pixel"},
                        {4, "Character"}, {5, "Inch"}, {6, "Millimeter"}, {7, "Centimeter"}};
const Values kWindowState{{0, "Normal"}, {1, "Minimized"}, {2, "Maximized"}};
const Values kCheckValue{{0, "Unchecked"}, {1, "Checked"}, {2, "Grayed"}};
const Values kComboStyle{{0, "Dropdown Combo"}, {1, "Simple Combo"}, {2, "Dropdown List"}};
const Values kButtonStyle{{0, "Standard"}, {1, "Graphical"}};

// The lines every visible control of VB's own has, merged into a class's list by name.
QList<PropertySpec> common(bool tabStop) {
    // Index has no default, so a missing Index line reads as no value rather than 0. Every other
    // entry here has either a plain default or, for positions and sizes, is always written.
    QList<PropertySpec> list{boolean("CausesValidation", true),
                             picture("DragIcon"),
                             enumeration("DragMode", 0, kDragMode, "Behavior"),
                             boolean("Enabled", true),
                             twips("Height"),
                             whole("HelpContextID", "Misc", 0),
                             whole("Index", "Misc", QVariant()),
                             twips("Left"),
                             picture("MouseIcon"),
                             enumeration("MousePointer", 0, kMousePointer, "Misc"),
                             text("Tag", "Misc"),
                             text("ToolTipText", "Misc"),
                             twips("Top"),
                             boolean("Visible", true),
                             whole("WhatsThisHelpID", "Misc", 0),
                             twips("Width")};
    // Only focusable classes get the tab lines, and TabIndex is written even at 0. Label and Frame
    // come through here too and drop TabStop afterwards, keeping TabIndex.
    if (tabStop) {
        list.append(whole("TabIndex", "Behavior", 0, true));
        list.append(boolean("TabStop", true));
    }
    return list;
}

// VB writes a class's lines sorted by name (a font group under "Font"): the table keeps them so.
ControlClass makeClass(const char* name, const char* prefix, QSize size, bool container, QList<PropertySpec> own,
                       bool tabStop, bool visible = true) {
    ControlClass c;
    c.name = QString::fromLatin1(name);
    c.namePrefix = QString::fromLatin1(prefix);
    // The toolbox picture is named after the class; the root rows clear it again after makeClass
    // returns.
    c.picture = c.name;
    c.size = size;
    c.container = container;
    // With visible false the common lines are skipped entirely, so the Timer, the Line and the
    // five roots list only their own specs.
    QList<PropertySpec> all = visible ? common(tabStop) : QList<PropertySpec>{};
    // Merge by exact, case-sensitive name. A spec in `own` replaces the entry of the same name in
    // place, or else is appended. Because the search also covers entries already appended, a later
    // duplicate within `own` replaces the earlier one.
    for (PropertySpec& p : own) {
        const auto same = std::find_if(all.begin(), all.end(),
                                       [&](const PropertySpec& q) { return q.name == p.name; });
        if (same != all.end())
            *same = std::move(p);
        else
            all.append(std::move(p));
    }
    // Sorting after the merge mixes the common lines in among the class's own. For Label,
    // "Caption" sorts before "CausesValidation" because 'p' comes before 'u'. order() then returns
    // the position a line is written at.
    std::sort(all.begin(), all.end(), [](const PropertySpec& a, const PropertySpec& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    c.properties = all;
    return c;
}

QList<ControlClass> makeClasses() {
    // Width and Height in twips given to most new controls. PictureBox and Image get 1215 square,
    // Label gets 1215 by 255, and the roots get 4800 by 3600.
    const QSize normal(1215, 495);
    QList<ControlClass> list;
    list.append(makeClass("PictureBox", "Picture", {1215, 1215}, true,
                          {enumeration("Appearance", 1, kAppearance), boolean("AutoRedraw", false),
                           boolean("AutoSize", false), colour("BackColor", kButtonFace),
                           enumeration("BorderStyle", 1, kNoneOrSingle), boolean("ClipControls", true), font(),
                           colour("ForeColor", kButtonText), picture("Picture"),
                           scaleExtent("ScaleHeight"), scaleOrigin("ScaleLeft"),
                           enumeration("ScaleMode", 1, kScaleMode, "Scale"), scaleOrigin("ScaleTop"),
                           scaleExtent("ScaleWidth")},
                          true));
    list.append(makeClass("Label", "Label", {1215, 255}, false,
                          {enumeration("Alignment", 0, kAlignment), enumeration("Appearance", 1, kAppearance),
                           boolean("AutoSize", false), colour("BackColor", kButtonFace),
                           enumeration("BackStyle", 1, kBackStyle), enumeration("BorderStyle", 0, kNoneOrSingle),
                           ownText("Caption", "Appearance"), font(), colour("ForeColor", kButtonText),
                           boolean("UseMnemonic", true), boolean("WordWrap", false)},
                          true));
    // makeClass has no switch for keeping TabIndex without TabStop, so the spec is removed
    // afterwards. removeIf keeps the remaining order, so the list stays sorted.
    list.back().properties.removeIf([](const PropertySpec& p) { return p.name == QLatin1String("TabStop"); });
    list.append(makeClass("TextBox", "Text", normal, false,
                          {enumeration("Alignment", 0, kAlignment, "Misc"),
                           enumeration("Appearance", 1, kAppearance), colour("BackColor", kWindowBackground),
                           enumeration("BorderStyle", 1, kNoneOrSingle), font(),
                           colour("ForeColor", kWindowText), boolean("HideSelection", true),
                           boolean("Locked", false), whole("MaxLength", "Behavior", 0),
                           boolean("MultiLine", false), text("PasswordChar", "Misc"),
                           enumeration("ScrollBars", 0, kScrollBars, "Behavior"), ownText("Text", "Misc")},
                          true));
    list.append(makeClass("Frame", "Frame", normal, true,
                          {enumeration("Appearance", 1, kAppearance), colour("BackColor", kButtonFace),
                           enumeration("BorderStyle", 1, kNoneOrSingle), ownText("Caption", "Appearance"),
                           boolean("ClipControls", true), font(), colour("ForeColor", kButtonText)},
                          true));
    // Frame, like Label, keeps TabIndex but has no TabStop line.
    list.back().properties.removeIf([](const PropertySpec& p) { return p.name == QLatin1String("TabStop"); });
    list.append(makeClass("CommandButton", "Command", normal, false,
                          {enumeration("Appearance", 1, kAppearance), colour("BackColor", kButtonFace),
                           boolean("Cancel", false, "Misc"), ownText("Caption", "Appearance"),
                           boolean("Default", false, "Misc"), font(), picture("Picture"),
                           enumeration("Style", 0, kButtonStyle)},
                          true));
    // CheckBox alignment offers only two values, without kAlignment's Center; its Value is a
    // three-state enumeration, where OptionButton's is a boolean.
    list.append(makeClass("CheckBox", "Check", normal, false,
                          {enumeration("Alignment", 0, {{0, "Left Justify"}, {1, "Right Justify"}}, "Misc"),
                           enumeration("Appearance", 1, kAppearance), colour("BackColor", kButtonFace),
                           ownText("Caption", "Appearance"), font(), colour("ForeColor", kButtonText),
                           enumeration("Value", 0, kCheckValue, "Misc")},
                          true));
    list.append(makeClass("OptionButton", "Option", normal, false,
                          {enumeration("Alignment", 0, {{0, "Left Justify"}, {1, "Right Justify"}}, "Misc"),
                           enumeration("Appearance", 1, kAppearance), colour("BackColor", kButtonFace),
                           ownText("Caption", "Appearance"), font(), colour("ForeColor", kButtonText),
                           boolean("Value", false, "Misc")},
                          true));
    list.append(makeClass("ComboBox", "Combo", normal, false,
                          {enumeration("Appearance", 1, kAppearance), colour("BackColor", kWindowBackground), font(),
                           colour("ForeColor", kWindowText), boolean("Sorted", false),
                           enumeration("Style", 0, kComboStyle, "Misc"), ownText("Text", "Misc")},
                          true));
    list.append(makeClass("ListBox", "List", normal, false,
                          {enumeration("Appearance", 1, kAppearance), colour("BackColor", kWindowBackground),
                           whole("Columns", "List", 0), font(), colour("ForeColor", kWindowText),
                           enumeration("MultiSelect", 0, {{0, "None"}, {1, "Simple"}, {2, "Extended"}}, "Behavior"),
                           boolean("Sorted", false)},
                          true));
    // Shared by both scroll bars. Max defaults to 32767 and Min to 0, so a new bar's range is
    // 0..32767.
    const QList<PropertySpec> scroll{whole("LargeChange", "Behavior", 1), whole("Max", "Behavior", 32767),
                                     whole("Min", "Behavior", 0), whole("SmallChange", "Behavior", 1),
                                     whole("Value", "Behavior", 0)};
    list.append(makeClass("HScrollBar", "HScroll", normal, false, scroll, true));
    list.append(makeClass("VScrollBar", "VScroll", normal, false, scroll, true));
    // A timer shows on the form in design only: it has a place, no size, no tab stop.
    list.append(makeClass("Timer", "Timer", normal, false,
                          {boolean("Enabled", true), whole("Index", "Misc", QVariant()),
                           whole("Interval", "Behavior", 0), twips("Left"), text("Tag", "Misc"), twips("Top")},
                          false, false));
    // The three file-system list boxes share one identical set of own specs.
    const QList<PropertySpec> files{enumeration("Appearance", 1, kAppearance), colour("BackColor", kWindowBackground),
                                    font(), colour("ForeColor", kWindowText)};
    list.append(makeClass("DriveListBox", "Drive", normal, false, files, true));
    list.append(makeClass("DirListBox", "Dir", normal, false, files, true));
    list.append(makeClass("FileListBox", "File", normal, false, files, true));
    // tabStop is false: the Shape gets no TabIndex or TabStop, and its BackStyle defaults to 0
    // (Transparent), unlike Label's 1.
    list.append(makeClass("Shape", "Shape", normal, false,
                          {colour("BackColor", kWindowBackground), enumeration("BackStyle", 0, kBackStyle),
                           colour("BorderColor", kWindowText), enumeration("BorderStyle", 1, kLineStyle),
                           whole("BorderWidth", "Appearance", 1), colour("FillColor", 0),
                           enumeration("FillStyle", 1, kFillStyle), enumeration("Shape", 0, kShape)},
                          false));
    // Of the common lines, DragMode, MousePointer and Enabled are taken out, while DragIcon,
    // MouseIcon and the rest stay.
    list.back().properties.removeIf([](const PropertySpec& p) {
        return p.name == QLatin1String("DragMode") || p.name == QLatin1String("MousePointer") ||
               p.name == QLatin1String("Enabled");
    });
    // A line is kept as its two ends, never as a rectangle.
    list.append(makeClass("Line", "Line", normal, false,
                          {colour("BorderColor", kWindowText), enumeration("BorderStyle", 1, kLineStyle),
                           whole("BorderWidth", "Appearance", 1), whole("Index", "Misc", QVariant()),
                           text("Tag", "Misc"), boolean("Visible", true), twips("X1"), twips("X2"), twips("Y1"),
                           twips("Y2")},
                          false, false));
    // tabStop is false, so an Image has no TabIndex line.
    list.append(makeClass("Image", "Image", {1215, 1215}, false,
                          {enumeration("Appearance", 1, kAppearance), enumeration("BorderStyle", 0, kNoneOrSingle),
                           picture("Picture"), boolean("Stretch", false)},
                          false));
    // Connect is the only text spec here with a non-empty default; a file that omits it reads as
    // "Access".
    list.append(makeClass("Data", "Data", normal, false,
                          {enumeration("Appearance", 1, kAppearance), colour("BackColor", kWindowBackground),
                           ownText("Caption", "Appearance"), text("Connect", "Data", QStringLiteral("Access")),
                           text("DatabaseName", "Data"), font(), colour("ForeColor", kWindowText),
                           text("RecordSource", "Data")},
                          false));
    list.append(makeClass("OLE", "OLE", normal, false,
                          {enumeration("Appearance", 1, kAppearance), colour("BackColor", kWindowBackground),
                           enumeration("BorderStyle", 1, kNoneOrSingle), text("Class", "Misc"),
                           text("SourceDoc", "Misc")},
                          true));

    // The roots of designers.
    const QList<PropertySpec> form{
        enumeration("Appearance", 1, kAppearance), boolean("AutoRedraw", false), colour("BackColor", kButtonFace),
        enumeration("BorderStyle", 2, kFormBorder), ownText("Caption", "Appearance"), twips("ClientHeight", QVariant()),
        twips("ClientLeft", QVariant()), twips("ClientTop", QVariant()), twips("ClientWidth", QVariant()), boolean("ClipControls", true),
        boolean("ControlBox", true), boolean("Enabled", true), font(), colour("ForeColor", kButtonText),
        twips("Height", 3600), picture("Icon"), boolean("KeyPreview", false, "Misc"), twips("Left"),
        text("LinkTopic", "DDE"), boolean("MaxButton", true), boolean("MinButton", true),
        enumeration("MousePointer", 0, kMousePointer, "Misc"), picture("MouseIcon"), boolean("Moveable", true),
        boolean("NegotiateMenus", true), picture("Picture"), scaleExtent("ScaleHeight"),
        scaleOrigin("ScaleLeft"), enumeration("ScaleMode", 1, kScaleMode, "Scale"),
        scaleOrigin("ScaleTop"), scaleExtent("ScaleWidth"), boolean("ShowInTaskbar", true),
        enumeration("StartUpPosition", 0,
                    {{0, "Manual"}, {1, "CenterOwner"}, {2, "CenterScreen"}, {3, "Windows Default"}}, "Position"),
        text("Tag", "Misc"), twips("Top"), boolean("Visible", true), boolean("WhatsThisButton", false, "Misc"),
        boolean("WhatsThisHelp", false, "Misc"), twips("Width", 4800),
        enumeration("WindowState", 0, kWindowState, "Position")};
    // Each root gets the same form spec list, no common lines and no tab lines. Its name prefix
    // equals its class name ("Form"), and the size 4800x3600 matches the Width and Height
    // defaults. Clearing the picture and setting root keeps it out of toolboxClasses.
    for (const char* root : {"Form", "MDIForm", "UserControl", "PropertyPage", "UserDocument"}) {
        list.append(makeClass(root, root, {4800, 3600}, true, form, false, false));
        list.back().picture.clear();
        list.back().root = true;
    }
    return list;
}

const QList<ControlClass>& classes() {
    // Built on the first call (initialisation of a function-local static is thread-safe) and never
    // changed afterwards, so the pointers from controlClass, toolboxClasses and property stay
    // valid.
    static const QList<ControlClass> list = makeClasses();
    return list;
}

} // namespace

// A linear scan of `values`. A match gives "number - name", for example 1 in kAppearance gives "1
// - 3D". A value not in the list, or any value of a spec whose list is empty, gives just the
// number.
QString PropertySpec::enumText(int value) const {
    for (const auto& [v, name] : values)
        if (v == value)
            return QStringLiteral("%1 - %2").arg(v).arg(name);
    return QString::number(value);
}

const PropertySpec* ControlClass::property(const QString& name) const {
    // The result points into `properties`, so it lives as long as this ControlClass, which for
    // table classes is the whole program.
    const int at = order(name);
    return at < 0 ? nullptr : &properties[at];
}

int ControlClass::order(const QString& name) const {
    // A case-insensitive linear scan that returns the first match. Because `properties` is sorted,
    // the index is also where the line goes among the class's lines.
    for (qsizetype i = 0; i < properties.size(); ++i)
        if (properties[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString shortClassName(const QString& className) {
    // Only a leading "VB." is stripped, in any case: "vb.Label" gives "Label", while "Other.Thing"
    // is returned whole.
    return className.startsWith(QLatin1String("VB."), Qt::CaseInsensitive) ? className.mid(3) : className;
}

const ControlClass* controlClass(const QString& className) {
    const QString name = shortClassName(className);
    // A dot left after stripping marks a class outside VB's own set, which the table cannot hold.
    // A root such as "VB.Form" is still found here.
    if (name.contains(QLatin1Char('.')))
        return nullptr; // another library's class
    // A case-insensitive linear scan; an empty name matches no class and gives null.
    for (const ControlClass& c : classes())
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QList<const ControlClass*> toolboxClasses() {
    // Keeps table order; the roots sit at the end of the table and are skipped.
    QList<const ControlClass*> list;
    for (const ControlClass& c : classes())
        if (!c.root)
            list.append(&c);
    return list;
}

const QList<ComponentKind>& componentKinds() {
    // Module and Class have no companion and no root class, so designer() is false only for them.
    // The lookups below return pointers into this static list.
    static const QList<ComponentKind> kinds{
        {QStringLiteral("Form"), QStringLiteral("frm"), QStringLiteral("frx"), QStringLiteral("VB.Form")},
        {QStringLiteral("Module"), QStringLiteral("bas"), QString(), QString()},
        {QStringLiteral("Class"), QStringLiteral("cls"), QString(), QString()},
        {QStringLiteral("UserControl"), QStringLiteral("ctl"), QStringLiteral("ctx"), QStringLiteral("VB.UserControl")},
        {QStringLiteral("PropertyPage"), QStringLiteral("pag"), QStringLiteral("pgx"),
         QStringLiteral("VB.PropertyPage")},
        {QStringLiteral("UserDocument"), QStringLiteral("dob"), QStringLiteral("dox"),
         QStringLiteral("VB.UserDocument")},
        {QStringLiteral("Designer"), QStringLiteral("dsr"), QStringLiteral("dsx"), QStringLiteral("VB.Designer")},
    };
    return kinds;
}

const ComponentKind* componentKind(const QString& key) {
    // Exact, case-sensitive comparison, unlike the extension lookup below.
    for (const ComponentKind& k : componentKinds())
        if (k.key == key)
            return &k;
    return nullptr;
}

const ComponentKind* componentKindForExtension(const QString& extension) {
    // The stored extensions have no leading dot, so "FRM" finds Form while ".frm" finds nothing.
    for (const ComponentKind& k : componentKinds())
        if (k.extension.compare(extension, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

} // namespace vbproject
