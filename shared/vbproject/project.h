#pragma once
// VB 4-6 projects on disk: the .vbp file and its components (.frm .bas .cls .ctl .pag .dob .dsr),
// read and written in the ANSI code page. The model keeps the bytes of every file it has not
// changed and every line it does not understand, so an untouched project saves byte for byte; it
// writes only what changed. It knows no windows and runs no Basic.
//
// The same objects are the host binding's project members (HostProject, HostComponentList,
// HostComponent, HostFormTemplate, HostControlTemplates, HostControlTemplate), so every host that
// serves a project serves them alike. A host adds its own behaviour through ProjectHooks; windows
// learn of every change through ProjectListener, so none is refreshed by hand.
//
// ---- Binding errors (HostError numbers) ------------------------------------------------------------
//   the project or form was closed/removed, no component given ... 91 / 5
//   Item(index) out of range / Item(name) not found .............. 9
//   a component of another project, unknown control class ........ 5
//   Name refused (taken by another component, or not a valid name:
//   a letter, then letters, digits or "_", at most 40) ............ 380
//   a property value of the wrong kind (text for "Width") ........ 380
//   reading a property the object does not have .................. 422
//   setting ScaleWidth / ScaleHeight (derived, read-only) ........ 383
//   InsertFile of a missing or unreadable file ................... the file error (53, 70, 75 ...)
//
// ---- Design properties (twips) ---------------------------------------------------------------------
// Property names compare without regard to case ("top" is "Top"). Values read from a file keep
// their text; reading gives a number (int; the font size a double), a bool or a string by the
// property's kind. A property not in the file reads as its default; one with no default raises 422.
// A form's or picture box's ScaleLeft and ScaleTop default to 0; without their lines, ScaleWidth and
// ScaleHeight of a twips scale (ScaleMode 1) read as the inside (less the border), as VB shows them.
// Booleans accept True/False, -1/0 or any number (0 is False). The font is reached as "Font.Bold",
// "Font.Italic", "Font.Underline", "Font.Strikethrough", "Font.Name", "Font.Size"; "Font" alone
// reads as a QVariantMap of those and accepts a map (its keys merged in). A file's "BeginProperty
// Font" block or its older FontBold/FontName ... lines are both read and kept in their own form.
//
// Form defaults: Name/Caption "FormN" (the first N free in the project), Left 0, Top 0, Width 4800,
// Height 3600, BorderStyle 2, Appearance 1, ControlBox/MaxButton/MinButton True, font
// "MS Sans Serif" 8.25. A form file of VB 5/6 gives only ClientWidth/ClientHeight: Width and Height
// then follow from them and the border. ScaleWidth/ScaleHeight follow from Width/Height and
// BorderStyle (never below 0), and are written back as ClientWidth/ScaleWidth ...:
//   BorderStyle 0 none ............. ScaleWidth = Width        ScaleHeight = Height
//   BorderStyle 1 fixed single ..... Width - 90                Height - 375
//   BorderStyle 2 sizable .......... Width - 120               Height - 405
//   BorderStyle 3 fixed dialog ..... Width - 90                Height - 375
//   BorderStyle 4 fixed tool window  Width - 90                Height - 300
//   BorderStyle 5 sizable tool win.  Width - 120               Height - 330
//
// Controls: ControlTemplates.Add(className) accepts Label, CommandButton, PictureBox, Image, TextBox,
// Frame, CheckBox, OptionButton, ComboBox, ListBox, Timer, Line, Shape, HScrollBar, VScrollBar,
// DriveListBox, DirListBox, FileListBox, Data, OLE (class VB.<name> in the file). A new control is
// named by its kind and the first free number on the form ("Label1", "Command1", "Picture1" ...),
// at Left 0, Top 0, Width 1215, Height 495 (Label: 255; PictureBox, Image: 1215; a Timer has a place
// only, a Line its ends X1 0, Y1 0, X2 1215, Y2 0), with the next TabIndex only where the class has
// one (an Image, Line, Shape or Timer has none). Each class has its own properties
// (controlclass.h): reading one it lacks raises 422. Control names are
// checked for form only, not for uniqueness: control arrays share a name and differ by "Index"
// (which reads as an empty QVariant until set; it must be 0 or more).
//
// Label font model (fixed, so sizes are deterministic): with the font size 8.25 a character is 90
// twips wide and a line 195 twips high; another "Font.Size" s scales both by s / 8.25 (rounded to
// whole twips); bold, italic and underline change nothing. A caption's lines are split at CR LF, a
// lone CR or a lone LF. With "AutoSize" True the label resizes whenever its Caption, AutoSize,
// WordWrap, font or size changes:
//   WordWrap False: Width = 90 x the longest line's length, Height = 195 x the number of lines;
//   WordWrap True:  Width is kept; each line is wrapped at blanks to at most Width / 90 characters
//                   (a longer word is cut), Height = 195 x the wrapped lines.
// An empty caption counts as one empty line (Width 0, Height 195).
//
// ---- Command-line use (vbide) ------------------------------------------------------------------------
//   int describeProject(const QString& path, FILE* out, FILE* err);
//   int resaveProject(const QString& path, const QString& dir, FILE* err);
// return the exit status (0 or 1) of `vbide --describe` and `vbide --resave`.
#include "shared/host/host.h"
#include "shared/vbproject/codebuffer.h"
#include "shared/vbproject/workspace.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vbproject {

