/*
 * Shows one help file in a window: a toolbar, a hidden side pane with a contents list and a
 * keyword search, and a text browser that draws one topic at a time as HTML. Every path to a topic
 * (list items, search results, in-text links, Back, Contents) ends in showTopic, which draws the
 * page and updates current_, history_, the contents selection and the Back button, then emits
 * topicShown. Button and note texts come from label(), where texts given through setLabels
 * override translated defaults; applyLabels pushes them onto the widgets. HelpPopup is a
 * tooltip-coloured frame near the cursor that closes on a click or Esc. helpOnHelpFile parses a
 * built-in help text.
 */
#include "platform/qt/helpviewer.h"

#include "platform/core/ports.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace vb {

namespace {
// Data role that holds a topic number on every item of both lists; openItem ignores items that
// lack it.
constexpr int kTopicRole = Qt::UserRole + 1;

// Walks the topic's links in the order links() gives them, copying the escaped text before each
// one and putting a "topic:N" anchor with the link's label in place of its span. Example: plain
// text "See also Pop-up help." with a link at start 9, length 11, topic 2 gives "See also ", an
// anchor to topic:2 showing "Pop-up help", then ".".
QString topicHtml(const HelpTopic& t) {
    QString html =
        // Help text is wrapped by its author: each line is kept as written, never re-wrapped.
        QStringLiteral("<h2>%1</h2><div style=\"white-space: pre\">").arg(t.title.toHtmlEscaped());
    const QString text = t.plainText();
    qsizetype pos = 0;
    for (const HelpLink& l : t.links()) {
        html += text.mid(pos, l.start - pos).toHtmlEscaped();
        html += QStringLiteral("<a href=\"topic:%1\">%2</a>").arg(l.topic).arg(l.label.toHtmlEscaped());
        // Skips past the link's span so its label, already written inside the anchor, is not
        // copied a second time.
        pos = l.start + l.length;
    }
    // The text after the last link, or the whole text when the topic has no links.
    html += text.mid(pos).toHtmlEscaped();
    html += QStringLiteral("</div>");
    return html;
}
} // namespace

HelpViewer::HelpViewer(HelpFile file, QWidget* parent) : QMainWindow(parent), file_(std::move(file)) {
    // Closing the window deletes it, so anything that keeps a viewer must hold a guarded pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("helpViewer"));
    resize(720, 520);

    // Actions and tabs start with empty texts; applyLabels fills them once all the widgets exist.
    toolBar_ = addToolBar(QString());
    toolBar_->setObjectName(QStringLiteral("helpToolBar"));
    toolBar_->setMovable(false);
    contentsAction_ = toolBar_->addAction(QString());
    contentsAction_->setObjectName(QStringLiteral("actionContents"));
    searchAction_ = toolBar_->addAction(QString());
    searchAction_->setObjectName(QStringLiteral("actionSearch"));
    backAction_ = toolBar_->addAction(QString());
    backAction_->setObjectName(QStringLiteral("actionBack"));
    // Back stays disabled until history_ holds at least two topics (canGoBack).
    backAction_->setEnabled(false);
    connect(contentsAction_, &QAction::triggered, this, [this] {
        showTab(ContentsTab);
        showContents();
    });
    connect(searchAction_, &QAction::triggered, this, [this] {
        showTab(SearchTab);
        searchEdit_->setFocus();
    });
    connect(backAction_, &QAction::triggered, this, [this] { back(); });

    // The splitter's child 0 is the tab pane and child 1 the browser; stretch factor 1 on the
    // browser gives it any extra width.
    auto* split = new QSplitter(this);
    tabs_ = new QTabWidget(split);
    tabs_->setObjectName(QStringLiteral("helpTabs"));
    contentsList_ = new QListWidget;
    contentsList_->setObjectName(QStringLiteral("contentsList"));
    tabs_->addTab(contentsList_, QString());
    auto* searchPage = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchPrompt_ = new QLabel;
    searchPrompt_->setObjectName(QStringLiteral("searchPrompt"));
    searchPrompt_->setWordWrap(true);
    searchLayout->addWidget(searchPrompt_);
    searchEdit_ = new QLineEdit;
    searchEdit_->setObjectName(QStringLiteral("searchEdit"));
    searchLayout->addWidget(searchEdit_);
    searchResults_ = new QListWidget;
    searchResults_->setObjectName(QStringLiteral("searchResults"));
    searchLayout->addWidget(searchResults_);
    tabs_->addTab(searchPage, QString());
    tabs_->hide(); // shown by the finder commands and the toolbar

    browser_ = new QTextBrowser(split);
    browser_->setObjectName(QStringLiteral("topicBrowser"));
    // The browser does not follow links itself; each click goes through anchorClicked to openLink,
    // which handles only topic: links.
    browser_->setOpenLinks(false);
    split->setStretchFactor(1, 1);
    setCentralWidget(split);

    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpViewer::openLink);
    // Shared by four connections, so both a single click and activation (Enter or double-click)
    // open the item's topic.
    auto openItem = [this](QListWidgetItem* item) {
        if (item && item->data(kTopicRole).isValid())
            showTopic(item->data(kTopicRole).toLongLong());
    };
    connect(contentsList_, &QListWidget::itemActivated, this, openItem);
    connect(contentsList_, &QListWidget::itemClicked, this, openItem);
    connect(searchResults_, &QListWidget::itemActivated, this, openItem);
    connect(searchResults_, &QListWidget::itemClicked, this, openItem);
    // textEdited fires only for typing, not for setText, so search() calls fillSearch itself after
    // setting the text.
    connect(searchEdit_, &QLineEdit::textEdited, this, [this](const QString& t) { fillSearch(t); });
    // Return opens the selected result, or the first one when none is selected.
    connect(searchEdit_, &QLineEdit::returnPressed, this, [this, openItem] {
        if (searchResults_->count() > 0)
            openItem(searchResults_->currentItem() ? searchResults_->currentItem() : searchResults_->item(0));
    });

    // Labels come first: setHelpFile uses label(hvlHelp) for the window title, and fillContents
    // uses label(hvlTopic) for untitled topics.
    applyLabels();
    setHelpFile(file_);
}

