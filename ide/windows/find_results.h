#pragma once
// The results of a search across the project, a tool window of the host: one line per match
// (component, line, the line's text). Choosing a line (double-click or Return) asks for that
// component's code window with the match selected; the window itself opens nothing.
#include "ide/core/find.h"

#include <QWidget>

class QLabel;
class QTreeWidget;

namespace ide {

class FindResults final : public QWidget {
    Q_OBJECT
public:
    explicit FindResults(QWidget* owner);

    // Lists `matches` of the search for `what`.
    void showMatches(const QString& what, const QList<ProjectMatch>& matches);
    // Marks the line of this match as the current one (Find Next walking the list).
    void setCurrent(int index);
    QTreeWidget* list() const { return lstResults_; }
    QString summary() const;

signals:
    void matchChosen(const ide::ProjectMatch& match);

private:
    QLabel* lblSummary_;
    QTreeWidget* lstResults_;
    QString what_;
    QList<ProjectMatch> matches_;
};

} // namespace ide
