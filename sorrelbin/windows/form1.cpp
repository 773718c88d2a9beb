/*
 * Main window of the snippet tool: it builds its controls at twips positions, keeps a pane
 * mirroring the clipboard's text, and routes buttons and menus to the shared Snippets object.
 * Clipboard changes arrive either through the clipboard port's callback, queued to the event loop,
 * or through the one-second timer. Both paths end in watch, which asks the ClipboardWatch to look
 * and copies its text into the pane when it differs. The picker and about box are made on first
 * use and held through QPointer, so a deleted one reads as null. Start must follow construction,
 * and QuitProgram is the single way out.
 */
#include "sorrelbin/windows/form1.h"

#include "platform/core/ports.h"
#include "platform/core/vberror.h"
#include "platform/qt/modal.h"
#include "platform/qt/suite_look.h"
#include "sorrelbin/windows/form2.h"
#include "sorrelbin/windows/form3.h"
#include "sorrelbin/windows/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QLocale>
#include <QMenuBar>
#include <QStatusBar>

namespace sorrelbin {

namespace {
const QString kCaption = QStringLiteral("Sorrelbin");
// Smallest window size, in the same twips units that twX and twY return; resizeEvent grows the
// window back to these.
constexpr int kMinWidth = 7275;
constexpr int kMinHeight = 4600;
} // namespace

Form1::Form1(Snippets& snippets, QWidget* parent) : QMainWindow(parent), s_(snippets) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kCaption);
    // Registering as the view lets Snippets call setStatusPanel and setPaneText on this window.
    s_.view = this;

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    Label4 = new QLabel(QStringLiteral("Code:"), client);
    Label4->setObjectName(QStringLiteral("Label4"));
    placeAt(Label4, 120, 120);
    RichTextBox1 = new QPlainTextEdit(client);
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    RichTextBox1->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichTextBox1->setTabChangesFocus(true);
    place(RichTextBox1, 120, 360, 5175, 3135);
    Label3 = new QLabel(QStringLiteral("Quick Open"), client);
    Label3->setObjectName(QStringLiteral("Label3"));
    placeAt(Label3, 5520, 120);
    List1 = new QListWidget(client);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setUniformItemSizes(true);
    place(List1, 5520, 360, 1455, 1620);
    // Builds the right-column buttons at List1's x, 1455 by 375 twips. Auto-default is off so
    // Enter does not fall to a default button; eventFilter handles Enter instead.
    auto button = [client](const char* name, const char* caption, int top) {
        auto* b = new QPushButton(QString::fromUtf8(caption), client);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        place(b, 5520, top, 1455, 375);
        return b;
    };
    Command1 = button("Command1", "Get Code", 2160);
    Command2 = button("Command2", "Save Code", 2640);
    Command3 = button("Command3", "&Quit", 3120);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Each one-second tick refreshes the clock panels and polls the clipboard.
    Timer1->setInterval(1000);

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    // Designed twips widths of the four panels: name, description, date and time.
    const int widths[4] = {1000, 4300, 800, 800};
    for (int i = 0; i < 4; ++i) {
        // The name and the description are shortened with "…" when longer than their panels.
        panels_[i] = i < 2 ? new vb::ElidingLabel(bar, Qt::ElideRight) : new QLabel(bar);
        panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panels_[i]->setFrameShape(QFrame::Panel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        if (i == 0) {
            // The name panel keeps its designed width and grows to show a longer name whole, up
            // to three times that; only a name longer still is shortened.
            panels_[i]->setMinimumWidth(pxX(widths[i]));
            panels_[i]->setMaximumWidth(pxX(3 * widths[i]));
        } else if (i == 1) {
            // The description panel gets stretch 1 in addWidget below, so it takes all spare width
            // and shrinks to no less than 200 twips.
            panels_[i]->setMinimumWidth(pxX(200));
        } else {
            panels_[i]->setFixedWidth(pxX(widths[i]));
        }
        bar->addWidget(panels_[i], i == 1 ? 1 : 0);
    }
    setStatusBar(bar);

    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuExit = mnuFile->addAction(QStringLiteral("E&xit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    mnuClear = menuBar()->addAction(QStringLiteral("&Clear Clipboard"));
    mnuClear->setObjectName(QStringLiteral("mnuClear"));
    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuContents = mnuHelp->addAction(QStringLiteral("&Contents"));
    mnuContents->setObjectName(QStringLiteral("mnuContents"));
    mnuAbout = mnuHelp->addAction(QStringLiteral("&About"));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));

    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(mnuExit, &QAction::triggered, this, &Form1::QuitProgram);
    connect(mnuClear, &QAction::triggered, this, &Form1::mnuClear_Click);
    connect(mnuContents, &QAction::triggered, this, &Form1::mnuContents_Click);
    connect(mnuAbout, &QAction::triggered, this, &Form1::mnuAbout_Click);
    connect(List1, &QListWidget::itemDoubleClicked, this, &Form1::List1_DblClick);
    connect(RichTextBox1, &QPlainTextEdit::textChanged, this, [this] {
        // Typed text counts until the next tick puts the clipboard's text back.
        if (!settingPane_)
            paneText_ = vb::toCrLf(RichTextBox1->toPlainText());
    });

    // Enter in these five controls is handled by eventFilter.
    for (QObject* o :
         {static_cast<QObject*>(RichTextBox1), static_cast<QObject*>(List1), static_cast<QObject*>(Command1),
          static_cast<QObject*>(Command2), static_cast<QObject*>(Command3)})
        o->installEventFilter(this);

    // This is below kMinWidth and kMinHeight, so resizeEvent enlarges the window to the minimum
    // once it runs.
    resize(pxX(7125), pxY(3885));
}

