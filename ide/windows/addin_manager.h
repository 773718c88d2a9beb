#pragma once
// The Add-In Manager: the add-ins that VB.INI offers, each with its description and a check box.
// OK connects the newly checked and disconnects the unchecked; the rest is the hosting's.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace ide {

class AddInHosting;

class AddInManagerDialog final : public QDialog {
    Q_OBJECT
public:
    AddInManagerDialog(AddInHosting* hosting, QWidget* parent);
    QListWidget* list() const { return lstAddIns_; }
    // The row of an add-in by its ProgID, or -1.
    int rowOf(const QString& progId) const;

public slots:
    void accept() override;

private:
    AddInHosting* hosting_;
    QListWidget* lstAddIns_ = nullptr;
    QLabel* lblDescription_ = nullptr;
};

} // namespace ide
