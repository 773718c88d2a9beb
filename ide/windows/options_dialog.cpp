/*
 * Builds the Tools > Options dialog and the command that runs it. OptionsDialog lays out two tabs
 * from the DesignGrid and EditorOptions it is given, keeps copies of both as its starting values,
 * and reads the fields back through grid() and editorOptions(). A field that does not parse falls
 * back to its starting value. OK goes through the overriding accept(), which closes the dialog
 * only when validate() finds every numeric field in range. OptionsCommand, registered as the
 * mnuToolsOptions handler, runs the dialog modally over the loaded options, gives the result to
 * the open windows and then saves it, reporting a save error in a message.
 */
#include "ide/windows/options_dialog.h"

#include "ide/windows/ide_actions.h"
#include "ide/windows/ide_help.h"
#include "ide/windows/main_window.h"
#include "ide/windows/window_set.h"
#include "platform/core/vberror.h"
#include "platform/qt/modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ide {

namespace {

// Makes a named line edit for a short number. setMaxLength(6) stops typing at six characters;
// validate still decides which values are accepted.
QLineEdit* numberField(const char* name, int value, QWidget* parent) {
    auto* field = new QLineEdit(QString::number(value), parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setMaxLength(6);
    // About six digits wide: the fields hold short numbers.
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    return field;
}

// Makes a named check box; an ampersand in the caption marks its keyboard accelerator, as in any
// Qt label.
QCheckBox* checkBox(const char* name, const char* caption, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    return box;
}

// The editor's font as the options name it: the system's fixed-pitch font unless they name another.
QFont editorFont(const EditorOptions& options) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!options.fontName.isEmpty())
        font.setFamily(options.fontName);
    // A size of zero or less keeps the system font's own size. The constructor then uses 10 if
    // that font has no point size, since pointSize() is -1 for a pixel-sized font.
    if (options.fontSize > 0)
        font.setPointSize(options.fontSize);
    return font;
}

} // namespace