Form1::~Form1() {
    // Dropping the callback keeps the port from calling into a destroyed window.
    if (vb::ports().clipboard)
        vb::ports().clipboard->setChangedCallback({});
    // Clears the view only if no other window has replaced it.
    if (s_.view == this)
        s_.view = nullptr;
    delete picker_;
    delete about_;
}

void Form1::Start(const QString& programFolder) {
    CenterOnScreen(this);
    show();
    // Lets the shown window paint before the folder is listed.
    QCoreApplication::processEvents();
    // The folder must be set first: loadPicker and refillQuickOpen both read it.
    s_.ProgramFolder = programFolder;
    loadPicker();
    refillQuickOpen(true);
    if (vb::ports().clipboard)
        vb::ports().clipboard->setChangedCallback([this] { clipboardChanged(); });
    // One immediate tick fills the clock and pane without waiting a second.
    Timer1_Timer();
    Timer1->start();
}

// ---- The watcher --------------------------------------------------------------------------------

void Form1::clipboardChanged() {
    // Read at once, but from the event loop: the change may be announced in the middle of a
    // clipboard call of our own.
    watch_.changed();
    // Many notifications before the loop runs collapse into one look, while changed() still
    // records each one.
    if (lookQueued_)
        return;
    lookQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        lookQueued_ = false;
        watch(false);
    });
}

void Form1::Timer1_Timer() {
    updateClock();
    watch(true);
}

// tick is true from the timer and false from a clipboard notification; it is passed on to look.
void Form1::watch(bool tick) {
    // A message box shown by a look runs its own loop, where the next looks must not pile up.
    if (looking_ || quitting_)
        return;
    looking_ = true;
    try {
        watch_.look(tick);
    } catch (const vb::VbError& e) {
        // looking_ is cleared here too, or every later look would be blocked; the caption keeps
        // its old state.
        s_.ReportFileError(e.number()); // the next tick tries again
        looking_ = false;
        return;
    }
    // Comparing first leaves the widget, with its cursor and scroll position, untouched when
    // nothing changed.
    if (watch_.text() != paneText_)
        setPaneText(watch_.text());
    setCaption();
    looking_ = false;
}

void Form1::setCaption() {
    setWindowTitle(paneText_.isEmpty() ? QStringLiteral("Sorrelbin (empty)")
                                       : QStringLiteral("Sorrelbin (full)"));
}

