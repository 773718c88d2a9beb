/*
 * Builds the snippet picker dialog and its two custom controls: FolderList lists the path from the
 * root down to one folder followed by that folder's sub-folders, and DriveList offers the root,
 * the home folder and mounted volumes as starting points. Whenever the listed folder changes,
 * Form2 updates the path label, the Snippets' PickerFolder, the drive shown and the file list
 * filtered by pattern_. Clicking a file copies its name into Text1 and, when the preview succeeds,
 * its description into Text2. The action button hands both texts to Snippets and accepts the
 * dialog only when Snippets asks for it. Enter and focus handling for the edits, the file list and
 * both buttons go through one event filter.
 */
#include "sorrelbin/windows/form2.h"

#include "platform/core/ports.h"
#include "platform/core/vberror.h"
#include "platform/qt/suite_look.h"
#include "sorrelbin/windows/twips.h"

#include <QCloseEvent>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStorageInfo>

namespace sorrelbin {

namespace {
// Makes `folder` absolute against the current directory and removes "." and ".." parts, doubled
// separators and a trailing slash, so "/home/a/../b/" becomes "/home/b" and compares equal to the
// stored path_.
QString cleanFolder(const QString& folder) {
    return QDir::cleanPath(QDir(folder).absolutePath());
}
} // namespace

// ---- Dir1 ---------------------------------------------------------------------------------------

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    setUniformItemSizes(true);
    // Double-clicks go through open(), which skips the folder already listed and turns a raised
    // error into the unreadable signal, so nothing is thrown out of the slot.
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { open(row(item)); });
}

void FolderList::setPath(const QString& folder) {
    const QString target = cleanFolder(folder);
    // If CheckFolder raises, the exception leaves before clear(), so the old entries and path_
    // stay as they were.
    CheckFolder(target);
    const QStringList subfolders =
        QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);

    clear();
    // The way down from the root, then what lies inside.
    QStringList parts = target.split(u'/', Qt::SkipEmptyParts);
    QString sofar = QStringLiteral("/");
    // Each entry shows its name indented two spaces per level and keeps its full path in
    // Qt::UserRole, which folderAt reads back.
    auto add = [this](const QString& text, const QString& full, int depth) {
        auto* item = new QListWidgetItem(QString(depth * 2, u' ') + text, this);
        item->setData(Qt::UserRole, full);
        return item;
    };
    QListWidgetItem* current = add(QStringLiteral("/"), sofar, 0);
    int depth = 1;
    for (const QString& part : parts) {
        // Builds each ancestor path without doubling the slash after the root: "/" then "home"
        // gives "/home", then "b" gives "/home/b".
        sofar = sofar == QStringLiteral("/") ? sofar + part : sofar + u'/' + part;
        current = add(part, sofar, depth++);
    }
    // For "/home/b", the entries are "/" at depth 0, "home" at 1 and "b" at 2, and the sub-folders
    // sit at depth 3, in the case-insensitive order entryList returned.
    for (const QString& sub : subfolders)
        add(sub, target == QStringLiteral("/") ? target + sub : target + u'/' + sub, depth);
    // current is the entry of target itself, or the root entry when target is "/".
    setCurrentItem(current);
    path_ = target;
    // Emitted on every successful call, even when the same folder is listed again.
    emit changed();
}

QString FolderList::folderAt(int row) const {
    const QListWidgetItem* it = item(row);
    // A row out of range, such as -1 from an empty list, gives an empty string, which open()
    // ignores.
    return it ? it->data(Qt::UserRole).toString() : QString();
}

void FolderList::open(int row) {
    const QString folder = folderAt(row);
    // Enter on the entry already listed does not rebuild the list.
    if (folder.isEmpty() || folder == path_)
        return;
    try {
        setPath(folder);
    } catch (const vb::VbError& e) {
        // Nothing was cleared, so the selection moves back to the entry of path_, or to the root
        // row when none matches, before the error is reported.
        setCurrentRow(0);
        for (int i = 0; i < count(); ++i)
            if (folderAt(i) == path_)
                setCurrentRow(i);
        emit unreadable(folder, e.number());
    }
}

void FolderList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter lists the current entry and is not passed on to QListWidget; other keys keep the
        // normal navigation.
        open(currentRow());
        return;
    }
    QListWidget::keyPressEvent(event);
}