class Project;
class Component;
class Designer;
class Control;
class FormDesign;

// A save refused because the project file, or a component file it would overwrite, is no longer
// what the model read or last wrote: another program (or window) changed it. Nothing was written.
// The text is "PROJECT.vbp: changed on disk since it was opened".
class ChangedOnDiskError : public vb::VbError {
public:
    using vb::VbError::VbError;
};

// Something the reader could not read, or not all of: the file (as on disk) and its 1-based line
// (0: the file as a whole).
struct Message {
    QString file;
    int line = 0;
    QString text;
    QString toString() const; // "file:line: text" or "file: text"
};

// One line of a designer block: a property, a BeginProperty ... EndProperty block, or a line that
// is kept as it was.
struct PropertyLine {
    enum Kind { Value, Block, Other };
    Kind kind = Value;
    QString name;            // Value, Block: as written ("Caption", "Font")
    QString value;           // Value: the text after "=" as written ("\"Counter\"", "-1  'True");
                             // Block: what follows the name on the BeginProperty line ("{0BE3...}")
    QList<PropertyLine> members; // Block: its lines
    QString raw;             // the line as read, indent included ("" when made or changed here)
    QString endRaw;          // Block: its EndProperty line as read
};

// What the binding put into a component's code, in order.
struct CodeInsertion {
    enum Source { InsertCode, InsertFile };
    Source source;
    QString text;     // the text as it was given (a file's text decoded from ANSI)
    QString filePath; // InsertFile only
};

// What a host adds to the model: a hook at the start of every binding member (a test host raises
// its scripted failures there) and its own component and control classes.
class ProjectHooks {
public:
    virtual ~ProjectHooks() = default;
    // `member` is the binding member's name: "AddFormTemplate" "CurrentComponents" "AllComponents"
    // "ProjectFileName" "Count" "Item" "Name" "InsertFile" "Property" "SetProperty"
    // "ControlTemplates" "Add" "InsertCode". May throw host::HostError.
    virtual void memberCalled(const char* member) { (void)member; }
    // The component object for a new component of `kind` (the .vbp key); a designer kind (Form,
    // UserControl, PropertyPage, UserDocument, Designer) must give a Designer.
    virtual std::unique_ptr<Component> createComponent(Project* project, const QString& kind);
    virtual std::unique_ptr<Control> createControl(Designer* designer, const QString& className);
};

