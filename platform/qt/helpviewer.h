#pragma once
// The help viewer: one window per help file, showing its topics by number with a contents list,
// a keyword search and a Back button; and the small pop-up window for context pop-up topics.
#include "platform/core/helpfile.h"

#include <QDateTime>
#include <QMap>
#include <QFrame>
#include <QMainWindow>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QToolBar;

namespace vb {

class HelpViewer : public QMainWindow {
    Q_OBJECT
public:
    enum Tab { ContentsTab = 0, SearchTab = 1 };

    explicit HelpViewer(HelpFile file, QWidget* parent = nullptr);

    const HelpFile& helpFile() const { return file_; }
    // Replaces the file (after it changed on disk), keeping the window.
    void setHelpFile(HelpFile file);
    QDateTime loadedModified; // when the file shown was last changed on disk

    // The buttons', tabs' and notes' texts in the asking module's language (HelpViewerLabel ->
    // text, platform/core/ports.h); a text it does not give is the platform's own.
    void setLabels(const QMap<int, QString>& labels);
    QString label(int which) const;

    // Shows a topic; false (and a note in the window) when the file has no such topic.
    bool showTopic(long number);
    void showContents();           // the contents topic
    void setContentsTopic(long n); // what Contents shows from now on
    void showTab(int tab);         // shows the side pane on a tab (ContentsTab, SearchTab)
    // Fills the search tab from `key` (keywords containing it) and shows it. With `whole`, a key that
    // names exactly one topic shows that topic instead. Returns the number of keywords found.
    int search(const QString& key, bool whole);
    bool back(); // false when there is nothing to go back to
    bool canGoBack() const { return history_.size() > 1; }

    long currentTopic() const { return current_; }
    QString currentTitle() const;
    QString currentText() const; // the topic's text as shown (links as their labels)

    QTextBrowser* browser() const { return browser_; }
    QTabWidget* tabs() const { return tabs_; }
    QListWidget* contentsList() const { return contentsList_; }
    QLineEdit* searchEdit() const { return searchEdit_; }
    QListWidget* searchResults() const { return searchResults_; }
    QAction* backAction() const { return backAction_; }
    QAction* contentsAction() const { return contentsAction_; }
    QAction* searchAction() const { return searchAction_; }
    QLabel* searchPrompt() const { return searchPrompt_; }

signals:
    void topicShown(long number);

private:
    void fillContents();
    void fitWidthToText();
    void fillSearch(const QString& key);
    void render(const HelpTopic* topic, long number);
    void openLink(const QUrl& url);
    void applyLabels();

    HelpFile file_;
    long contents_ = 0;
    long current_ = -1;
    QList<long> history_;
    QTextBrowser* browser_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QListWidget* contentsList_ = nullptr;
    QLineEdit* searchEdit_ = nullptr;
    QListWidget* searchResults_ = nullptr;
    QAction* backAction_ = nullptr;
    QAction* contentsAction_ = nullptr;
    QAction* searchAction_ = nullptr;
    QLabel* searchPrompt_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QMap<int, QString> labels_;
};

// A small window with a topic's text, shown near the mouse; a click or Esc closes it.
class HelpPopup : public QFrame {
    Q_OBJECT
public:
    explicit HelpPopup(const QString& text, QWidget* parent = nullptr);
    QString text() const;
    void showNear(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* label_ = nullptr;
};

// The built-in topic that explains the viewer (help on help).
HelpFile helpOnHelpFile();

} // namespace vb