// A non-empty text given through setLabels wins; an empty or missing one falls back to the
// translated default, and a code not listed gives an empty string.
QString HelpViewer::label(int which) const {
    const QString given = labels_.value(which);
    if (!given.isEmpty())
        return given;
    switch (which) {
    case hvlContents:
        return tr("&Contents");
    case hvlSearch:
        return tr("&Search");
    case hvlBack:
        return tr("&Back");
    case hvlContentsTab:
        return tr("Contents");
    case hvlSearchTab:
        return tr("Search");
    case hvlSearchPrompt:
        return tr("Type the first letters of the word you are looking for:");
    case hvlHelp:
        return tr("Help");
    case hvlTopicNotFoundTitle:
        return tr("Topic not found");
    case hvlTopicNotFound:
        // %1 is the file's path and %2 the topic number, both filled in by render.
        return tr("The help file \"%1\" has no topic %2.");
    case hvlTopic:
        return tr("Topic %1");
    default:
        return {};
    }
}

void HelpViewer::setLabels(const QMap<int, QString>& labels) {
    // An equal map returns at once, so asking again with the same texts rebuilds nothing.
    if (labels == labels_)
        return;
    labels_ = labels;
    applyLabels();
    // Every place that takes its text from label() is redone: toolbar and tabs, window title,
    // untitled topics in the contents list, the page on show, and the width.
    setWindowTitle(file_.title().isEmpty() ? label(hvlHelp) : file_.title());
    fillContents();
    // current_ is -1 after a failed showTopic, so a "not found" note on show is not redrawn here.
    if (current_ >= 0)
        render(file_.topic(current_), current_);
    fitWidthToText();
}

void HelpViewer::applyLabels() {
    toolBar_->setWindowTitle(label(hvlHelp));
    contentsAction_->setText(label(hvlContents));
    searchAction_->setText(label(hvlSearch));
    backAction_->setText(label(hvlBack));
    tabs_->setTabText(ContentsTab, label(hvlContentsTab));
    tabs_->setTabText(SearchTab, label(hvlSearchTab));
    searchPrompt_->setText(label(hvlSearchPrompt));
}

void HelpViewer::setHelpFile(HelpFile file) {
    // Resets navigation: Back history is emptied and current_ becomes -1; the browser keeps its
    // page until the next show call.
    file_ = std::move(file);
    contents_ = file_.contentsTopic();
    setWindowTitle(file_.title().isEmpty() ? label(hvlHelp) : file_.title());
    fillContents();
    // Search results are rebuilt for the new file from whatever the search field holds.
    fillSearch(searchEdit_->text());
    history_.clear();
    backAction_->setEnabled(false);
    current_ = -1;
    fitWidthToText();
}

