#pragma once
// frmAPI: the API window. The user browses the catalogue's functions, constants and structures,
// picks entries into a result text as Public or Private declarations (or, with the VBA7 option,
// in their 64-bit PtrSafe form), chooses a component of the project and inserts the text there.
#include "pendrel10/apidecl/apidecl.h"
#include "pendrel10/core/addin.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QPointer>
#include <array>
#include <optional>

class QCheckBox;
class QLineEdit;
class QListView;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabBar;

namespace pendrel {

// The rows a data-bound list shows: Name displayed, ID kept (Qt::UserRole), narrowed by a filter
// text. Loaded once; filtering works in memory.
class ApiListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // New rows; the filter text stays and applies to them.
    void setList(ApiList list);
    void setFilter(const QString& text);
    const QString& filterText() const { return filter_; }
    const ApiList& list() const { return list_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    long idAt(int row) const { return list_.id(rows_[size_t(row)]); }
    QString nameAt(int row) const { return list_.name(rows_[size_t(row)]); }
    // The shown row of that exact name, or -1.
    int rowOf(const QString& name) const;

private:
    ApiList list_;
    std::vector<int> rows_; // rows of list_ that pass the filter, in list order
    QString filter_;
};

// A data control: the record set it is given is read into the model that its list shows.
class ApiDataControl final : public QObject {
    Q_OBJECT
public:
    ApiDataControl(const QString& name, QObject* parent);
    void setRecordset(dbengine::Recordset& rows) { model_.setList(ApiList::read(rows)); }
    ApiListModel* model() { return &model_; }

private:
    ApiListModel model_;
};

class frmAPI final : public QDialog {
    Q_OBJECT
public:
    // Loads the window: controls with their design texts, then its load handler, which hands the
    // data controls the catalogue's list record sets opened at connection.
    explicit frmAPI(QWidget* parent = nullptr);

    // Appends the composed declaration of one entry to the result text, once (see
    // composeDeclaration). The mouse pointer is the hourglass meanwhile; an error of the catalogue
    // leaves the result text as it was and is raised to the caller with the pointer restored.
    void Addtotxtresult(const QString& lequel, long ID, const QString& NameAPI, bool APIPublic);

    // What menu line 1 does before showing the window: false (after message 321) for a project
    // without components; otherwise lstCompo lists the project's named components with the one
    // worked on selected (else the first).
    bool prepareOpening(host::HostInstance& Vbinst);

    // The result text as the user's project receives it (lines end with CR LF).
    QString resultText() const;
    bool vba7() const;

public slots:
    void tabgene_Click();
    // btn(0) cancel, btn(1) clear, btn(2) insert.
    void btn_Click(int index);
    void reject() override; // Escape: the cancel button

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    // A pick (double click or Enter) on a row of one of the three lists.
    void pick(ApiKind kind, const QModelIndex& index);
    void txtresult_Change();
    // The keyboard goes where the user works on the selected tab.
    void focusPanel();
    // The VBA7 option: the lists show the catalogue's 64-bit lists, picks use their queries.
    void chkVBA7_Click(bool on);
    ApiDataControl* dataControl(ApiKind kind) const { return data_[size_t(kind)]; }
    QListView* list(ApiKind kind) const { return lists_[size_t(kind)]; }

    QTabBar* tabgene_ = nullptr;
    std::array<QWidget*, 5> cadTab_{};
    std::array<ApiDataControl*, 3> data_{};
    std::array<QListView*, 3> lists_{};
    std::array<QLineEdit*, 3> filters_{};
    std::array<QRadioButton*, 2> optAPI_{};
    QCheckBox* chkVBA7_ = nullptr;
    QListWidget* lstCompo_ = nullptr;
    QPlainTextEdit* txtresult_ = nullptr;
    std::array<QPushButton*, 3> btn_{};
    // Each kind's two lists, read when first shown: [kind][0] 32-bit, [kind][1] 64-bit.
    std::array<std::array<std::optional<ApiList>, 2>, 3> loaded_{};
};

// Menu line 1's window: loaded at connection, shown modally, only hidden between uses.
class ApiWindow final : public AddinWindow {
public:
    ~ApiWindow() override;
    void Load() override;
    void Activate() override;
    frmAPI* window() const { return dialog_; }

private:
    QPointer<frmAPI> dialog_;
};

// Gives menu line 1 its window.
void installApiWizard();

} // namespace pendrel
