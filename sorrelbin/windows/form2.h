#pragma once
// The file picker: opens a snippet (Get Code) or saves the clipboard's text as one (Save Code),
// with a description, a folder list, a drive list and a preview of a clicked file's description.
#include "platform/qt/suite_look.h"
#include "sorrelbin/core/snippets.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace sorrelbin {

// The folder list: the folders from the root down to the listed one, then its sub-folders.
// Double-click or Enter on an entry lists that folder.
class FolderList final : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);
    const QString& path() const { return path_; }
    // Lists `folder`; raises the run-time's file errors and keeps the old folder when it cannot
    // be read.
    void setPath(const QString& folder);
    // The folder an entry stands for.
    QString folderAt(int row) const;

signals:
    void changed();                                     // the listed folder changed
    void unreadable(const QString& folder, int number); // a chosen folder could not be read

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void open(int row);
    QString path_;
};

// The places to start from: the root, the home folder and the mounted volumes.
class DriveList final : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent = nullptr);
    QString drive() const;
    // Selects the entry whose folder holds `folder` (the longest match) without a change signal.
    void showDriveOf(const QString& folder);
    // Adds an entry (for places that appear later, and for tests).
    void addDrive(const QString& label, const QString& folder);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

class Form2 final : public QDialog {
    Q_OBJECT
public:
    Form2(Snippets& snippets, QWidget* parent = nullptr);

    // True once the picker was closed through its frame: the main window loads a fresh one.
    bool unloaded() const { return unloaded_; }
    // The names File1 lists, in order.
    QStringList fileNames() const;
    QString filePattern() const { return pattern_; }
    // Lists `folder` in Dir1 (as a double-click there would); false after the message when it
    // cannot be read.
    bool chooseFolder(const QString& folder);
    // Chooses the drive entry `index` (as the user would).
    void chooseDrive(int index);
    // Clicks and double-clicks on a file of File1.
    void clickFile(const QString& name);
    void doubleClickFile(const QString& name);

    // The controls, by their names.
    vb::ElidingLabel* Label1; // the folder's path
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QListWidget* File1;
    FolderList* Dir1;
    QComboBox* Combo1;
    DriveList* Drive1;
    QPushButton* Command3; // the action button
    QPushButton* Command2; // Cancel

public slots:
    void Command3_Click();
    void Command2_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Load();
    void Dir1_Change();
    void Drive1_Change(int index);
    void Combo1_Click(int index);
    void File1_Click(QListWidgetItem* item);
    void File1_DblClick(QListWidgetItem* item);
    void refreshFiles();
    void folderError(const QString& folder, int number);

    Snippets& s_;
    QString pattern_ = QStringLiteral("*.txt");
    bool unloaded_ = false;
};

} // namespace sorrelbin
