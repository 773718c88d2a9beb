#pragma once
// The Comments window: the block options, the comment text, "Pass to VB" and "Close". Every menu
// click makes a new, independent one.
#include "platform/core/ports.h"
#include "tallowick32/core/passing.h"

#include <QCheckBox>
#include <QList>
#include <QSizeF>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace host {
class HostInstance;
}

namespace tallowick {

// A check box that the user only sets and clears; the greyed state comes from the settings alone.
class StayCheckBox final : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override;
};

class frm_Selection final : public QWidget {
    Q_OBJECT
public:
    explicit frm_Selection(QWidget* parent = nullptr);
    ~frm_Selection() override;

    // Keeps the host instance and shows the window (not modal).
    void Chargement(host::HostInstance* VBInst);
    // Loads the options and the position from the settings store, each step on its own.
    void Chargement_Param();
    // Writes the six settings; says so and returns false when the store cannot be written.
    bool Sauvegarde_Param();
    // Builds the block from the fields and puts it on the clipboard; says so and returns false when
    // the clipboard cannot be written.
    bool Copy();
    vb::WindowHandle Pass_Possible();
    QString Extract_Name(const QString& P) const;

    // The check box value as the settings keep it: 0 clear, 1 set, 2 greyed.
    int stayValue() const;
    void setStayValue(int value);
    // The comment box's text with its line breaks as CR LF.
    QString commentText() const;
    const PassFields& passFields() const { return fields_; }

    // The Comments windows open now, oldest first; unloadAll closes them all (each saves).
    static QList<frm_Selection*> openWindows();
    static void unloadAll();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Pass_Comment();
    int twipsX() const;
    int twipsY() const;
    // The screen's size less the window's, in twips: the largest position that keeps the window
    // on the screen; half of it centres the window.
    QSizeF screenRoomTwips() const;
    void moveToTwips(double left, double top);

    host::HostInstance* Host_Instance = nullptr;
    PassFields fields_;
    bool unloaded_ = false;

    QLabel* label1_[4] = {};
    QLineEdit* txt_CR = nullptr;
    QLineEdit* txt_Blank = nullptr;
    QLineEdit* txt_Length = nullptr;
    StayCheckBox* opt_Stay = nullptr;
    QPlainTextEdit* txt_Comment = nullptr;
    QPushButton* cd_Pass = nullptr;  // cd_Command(2)
    QPushButton* cd_Close = nullptr; // cd_Command(1)
};

} // namespace tallowick
