/*
 * Builds the Find and Replace dialog and moves a search between its widgets and a FindRequest. The
 * constructor lays out the history boxes, scope buttons, direction list, options and command
 * buttons, and turns button clicks into the dialog's signals. setReplace switches between the Find
 * and Replace forms. showAs loads a request into the widgets before showing the dialog, request()
 * reads them back, and setHistory refills the drop-downs without losing what is typed. The dialog
 * itself never searches; the signals carry each click to whoever does.
 */
#include "ide/windows/find_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ide {

namespace {
// NoInsert stops Return from adding the typed text to the list, so the items come only from
// setHistory. The minimum contents length sets the width, so a long history entry does not widen
// the box.
QComboBox* historyBox(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert); // the history is kept by the commands, most recent first
    box->setMaxVisibleItems(10);
    box->setMinimumContentsLength(28);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

// clear() also empties an editable box's text, and addItems would show the first item, so the
// typed text is saved and put back. For example, with "Foo" typed, a new history still leaves
// "Foo" in the box.
void fill(QComboBox* box, const QStringList& items) {
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setEditText(text);
}
} // namespace

// A title and a close button only: the dialog keeps its size, as the dialogs of its time do.
FindDialog::FindDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    // Modeless, so the code windows stay usable while the dialog is open. There is no size grip
    // because the layout fixes the size.
    setObjectName(QStringLiteral("FindDialog"));
    setModal(false);
    setSizeGripEnabled(false);

    // The & marks the Alt key, and the buddy passes that key's focus to the box beside the label.
    auto* lblFind = new QLabel(QStringLiteral("Fi&nd What:"), this);
    cboFind_ = historyBox(this, "cboFind");
    lblFind->setBuddy(cboFind_);
    lblReplace_ = new QLabel(QStringLiteral("Re&place With:"), this);
    cboReplace_ = historyBox(this, "cboReplace");
    lblReplace_->setBuddy(cboReplace_);

    auto* scope = new QGroupBox(QStringLiteral("Search"), this);
    optProcedure_ = new QRadioButton(QStringLiteral("Current &Procedure"), scope);
    optProcedure_->setObjectName(QStringLiteral("optProcedure"));
    optModule_ = new QRadioButton(QStringLiteral("Current &Module"), scope);
    optModule_->setObjectName(QStringLiteral("optModule"));
    optProject_ = new QRadioButton(QStringLiteral("Current Pro&ject"), scope);
    optProject_->setObjectName(QStringLiteral("optProject"));
    auto* scopeLayout = new QVBoxLayout(scope);
    scopeLayout->setSpacing(2);
    scopeLayout->addWidget(optProcedure_);
    scopeLayout->addWidget(optModule_);
    scopeLayout->addWidget(optProject_);

    auto* lblDirection = new QLabel(QStringLiteral("&Direction:"), this);
    cboDirection_ = new QComboBox(this);
    cboDirection_->setObjectName(QStringLiteral("cboDirection"));
    // The order Up, Down, All is the index that showAs and request() convert to and from
    // FindDirection, so it must follow that enum's order.
    cboDirection_->addItems({QStringLiteral("Up"), QStringLiteral("Down"), QStringLiteral("All")});
    lblDirection->setBuddy(cboDirection_);
    chkWholeWord_ = new QCheckBox(QStringLiteral("Find &Whole Word Only"), this);
    chkWholeWord_->setObjectName(QStringLiteral("chkWholeWord"));
    chkMatchCase_ = new QCheckBox(QStringLiteral("Match &Case"), this);
    chkMatchCase_->setObjectName(QStringLiteral("chkMatchCase"));
    chkPattern_ = new QCheckBox(QStringLiteral("Use Pattern Matc&hing"), this);
    chkPattern_->setObjectName(QStringLiteral("chkPattern"));

    cmdFindNext_ = new QPushButton(QStringLiteral("&Find Next"), this);
    cmdFindNext_->setObjectName(QStringLiteral("cmdFindNext"));
    // As the default button, Find Next is pressed by Return anywhere in the dialog.
    cmdFindNext_->setDefault(true);
    auto* cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // The text is left to setReplace because it differs between Find and Replace.
    cmdReplace_ = new QPushButton(this);
    cmdReplace_->setObjectName(QStringLiteral("cmdReplace"));
    cmdReplaceAll_ = new QPushButton(QStringLiteral("Replace &All"), this);
    cmdReplaceAll_->setObjectName(QStringLiteral("cmdReplaceAll"));
    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setWordWrap(true);

    auto* boxes = new QGridLayout;
    boxes->addWidget(lblFind, 0, 0);
    boxes->addWidget(cboFind_, 0, 1);
    boxes->addWidget(lblReplace_, 1, 0);
    boxes->addWidget(cboReplace_, 1, 1);
    boxes->setColumnStretch(1, 1);

    auto* options = new QGridLayout;
    options->addWidget(scope, 0, 0, 4, 1, Qt::AlignTop);
    auto* direction = new QHBoxLayout;
    direction->addWidget(lblDirection);
    direction->addWidget(cboDirection_);
    direction->addStretch(1);
    options->addLayout(direction, 0, 1);
    options->addWidget(chkWholeWord_, 1, 1);
    options->addWidget(chkMatchCase_, 2, 1);
    options->addWidget(chkPattern_, 3, 1);
    options->setColumnStretch(1, 1);

    auto* left = new QVBoxLayout;
    left->addLayout(boxes);
    left->addLayout(options);
    left->addWidget(lblStatus_);
    left->addStretch(1);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdFindNext_, cmdCancel, cmdReplace_, cmdReplaceAll_})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    // With a fixed size the dialog always takes the layout's size hint, so hiding the Replace row
    // shrinks the window instead of leaving a gap.
    layout->setSizeConstraint(QLayout::SetFixedSize); // and Find and Replace each at their own size
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(cmdFindNext_, &QPushButton::clicked, this, &FindDialog::findNextClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdReplace_, &QPushButton::clicked, this, [this] {
        // In Find, "Replace..." turns the dialog into Replace; in Replace it replaces one match.
        if (replace_)
            emit replaceClicked();
        else
            setReplace(true);
    });
    connect(cmdReplaceAll_, &QPushButton::clicked, this, &FindDialog::replaceAllClicked);
    // An empty Find box disables Find Next and Replace All. The Replace button stays enabled
    // because in Find it only switches to Replace.
    connect(cboFind_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        cmdFindNext_->setEnabled(!text.isEmpty());
        cmdReplaceAll_->setEnabled(!text.isEmpty());
    });
    // The starting state is Current Module, direction index 2 (All) and the Find form. setReplace
    // also gives the Replace button its first text.
    optModule_->setChecked(true);
    cboDirection_->setCurrentIndex(2);
    setReplace(false);
}