void Form1::updateClock() {
    const QDateTime now = QDateTime::currentDateTime();
    // The C locale keeps the format independent of the user's settings, so the time reads like
    // 9:05 PM.
    const QString date = QLocale::c().toString(now.date(), QStringLiteral("M/d/yy"));
    const QString time = QLocale::c().toString(now.time(), QStringLiteral("h:mm AP"));
    // Setting only on change avoids repainting both panels every second.
    if (panels_[2]->text() != date)
        panels_[2]->setText(date);
    if (panels_[3]->text() != time)
        panels_[3]->setText(time);
}

// ---- The view -----------------------------------------------------------------------------------

void Form1::setStatusPanel(int panel, const QString& text) {
    // Panels are numbered from 1; any other number, such as 0 or 5, is ignored.
    if (panel >= 1 && panel <= 4)
        panels_[panel - 1]->setText(text);
}

QString Form1::statusPanel(int panel) const {
    return panel >= 1 && panel <= 4 ? panels_[panel - 1]->text() : QString();
}

void Form1::setPaneText(const QString& text) {
    paneText_ = text;
    // The flag stops the textChanged handler from overwriting paneText_ with the widget's own
    // text, so paneText_ stays exactly the given string.
    settingPane_ = true;
    RichTextBox1->setPlainText(text);
    settingPane_ = false;
}

QStringList Form1::quickOpenEntries() const {
    QStringList names;
    for (int i = 0; i < List1->count(); ++i)
        names.append(List1->item(i)->text());
    return names;
}

void Form1::refillQuickOpen(bool fromPicker) {
    // Cleared first, so on an error the list stays empty rather than stale.
    List1->clear();
    try {
        // Quick Open reads from the program folder: the picker's fresh list serves when it shows
        // that folder's text files, otherwise the folder is listed for it.
        const bool pickerListsProgramFolder = fromPicker && picker_ &&
                                              picker_->Dir1->path() == s_.ProgramFolder &&
                                              picker_->filePattern() == QStringLiteral("*.txt");
        const QStringList names = pickerListsProgramFolder
                                      ? picker_->fileNames()
                                      : ListFiles(s_.ProgramFolder, QStringLiteral("*.txt"));
        List1->addItems(FillQuickOpen(names));
    } catch (const vb::VbError& e) {
        s_.ReportFileError(e.number());
    }
}

// ---- Commands -----------------------------------------------------------------------------------

Form2* Form1::loadPicker() {
    if (!picker_)
        picker_ = new Form2(s_, this);
    return picker_;
}

void Form1::Command1_Click() {
    // Mode 0 opens a file; Command2_Click uses 1 to save.
    s_.PickerMode = 0;
    Form2* picker = loadPicker();
    CenterOverMain(picker, this);
    picker->Command3->setText(QStringLiteral("&Open"));
    picker->setWindowTitle(QStringLiteral("Open a File"));
    const int result = vb::execModal(picker);
    // A picker marked unloaded is deleted so the next loadPicker builds a fresh one.
    if (picker_ && picker_->unloaded())
        delete picker_;
    // Only a snippet opened now goes to the clipboard: a picker closed without opening leaves the
    // user's clipboard alone.
    if (result == QDialog::Accepted && s_.SnippetLoaded == 1) {
        if (s_.PutCodeOnClipboard())
            setPaneText(s_.SnippetCode);
        // Called whether or not the copy worked, so the watch reads whatever the clipboard now
        // holds.
        clipboardChanged();
    }
    s_.LastFileError = 0;
}

void Form1::Command2_Click() {
    try {
        s_.SnippetCode = vb::ClipboardGetText();
    } catch (const vb::VbError& e) {
        s_.ReportFileError(e.number());
        return;
    }
    // Only non-empty clipboard text can be saved; otherwise a message is shown and no picker
    // opens.
    if (!s_.SnippetCode.isEmpty()) {
        s_.PickerMode = 1;
        Form2* picker = loadPicker();
        CenterOverMain(picker, this);
        picker->Command3->setText(QStringLiteral("&Save"));
        picker->setWindowTitle(QStringLiteral("Save to a File"));
        vb::execModal(picker);
        if (picker_ && picker_->unloaded())
            delete picker_;
        setStatusPanel(1, s_.SnippetName);
        setStatusPanel(2, s_.SnippetDescription);
    } else {
        vb::MsgBox(QStringLiteral("There is nothing in the clipboard!"), vb::vbOKOnly | vb::vbExclamation,
                   QStringLiteral("Clipboard Empty"));
    }
    // Lists the folder itself rather than the picker, so a file just saved shows up.
    refillQuickOpen(false);
}

