/*
 * Implements the one browser window: it builds its controls in twips, wires buttons and menu
 * entries to shared handlers, and keeps the list and pane in step with a `ProcedureParser`.
 * Opening a file, changing the option or selecting an entry goes through the parser first, then
 * `refreshList` and/or `refreshPane` copy its result to the controls. The edit lock lives only in
 * Text1's read-only flag, and no refresh touches that flag. `load` hands out the single window
 * through a guarded pointer, which goes null once the window is deleted.
 */
#include "fern32/windows/frmFern.h"

#include "fern32/core/commands.h"
#include "fern32/windows/frmAbout.h"
#include "fern32/windows/twips.h"
#include "platform/core/ports.h"
#include "platform/qt/modal.h"
#include "shared/host/helpers.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace fern {

namespace {
// A `QPointer` becomes null when its window is destroyed, for example after close with
// delete-on-close, so `load` then builds a new one.
QPointer<frmFern> g_loaded;

// The client area's size in twips; it is fixed, so the window cannot grow past its controls.
constexpr int kClientWidth = 8175;
constexpr int kClientHeight = 5370;
const char* const kAllowEditCaption = "&Allow Edit";
const char* const kNoEditCaption = "&No Edit";
const char* const kEditWarning = "Changes made to the code will not be saved.";
// The buttons' column: stand-alone four at the designed spacing; hosted, Go to Code after Copy
// and the column closer, so that it still ends above the pane.
constexpr int kButtonTop = 120;
// Stand-alone tops are 120, 480, 840 and 1200; hosted, 285 fits five buttons above the pane, the
// last ending at 1515 twips.
constexpr int kButtonStep = 360;
constexpr int kHostedButtonStep = 285;

// Every button shares one size, 855 x 255 twips.
QPushButton* button(QWidget* parent, const char* name, const char* caption, int left, int top) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(twipsRect(left, top, 855, 255));
    return b;
}

QAction* entry(QMenu* menu, const char* name, const char* caption) {
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}
} // namespace

frmFern::frmFern(const ParserOptions& options, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmFern"));
    setWindowTitle(QStringLiteral("Ferngate"));
    // No minimise and no maximise button; the controls keep their places, so the window keeps its
    // size too (the window manager offers maximise for any window it may resize).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The parser gets its options before any file is opened; AKM's checked state mirrors
    // `allKinds`.
    parser_.setOptions(options);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(twipsToPxX(kClientWidth), twipsToPxY(kClientHeight));
    setCentralWidget(client);

    List1 = new QListWidget(client);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(twipsRect(120, 240, 6855, 840));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);

    Label1 = new QLabel(client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(twipsToPxX(120), twipsToPxY(1200));
    Label1->setStyleSheet(QStringLiteral("color: #800000;")); // &H000080 in the BGR notation
    Label1->adjustSize();

    Text1 = new QPlainTextEdit(client);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipsRect(120, 1560, 7935, 3735));
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setReadOnly(true);
    // Tab moves focus instead of inserting a tab, even once editing is allowed.
    Text1->setTabChangesFocus(true);

    Brows = button(client, "Brows", "&Open", 7200, 120);
    Copy = button(client, "Copy", "&Copy", 7200, 480);
    // Go to Code starts out on top of Copy's place and hidden; `setHost` gives it a place of its
    // own.
    GoToCode = button(client, "GoToCode", "&Go to Code", 7200, 480);
    GoToCode->hide();
    AllowEdit = button(client, "AllowEdit", kAllowEditCaption, 7200, 840);
    Done = button(client, "Done", "&Exit", 7200, 1200);

    FM = menuBar()->addMenu(QStringLiteral("&File"));
    FM->setObjectName(QStringLiteral("FM"));
    OM = entry(FM, "OM", "&Open");
    S1 = FM->addSeparator();
    S1->setObjectName(QStringLiteral("S1"));
    EXM = entry(FM, "EXM", "&Exit");
    EM = menuBar()->addMenu(QStringLiteral("&Edit"));
    EM->setObjectName(QStringLiteral("EM"));
    CM = entry(EM, "CM", "&Copy");
    GM = entry(EM, "GM", "&Go to Code");
    GM->setVisible(false);
    AM = entry(EM, "AM", kAllowEditCaption);
    EM->addSeparator();
    AKM = entry(EM, "AKM", "All &Kinds of Procedures");
    AKM->setCheckable(true);
    AKM->setChecked(options.allKinds);
    HM = menuBar()->addMenu(QStringLiteral("&Help"));
    HM->setObjectName(QStringLiteral("HM"));
    HAM = entry(HM, "HAM", "&About");

    connect(Brows, &QPushButton::clicked, this, &frmFern::Brows_Click);
    connect(OM, &QAction::triggered, this, &frmFern::Brows_Click);
    connect(Copy, &QPushButton::clicked, this, &frmFern::Copy_Click);
    connect(CM, &QAction::triggered, this, &frmFern::Copy_Click);
    connect(GoToCode, &QPushButton::clicked, this, &frmFern::GoToCode_Click);
    connect(GM, &QAction::triggered, this, &frmFern::GoToCode_Click);
    connect(AllowEdit, &QPushButton::clicked, this, &frmFern::AllowEdit_Click);
    connect(AM, &QAction::triggered, this, &frmFern::AllowEdit_Click);
    connect(Done, &QPushButton::clicked, this, &frmFern::Done_Click);
    connect(EXM, &QAction::triggered, this, &frmFern::Done_Click);
    connect(HAM, &QAction::triggered, this, &frmFern::HAM_Click);
    connect(AKM, &QAction::triggered, this, &frmFern::AKM_Click);
    // Every change of the selected entry, by mouse or keyboard (not the focus moving in).
    connect(List1, &QListWidget::itemSelectionChanged, this, &frmFern::List1_Click);

    // The size is fixed to the size hint, which includes the menu bar and the fixed-size client,
    // before centring, so centring works from the final size.
    setFixedSize(sizeHint());
    centreOnScreen();
}