// Told of each change of a project after it was made, whoever made it (the user in a window, an
// add-in through the binding, a save). A listener removed while the others are told is not told.
class ProjectListener {
public:
    virtual ~ProjectListener() = default;
    virtual void componentAdded(Component& component) { (void)component; }
    virtual void componentRemoved(Component& component) { (void)component; }
    virtual void componentRenamed(Component& component, const QString& oldName) {
        (void)component;
        (void)oldName;
    }
    // The code changed: every edit, typed or inserted.
    virtual void codeChanged(Component& component) { (void)component; }
    virtual void controlAdded(Control& control) { (void)control; }
    // A control (and what it holds) was taken out of its form; it stays alive, as an undo can
    // bring it back.
    virtual void controlRemoved(Control& control) { (void)control; }
    // A design property was set (`name` as given).
    virtual void propertyChanged(Control& control, const QString& name) {
        (void)control;
        (void)name;
    }
    // What isDirty() says of the project or of a component changed (an edit, a save).
    virtual void modifiedChanged() {}
    // A user's design edit is over (one gesture, an undo or a redo): what can be undone changed.
    virtual void designStepped(Designer& designer) { (void)designer; }
};

// ---- Controls ------------------------------------------------------------------------------------
// A node of a designer's tree: the form (or user control ...) itself at the root, its controls
// below, nested as in the file (a Frame holding its controls).
class Control : public host::HostControlTemplate {
public:
    ~Control() override;
    QString className() const { return className_; } // as in the file: "VB.Label"
    QString name() const;
    int index() const; // -1 when not part of a control array
    Control* parent() const { return parent_; }
    Designer* designer() const { return designer_; }
    const QList<PropertyLine>& properties() const { return properties_; }
    const std::vector<std::unique_ptr<Control>>& children() const { return children_; }
    // Every control below this one, depth first in file order.
    QList<Control*> descendants() const;
    // The text of a property as written, "" when absent (without regard to case).
    QString valueText(const QString& name) const;
    bool hasProperty(const QString& name) const;
    // Every property put through the binding, in order, with the value given.
    const QList<QPair<QString, QVariant>>& setLog() const { return setLog_; }

    // Design properties (see the header comment); raise HostError.
    QVariant designProperty(const QString& name) const;
    void setDesignProperty(const QString& name, const QVariant& value);

    // HostControlTemplate
    QString ClassName() const override; // "Label" for VB.Label; other libraries in full
    QVariant Property(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;

protected:
    Control(Designer* designer, const QString& className);
    friend class Designer;
    friend class Component;
    friend class Project;
    friend class ProjectHooks;
    friend struct ComponentIo;
    friend struct TreeWriter;
    friend class FormDesign;
    bool isRoot() const { return parent_ == nullptr; }
    // Sets a design property (checked and normalised), then tells the listeners; `logged` puts it
    // in the binding's record of calls.
    void applyProperty(const QString& name, const QVariant& value, bool logged);
    void autoSize();
    // Keeps a design property (normalised) as its line, without the log.
    void store(const QString& name, const QVariant& value);
    void storeText(const QString& name, const QString& text);
    QVariant fontMember(const QString& key) const;
    void setFontMember(const QString& key, const QVariant& value);
    void syncClientArea();
    PropertyLine* find(const QString& name);
    const PropertyLine* find(const QString& name) const;

    Designer* designer_;
    Control* parent_ = nullptr;
    QString className_;
    QString name_;
    QString beginRaw_; // the Begin line as read
    QString endRaw_;   // the End line as read
    QList<PropertyLine> properties_;
    std::vector<std::unique_ptr<Control>> children_;
    QList<QPair<QString, QVariant>> setLog_;
    QList<QPair<QString, QVariant>> typed_; // values put through the binding, read back as given
};

class ControlTemplateList final : public host::HostControlTemplates {
public:
    explicit ControlTemplateList(Designer* designer) : designer_(designer) {}
    host::HostControlTemplate* Add(const QString& className) override;
    long Count() const override;
    host::HostControlTemplate* Item(long index) override; // 0-based, every control in file order
private:
    Designer* designer_;
};

// ---- Components ----------------------------------------------------------------------------------
class Component : public virtual host::HostComponent {
public:
    ~Component() override;
    Project* project() const { return project_; }
    QString kind() const { return kind_; } // the .vbp key: "Form", "Module", "Class", "UserControl" ...
    QString name() const { return name_; } // VB_Name, else the project file's name for it
    QString fileEntry() const { return fileEntry_; } // the file as the .vbp writes it ("" when new)
    QString path() const { return path_; }           // on disk; "" when not found or never saved
    bool isDesigner() const;
    bool isLoaded() const { return loaded_; } // false when its file was missing or unreadable
    bool isDirty() const { return dirty_; }
    bool isRemoved() const { return removed_; }

