#pragma once
// The windows of scriv1. Each is named as the program names it, with child widgets named after
// their controls; handlers are a line or two that call the Session's commands.
#include "scriv1/library/session.h"
#include "scriv1/shell/connect.h"
#include "scriv1/shell/placement.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QStringListModel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolBar;

namespace scriv1 {

class Windows;

// Twips and pixels: the system port's conversion (15 twips a pixel by default).
int toPixelsX(double twips);
int toPixelsY(double twips);
double toTwipsX(int pixels);
double toTwipsY(int pixels);

// A widget's outer rectangle in twips, for placement.
class WidgetPlacement final : public PlacedForm {
public:
    explicit WidgetPlacement(QWidget* w) : w_(w) {}
    double top() const override;
    double left() const override;
    double width() const override;
    double height() const override;
    void setTop(double twips) override;
    void setLeft(double twips) override;
    void setWidth(double twips) override;
    void setHeight(double twips) override;
    bool isMaximized() const override;

private:
    QWidget* w_;
};

// Shows the pop-up help topic of a control on a right-button press (topic 0: none).
void setPopupHelp(QWidget* control, long topic);

// The toolbar's pictures, drawn at run time; index 1 to 12 as the image list numbers them.
QIcon toolbarPicture(int index);

class frmMain final : public QMainWindow {
    Q_OBJECT
public:
    frmMain(Windows* windows, Session* session);
    // The Load event: settings keys, caption, placement, the list.
    void load();
    void refreshTitles();
    void refreshStatus();
    QListView* lstTitles() const { return lstTitles_; }
    QToolBar* toolbar() const { return toolbar_; }
    QLabel* statusPanel(int index) const { return panels_[index - 1]; }
    // Runs the command of a toolbar key, compared exactly and in the fixed order.
    void Toolbar1_ButtonClick(const QString& key);
    // File > Hide and the toolbar's Hide.
    void hideWindow();
    // The commands of the menus and the toolbar.
    void About();
    void helpContents();
    void helpSearch();
    void helpOnHelp();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void updateClock();
    Windows* windows_;
    Session* session_;
    QToolBar* toolbar_ = nullptr;
    QListView* lstTitles_ = nullptr;
    QStringListModel* titlesModel_ = nullptr;
    QLabel* panels_[3] = {nullptr, nullptr, nullptr};
    QTimer* clock_ = nullptr;
    bool adjusting_ = false;
};

class frmStore final : public QDialog {
    Q_OBJECT
public:
    frmStore(Windows* windows, Session* session);
    void loadFields(); // session.store -> controls
    void saveFields(); // controls -> session.store
    QPlainTextEdit* txtCode = nullptr;
    QLineEdit* txtTitle = nullptr;
    QLineEdit* txtDescription = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    void okClicked();
    void cancelClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Windows* windows_;
    Session* session_;
    bool adjusting_ = false;
};

class frmPreview final : public QDialog {
    Q_OBJECT
public:
    frmPreview(Windows* windows, Session* session);
    void loadFields();
    QPlainTextEdit* txtCode = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* labels[3] = {nullptr, nullptr, nullptr}; // Label1 to Label3
    QPushButton* cmdOK = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Windows* windows_;
    Session* session_;
    bool adjusting_ = false;
};

class frmClipboard final : public QDialog {
    Q_OBJECT
public:
    frmClipboard(Windows* windows, Session* session);
    void loadFields();
    QPlainTextEdit* txtClipboard = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Windows* windows_;
    Session* session_;
    bool adjusting_ = false;
};

class frmAbout final : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    QPushButton* cmdDisclaimer = nullptr;
};

class frmDisclaimer final : public QDialog {
    Q_OBJECT
public:
    explicit frmDisclaimer(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
};

// Shows the disclaimer modally, centred (start-up and the about window).
void showDisclaimer(QWidget* parent = nullptr);

// The windows together: loaded when first needed, unloaded at disconnection. The add-in class
// drives them as a WindowSet; the commands reach them as their Ui.
class Windows final : public QObject, public WindowSet, public Ui {
    Q_OBJECT
public:
    Windows();
    ~Windows() override;
    Session& session() { return session_; }

    // WindowSet
    void loadMain() override;
    void showMain() override;
    void unloadMain() override;
    void unloadAbout() override;
    void unloadClipboard() override;
    void unloadPreview() override;
    void unloadStore() override;
    vb::WindowHandle mainHandle() const override;

    // Ui
    void titlesChanged() override;
    void statusChanged() override;
    void showStore() override;
    void hideStore() override;
    void showPreview() override;
    void showClipboard() override;

    void About();

    frmMain* main() const { return main_; }
    frmStore* store() const { return store_; }
    frmPreview* preview() const { return preview_; }
    frmClipboard* clipboard() const { return clipboard_; }
    frmAbout* about() const { return about_; }
    frmStore* loadStore();
    frmPreview* loadPreview();
    frmClipboard* loadClipboard();
    // Drops a window after its frame closed it (the placement is stored first).
    void unloaded(QWidget* window);

private:
    Session session_;
    QPointer<frmMain> main_;
    QPointer<frmStore> store_;
    QPointer<frmPreview> preview_;
    QPointer<frmClipboard> clipboard_;
    QPointer<frmAbout> about_;
    // Unloaded windows wait for the event loop to delete them; whatever is left goes with us.
    void dropLater(QWidget* window);
    QList<QPointer<QWidget>> dying_;
};

} // namespace scriv1
