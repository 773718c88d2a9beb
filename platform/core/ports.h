#pragma once
// Ports: the services of the user's desktop that commands use. The program installs the Qt
// implementations (platform/qt); tests install the scripted doubles (platform/testing); the
// command-line forms of the tools install console ones. Commands reach them through vb::ports().
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace vb {

// Window handle as the host binding and the help engine pass it (0: no window).
using WindowHandle = quint64;

// ---- Message boxes, with the run-time's style numbers -------------------------------------
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16, // the stop icon
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbApplicationModal = 0,
    vbSystemModal = 4096,
};
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// The captions of the standard dialogs' buttons and labels for a program or library whose windows
// speak another language than the platform's own: every request built in that module carries them
// (each module keeps its own), so an add-in's dialogs speak its language and the host's keep theirs.
enum FileDialogLabel : int { fdlLookIn, fdlFileName, fdlFileType, fdlAccept, fdlReject };
// The help viewer's buttons, tabs and notes. hvlTopicNotFound takes the file (%1) and the topic
// number (%2); hvlTopic the topic number of a topic without a title.
enum HelpViewerLabel : int {
    hvlContents,      // the button that shows the contents ("&Contents")
    hvlSearch,        // the button that shows the keyword search ("&Search")
    hvlBack,          // "&Back"
    hvlContentsTab,   // the side pane's tabs
    hvlSearchTab,
    hvlSearchPrompt,  // above the search box
    hvlHelp,          // the window's title when the file names none, and the toolbar's name
    hvlTopicNotFoundTitle,
    hvlTopicNotFound,
    hvlTopic,
};
struct DialogTexts {
    QMap<int, QString> buttons;    // MsgBoxResult -> the message box button's caption
    QMap<int, QString> fileLabels; // FileDialogLabel -> the file dialog's label or button
    QMap<int, QString> helpLabels; // HelpViewerLabel -> the help viewer's text
};
void setDialogTexts(const DialogTexts& texts);
const DialogTexts& dialogTexts();

struct MessageRequest {
    QString text;
    int style = vbOKOnly;
    QString title;
    QMap<int, QString> buttonTexts = dialogTexts().buttons; // none: the platform's captions
    int buttons() const { return style & 7; }
    int icon() const { return style & 0x70; }
    int defaultButton() const { return (style >> 8) & 3; } // 0, 1 or 2
    bool systemModal() const { return (style & vbSystemModal) != 0; }
};

class MessageBoxPort {
public:
    virtual ~MessageBoxPort() = default;
    virtual int show(const MessageRequest& request) = 0; // a MsgBoxResult
};

// ---- File dialogs ---------------------------------------------------------------------------
enum FileDialogFlags : long {
    cdlOFNReadOnly = 0x1,
    cdlOFNOverwritePrompt = 0x2,
    cdlOFNHideReadOnly = 0x4,
    cdlOFNNoChangeDir = 0x8,
    cdlOFNHelpButton = 0x10,
    cdlOFNNoValidate = 0x100,
    cdlOFNAllowMultiselect = 0x200,
    cdlOFNExtensionDifferent = 0x400,
    cdlOFNPathMustExist = 0x800,
    cdlOFNFileMustExist = 0x1000,
    cdlOFNCreatePrompt = 0x2000,
    cdlOFNShareAware = 0x4000,
    cdlOFNNoReadOnlyReturn = 0x8000,
};

struct FileDialogRequest {
    enum Kind { Open, Save };
    Kind kind = Open;
    QString title;
    QString filter;      // "description|pattern|description|pattern|..."
    int filterIndex = 0; // 1-based as the dialog counts; 0 takes the first
    long flags = 0;
    QString initDir;
    QString fileName;
    QString defaultExt;
    bool cancelError = true; // cancel raises 32755; otherwise it returns an empty file name
    QString helpFile;
    int helpCommand = 0;
    long helpContext = 0;
    WindowHandle owner = 0;
    QMap<int, QString> labels = dialogTexts().fileLabels; // none: the platform's texts
};

struct FileDialogResult {
    QString fileName;  // full path
    QString fileTitle; // name without the folder
    int filterIndex = 0;
    long flags = 0;
};