void FindDialog::setReplace(bool replace) {
    replace_ = replace;
    setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    lblReplace_->setVisible(replace);
    cboReplace_->setVisible(replace);
    cmdReplace_->setText(replace ? QStringLiteral("&Replace") : QStringLiteral("&Replace..."));
    cmdReplaceAll_->setVisible(replace);
    // adjustSize recomputes the fixed size after rows are shown or hidden.
    adjustSize();
}

void FindDialog::showAs(bool replace, const FindRequest& request, bool haveCode) {
    setReplace(replace);
    cboFind_->setEditText(request.what);
    cboReplace_->setEditText(request.with);
    chkWholeWord_->setChecked(request.options.wholeWord);
    chkMatchCase_->setChecked(request.options.matchCase);
    chkPattern_->setChecked(request.options.usePattern);
    cboDirection_->setCurrentIndex(int(request.direction));
    // Without a code window, Procedure and Module are disabled and Project is checked whatever the
    // request says. The request itself keeps its scope.
    optProcedure_->setEnabled(haveCode);
    optModule_->setEnabled(haveCode);
    const FindScope scope = haveCode ? request.scope : FindScope::Project;
    (scope == FindScope::Procedure ? optProcedure_
     : scope == FindScope::Module  ? optModule_
                                   : optProject_)
        ->setChecked(true);
    // Clears the status line so an earlier message does not stay under the new search.
    tell(QString());
    show();
    // raise and activateWindow bring forward a dialog that is already open behind other windows.
    raise();
    activateWindow();
    cboFind_->setFocus();
    // Selecting the text means typing replaces it rather than adding to it.
    cboFind_->lineEdit()->selectAll();
}

FindRequest FindDialog::request() const {
    FindRequest r;
    // currentText is whatever is typed, so text not yet in the history still counts.
    r.what = cboFind_->currentText();
    r.with = cboReplace_->currentText();
    r.options.wholeWord = chkWholeWord_->isChecked();
    r.options.matchCase = chkMatchCase_->isChecked();
    r.options.usePattern = chkPattern_->isChecked();
    r.direction = FindDirection(cboDirection_->currentIndex());
    // Project is the fallback whenever neither Procedure nor Module is checked.
    r.scope = optProcedure_->isChecked() ? FindScope::Procedure
              : optModule_->isChecked()  ? FindScope::Module
                                         : FindScope::Project;
    return r;
}

void FindDialog::setHistory(const QStringList& finds, const QStringList& replacements) {
    fill(cboFind_, finds);
    fill(cboReplace_, replacements);
}

void FindDialog::tell(const QString& text) {
    lblStatus_->setText(text);
}

QString FindDialog::told() const {
    return lblStatus_->text();
}

} // namespace ide
