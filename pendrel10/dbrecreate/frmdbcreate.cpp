#include "pendrel10/dbrecreate/frmdbcreate.h"

#include "pendrel10/core/qt_localise.h"
#include "pendrel10/core/state.h"
#include "pendrel10/core/strings.h"
#include "pendrel10/dbrecreate/dbmakenew.h"
#include "pendrel10/dbrecreate/frmdbreading.h"
#include "shared/dbengine/dbengine.h"
#include "platform/core/ports.h"
#include "platform/qt/modal.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <chrono>
#include <future>

namespace pendrel {

namespace {

template <typename W> W* place(W* w, const QString& name, int left, int top, int width, int height) {
    w->setObjectName(name);
    w->move(px(left), px(top));
    w->resize(px(width), px(height));
    return w;
}

// The file dialog's one entry: string 202 names the databases, with the pattern it shows.
QString databaseFilter() {
    return LoadResString(202) + QStringLiteral("|*.mdb;*.MDB");
}

// Sets the hourglass for its lifetime; the pointer is the default again afterwards, whatever
// happens in between.
class Hourglass {
public:
    Hourglass() { vb::ports().system->setMousePointer(vb::vbHourglass); }
    ~Hourglass() { vb::ports().system->setMousePointer(vb::vbDefault); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

} // namespace

frmDbcreate::frmDbcreate(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDbcreate"));
    // Fixed dialog border, no maximise or minimise box, not in the task bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("208"));
    setFixedSize(px(3390), px(3915));

    Label1_ = place(new QLabel(QStringLiteral("209"), this), QStringLiteral("Label1"), 120, 120, 3195, 495);
    Label1_->setWordWrap(true); // transparent: a label paints no background of its own
    Label1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lstCompo_ = place(new QListWidget(this), QStringLiteral("lstCompo"), 120, 660, 3135, 2400);
    connect(lstCompo_, &QListWidget::itemDoubleClicked, this, &frmDbcreate::lstCompo_DblClick);
    btn_[0] =
        place(new QPushButton(QStringLiteral("8"), this), QStringLiteral("btn(0)"), 540, 3420, 1095, 375);
    btn_[1] =
        place(new QPushButton(QStringLiteral("9"), this), QStringLiteral("btn(1)"), 1740, 3420, 1095, 375);
    for (int i = 0; i < 2; ++i) {
        btn_[i]->setAutoDefault(false);
        connect(btn_[i], &QPushButton::clicked, this, [this, i] { btn_Click(i); });
    }
    btn_[0]->setDefault(true);
    Label1_->setBuddy(lstCompo_);
    setTabOrder(lstCompo_, btn_[0]);
    setTabOrder(btn_[0], btn_[1]);

    Form_Load();
}

void frmDbcreate::Form_Load() {
    host::FormHelper& forms = formHelper();
    forms.FormPrepare(this);
    forms.FormFinish(this);
    LocaliseForm(this);
}

QString frmDbcreate::CreateFunctionDBMakeNewMDB(const QString& NomF) {
    return pendrel::CreateFunctionDBMakeNewMDB(NomF);
}

void frmDbcreate::Start() {
    host::HostInstance& vbinst = hostInstance();
    host::HostProject* project = vbinst.ActiveProject();
    formHelper().FormPrepare(this);
    host::HostComponentList* all = project ? project->AllComponents() : nullptr;
    if (!all || all->Count() == 0) {
        vb::MsgBox(LoadResString(207), vb::vbOKOnly | vb::vbExclamation, LoadResString(1));
        return;
    }

    // The file: cancelling or any failure of the dialog ends here, silently.
    vb::FileDialogRequest request;
    request.kind = vb::FileDialogRequest::Open;
    request.title = LoadResString(201);
    request.filter = databaseFilter();
    request.filterIndex = 0;
    request.fileName = QStringLiteral("*.mdb");
    request.defaultExt = QStringLiteral("mdb");
    request.helpFile = helpFile();
    request.helpCommand = vb::HELP_CONTEXT;
    request.helpContext = 300;
    request.flags =
        vb::cdlOFNHideReadOnly | vb::cdlOFNHelpButton | vb::cdlOFNPathMustExist | vb::cdlOFNFileMustExist;
    request.cancelError = true;
    request.owner = ideHelper().HostMainWindowHandle();
    try {
        const vb::FileDialogResult chosen = vb::ports().fileDialog->show(request);
        if (chosen.fileName.isEmpty())
            return;
        nomF_ = chosen.fileName;
    } catch (const std::exception&) {
        return;
    }

    lstCompo_->clear();
    for (long i = 0; i < all->Count(); ++i) {
        const QString name = all->Item(i)->Name();
        if (!name.isEmpty())
            lstCompo_->addItem(name);
    }
    if (lstCompo_->count() > 0)
        lstCompo_->setCurrentRow(0);
    chosen_ = nullptr;
    vb::execModal(this);
    host::HostComponent* component = chosen_;
    chosen_ = nullptr;
    if (!component)
        return;

    // Generation and insertion: a failure is reported, the project keeps what it had; a reading
    // the user cancelled ends silently.
    QString message;
    {
        Hourglass busy;
        try {
            const QString text = generateInBackground(nomF_);
            ideHelper().InsertCode(text, component);
        } catch (const vb::VbError& e) {
            if (e.number() == dbengine::dbErrCorrupt)
                message = LoadResString(211).arg(QFileInfo(nomF_).fileName());
            else if (e.number() != vb::errCancel)
                message = e.description();
        } catch (const std::bad_alloc&) {
            message = vb::errorDescription(vb::errOutOfMemory);
        } catch (const std::exception& e) {
            message = QString::fromLocal8Bit(e.what());
        }
    }
    if (!message.isEmpty())
        vb::MsgBox(message, vb::vbOKOnly | vb::vbCritical, LoadResString(1));
}

QString frmDbcreate::generateInBackground(const QString& NomF) {
    // The reader program runs in a thread of ours that only waits on it, so the host keeps
    // painting; a read that takes longer than a glance shows frmDbReading, whose Cancel ends it.
    std::atomic<bool> cancel{false};
    frmDbReading reading(QFileInfo(NomF).fileName(), &cancel);
    host::IdeHelper& ide = ideHelper();
    ide.ProgressBegin();
    struct Finish {
        host::IdeHelper& ide;
        ~Finish() {
            ide.ProgressFinish();
            ide.ProgressRelease();
        }
    } finish{ide};
    ide.ProgressText(LoadResString(210).arg(QFileInfo(NomF).fileName()));
    std::future<QString> text = std::async(std::launch::async, [&] {
        // Closes the window once the reading ends, whichever way; the window outlives the thread.
        struct Done {
            frmDbReading* window;
            ~Done() {
                QMetaObject::invokeMethod(window, [w = window] { w->done(QDialog::Accepted); }, Qt::QueuedConnection);
            }
        } done{&reading};
        return pendrel::CreateFunctionDBMakeNewMDB(NomF, &cancel);
    });
    if (text.wait_for(std::chrono::milliseconds(250)) != std::future_status::ready)
        vb::execModal(&reading);
    // The window closes when the reading ends or is cancelled; the thread is done soon after.
    return text.get();
}

void frmDbcreate::btn_Click(int index) {
    chosen_ = nullptr;
    if (index == 0) {
        if (QListWidgetItem* item = lstCompo_->currentItem()) {
            // A button's handler runs in the window's event loop, which no error may leave: a
            // component the host no longer gives is no choice.
            try {
                if (host::HostComponentList* all = hostInstance().ActiveProject()->AllComponents())
                    chosen_ = all->Item(item->text());
            } catch (const std::exception&) {
                chosen_ = nullptr;
            }
        }
    }
    unload_ = true;
    done(index == 0 ? QDialog::Accepted : QDialog::Rejected);
}

void frmDbcreate::lstCompo_DblClick(QListWidgetItem* item) {
    if (item)
        btn_Click(0);
}

void frmDbcreate::reject() {
    btn_Click(1);
}

void frmDbcreate::closeEvent(QCloseEvent* event) {
    // The title bar's close button only hides the window and chooses nothing.
    event->ignore();
    chosen_ = nullptr;
    hide();
    QDialog::done(QDialog::Rejected);
}

DbWizardWindow::~DbWizardWindow() {
    delete dialog_.data();
}

void DbWizardWindow::Load() {
    if (!dialog_)
        dialog_ = new frmDbcreate();
}

void DbWizardWindow::Activate() {
    Load();
    dialog_->Start();
    if (dialog_ && dialog_->unloadRequested())
        delete dialog_.data();
}

void installDbWizard() {
    setWindowFactory(2, [] { return std::make_unique<DbWizardWindow>(); });
}

} // namespace pendrel
