#pragma once
// The main window: the title list, its menus, the toolbar and the three status panels.
#include "scriv1/library/session.h"
#include "scriv1/shell/windows/widgets.h"

#include <QMainWindow>

class QLabel;
class QListView;
class QStringListModel;
class QTimer;
class QToolBar;

namespace scriv1 {

class Windows;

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

} // namespace scriv1