// One filter entry of the "description|pattern|..." notation.
struct FileFilter {
    QString description;
    QStringList patterns; // split at ';', blanks trimmed
};
QList<FileFilter> parseFilter(const QString& filter);

class FileDialogPort {
public:
    virtual ~FileDialogPort() = default;
    // Raises VbError 32755 on cancel when request.cancelError is set.
    virtual FileDialogResult show(const FileDialogRequest& request) = 0;
};

// ---- Clipboard (text) -----------------------------------------------------------------------
class ClipboardPort {
public:
    virtual ~ClipboardPort() = default;
    // The text as the desktop holds it; raises 521 when the clipboard cannot be opened.
    virtual QString text() = 0;
    virtual bool hasText() = 0;
    virtual void setText(const QString& text) = 0; // raises 521
    virtual void clear() = 0;                       // raises 520
    // Called on the owning thread whenever the clipboard changes (where the desktop tells).
    virtual void setChangedCallback(std::function<void()> callback) { (void)callback; }
};

// ---- Help engine ----------------------------------------------------------------------------
enum HelpCommand : unsigned {
    HELP_CONTEXT = 0x1,
    HELP_QUIT = 0x2,
    HELP_CONTENTS = 0x3,
    HELP_INDEX = 0x3,
    HELP_HELPONHELP = 0x4,
    HELP_SETCONTENTS = 0x5,
    HELP_CONTEXTPOPUP = 0x8,
    HELP_FORCEFILE = 0x9,
    HELP_FINDER = 0xB,
    HELP_TAB = 0xF,
    HELP_KEY = 0x101,
    HELP_PARTIALKEY = 0x105,
};

struct HelpRequest {
    WindowHandle owner = 0;
    QString file;
    unsigned command = 0;
    qint64 data = 0;
    QString key; // for HELP_KEY and HELP_PARTIALKEY with a key text
    // The viewer's texts in the asking module's language; none: the viewer keeps the texts it has
    // (the platform's, for a viewer opened now).
    QMap<int, QString> labels = dialogTexts().helpLabels;
};

class HelpPort {
public:
    virtual ~HelpPort() = default;
    virtual bool winHelp(const HelpRequest& request) = 0;
};

// ---- Keystrokes to the program's own focused window ---------------------------------------
class KeySenderPort {
public:
    virtual ~KeySenderPort() = default;
    // `keys` in the "+{INSERT}", "{Home}", "{TAB}", "%{Down}" notation.
    virtual void sendKeys(const QString& keys, bool wait) = 0;
};

// ---- Small desktop services ---------------------------------------------------------------
enum MousePointer : int { vbDefault = 0, vbArrow = 1, vbHourglass = 11 };

class SystemPort {
public:
    virtual ~SystemPort() = default;
    virtual void beep() = 0;
    virtual void setMousePointer(int pointer) = 0;
    virtual int mousePointer() const = 0;
    virtual int screenWidthTwips() const = 0;
    virtual int screenHeightTwips() const = 0;
    virtual int twipsPerPixelX() const { return 15; }
    virtual int twipsPerPixelY() const { return 15; }
    // Ends the program. The program's implementation does not return; a test's records the call
    // and returns, and EndProgram() then throws ProgramEnded so the command stops.
    virtual void endProgram(int exitCode) = 0;
};

struct ProgramEnded : std::exception {
    const char* what() const noexcept override { return "program ended"; }
};

struct Ports {
    MessageBoxPort* messageBox = nullptr;
    FileDialogPort* fileDialog = nullptr;
    ClipboardPort* clipboard = nullptr;
    HelpPort* help = nullptr;
    KeySenderPort* keys = nullptr;
    SystemPort* system = nullptr;
};

// The ports in force. Until something is installed, console ports serve: messages go to standard
// error, the clipboard lives in memory, help and keystrokes do nothing, ending exits.
Ports& ports();
// Installs `p` (null members keep what was there) and returns what was in force before.
Ports installPorts(const Ports& p);
Ports consolePorts();

// Run-time style helpers over the ports.
int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = {});
void Beep();
[[noreturn]] void EndProgram(int exitCode = 0);

// Clipboard helpers: text read has its line breaks made CR LF.
QString ClipboardGetText();
void ClipboardSetText(const QString& text);
void ClipboardClear();
QString toCrLf(const QString& text);

} // namespace vb