    // The code: the text after the designer block and the Attribute lines, lines ended by CR LF.
    QString code() const { return code_.text(); }
    // Where the code lives; a code window attaches its document to it. Every change of it marks
    // the component changed and is told to the project's listeners.
    CodeBuffer& buffer() { return code_; }
    void setCode(const QString& code);
    // The position in code() where the declarations section ends: the start of the first
    // procedure's line (comment lines right above it belong to the procedure), or code().size().
    qsizetype declarationsEnd() const;
    // Puts `text` at the end of the declarations section, on lines of its own (CR LF), with one
    // blank line between it and code that follows.
    void insertCode(const QString& text);
    const QList<CodeInsertion>& insertions() const { return insertions_; }

    // The binary companion (.frx, .ctx ...) on disk, "" when none.
    QString companionPath() const { return companionPath_; }
    // Renames (checks the name: HostError 380).
    void rename(const QString& newName);
    // Marks the component changed (written at the next save).
    void touch();
    // Puts `text` where InsertCode and InsertFile put code, without a record.
    void placeCode(const QString& text);

    // HostComponent
    QString Name() const override;

protected:
    Component(Project* project, const QString& kind);
    friend class Project;
    friend class ProjectHooks;
    friend struct ComponentIo;

    Project* project_;
    QString kind_;
    QString name_;
    QString vbpName_;   // the name the .vbp gives ("Module=Name; file"), "" for Form= lines
    QString fileEntry_;
    QString path_;
    QString companionPath_;
    bool loaded_ = true;
    bool dirty_ = false;
    bool removed_ = false;
    QByteArray raw_;         // the file as read (written back while untouched)
    bool known_ = false;     // raw_ is what path_ held when read or last written
    QList<QString> header_;  // lines before the designer block (VERSION, Object= ...), as read
    QList<QString> attributes_; // Attribute lines after the designer block, as read
    CodeBuffer code_;
    QList<CodeInsertion> insertions_;
};

// A component with a design tree: a form, user control, property page, user document or designer.
class Designer : public Component, public host::HostFormTemplate {
public:
    ~Designer() override;
    Control* root() const { return root_.get(); } // the form itself
    QList<Control*> controls() const;             // every control below the root, in file order
    // The control with this name (without regard to case) and index (-1: not in an array), or null.
    Control* control(const QString& name, int index = -1) const;
    int scaleWidth() const;
    int scaleHeight() const;
    // True for a VB 5/6 file (VERSION 5.00 and above), which keeps a form's size as its client area.
    bool modernFormat() const;
    const QList<QPair<QString, QVariant>>& setLog() const { return root_->setLog(); }
    // The user's design edits and their undo steps (designer.h).
    FormDesign& design();