// The values passed in are copied into grid_ and editor_, so grid() and editorOptions() can fall
// back on them. The font fields are filled before their signals are connected, and showSample is
// then called once by hand, so the sample starts in the chosen font.
OptionsDialog::OptionsDialog(const DesignGrid& grid, const EditorOptions& editor, QWidget* parent)
    : QDialog(parent), grid_(grid), editor_(editor), tabs_(new QTabWidget(this)) {
    setObjectName(QStringLiteral("OptionsDialog"));
    setWindowTitle(QStringLiteral("Options"));
    // A dialog of its time: a title and a close button, nothing to minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    tabs_->setObjectName(QStringLiteral("tabOptions"));

    // ---- Environment: the form design grid
    auto* environment = new QWidget(tabs_);
    environment->setObjectName(QStringLiteral("tabEnvironment"));
    auto* fraGrid = new QGroupBox(QStringLiteral("Form Design Grid"), environment);
    fraGrid->setObjectName(QStringLiteral("fraGrid"));
    chkShowGrid_ = checkBox("chkShowGrid", "Show &Grid", grid.show, fraGrid);
    auto* units = new QLabel(QStringLiteral("Grid Units (twips):"), fraGrid);
    txtGridWidth_ = numberField("txtGridWidth", grid.width, fraGrid);
    txtGridHeight_ = numberField("txtGridHeight", grid.height, fraGrid);
    chkAlignToGrid_ = checkBox("chkAlignToGrid", "&Align Controls to Grid", grid.align, fraGrid);
    auto* sizes = new QFormLayout;
    sizes->setContentsMargins(16, 0, 0, 0);
    sizes->addRow(QStringLiteral("&Width:"), txtGridWidth_);
    sizes->addRow(QStringLiteral("H&eight:"), txtGridHeight_);
    auto* gridLayout = new QVBoxLayout(fraGrid);
    gridLayout->addWidget(chkShowGrid_);
    gridLayout->addWidget(units);
    gridLayout->addLayout(sizes);
    gridLayout->addWidget(chkAlignToGrid_);
    auto* environmentLayout = new QVBoxLayout(environment);
    environmentLayout->addWidget(fraGrid);
    environmentLayout->addStretch(1);
    tabs_->addTab(environment, QStringLiteral("Environment"));

    // ---- Editor: what the code window honours
    auto* editorPage = new QWidget(tabs_);
    editorPage->setObjectName(QStringLiteral("tabEditor"));
    txtTabWidth_ = numberField("txtTabWidth", editor.tabWidth, editorPage);
    chkAutoIndent_ = checkBox("chkAutoIndent", "Auto &Indent", editor.autoIndent, editorPage);
    auto* fraFont = new QGroupBox(QStringLiteral("Font"), editorPage);
    fraFont->setObjectName(QStringLiteral("fraFont"));
    cboFont_ = new QFontComboBox(fraFont);
    cboFont_->setObjectName(QStringLiteral("cboFont"));
    const QFont font = editorFont(editor);
    cboFont_->setCurrentFont(font);
    // Records the family the box actually shows after setCurrentFont, not the one asked for.
    // editorOptions compares against this to tell whether the user changed the font.
    shownFontName_ = cboFont_->currentFont().family();
    cboFontSize_ = new QComboBox(fraFont);
    cboFontSize_->setObjectName(QStringLiteral("cboFontSize"));
    cboFontSize_->setEditable(true);
    // NoInsert: a size the user types is used as the box's text but is never added to the list.
    cboFontSize_->setInsertPolicy(QComboBox::NoInsert);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24})
        cboFontSize_->addItem(QString::number(size));
    // Example: options with no size and a 10-point system font give 10. A pixel-sized font reports
    // -1 here and also gives 10.
    shownFontSize_ = font.pointSize() > 0 ? font.pointSize() : 10;
    cboFontSize_->setCurrentText(QString::number(shownFontSize_));
    lblSample_ = new QLabel(QStringLiteral("AaBbCcXxYyZz"), fraFont);
    lblSample_->setObjectName(QStringLiteral("lblSample"));
    lblSample_->setFrameShape(QFrame::StyledPanel);
    lblSample_->setAlignment(Qt::AlignCenter);
    lblSample_->setMinimumHeight(48);
    auto* fontLayout = new QFormLayout(fraFont);
    fontLayout->addRow(QStringLiteral("&Font:"), cboFont_);
    fontLayout->addRow(QStringLiteral("&Size:"), cboFontSize_);
    fontLayout->addRow(QStringLiteral("Sample:"), lblSample_);
    auto* tabWidth = new QFormLayout;
    tabWidth->addRow(QStringLiteral("&Tab Width:"), txtTabWidth_);
    auto* editorLayout = new QVBoxLayout(editorPage);
    editorLayout->addLayout(tabWidth);
    editorLayout->addWidget(chkAutoIndent_);
    editorLayout->addWidget(fraFont);
    editorLayout->addStretch(1);
    tabs_->addTab(editorPage, QStringLiteral("Editor"));
    connect(cboFont_, &QFontComboBox::currentFontChanged, this, &OptionsDialog::showSample);
    connect(cboFontSize_, &QComboBox::currentTextChanged, this, &OptionsDialog::showSample);
    showSample();

    // Help does not close the dialog; it only raises helpRequested, which the command turns into a
    // help topic.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    buttons->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("cmdHelp"));
    // accepted goes to the overriding accept, not QDialog's, so the fields are checked before the
    // dialog can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &OptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &OptionsDialog::helpRequested);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a dialog of its time: not sized by the user
}

// Runs on every change of family or size text. A size that is not a whole number in range, such as
// an empty box while the user types, leaves the size that comes with the box's current font
// instead of failing.
void OptionsDialog::showSample() {
    QFont sample = cboFont_->currentFont();
    if (const auto size = wholeNumberIn(cboFontSize_->currentText(), EditorOptions::kSmallestFontSize,
                                        EditorOptions::kLargestFontSize))
        sample.setPointSize(*size);
    lblSample_->setFont(sample);
}

// Starts from the copy taken at construction, so DesignGrid members the dialog does not show pass
// through unchanged. A width of "abc", or one outside kSmallest..kLargest, gives back the starting
// width.
DesignGrid OptionsDialog::grid() const {
    DesignGrid grid = grid_;
    grid.show = chkShowGrid_->isChecked();
    grid.align = chkAlignToGrid_->isChecked();
    grid.width = wholeNumberIn(txtGridWidth_->text(), DesignGrid::kSmallest, DesignGrid::kLargest).value_or(grid_.width);
    grid.height =
        wholeNumberIn(txtGridHeight_->text(), DesignGrid::kSmallest, DesignGrid::kLargest).value_or(grid_.height);
    return grid;
}

