/*
 * Builds the Comments window from a twip-based layout: three number fields, a three-state stay
 * check box, a comment box and two buttons. Construction centres the window, adds it to a static
 * list of open windows and loads the stored options and position through Chargement_Param. The
 * first close saves them through Sauvegarde_Param and takes the window off the list. The Pass
 * button runs Copy, which puts the block on the clipboard, and only if that succeeds runs
 * Pass_Comment against the host instance given to Chargement. An event filter on every control
 * turns Enter into a sent Tab and Ctrl+Enter into a line break, selects text on focus and formats
 * number fields on leaving.
 */
#include "tallowick32/windows/frm_selection.h"

#include "platform/core/vbconv.h"
#include "platform/core/vberror.h"
#include "tallowick32/core/block.h"
#include "tallowick32/core/startup.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>

#include <algorithm>
#include <new>

namespace tallowick {

namespace {

// Sizes and places are those of the original form, in twips.
constexpr int kFormWidth = 6720;
constexpr int kFormHeight = 2685;
constexpr int kSelectLength = 32000;
const char* const kWindowTitle = "Comments";

// A function-local static list of every constructed window not yet closed. Windows append
// themselves on construction and leave on close or destruction, and openWindows hands out a copy.
QList<frm_Selection*>& registry() {
    static QList<frm_Selection*> windows;
    return windows;
}

} // namespace

// A click only toggles between unchecked and checked. The partially checked state (stay value 2)
// can be set only from code, and a click on it gives unchecked.
void StayCheckBox::nextCheckState() {
    setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
}

frm_Selection::frm_Selection(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frm_Selection"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromLatin1(kWindowTitle));

    const int tx = twipsX();
    const int ty = twipsY();
    auto place = [&](QWidget* w, const char* name, int left, int top, int width, int height) {
        w->setObjectName(QString::fromLatin1(name));
        // Twips are turned into pixels by integer division: at 15 twips per pixel, a 600 by 285
        // field is 40 by 19 pixels.
        w->setGeometry(left / tx, top / ty, width / tx, height / ty);
    };
    auto label = [&](int index, const char* caption, const char* name, int left, int top, int width,
                     bool right) {
        auto* l = new QLabel(QString::fromUtf8(caption), this);
        place(l, name, left, top, width, 225);
        if (right)
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // label1_ is indexed by the number in the control's name, so index 3 is the length label
        // although it is created third.
        label1_[index] = l;
        return l;
    };
    auto field = [&](const char* name, const char* text, int left, int top) {
        auto* e = new QLineEdit(QString::fromLatin1(text), this);
        place(e, name, left, top, 600, 285);
        return e;
    };

    label(0, "&Number of feed lines before the comment:", "Label1(0)", 60, 120, 3000, true);
    // These starting texts go to readStartUpValues in Chargement_Param and are replaced by what it
    // returns.
    txt_CR = field("txt_CR", "1", 3150, 90);
    label(1, "Number of &blank comment lines:", "Label1(1)", 60, 420, 3000, true);
    txt_Blank = field("txt_Blank", "2", 3150, 390);
    label(3, "&Length of the comment Line:", "Label1(3)", 3900, 120, 2085, false);
    txt_Length = field("txt_Length", "400", 6030, 60);
    opt_Stay = new StayCheckBox(QStringLiteral("&Stay on the same line"), this);
    place(opt_Stay, "opt_Stay", 3900, 420, 2745, 255);
    label(2, "&Comment (You can have more than one line) :", "Label1(2)", 90, 780, 3675, false);
    txt_Comment = new QPlainTextEdit(this);
    place(txt_Comment, "txt_Comment", 60, 1080, 6615, 1065);
    txt_Comment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus out of the comment box instead of typing a tab character.
    txt_Comment->setTabChangesFocus(true);
    cd_Pass = new QPushButton(QStringLiteral("&Pass to VB"), this);
    place(cd_Pass, "cd_Command(2)", 3570, 2250, 1500, 360);
    cd_Close = new QPushButton(QStringLiteral("&Close"), this);
    place(cd_Close, "cd_Command(1)", 5160, 2250, 1500, 360);

    label1_[0]->setBuddy(txt_CR);
    label1_[1]->setBuddy(txt_Blank);
    label1_[3]->setBuddy(txt_Length);
    label1_[2]->setBuddy(txt_Comment);
    const QList<QWidget*> order = {txt_CR, txt_Blank, txt_Length, opt_Stay, txt_Comment, cd_Pass, cd_Close};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    // The window sees key presses before its controls do.
    for (QWidget* w : order)
        w->installEventFilter(this);

    connect(cd_Close, &QPushButton::clicked, this, &QWidget::close);
    // Pass_Comment runs only after Copy succeeds, so a failed clipboard write never leads to a
    // paste.
    connect(cd_Pass, &QPushButton::clicked, this, [this] {
        if (Copy())
            Pass_Comment();
    });

    // Load: centred on the screen, then the stored options and position.
    resize(kFormWidth / tx, kFormHeight / ty);
    const QSizeF room = screenRoomTwips();
    moveToTwips(room.width() / 2, room.height() / 2);
    registry().append(this);
    Chargement_Param();
}

// Also covers a window deleted without being closed; removeAll does nothing if closeEvent already
// removed it.
frm_Selection::~frm_Selection() {
    registry().removeAll(this);
}

int frm_Selection::twipsX() const {
    // The value is at least 1, so the divisions in place and moveToTwips never divide by zero.
    return std::max(1, vb::ports().system->twipsPerPixelX());
}
int frm_Selection::twipsY() const {
    return std::max(1, vb::ports().system->twipsPerPixelY());
}

// Gives the room left for the window's top-left corner, in twips; it is negative if the window is
// larger than the screen.
QSizeF frm_Selection::screenRoomTwips() const {
    const vb::SystemPort* system = vb::ports().system;
    return QSizeF(system->screenWidthTwips() - double(width() * twipsX()),
                  system->screenHeightTwips() - double(height() * twipsY()));
}

void frm_Selection::moveToTwips(double left, double top) {
    move(int(left / twipsX()), int(top / twipsY()));
}

// Must run before Pass is clicked, since Pass_Possible and Pass_Comment act on this host instance.
void frm_Selection::Chargement(host::HostInstance* VBInst) {
    Host_Instance = VBInst;
    show();
}

void frm_Selection::Chargement_Param() {
    // The controls' current values are passed as the starting ones. readStartUpValues keeps them
    // where the stored value is unusable, as with a stay value of 7.
    const StartUpValues values =
        readStartUpValues(StartUpValues{txt_CR->text(), txt_Blank->text(), txt_Length->text(), stayValue()});
    txt_CR->setText(values.carriageReturn);
    txt_Blank->setText(values.blankLines);
    txt_Length->setText(values.length);
    setStayValue(values.stayOnLine);

    const QSizeF room = screenRoomTwips();
    const StoredPosition stored = readStoredPosition();
    // Empty stored text centres the window; negative or over-limit values put it at 0.
    moveToTwips(placeCoordinate(stored.left, room.width(), room.width() / 2),
                placeCoordinate(stored.top, room.height(), room.height() / 2));
}

bool frm_Selection::Sauvegarde_Param() {
    try {
        // The position is stored in twips, widened to long long before multiplying: pixel 80 at 15
        // twips is 1200.
        saveStartUp(StartUpValues{txt_CR->text(), txt_Blank->text(), txt_Length->text(), stayValue()},
                    static_cast<long long>(x()) * twipsX(), static_cast<long long>(y()) * twipsY());
        return true;
    } catch (const vb::VbError& e) {
        // A failed save is reported; closeEvent ignores the result and closes anyway.
        vb::MsgBox(QStringLiteral("The options of the Comments window could not be saved.\r\n") +
                       e.description(),
                   vb::vbOKOnly | vb::vbExclamation, QString::fromLatin1(kWindowTitle));
        return false;
    }
}

bool frm_Selection::Copy() {
    QString problem;
    try {
        tallowick::Copy(txt_CR->text(), txt_Blank->text(), txt_Length->text(), stayValue() != 0,
                        commentText());
        return true;
    } catch (const vb::VbError& e) {
        problem = e.description();
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported with the same message as any other copy failure;
        // returning false keeps the pass from running.
        problem = vb::errorDescription(vb::errOutOfMemory);
    }
    vb::MsgBox(QStringLiteral("The comment could not be copied to the clipboard.\r\n") + problem,
               vb::vbOKOnly | vb::vbExclamation, QString::fromLatin1(kWindowTitle));
    return false;
}

vb::WindowHandle frm_Selection::Pass_Possible() {
    return tallowick::Pass_Possible(Host_Instance, fields_);
}

QString frm_Selection::Extract_Name(const QString& P) const {
    return tallowick::Extract_Name(P);
}

void frm_Selection::Pass_Comment() {
    tallowick::Pass_Comment(Host_Instance, fields_, stayValue() != 0);
}

int frm_Selection::stayValue() const {
    switch (opt_Stay->checkState()) {
    case Qt::Unchecked:
        return 0;
    case Qt::Checked:
        return 1;
    default:
        return 2;
    }
}

void frm_Selection::setStayValue(int value) {
    // Any value other than 0 or 1, not only 2, gives the partially checked state.
    opt_Stay->setCheckState(value == 0 ? Qt::Unchecked : value == 1 ? Qt::Checked : Qt::PartiallyChecked);
}

QString frm_Selection::commentText() const {
    // Line breaks from the comment box become CR LF.
    return vb::toCrLf(txt_Comment->toPlainText());
}

QList<frm_Selection*> frm_Selection::openWindows() {
    return registry();
}

void frm_Selection::unloadAll() {
    // Each window leaves the list as it closes, so walk a copy of it; guarded, since a message
    // shown while one saves runs events that may delete another.
    QList<QPointer<frm_Selection>> windows;
    for (frm_Selection* w : registry())
        windows.append(w);
    for (const QPointer<frm_Selection>& w : windows) {
        if (w)
            w->close();
    }
}

void frm_Selection::closeEvent(QCloseEvent* event) {
    // unloaded_ makes the save and the removal happen only once, even if the close event comes
    // again. Leaving the list here empties openWindows before the deferred delete.
    if (!unloaded_) {
        unloaded_ = true;
        Sauvegarde_Param();
        registry().removeAll(this);
    }
    // The close always goes ahead, even when saving failed.
    event->accept();
}

bool frm_Selection::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Both the main Return key and the keypad Enter key are handled; every other key passes
        // through.
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            break;
        if (key->modifiers() & Qt::ControlModifier) {
            // Ctrl+Enter types a line feed, which the comment box takes as a line break.
            if (watched == txt_Comment) {
                txt_Comment->insertPlainText(QStringLiteral("\n"));
                return true;
            }
            break;
        }
        // Enter moves on to the next control, in the comment box too.
        vb::ports().keys->sendKeys(QStringLiteral("{TAB}"), false);
        return true;
    }
    case QEvent::FocusIn:
        if (auto* line = qobject_cast<QLineEdit*>(watched)) {
            line->setSelection(0, std::min<int>(int(line->text().size()), kSelectLength));
        } else if (watched == txt_Comment) {
            QTextCursor c = txt_Comment->textCursor();
            c.setPosition(0);
            // characterCount includes the document's final paragraph separator, hence the minus
            // one: one and two on two lines count 8, so 7 are selected.
            c.setPosition(std::min(txt_Comment->document()->characterCount() - 1, kSelectLength),
                          QTextCursor::KeepAnchor);
            txt_Comment->setTextCursor(c);
        }
        break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only leaving the field counts, not the window losing the focus to another program.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        if (watched == txt_CR || watched == txt_Blank || watched == txt_Length) {
            auto* line = static_cast<QLineEdit*>(watched);
            // Formatting with ##0 rounds to a whole number; the text is reset only when it
            // changes, which leaves non-numeric text untouched.
            const QString formatted = vb::Format(line->text(), u"##0");
            if (formatted != line->text())
                line->setText(formatted);
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tallowick