void HelpViewer::fitWidthToText() {
    // Wide enough for the longest line of the file, so the author's lines need no scrolling,
    // within the screen.
    const QFontMetrics fm(browser_->font());
    int widest = 0;
    for (const HelpTopic& t : file_.topics())
        for (const QString& line : t.plainText().split(u'\n'))
            widest = std::max(widest, fm.horizontalAdvance(line));
    // Document margin and frame on both sides, room for a vertical scroll bar, plus 8 px of slack.
    const int chrome = 2 * int(browser_->document()->documentMargin()) + 2 * browser_->frameWidth() +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    // The pane's width counts only while it is shown; showTab calls this again when it first shows
    // the pane.
    int wanted = widest + chrome + (tabs_->isVisibleTo(this) ? tabs_->sizeHint().width() : 0);
    if (const QScreen* s = screen())
        wanted = std::min(wanted, s->availableGeometry().width() * 9 / 10);
    if (wanted > width())
        resize(wanted, height());
}

// One item per topic in file order; a topic without a title is listed through hvlTopic, e.g.
// "Topic 7".
void HelpViewer::fillContents() {
    contentsList_->clear();
    for (const HelpTopic& t : file_.topics()) {
        auto* item =
            new QListWidgetItem(t.title.isEmpty() ? label(hvlTopic).arg(t.number) : t.title, contentsList_);
        item->setData(kTopicRole, qlonglong(t.number));
    }
}

// Each hit becomes "keyword — title" pointing to its topic; the first row is selected so Return in
// the search field opens it.
void HelpViewer::fillSearch(const QString& key) {
    searchResults_->clear();
    for (const HelpKeywordHit& h : file_.findKeyword(key, true)) {
        auto* item =
            new QListWidgetItem(QStringLiteral("%1 \u2014 %2").arg(h.keyword, h.title), searchResults_);
        item->setData(kTopicRole, qlonglong(h.topic));
    }
    if (searchResults_->count() > 0)
        searchResults_->setCurrentRow(0);
}

// Only draws the page and changes no state; showTopic and setLabels both call it.
void HelpViewer::render(const HelpTopic* topic, long number) {
    if (topic) {
        browser_->setHtml(topicHtml(*topic));
    } else {
        browser_->setHtml(
            QStringLiteral("<h2>%1</h2><p>%2</p>")
                .arg(label(hvlTopicNotFoundTitle).toHtmlEscaped(),
                     label(hvlTopicNotFound).arg(file_.path()).arg(number).toHtmlEscaped()));
    }
}

bool HelpViewer::showTopic(long number) {
    // A missing topic still draws a note and emits topicShown, but sets current_ to -1 and leaves
    // the history and list selection untouched.
    const HelpTopic* t = file_.topic(number);
    render(t, number);
    current_ = t ? number : -1;
    if (t) {
        // Showing the topic already on top adds no Back step. Example: history [1, 4]; showing 4
        // leaves [1, 4], showing 2 gives [1, 4, 2].
        if (history_.isEmpty() || history_.last() != number)
            history_.append(number);
        for (int i = 0; i < contentsList_->count(); ++i) {
            if (contentsList_->item(i)->data(kTopicRole).toLongLong() == number)
                contentsList_->setCurrentRow(i);
        }
    }
    backAction_->setEnabled(canGoBack());
    emit topicShown(number);
    return t != nullptr;
}

void HelpViewer::showContents() {
    showTopic(contents_);
}

void HelpViewer::setContentsTopic(long n) {
    // A number the file has no topic for is ignored, so Contents keeps going to a topic that
    // exists.
    if (file_.topic(n))
        contents_ = n;
}

void HelpViewer::showTab(int tab) {
    // The first showing of the pane widens the window to make room for it.
    if (!tabs_->isVisibleTo(this)) {
        tabs_->show();
        fitWidthToText();
    }
    // Any value other than SearchTab selects the contents tab.
    tabs_->setCurrentIndex(tab == SearchTab ? SearchTab : ContentsTab);
}

