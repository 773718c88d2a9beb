#pragma once
// The Qt implementations of the ports, for the programs. Call installQtPorts() once the
// QApplication exists. Message boxes and file dialogs are shown through vb::execModal, so a test
// that installs a scripted modal runner can play the user's part in them.
#include "platform/core/ports.h"
#include "platform/qt/helpviewer.h"

#include <QFileDialog>
#include <QMap>
#include <QPointer>

class QCheckBox;
class QMessageBox;
class QWidget;

namespace vb {

// Installs the Qt ports and returns those in force before.
Ports installQtPorts();

// ---- Message box --------------------------------------------------------------------------
class QtMessageBox final : public MessageBoxPort {
public:
    int show(const MessageRequest& request) override;
};
// Builds the box for a request: buttons in the desktop's order for the style, the default button,
// the icon, the title ("" gives the application's name) and the modality.
QMessageBox* buildMessageBox(const MessageRequest& request, QWidget* parent = nullptr);
// The answer (a MsgBoxResult) of a box built by buildMessageBox after it closed; a box closed
// without a click answers as its Esc button would, else as its default button.
int messageBoxAnswer(const QMessageBox* box);

// ---- File dialog --------------------------------------------------------------------------
// The "description|pattern|..." filter as name filters for QFileDialog. Each entry reads
// "description (patterns)"; "*.*" means every file, and letters match without regard to case.
QStringList fileDialogNameFilters(const QString& filter);

// The file dialog for one request, with the checks the flags ask for made when the user accepts.
class VbFileDialog final : public QFileDialog {
    Q_OBJECT
public:
    explicit VbFileDialog(const FileDialogRequest& request, QWidget* parent = nullptr);
    const FileDialogRequest& request() const { return request_; }
    // The file accepted (full path), after the default extension; empty until accepted.
    QString chosenFile() const { return chosen_; }
    // The filter the user picked, 1-based.
    int chosenFilterIndex() const;
    bool readOnlyChecked() const;

public slots:
    void accept() override;

private:
    FileDialogRequest request_;
    QStringList filters_;
    QString chosen_;
    QCheckBox* readOnly_ = nullptr;
};

class QtFileDialog final : public FileDialogPort {
public:
    FileDialogResult show(const FileDialogRequest& request) override;
};

// ---- Clipboard ------------------------------------------------------------------------------
// Reads and writes the desktop clipboard. A program that watches the clipboard should follow
// setChangedCallback (QClipboard::dataChanged) and poll text() only sparingly, backing off after a
// slow read: on X11 a read waits for the owning program, which can take seconds when it is busy
// or just ending.
class QtClipboard final : public ClipboardPort {
public:
    QString text() override;
    bool hasText() override;
    void setText(const QString& text) override;
    void clear() override;
    void setChangedCallback(std::function<void()> callback) override;

private:
    std::function<void()> changed_;
    bool connected_ = false;
};

// ---- Help engine ----------------------------------------------------------------------------
class QtHelp final : public HelpPort {
public:
    bool winHelp(const HelpRequest& request) override;
    // The open viewer of a help file (the name as given to winHelp), or null.
    HelpViewer* viewerFor(const QString& file) const;
    HelpPopup* popup() const { return popup_; }
    QList<HelpViewer*> viewers() const;

private:
    HelpViewer* openViewer(const QString& file);
    bool showPopup(const QString& file, long topic);

    QMap<QString, QPointer<HelpViewer>> viewers_; // by resolved path
    QPointer<HelpViewer> helpOnHelp_;
    QPointer<HelpPopup> popup_;
};

// ---- Keystrokes -----------------------------------------------------------------------------
// Posts the keys to whatever widget has the focus when each key is delivered (so "{TAB}x" types
// the x into the next control); with `wait` it returns once all are delivered.
class QtKeySender final : public KeySenderPort {
public:
    void sendKeys(const QString& keys, bool wait) override;
};

// ---- Small desktop services ---------------------------------------------------------------
class QtSystem final : public SystemPort {
public:
    void beep() override;
    void setMousePointer(int pointer) override;
    int mousePointer() const override { return pointer_; }
    int screenWidthTwips() const override;
    int screenHeightTwips() const override;
    // Closes the windows (their close handlers run), flushes the output and ends the process.
    void endProgram(int exitCode) override;

private:
    int pointer_ = vbDefault;
    bool overridden_ = false;
};

} // namespace vb
