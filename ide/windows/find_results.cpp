/*
 * Shows the matches of a project-wide search in a tool window: one row per match (component, line,
 * trimmed text) under a summary line. showMatches replaces the rows and keeps the match list, so
 * row n is matches_[n]. Activating a row or pressing Return on it emits matchChosen with the match
 * at that row. setCurrent only moves the highlight and scrolls to the row.
 */
#include "ide/windows/find_results.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace ide {

namespace {
// Return on a line chooses it, as a double-click does.
class ResultList final : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // Set by FindResults to turn a row into its match. While it is empty, Return gets the tree's
    // default handling.
    std::function<void(QTreeWidgetItem*)> chosen;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem() && chosen) {
            chosen(currentItem());
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }
};
} // namespace

// Qt::Tool makes the list a small window that belongs to its owner.
FindResults::FindResults(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("FindResults"));
    setWindowTitle(QStringLiteral("Find Results"));
    lblSummary_ = new QLabel(this);
    lblSummary_->setObjectName(QStringLiteral("lblSummary"));
    auto* list = new ResultList(this);
    lstResults_ = list;
    lstResults_->setObjectName(QStringLiteral("lstResults"));
    lstResults_->setColumnCount(3);
    lstResults_->setHeaderLabels(
        {QStringLiteral("Component"), QStringLiteral("Line"), QStringLiteral("Text")});
    lstResults_->setRootIsDecorated(false);
    lstResults_->setUniformRowHeights(true); // thousands of lines stay quick
    lstResults_->setAllColumnsShowFocus(true);
    lstResults_->header()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(lblSummary_);
    layout->addWidget(lstResults_, 1);
    resize(560, 220);

    list->chosen = [this](QTreeWidgetItem* item) {
        // indexOfTopLevelItem is -1 for an item that is not a top-level row, and the bounds check
        // keeps any row without a match from indexing matches_.
        const int index = lstResults_->indexOfTopLevelItem(item);
        if (index >= 0 && index < matches_.size())
            emit matchChosen(matches_[index]);
    };
    // Double-click and other activation use the same path as Return.
    connect(lstResults_, &QTreeWidget::itemActivated, this, [list](QTreeWidgetItem* item) {
        if (list->chosen)
            list->chosen(item);
    });
}

void FindResults::showMatches(const QString& what, const QList<ProjectMatch>& matches) {
    // Find Next walking a project lists the same matches again: the lines stay as they are.
    if (isVisible() && what == what_ && matches == matches_)
        return;
    what_ = what;
    matches_ = matches;
    lstResults_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(matches.size());
    QSet<QString> components;
    for (const ProjectMatch& m : matches) {
        // Only the displayed text is trimmed; matches_ keeps each line as found.
        auto* item = new QTreeWidgetItem({m.component, QString::number(m.line), m.lineText.trimmed()});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
        components.insert(m.component);
    }
    lstResults_->addTopLevelItems(items);
    lstResults_->resizeColumnToContents(0);
    lstResults_->resizeColumnToContents(1);
    // For example, three matches in two components reads: "x": 3 matches in 2 components.
    lblSummary_->setText(
        matches.isEmpty()
            ? QStringLiteral("\"%1\" was not found in the project.").arg(what)
            : QStringLiteral("\"%1\": %2 %3 in %4 %5")
                  .arg(what)
                  .arg(matches.size())
                  .arg(matches.size() == 1 ? QStringLiteral("match") : QStringLiteral("matches"))
                  .arg(components.size())
                  .arg(components.size() == 1 ? QStringLiteral("component") : QStringLiteral("components")));
    QWidget::show();
    raise();
}

void FindResults::setCurrent(int index) {
    // An index out of range gives no item and changes nothing.
    if (QTreeWidgetItem* item = lstResults_->topLevelItem(index)) {
        lstResults_->setCurrentItem(item);
        lstResults_->scrollToItem(item);
    }
}

QString FindResults::summary() const {
    return lblSummary_->text();
}

} // namespace ide