// Example: the options name no font, the box shows the system family and the user leaves it.
// family then equals shownFontName_, so fontName stays empty. Only a different family, or a size
// other than shownFontSize_, is written into the result.
EditorOptions OptionsDialog::editorOptions() const {
    EditorOptions options = editor_;
    options.tabWidth = wholeNumberIn(txtTabWidth_->text(), EditorOptions::kSmallestTabWidth,
                                     EditorOptions::kLargestTabWidth)
                           .value_or(editor_.tabWidth);
    options.autoIndent = chkAutoIndent_->isChecked();
    // A font or size left as shown stays as the options named it ("" follows the system's font).
    const QString family = cboFont_->currentFont().family();
    if (family != shownFontName_)
        options.fontName = family;
    const int size = wholeNumberIn(cboFontSize_->currentText(), EditorOptions::kSmallestFontSize,
                                   EditorOptions::kLargestFontSize)
                         .value_or(shownFontSize_);
    if (size != shownFontSize_)
        options.fontSize = size;
    return options;
}

// Each row pairs a field with its text and range. Only the first failing field is reported,
// checked in the order grid width, grid height, tab width, font size.
bool OptionsDialog::validate() {
    const struct {
        QWidget* field;
        QString text;
        const char* name;
        int low;
        int high;
    } fields[] = {
        {txtGridWidth_, txtGridWidth_->text(), "Grid Width", DesignGrid::kSmallest, DesignGrid::kLargest},
        {txtGridHeight_, txtGridHeight_->text(), "Grid Height", DesignGrid::kSmallest, DesignGrid::kLargest},
        {txtTabWidth_, txtTabWidth_->text(), "Tab Width", EditorOptions::kSmallestTabWidth,
         EditorOptions::kLargestTabWidth},
        {cboFontSize_, cboFontSize_->currentText(), "Size", EditorOptions::kSmallestFontSize,
         EditorOptions::kLargestFontSize},
    };
    for (const auto& f : fields) {
        if (wholeNumberIn(f.text, f.low, f.high))
            continue;
        hostMessage(QStringLiteral("%1 must be a whole number from %2 to %3.")
                        .arg(QString::fromLatin1(f.name))
                        .arg(f.low)
                        .arg(f.high));
        // The wrong value stays, selected, so the user types over it.
        for (int i = 0; i < tabs_->count(); ++i)
            if (tabs_->widget(i)->isAncestorOf(f.field))
                tabs_->setCurrentIndex(i);
        // The tab holding the field is made current before the focus is set, since a widget on a
        // hidden tab cannot take the focus.
        f.field->setFocus(Qt::OtherFocusReason);
        // A combo box has a line edit only when it is editable, as the size box is; the second
        // branch checks for it before selecting.
        if (auto* line = qobject_cast<QLineEdit*>(f.field))
            line->selectAll();
        else if (auto* box = qobject_cast<QComboBox*>(f.field); box && box->lineEdit())
            box->lineEdit()->selectAll();
        return false;
    }
    return true;
}

// When validate fails, the dialog stays open with the message shown and the focus on the failing
// field.
void OptionsDialog::accept() {
    if (validate())
        QDialog::accept();
}

// ---- The command ------------------------------------------------------------------------------

OptionsCommand::OptionsCommand(IdeActions& actions, WindowSet& windows, IdeHelp& help, QWidget* parent)
    : QObject(parent), windows_(windows), help_(help), parent_(parent) {
    setObjectName(QStringLiteral("optionsCommand"));
    // The handler captures this, so it is usable only while this command object lives.
    actions.setHandler("mnuToolsOptions", [this] { run(); });
}

void OptionsCommand::run() {
    // Each run starts from what load() returns, so edits cancelled earlier leave no trace. The
    // dialog lives on the stack and is destroyed when run returns.
    OptionsDialog dialog(DesignGrid::load(), EditorOptions::load(), parent_);
    connect(&dialog, &OptionsDialog::helpRequested, this, [this] { help_.showTopic(kOptionsTopic); });
    // Anything but Accepted, such as Cancel or the close button, returns with nothing applied or
    // saved.
    if (vb::execModal(&dialog) != QDialog::Accepted)
        return;
    const DesignGrid grid = dialog.grid();
    const EditorOptions editor = dialog.editorOptions();
    // The windows take the options even when the file refuses them: the user chose them.
    windows_.applyOptions(grid, editor);
    // grid is saved before editor. If grid.save throws, editor.save is not attempted, and one
    // message covers both.
    try {
        grid.save();
        editor.save();
    } catch (const vb::VbError& error) {
        hostMessage(QStringLiteral("The options could not be saved: %1").arg(error.description()));
    }
}

} // namespace ide