void Form1::mnuClear_Click() {
    try {
        vb::ClipboardClear();
    } catch (const vb::VbError& e) {
        s_.ReportFileError(e.number());
        return;
    }
    // The pane, panels and caption are cleared now instead of waiting for the next look.
    setPaneText(QString());
    setStatusPanel(1, QString());
    setStatusPanel(2, QString());
    setWindowTitle(QStringLiteral("Sorrelbin (empty)"));
    clipboardChanged();
}

void Form1::mnuContents_Click() {
    s_.ShowHelp();
    // The watch is nudged only when the help call reports success.
    if (s_.succeeded())
        clipboardChanged();
}

void Form1::mnuAbout_Click() {
    if (!about_)
        about_ = new Form3(this);
    CenterOverMain(about_, this);
    vb::execModal(about_);
}

void Form1::List1_DblClick() {
    const QList<QListWidgetItem*> selected = List1->selectedItems();
    // With nothing selected, QuickOpen receives an empty name.
    s_.QuickOpen(selected.isEmpty() ? QString() : selected.first()->text());
    if (s_.succeeded())
        clipboardChanged();
}

void Form1::QuitProgram() {
    // The flag makes repeated calls, such as closeEvent after the Quit button, do nothing; watch
    // also stops looking once it is set.
    if (quitting_)
        return;
    quitting_ = true;
    // The timer and callback stop before the dialogs are deleted, so no look runs into a
    // half-torn-down window.
    Timer1->stop();
    if (vb::ports().clipboard)
        vb::ports().clipboard->setChangedCallback({});
    delete about_;
    delete picker_;
    hide();
    // Without a system port the window is only hidden.
    if (vb::ports().system)
        vb::ports().system->endProgram(0);
}

// ---- Keys and the frame -------------------------------------------------------------------------

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // Enter is swallowed in the pane, so no line break is typed; in the list it opens the
    // selection; on a button it clicks that button. Other events go on unchanged.
    if (isEnterKey(event)) {
        if (watched == RichTextBox1)
            return true; // discarded in the pane
        if (watched == List1) {
            List1_DblClick();
            return true;
        }
        if (auto* b = qobject_cast<QPushButton*>(watched)) {
            b->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // A minimized window is left alone so the minimum is not forced on it.
    if (isMinimized())
        return;
    // Layout works in twips: for a window of 6000 by 5000, width rises to 7275, the pane becomes
    // 5195 by 3540, and the right column moves to x 5515.
    int width = twX(this->width());
    int height = twY(this->height());
    if (width < kMinWidth || height < kMinHeight) {
        width = std::max(width, kMinWidth);
        height = std::max(height, kMinHeight);
        resize(pxX(width), pxY(height));
        // If the height has not reached the minimum yet, the layout is left to the resize event
        // that follows.
        if (twY(this->height()) < kMinHeight)
            return; // the resize this causes does the layout
    }
    const int paneWidth = width - 2080;
    const int paneHeight = height - 1460;
    place(RichTextBox1, 120, 360, paneWidth, paneHeight);
    const int right = 120 + paneWidth + 200;
    // Only x moves; each control keeps its designed y.
    Label3->move(pxX(right), Label3->y());
    for (QWidget* w : {static_cast<QWidget*>(Command1), static_cast<QWidget*>(Command2),
                       static_cast<QWidget*>(Command3), static_cast<QWidget*>(List1)})
        w->move(pxX(right), w->y());
}

void Form1::closeEvent(QCloseEvent* event) {
    // Every way of leaving the window goes through QuitProgram.
    event->accept();
    QuitProgram();
}

} // namespace sorrelbin