    // HostFormTemplate
    QString Name() const override { return Component::Name(); }
    void InsertFile(const QString& path) override;
    QVariant Property(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;
    host::HostControlTemplates* ControlTemplates() override;

protected:
    Designer(Project* project, const QString& kind);
    friend class Project;
    friend class Component;
    friend class ProjectHooks;
    friend class Control;
    friend class ControlTemplateList;
    friend struct ComponentIo;
    friend class FormDesign;
    Control* addControl(const QString& className);
    // Gives a new control the lines VB writes for one: its caption or text, its place and size
    // (a line's ends, a timer's place only) and the next TabIndex where the class has one.
    void placeNew(Control& control, const QRect& twips);
    std::unique_ptr<Control> root_;
    std::unique_ptr<FormDesign> design_;
    bool syntheticRoot_ = false; // the file had no design block: one is written only once used
    ControlTemplateList templates_{this};
};

class ComponentList final : public host::HostComponentList {
public:
    ComponentList(Project* project, bool currentOnly) : project_(project), current_(currentOnly) {}
    long Count() const override;
    host::HostComponent* Item(long index) override;
    host::HostComponent* Item(const QString& name) override;

private:
    QList<Component*> list() const;
    Project* project_;
    bool current_;
};

// ---- The project ---------------------------------------------------------------------------------
class Project : public host::HostProject {
public:
    // A new, empty project, "Project1" until saved. `hooks` (may be null) must outlive it.
    explicit Project(ProjectHooks* hooks = nullptr);
    ~Project() override;
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    // Opens a .vbp and its components. Damaged or missing components open as far as they can,
    // with messages(); raises vb::VbError only when the project file itself cannot be read. Reads
    // under the project file's FileLock, after finishing a save of it that was killed.
    static std::unique_ptr<Project> open(const QString& path, ProjectHooks* hooks = nullptr);
    // The same into this (empty) project.
    void load(const QString& path);
    const QList<Message>& messages() const { return messages_; }

    QString name() const;     // Name= without quotes; "Project1" when absent
    QString type() const;     // Type= ("Exe", "OleDll" ...); "" when absent
    QString startup() const;  // Startup= without quotes ("frmMain", "Sub Main"); "" when absent
    QString filePath() const { return filePath_; } // "" when never saved
    void setFilePath(const QString& path) { filePath_ = path; }
    bool isDirty() const;     // the project file or any component changed since open/save
    ProjectHooks* hooks() const { return hooks_; }
    // Listeners are told of every change until removed; they must outlive it or be removed.
    void addListener(ProjectListener* listener);
    void removeListener(ProjectListener* listener);
    // Tells every listener: notify(&ProjectListener::codeChanged, component).
    template <typename... Params, typename... Args>
    void notify(void (ProjectListener::*notice)(Params...), Args&&... args) {
        const QList<ProjectListener*> listeners = listeners_;
        for (ProjectListener* listener : listeners)
            if (listeners_.contains(listener))
                (listener->*notice)(args...);
    }
    bool isClosed() const { return closed_; }
    void close(); // the binding's members raise 91 from here on

    QList<Component*> components() const; // in project order
    Component* component(const QString& name) const; // without regard to case, or null
    // Components marked current, the first being the one worked on (CurrentComponents).
    QList<Component*> current() const { return current_; }
    void setCurrent(const QList<Component*>& components);

    // Adds a component read from `path` (its kind from the extension: .frm .bas .cls .ctl .pag
    // .dob .dsr); raises vb::VbError for an unreadable file or a taken name.
    Component* addFile(const QString& path);
    // Adds a new, empty component (never saved); a designer kind gets a default tree.
    Component* addComponent(const QString& kind, const QString& name);
    Designer* addForm(); // "FormN", the first N free
    void remove(Component* component);

    // Every save is one vb::FileSetWrite under the project file's lock: a crash or a full disk
    // leaves the old project or the new one. A save that would overwrite the project file, or a
    // component file, that changed on disk since the model read or last wrote it raises
    // ChangedOnDiskError before anything is written.
    //
    // Writes what changed (the .vbp and the changed components). Raises vb::VbError; a project
    // never saved raises 75.
    void save();
    // Writes the project file at `projectPath` and every component beside it (relative paths
    // kept; a path outside the folder is put in it by its file name), companions copied. Two
    // files that would land on one name (without regard to case, as on Windows) are kept apart:
    // the components that keep their place keep their names, and a moved one takes the first
    // free name "Util2.bas", "Util3.bas" ... (free in this save and on disk), its companion
    // following it and the form's references to the companion rewritten. A new or empty folder
    // is written whole or not at all; with `newFolderOnly` any other folder raises 75 ("The
    // folder is not empty") before anything is written.
    void saveAs(const QString& projectPath, bool newFolderOnly = false);