int HelpViewer::search(const QString& key, bool whole) {
    // setText does not emit textEdited, so the results are filled explicitly on the next line.
    searchEdit_->setText(key);
    fillSearch(key);
    if (whole) {
        // With whole, the hits for the key (findKeyword with false) must all point to one topic;
        // then that topic is shown, the pane is left as it is, and the count of those hits is
        // returned.
        const QList<HelpKeywordHit> hits = file_.findKeyword(key, false);
        // Example: hits on topics [3, 3] show topic 3; hits on [3, 5], or no hits, fall through to
        // the search tab.
        bool oneTopic = !hits.isEmpty();
        for (const HelpKeywordHit& h : hits)
            oneTopic = oneTopic && h.topic == hits.first().topic;
        if (oneTopic) {
            showTopic(hits.first().topic);
            return int(hits.size());
        }
    }
    showTab(SearchTab);
    searchEdit_->setFocus();
    // If nothing has been shown yet, the contents topic fills the browser next to the search pane.
    if (current_ < 0)
        showContents();
    return searchResults_->count();
}

bool HelpViewer::back() {
    // The last history entry is the topic on show. Example: [1, 4, 2] drops 2, takes 4 leaving
    // [1], and showTopic(4) puts it back, giving [1, 4].
    if (!canGoBack())
        return false;
    history_.removeLast();
    const long n = history_.takeLast();
    showTopic(n);
    return true;
}

QString HelpViewer::currentTitle() const {
    // Empty when the file has no topic numbered current_, as after a failed show.
    const HelpTopic* t = file_.topic(current_);
    return t ? t->title : QString();
}

QString HelpViewer::currentText() const {
    const HelpTopic* t = file_.topic(current_);
    return t ? t->plainText() : QString();
}

// Only links of the form "topic:N" are followed; a path that is not a number is ignored.
void HelpViewer::openLink(const QUrl& url) {
    if (url.scheme() == QLatin1String("topic")) {
        bool ok = false;
        const long n = url.path().toLong(&ok);
        if (ok)
            showTopic(n);
    }
}

// A popup window drawn in the tooltip colours; the text is shown as plain text, so markup appears
// literally, and wraps at 360 px.
HelpPopup::HelpPopup(const QString& text, QWidget* parent) : QFrame(parent, Qt::Popup) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("helpPopup"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(text, this);
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setMaximumWidth(360);
    layout->addWidget(label_);
}

QString HelpPopup::text() const {
    return label_->text();
}

void HelpPopup::showNear(const QPoint& globalPos) {
    // The size is settled first so the clamping below uses the final width and height.
    adjustSize();
    QPoint p = globalPos + QPoint(8, 8);
    if (QScreen* screen = QApplication::screenAt(globalPos) ? QApplication::screenAt(globalPos)
                                                            : QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Keeps the popup on the screen under the point, 8 px below and right of it. Example:
        // available area x 0..1919, width 300, point x 1800 gives 1808, clamped to 1619; qMax pins
        // a popup wider than the screen to the left edge.
        p.setX(qBound(area.left(), p.x(), qMax(area.left(), area.right() - width())));
        p.setY(qBound(area.top(), p.y(), qMax(area.top(), area.bottom() - height())));
    }
    move(p);
    show();
}

void HelpPopup::mousePressEvent(QMouseEvent* event) {
    // Any mouse press delivered to the popup closes it.
    event->accept();
    close();
}

void HelpPopup::keyPressEvent(QKeyEvent* event) {
    // Esc closes the popup; every other key goes on to QFrame.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

// Parsed afresh on each call from a fixed text; the name "(help on help)" is what a "topic not
// found" note shows as the file's path.
HelpFile helpOnHelpFile() {
    static const QByteArray text = QByteArrayLiteral(
        "#TITLE How to Use Help\n"
        "#CONTENTS 1\n"
        "@topic 1 How to use Help\n"
        "#K help; using help; viewer\n"
        "The help window shows one topic at a time.\n"
        "\n"
        "Underlined words are links: click one to go to the topic it names.\n"
        "The buttons at the top of the window:\n"
        "  Contents  shows the list of all topics and the file's contents topic.\n"
        "  Search    lets you type the first letters of a keyword; pick a keyword to show its topic.\n"
        "  Back      returns to the topic you saw before.\n"
        "\n"
        "See also [[2|Pop-up help]].\n"
        "@topic 2 Pop-up help\n"
        "#K pop-up; popup\n"
        "Some windows show a short explanation in a small pop-up window when you ask for help on a\n"
        "control. Click anywhere or press Esc to close it.\n");
    return HelpFile::parse(text, QStringLiteral("(help on help)"));
}

} // namespace vb
