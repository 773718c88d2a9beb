#include "pendrel10/apidecl/frmapi.h"

#include "pendrel10/core/qt_localise.h"
#include "pendrel10/core/state.h"
#include "pendrel10/core/strings.h"
#include "platform/core/ports.h"
#include "platform/qt/modal.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <QTextCursor>

namespace pendrel {

namespace {

template <typename W> W* place(W* w, const QString& name, int left, int top, int width = 0, int height = 0) {
    w->setObjectName(name);
    w->move(px(left), px(top));
    if (width > 0)
        w->resize(px(width), px(height));
    else
        w->adjustSize();
    return w;
}

QString indexed(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

constexpr ApiKind kKinds[] = {ApiKind::Functions, ApiKind::Constants, ApiKind::Structures};
constexpr const char* kListNames[] = {"dblstDeclares", "dblstConstantes", "dblstStructures"};
constexpr const char* kDataNames[] = {"dbDeclares", "dbConstantes", "dbStructures"};

// Strings of the filter boxes and the VBA7 option.
constexpr const char* kFilterCaption = "322";
constexpr const char* kVba7Caption = "323";

// The result text box holds paragraphs; the user's project receives CR LF lines.
QString forDisplay(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// Shows a failure of a command in a message box, so it never leaves a window handler.
void report(const QString& message) {
    vb::MsgBox(message, vb::vbOKOnly | vb::vbCritical, LoadResString(1));
}

template <typename F> bool reported(F command) {
    try {
        command();
        return true;
    } catch (const vb::VbError& e) {
        report(e.description());
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace

// ---- ApiListModel -----------------------------------------------------------------------------

void ApiListModel::setList(ApiList list) {
    beginResetModel();
    list_ = std::move(list);
    rows_ = list_.filter(filter_);
    endResetModel();
}

void ApiListModel::setFilter(const QString& text) {
    if (text == filter_)
        return;
    // A text that extends the previous one only narrows its rows: no need to look at the rest.
    const bool narrows = !filter_.isEmpty() && text.toCaseFolded().contains(filter_.toCaseFolded());
    beginResetModel();
    rows_ = narrows ? list_.filter(text, &rows_) : list_.filter(text);
    filter_ = text;
    endResetModel();
}

int ApiListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ApiListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return nameAt(index.row());
    if (role == Qt::UserRole)
        return qlonglong(idAt(index.row()));
    return {};
}

int ApiListModel::rowOf(const QString& name) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (list_.name(rows_[i]) == name)
            return int(i);
    return -1;
}

ApiDataControl::ApiDataControl(const QString& name, QObject* parent) : QObject(parent), model_(this) {
    setObjectName(name);
}

// ---- frmAPI -------------------------------------------------------------------------------------

frmAPI::frmAPI(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAPI"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("312"));
    setFixedSize(px(5415), px(6135));

    tabgene_ = place(new QTabBar(this), QStringLiteral("tabgene"), 120, 120, 5175, 5415);
    tabgene_->setDrawBase(true);
    tabgene_->setExpanding(false);
    const char* tabs[][2] = {{"301", "313"}, {"302", "314"}, {"303", "315"}, {"307", "317"}, {"304", "316"}};
    for (const auto& tab : tabs) {
        const int i = tabgene_->addTab(QString::fromLatin1(tab[0]));
        tabgene_->setTabToolTip(i, QString::fromLatin1(tab[1]));
    }

    // The panels: borderless picture boxes. All but the first lie outside the window until their
    // tab brings them into place.
    for (int i = 0; i < 5; ++i) {
        QWidget* panel = place(new QWidget(this), indexed("cadTab", i), i == 0 ? 180 : 5700, 480, 5055, 4995);
        panel->setProperty("vbClass", QStringLiteral("PictureBox"));
        panel->setAutoFillBackground(true);
        panel->setEnabled(i == 0);
        cadTab_[size_t(i)] = panel;
    }

    // Panels 0 to 2: a filter box above each data-bound list, and the list's data control.
    for (ApiKind kind : kKinds) {
        const auto k = size_t(kind);
        QWidget* panel = cadTab_[k];
        auto* label = place(new QLabel(QString::fromLatin1(kFilterCaption), panel),
                            indexed("lblFiltre", int(k)), 60, 105);
        auto* filter = place(new QLineEdit(panel), indexed("txtFiltre", int(k)), 780, 60, 4215, 285);
        filter->setClearButtonEnabled(true);
        label->setBuddy(filter);
        filter->installEventFilter(this);
        filters_[k] = filter;

        data_[k] = new ApiDataControl(QString::fromLatin1(kDataNames[k]), this);
        auto* view = place(new QListView(panel), QString::fromLatin1(kListNames[k]), 60, 420, 4935, 4515);
        view->setProperty("vbClass", QStringLiteral("DBList"));
        view->setUniformItemSizes(true);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setModel(data_[k]->model());
        view->installEventFilter(this);
        connect(view, &QListView::doubleClicked, this,
                [this, kind](const QModelIndex& index) { pick(kind, index); });
        lists_[k] = view;
        connect(filter, &QLineEdit::textChanged, this, [this, kind](const QString& text) {
            dataControl(kind)->model()->setFilter(text);
            // The first match is ready for Enter once the user goes down to the list.
            QListView* view = list(kind);
            if (view->model()->rowCount() > 0)
                view->setCurrentIndex(view->model()->index(0, 0));
        });
    }

    // Panel 3: the options and the components.
    QWidget* options = cadTab_[3];
    auto* zfrm0 =
        place(new QGroupBox(QStringLiteral("307"), options), QStringLiteral("zfrm(0)"), 120, 60, 4815, 1455);
    optAPI_[0] = place(new QRadioButton(QStringLiteral("318"), zfrm0), QStringLiteral("optAPI(0)"), 240, 300);
    optAPI_[1] = place(new QRadioButton(QStringLiteral("319"), zfrm0), QStringLiteral("optAPI(1)"), 240, 660);
    optAPI_[1]->setChecked(true);
    chkVBA7_ =
        place(new QCheckBox(QString::fromLatin1(kVba7Caption), zfrm0), QStringLiteral("chkVBA7"), 240, 1020);
    connect(chkVBA7_, &QCheckBox::toggled, this, &frmAPI::chkVBA7_Click);
    auto* zfrm1 = place(new QGroupBox(QStringLiteral("320"), options), QStringLiteral("zfrm(1)"), 120, 1680,
                        4815, 2835);
    lstCompo_ = place(new QListWidget(zfrm1), QStringLiteral("lstCompo"), 240, 420, 4095, 2205);

    // Panel 4: the result.
    txtresult_ = place(new QPlainTextEdit(cadTab_[4]), QStringLiteral("txtresult"), 60, 60, 4935, 4875);
    txtresult_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtresult_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtresult_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtresult_->setTabChangesFocus(true);
    connect(txtresult_, &QPlainTextEdit::textChanged, this, &frmAPI::txtresult_Change);

    const char* captions[] = {"9", "305", "306"};
    for (int i = 0; i < 3; ++i) {
        auto* b = place(new QPushButton(QString::fromLatin1(captions[i]), this), indexed("btn", i),
                        1800 + 1200 * i, 5640, 1095, 375);
        // Enter presses the button that has the focus (else the insert button), so Enter on
        // Annuler never inserts.
        b->setAutoDefault(true);
        connect(b, &QPushButton::clicked, this, [this, i] { btn_Click(i); });
        btn_[size_t(i)] = b;
    }
    btn_[1]->setEnabled(false);
    btn_[2]->setEnabled(false);
    btn_[2]->setDefault(true);

    // Tab runs as the user works: a filter box, its list, the scope, the result, the buttons. The
    // panels not shown are disabled, so Tab passes over them.
    QWidget* order[] = {tabgene_,    filters_[0], lists_[0],  filters_[1], lists_[1],
                        filters_[2], lists_[2],   optAPI_[0], optAPI_[1],  chkVBA7_,
                        lstCompo_,   txtresult_,  btn_[0],    btn_[1],     btn_[2]};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(tabgene_, &QTabBar::currentChanged, this, &frmAPI::tabgene_Click);
    // A tab chosen with the mouse puts the keyboard into its panel even when the strip had it;
    // once the press has made the tab current.
    connect(tabgene_, &QTabBar::tabBarClicked, this, [this] { QTimer::singleShot(0, this, &frmAPI::focusPanel); });
    Form_Load();
}

void frmAPI::Form_Load() {
    host::FormHelper& forms = formHelper();
    forms.FormPrepare(this);
    forms.FormFinish(this);
    LocaliseForm(this);
    for (QLabel* l : findChildren<QLabel*>())
        l->adjustSize();
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(optAPI_[0]), static_cast<QAbstractButton*>(optAPI_[1]),
          static_cast<QAbstractButton*>(chkVBA7_)})
        b->adjustSize();

    // The data controls receive the list record sets opened at connection.
    const AddinState& s = state();
    const std::shared_ptr<dbengine::Recordset> sources[] = {s.lstDeclares, s.lstConstantes, s.lstTypes};
    for (ApiKind kind : kKinds) {
        const auto k = size_t(kind);
        if (!sources[k])
            continue;
        dataControl(kind)->setRecordset(*sources[k]);
        loaded_[k][0] = dataControl(kind)->model()->list();
    }
}

bool frmAPI::vba7() const {
    return chkVBA7_->isChecked();
}

QString frmAPI::resultText() const {
    return vb::toCrLf(txtresult_->toPlainText());
}

void frmAPI::Addtotxtresult(const QString& lequel, long ID, const QString& NameAPI, bool APIPublic) {
    vb::SystemPort* system = vb::ports().system;
    system->setMousePointer(vb::vbHourglass);
    QString composed;
    try {
        dbengine::Database* db = state().database.get();
        if (!db)
            throw vb::VbError(vb::errObjectNotSet);
        composed = composeDeclaration(*db, lequel, ID, NameAPI, APIPublic);
    } catch (...) {
        // The pointer must not stay the hourglass over a window that is idle again.
        system->setMousePointer(vb::vbDefault);
        throw;
    }
    QString result = resultText();
    if (appendOnce(result, composed)) {
        // Appended at the end, so the user's own edits above keep their place and undo history.
        QTextCursor end(txtresult_->document());
        end.movePosition(QTextCursor::End);
        end.insertText(forDisplay(composed));
        txtresult_->setTextCursor(end);
        txtresult_->ensureCursorVisible();
        txtresult_Change();
    }
    system->setMousePointer(vb::vbDefault);
}

void frmAPI::pick(ApiKind kind, const QModelIndex& index) {
    if (!index.isValid())
        return;
    const ApiListModel* model = dataControl(kind)->model();
    const long id = model->idAt(index.row());
    const QString name = model->nameAt(index.row());
    reported([&] { Addtotxtresult(apiQueryName(kind, vba7()), id, name, optAPI_[0]->isChecked()); });
}

bool frmAPI::prepareOpening(host::HostInstance& Vbinst) {
    host::HostProject* project = Vbinst.ActiveProject();
    host::HostComponentList* current = project->CurrentComponents();
    if (current->Count() == 0) {
        vb::MsgBox(LoadResString(321), vb::vbOKOnly | vb::vbExclamation, LoadResString(1));
        return false;
    }
    const QString worked = current->Item(0)->Name();
    lstCompo_->clear();
    host::HostComponentList* all = project->AllComponents();
    const long count = all->Count();
    for (long i = 0; i < count; ++i) {
        const QString name = all->Item(i)->Name();
        if (name.isEmpty())
            continue;
        lstCompo_->addItem(name);
        if (name == worked)
            lstCompo_->setCurrentRow(lstCompo_->count() - 1);
    }
    if (lstCompo_->currentRow() < 0 && lstCompo_->count() > 0)
        lstCompo_->setCurrentRow(0);
    return true;
}

void frmAPI::tabgene_Click() {
    const int selected = tabgene_->currentIndex();
    const QPoint home = cadTab_[0]->pos();
    for (int i = 0; i < 5; ++i) {
        QWidget* panel = cadTab_[size_t(i)];
        if (i == selected) {
            panel->setEnabled(true);
            panel->raise();
            panel->move(home);
        } else {
            panel->setEnabled(false);
        }
    }
    // A user walking the tabs with the arrow keys stays on the tab strip.
    if (!tabgene_->hasFocus())
        focusPanel();
}

void frmAPI::focusPanel() {
    // A list's filter box, so that typing narrows it at once; else the panel's first field.
    const int selected = tabgene_->currentIndex();
    if (selected >= 0 && selected < 3)
        filters_[size_t(selected)]->setFocus(Qt::TabFocusReason);
    else if (selected == 3)
        (optAPI_[0]->isChecked() ? optAPI_[0] : optAPI_[1])->setFocus(Qt::TabFocusReason);
    else if (selected == 4)
        txtresult_->setFocus(Qt::TabFocusReason);
}

void frmAPI::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    focusPanel();
}

void frmAPI::txtresult_Change() {
    const bool any = !txtresult_->document()->isEmpty();
    btn_[1]->setEnabled(any);
    btn_[2]->setEnabled(any);
}

void frmAPI::chkVBA7_Click(bool on) {
    const size_t bits = on ? 1 : 0;
    dbengine::Database* db = state().database.get();
    const bool ok = reported([&] {
        for (ApiKind kind : kKinds) {
            auto& slot = loaded_[size_t(kind)][bits];
            if (!slot && db)
                slot = ApiList::read(*db, apiListSource(kind, on));
        }
    });
    if (!ok) {
        // A catalogue without the 64-bit lists: the option stays off and the lists as they were.
        const QSignalBlocker block(chkVBA7_);
        chkVBA7_->setChecked(!on);
        return;
    }
    // The filter text stays; the row the user stood on stays current when the other list has it.
    for (ApiKind kind : kKinds) {
        const auto& slot = loaded_[size_t(kind)][bits];
        if (!slot)
            continue;
        QListView* view = list(kind);
        ApiListModel* model = dataControl(kind)->model();
        const QModelIndex current = view->currentIndex();
        const QString name = current.isValid() ? model->nameAt(current.row()) : QString();
        model->setList(*slot);
        const int row = name.isEmpty() ? -1 : model->rowOf(name);
        if (row >= 0)
            view->setCurrentIndex(model->index(row, 0));
    }
}

void frmAPI::btn_Click(int index) {
    switch (index) {
    case 0:
        hide();
        break;
    case 1:
        txtresult_->clear();
        break;
    case 2: {
        bool inserted = true;
        setEnabled(false);
        const bool ok = reported([&] {
            host::HostProject* project = hostInstance().ActiveProject();
            if (project->CurrentComponents()->Count() == 0) {
                inserted = false;
                return;
            }
            const QString text = resultText();
            QListWidgetItem* line = lstCompo_->currentItem();
            host::HostComponent* target = project->AllComponents()->Item(line ? line->text() : QString());
            ideHelper().InsertCode(text, target);
        });
        setEnabled(true);
        // A failed insertion keeps the text, so nothing the user collected is lost.
        if (!ok)
            break;
        if (inserted)
            hide();
        txtresult_->clear();
        break;
    }
    default:
        break;
    }
}

void frmAPI::reject() {
    btn_Click(0);
}

void frmAPI::closeEvent(QCloseEvent* event) {
    // Closing only hides the window, so the result text and the options stay; the add-in unloads
    // it by deleting it, which asks nobody.
    event->ignore();
    hide();
}

bool frmAPI::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool moves =
        key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown || key == Qt::Key_PageUp;
    for (ApiKind kind : kKinds) {
        QListView* view = list(kind);
        const bool inFilter = watched == filters_[size_t(kind)];
        if ((watched == view || inFilter) && enter) {
            // Enter picks the selected row, or the only one, as a double click does; it must not
            // reach the window's default button.
            QModelIndex row = view->currentIndex();
            if (!row.isValid() && view->model()->rowCount() == 1)
                row = view->model()->index(0, 0);
            pick(kind, row);
            return true;
        }
        if (inFilter && moves) {
            // The keys that walk the list walk it from the filter box too, so the user can narrow,
            // choose and pick without leaving it.
            if (!view->currentIndex().isValid() && view->model()->rowCount() > 0)
                view->setCurrentIndex(view->model()->index(0, 0));
            else
                QCoreApplication::sendEvent(view, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Menu line 1 --------------------------------------------------------------------------------

ApiWindow::~ApiWindow() {
    delete dialog_.data();
}

void ApiWindow::Load() {
    if (!dialog_)
        dialog_ = new frmAPI();
}

void ApiWindow::Activate() {
    Load();
    if (dialog_->prepareOpening(hostInstance()))
        vb::execModal(dialog_);
}

void installApiWizard() {
    setWindowFactory(1, [] { return std::make_unique<ApiWindow>(); });
}

} // namespace pendrel