// ---- Drive1 -------------------------------------------------------------------------------------

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
    // Root first and home second; because addDrive drops a folder already present, a volume
    // mounted at the home folder is not listed twice.
    addDrive(QStringLiteral("/"), QStringLiteral("/"));
    addDrive(QDir::homePath() + QStringLiteral(" [home]"), QDir::homePath());
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // Invalid or not-ready volumes are skipped, and so is the root, which is already the first
        // entry.
        if (!volume.isValid() || !volume.isReady() || root == QStringLiteral("/"))
            continue;
        if (root.startsWith(QStringLiteral("/proc")) || root.startsWith(QStringLiteral("/sys")) ||
            root.startsWith(QStringLiteral("/dev")) || root.startsWith(QStringLiteral("/run")) ||
            root.startsWith(QStringLiteral("/boot")) || root.startsWith(QStringLiteral("/snap")))
            continue;
        const QString name = volume.displayName();
        // The label is the bare root when the volume has no display name or the name repeats the
        // root; otherwise it reads like "/mnt/data [Data]".
        addDrive(name.isEmpty() || name == root ? root : root + QStringLiteral(" [") + name + u']', root);
    }
}

void DriveList::addDrive(const QString& label, const QString& folder) {
    // Entries are keyed by folder: a second entry for a folder already present is dropped,
    // whatever its label.
    for (int i = 0; i < count(); ++i)
        if (itemData(i).toString() == folder)
            return;
    addItem(label, folder);
}

QString DriveList::drive() const {
    // Empty when nothing is selected.
    return currentData().toString();
}

void DriveList::showDriveOf(const QString& folder) {
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemData(i).toString();
        const bool holds = folder == root || folder.startsWith(FolderWithSeparator(root));
        // When several roots hold the folder, such as "/" and "/media/usb" for "/media/usb/x", the
        // longer root wins.
        if (holds && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    if (best >= 0) {
        // QSignalBlocker silences currentIndexChanged and the other signals while the index moves;
        // when no entry holds the folder the selection is left unchanged.
        const QSignalBlocker block(this);
        setCurrentIndex(best);
    }
}

void DriveList::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    // Getting the focus opens the list; coming back from the open list does not open it again.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason ||
        !vb::ports().keys)
        return;
    try {
        // "%" marks Alt in send-keys notation, so this presses Alt+Down to open the list; it is
        // skipped when no keys port is installed or when focus returns from the popup or through
        // window activation.
        vb::ports().keys->sendKeys(QStringLiteral("%{Down}"), false);
    } catch (const vb::VbError&) {
        // The list simply stays closed.
    }
}

// ---- Form2 --------------------------------------------------------------------------------------