    // The workspace file beside the project (PROJECT.vbw, see workspace.h) as read at open or
    // last saved; nothing when there was none (or it could not be read: it never stops an open).
    const std::optional<Workspace>& workspace() const { return workspace_; }
    // Where a host's windows are, asked at every save; the workspace is then written with the
    // project, in the same set. Without a source a save writes back the workspace read, if any.
    void setWorkspaceSource(std::function<Workspace()> source) { workspaceSource_ = std::move(source); }

    // The project file's lines as they will be written (without line ends).
    QStringList projectLines() const;

    // HostProject
    host::HostFormTemplate* AddFormTemplate() override;
    host::HostComponentList* CurrentComponents() override;
    host::HostComponentList* AllComponents() override;
    QString ProjectFileName() const override;

    // For the binding: raises HostError 91 when closed; calls the hook.
    void enter(const char* member) const;
    void checkOpen() const;
    // Raises 380 when `name` is not a valid name or another component (not `self`) has it.
    void checkName(const QString& name, const Component* self) const;

private:
    friend class Component;
    friend struct ComponentIo;
    struct Line {
        QString text;    // without its line end
        QByteArray raw;  // as read, line end included ("" for a new or changed line)
        Component* component = nullptr;
    };
    Component* adopt(std::unique_ptr<Component> component, bool listInProjectFile);
    void listComponent(Component* component);
    void write(const QString& projectPath, bool everything, bool newFolderOnly);
    QString lineFor(const Component* component) const;

    ProjectHooks* hooks_;
    ProjectHooks defaultHooks_;
    QList<ProjectListener*> listeners_;
    QString filePath_;
    QList<Line> lines_;
    bool projectDirty_ = false;
    bool closed_ = false;
    QByteArray projectRaw_;
    bool projectKnown_ = false; // projectRaw_ holds what the project file had when read or written
    std::vector<std::unique_ptr<Component>> components_; // project order
    std::vector<std::unique_ptr<Component>> removed_;    // kept alive for stale references
    QList<Component*> current_;
    QList<Message> messages_;
    std::optional<Workspace> workspace_;
    std::function<Workspace()> workspaceSource_;
    ComponentList currentList_{this, true};
    ComponentList allList_{this, false};
};

// IdeHelper.InsertCode over the model: puts `code` at the end of the component's declarations
// section. HostError 91 for no component, 5 for one not in `project` (the open project, may be
// null). IdeHelper is the host's: it meets its own failures before calling this.
void insertCode(Project* project, host::HostComponent* component, const QString& code);

// IdeHelper.ShowCode over the model: the component of `project` (the open project, may be null)
// whose file is `file` (letter case aside, backslashes taken as slashes) and the 0-based line of its code()
// whose text is the first line of `procedureHeader` (blanks at either end, runs of blanks and
// letter case aside), so edits elsewhere and a form's designer block do not shift it. HostError 5
// when no component has that file or its code has no such line.
struct CodeLocation {
    Component* component = nullptr;
    int line = 0;
};
CodeLocation locateCode(Project* project, const QString& file, const QString& procedureHeader);

// The description that `vbide --describe` prints (LF line ends).
QString describe(const Project& project);
// vbide --describe PROJECT.vbp: the description on `out` (UTF-8), messages on `err`; 0, or 1 when
// the project file cannot be read or `out` cannot be written.
int describeProject(const QString& path, FILE* out, FILE* err);
// vbide --resave PROJECT.vbp DIR: opens without windows and saves it with all its components into
// the empty (or new) folder DIR; 0, or 1 with the messages on `err`.
int resaveProject(const QString& path, const QString& dir, FILE* err);

} // namespace vbproject