// Closes the source file even when the window is destroyed without a close event, as a window
// built directly is.
frmFern::~frmFern() {
    parser_.CloseSourceFile();
}

// Options apply only when a window is created; if one is already loaded, the options passed here
// are ignored.
frmFern* frmFern::load(const ParserOptions& options) {
    if (!g_loaded) {
        g_loaded = new frmFern(options);
        g_loaded->setAttribute(Qt::WA_DeleteOnClose);
    }
    return g_loaded;
}

frmFern* frmFern::loaded() {
    return g_loaded;
}

void frmFern::centreOnScreen() {
    fern::centreOnScreen(this);
}

// The edit control holds LF line ends; they are turned back into CR LF here, so the result matches
// the parser's form.
QString frmFern::paneText() const {
    return vb::toCrLf(Text1->toPlainText());
}

bool frmFern::editAllowed() const {
    return !Text1->isReadOnly();
}

void frmFern::refreshList() {
    // Blocking signals keeps `clear` and `addItems` from firing `List1_Click`, which would select
    // an entry in the parser.
    const QSignalBlocker block(List1);
    List1->clear();
    List1->addItems(parser_.sortedEntries());
    // No current row and no selection after a refresh, so the next click or keypress on any entry,
    // even the first, counts as a change.
    List1->setCurrentRow(-1);
    List1->clearSelection();
}

void frmFern::refreshPane() {
    QString shown = parser_.pane();
    // The parser's CR LF text is converted to LF for the edit control; `paneText` converts back.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Text1->setPlainText(shown);
}

void frmFern::openFile(const QString& path) {
    parser_.OpenSourceFile(path);
    refreshList();
    refreshPane();
}

void frmFern::Brows_Click() {
    // The list and pane are rebuilt only when the command reports success; on a cancel both stay
    // as they were.
    if (OpenCommand(parser_)) {
        refreshList();
        refreshPane();
    }
}

void frmFern::Copy_Click() {
    CopyCommand(paneText());
}

void frmFern::setHost(host::HostInstance* host) {
    host_ = host;
    GoToCode->setVisible(host_ != nullptr);
    GM->setVisible(host_ != nullptr);
    const int step = host_ ? kHostedButtonStep : kButtonStep;
    int top = kButtonTop;
    // Buttons are stacked in this order; when GoToCode is hidden it is skipped, so it takes up no
    // step.
    for (QPushButton* b : {Brows, Copy, GoToCode, AllowEdit, Done}) {
        if (b->isHidden() && b == GoToCode)
            continue;
        b->move(twipsToPxX(7200), twipsToPxY(top));
        top += step;
    }
}

void frmFern::GoToCode_Click() {
    const QList<QListWidgetItem*> selected = List1->selectedItems();
    // Nothing happens without a host, an open file or a selected entry.
    if (!host_ || !parser_.isOpen() || selected.isEmpty())
        return;
    // The entry is the procedure's header line; the declarations have none to go to.
    const QString header = selected.first()->text();
    // "Declarations" is compared without regard to case and has no header line to show.
    if (header.compare(QLatin1String(kDeclarations), Qt::CaseInsensitive) == 0)
        return;
    try {
        // Errors from the host, such as a file of no project component, are shown in an error box,
        // and nothing else changes.
        host_->Ide()->ShowCode(parser_.path(), header);
    } catch (const vb::VbError& e) {
        ShowErrorBox(e);
    }
}

void frmFern::AllowEdit_Click() {
    // The current read-only flag decides the direction, so the button and the menu entry toggle
    // the same state and show the same caption.
    const bool unlock = Text1->isReadOnly();
    Text1->setReadOnly(!unlock);
    const QString caption = QString::fromLatin1(unlock ? kNoEditCaption : kAllowEditCaption);
    AllowEdit->setText(caption);
    AM->setText(caption);
    Label1->setText(unlock ? QString::fromLatin1(kEditWarning) : QString());
    // Resizing the label makes it grow to fit the warning and shrink back when the text is
    // cleared.
    Label1->adjustSize();
}

void frmFern::Done_Click() {
    close();
}

void frmFern::HAM_Click() {
    // The dialog lives on the stack and is destroyed when the modal run returns.
    frmAbout about(this);
    vb::execModal(&about);
}

void frmFern::List1_Click() {
    const QList<QListWidgetItem*> selected = List1->selectedItems();
    if (selected.isEmpty())
        return;
    // Only the first selected item counts; with single selection that is the only one, and an
    // empty selection does nothing.
    parser_.SelectEntry(selected.first()->text());
    refreshPane();
}

void frmFern::AKM_Click() {
    // The checkable action has already flipped when this runs, so its state is the new option.
    parser_.setOptions(ParserOptions{AKM->isChecked()});
    // The list depends on the option: read the open file again.
    if (parser_.isOpen())
        openFile(parser_.path());
}

// Closing releases the file; with delete-on-close, as set by `load`, the window is deleted
// afterwards.
void frmFern::closeEvent(QCloseEvent* event) {
    parser_.CloseSourceFile();
    QMainWindow::closeEvent(event);
}

} // namespace fern