Form2::Form2(Snippets& snippets, QWidget* parent) : QDialog(parent), s_(snippets) {
    setObjectName(QStringLiteral("Form2"));
    // Title and close button only; the fixed-size hint together with setFixedSize keeps the dialog
    // from being resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Without auto-fill the grey Window colour set below would not be painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);
    // Sizes here and below are in twips, converted by pxX and pxY: at the fallback of 15 twips per
    // pixel, 4455 x 4545 twips is 297 x 303 pixels.
    setFixedSize(pxX(4455), pxY(4545));

    // placeAt sizes each label to its caption before moving it, so no width is given.
    auto label = [this](const char* name, const char* caption, int left, int top) {
        auto* l = new QLabel(QString::fromUtf8(caption), this);
        l->setObjectName(QString::fromLatin1(name));
        placeAt(l, left, top);
        return l;
    };
    Label6 = label("Label6", "Description", 240, 255);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    QPalette blue = Text2->palette();
    blue.setColor(QPalette::Text, QColor(0x00, 0x00, 0xC0));
    Text2->setPalette(blue);
    place(Text2, 240, 480, 3975, 285);
    Label2 = label("Label2", "Filename:", 240, 960);
    // Starts with the same pattern as pattern_ and Load.
    Text1 = new QLineEdit(QStringLiteral("*.txt"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    place(Text1, 240, 1200, 1695, 285);
    Label3 = label("Label3", "Directory:", 2160, 960);
    // The folder's path: shortened with "…" when longer than its box.
    Label1 = new vb::ElidingLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    place(Label1, 2160, 1200, 2055, 255);
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setUniformItemSizes(true);
    place(File1, 240, 1560, 1695, 1425);
    Dir1 = new FolderList(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    place(Dir1, 2160, 1560, 2055, 1380);
    Label5 = label("Label5", "List Files of Type:", 240, 3120);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    place(Combo1, 240, 3360, 1695, 315);
    Label4 = label("Label4", "Drives:", 2160, 3120);
    Drive1 = new DriveList(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    place(Drive1, 2160, 3360, 2055, 315);
    Command3 = new QPushButton(QStringLiteral("&Open"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    place(Command3, 720, 3960, 1095, 375);
    Command2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    place(Command2, 2640, 3960, 1095, 375);
    // Enter is handled by each control as the picker wants, never by a default button.
    Command3->setAutoDefault(false);
    Command2->setAutoDefault(false);

    // Tab runs description, name, file list, folder list, file type, drive, then the two buttons,
    // not the order in which the widgets were created.
    setTabOrder(Text2, Text1);
    setTabOrder(Text1, File1);
    setTabOrder(File1, Dir1);
    setTabOrder(Dir1, Combo1);
    setTabOrder(Combo1, Drive1);
    setTabOrder(Drive1, Command3);
    setTabOrder(Command3, Command2);

    // The filter sees the focus and key events of these five widgets before they do; Dir1, Combo1
    // and Drive1 get their events directly.
    for (QWidget* w :
         {static_cast<QWidget*>(Text1), static_cast<QWidget*>(Text2), static_cast<QWidget*>(File1),
          static_cast<QWidget*>(Command3), static_cast<QWidget*>(Command2)})
        w->installEventFilter(this);

    connect(Command3, &QPushButton::clicked, this, &Form2::Command3_Click);
    connect(Command2, &QPushButton::clicked, this, &Form2::Command2_Click);
    connect(Dir1, &FolderList::changed, this, &Form2::Dir1_Change);
    connect(Dir1, &FolderList::unreadable, this, &Form2::folderError);
    // Drive and type choices use activated, which only user choices emit; chooseDrive calls
    // Drive1_Change itself.
    connect(Drive1, &QComboBox::activated, this, &Form2::Drive1_Change);
    connect(Combo1, &QComboBox::activated, this, &Form2::Combo1_Click);
    connect(File1, &QListWidget::itemClicked, this, &Form2::File1_Click);
    connect(File1, &QListWidget::itemDoubleClicked, this, &Form2::File1_DblClick);

    // Load runs last, once all connections exist, so its first successful setPath already reaches
    // Dir1_Change.
    Load();
}

void Form2::Load() {
    setWindowIcon(QIcon());
    Combo1->addItem(QStringLiteral("Text files(*.txt)"));
    Combo1->addItem(QStringLiteral("All Files(*.*)"));
    // Index 0 is the text filter; Combo1_Click maps index 1 to "*.*" and any other index to
    // "*.txt".
    Combo1->setCurrentIndex(0);
    Text1->setText(QStringLiteral("*.txt"));
    pattern_ = QStringLiteral("*.txt");
    // Each failed folder shows its own message; when both fail, Dir1's path stays empty.
    if (!chooseFolder(s_.ProgramFolder))
        chooseFolder(QDir::homePath());
    // Repeats what Dir1_Change stores, which also covers the case where neither folder could be
    // listed.
    s_.PickerFolder = FolderWithSeparator(Dir1->path());
}

QStringList Form2::fileNames() const {
    QStringList names;
    for (int i = 0; i < File1->count(); ++i)
        names.append(File1->item(i)->text());
    return names;
}

void Form2::refreshFiles() {
    // Clearing first means a failing ListFiles leaves an empty list rather than the previous
    // folder's files.
    File1->clear();
    try {
        File1->addItems(ListFiles(Dir1->path(), pattern_));
    } catch (const vb::VbError&) {
        // The folder went away since it was listed: the list stays empty.
    }
}

void Form2::folderError(const QString& folder, int number) {
    // The folder and the run-time's text for the error number are shown in one message, separated
    // by a CR.
    vb::MsgBox(folder + u'\r' + ErrorText(number), vb::vbOKOnly | vb::vbExclamation, QStringLiteral("Error"));
}

// Unlike open(), this lists the folder even when it is already listed, and it shows failures
// itself instead of through the unreadable signal.
bool Form2::chooseFolder(const QString& folder) {
    try {
        Dir1->setPath(folder);
        return true;
    } catch (const vb::VbError& e) {
        folderError(folder, e.number());
        return false;
    }
}

void Form2::Dir1_Change() {
    Label1->setText(Dir1->path());
    // Reading and saving follow the listed folder.
    s_.PickerFolder = FolderWithSeparator(Dir1->path());
    // Moves the drive box to the folder's drive without a change signal.
    Drive1->showDriveOf(Dir1->path());
    refreshFiles();
}

void Form2::chooseDrive(int index) {
    {
        // The index is set with signals blocked, and the handler is then called directly, as a
        // user choice would call it through activated.
        const QSignalBlocker block(Drive1);
        Drive1->setCurrentIndex(index);
    }
    Drive1_Change(index);
}

void Form2::Drive1_Change(int index) {
    // A drive that cannot be read leaves the picker on the folder it had.
    if (!chooseFolder(Drive1->itemData(index).toString()))
        Drive1->showDriveOf(Dir1->path());
}

void Form2::Combo1_Click(int index) {
    pattern_ = index == 1 ? QStringLiteral("*.*") : QStringLiteral("*.txt");
    refreshFiles();
    Text1->setText(pattern_);
    // The focus-in goes through the event filter, which selects the whole pattern.
    Text1->setFocus();
}

void Form2::clickFile(const QString& name) {
    // Only an exact name matches; an unknown name does nothing.
    const auto found = File1->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty()) {
        File1->setCurrentItem(found.first());
        File1_Click(found.first());
    }
}

void Form2::doubleClickFile(const QString& name) {
    const auto found = File1->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty()) {
        File1->setCurrentItem(found.first());
        // The click runs first, so Text1 holds the name before the action reads it.
        File1_Click(found.first());
        File1_DblClick(found.first());
    }
}

void Form2::File1_Click(QListWidgetItem* item) {
    if (!item)
        return;
    Text1->setText(item->text());
    // When PickerPreview returns false, Text2 keeps what it held before.
    if (s_.PickerPreview(item->text()))
        Text2->setText(s_.SnippetDescription);
}

void Form2::File1_DblClick(QListWidgetItem* item) {
    if (item)
        Command3_Click();
}

void Form2::Command3_Click() {
    // Snippets decides from the name and description whether the dialog closes; focus and the file
    // list are refreshed either way.
    const bool hide = s_.PickerAction(Text1->text(), Text2->text());
    Text1->setFocus();
    refreshFiles();
    if (hide)
        done(QDialog::Accepted);
}

void Form2::Command2_Click() {
    // Snippets is told of the cancel before the dialog is rejected.
    s_.PickerCancel();
    done(QDialog::Rejected);
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == Text1 || watched == Text2)) {
        auto* edit = static_cast<QLineEdit*>(watched);
        // The edit handles its own focus-in first, then its whole text is selected; returning true
        // keeps the event from reaching the edit a second time.
        edit->event(event);
        edit->selectAll();
        return true;
    }
    // Enter moves focus from name to description to the action button, runs a button's action, or
    // opens the selected file; it is consumed for every watched widget, even a file list with
    // nothing selected.
    if (isEnterKey(event)) {
        if (watched == Text1)
            Text2->setFocus();
        else if (watched == Text2)
            Command3->setFocus();
        else if (watched == Command3)
            Command3_Click();
        else if (watched == Command2)
            Command2_Click();
        else if (watched == File1 && !File1->selectedItems().isEmpty()) {
            // The chosen file, never the row Qt made current when the list got the focus.
            QListWidgetItem* chosen = File1->selectedItems().first();
            File1_Click(chosen);
            File1_DblClick(chosen);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Form2::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through Command2_Click so Snippets hears of the cancel, instead of QDialog's
        // plain reject.
        Command2_Click();
        return;
    }
    // An Enter that reaches the dialog is dropped, so QDialog cannot press a button with it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

void Form2::closeEvent(QCloseEvent* event) {
    // done() from the buttons only hides the dialog without a close event, so only a close through
    // the frame sets this.
    unloaded_ = true;
    QDialog::closeEvent(event);
}

} // namespace sorrelbin
