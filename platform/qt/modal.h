#pragma once
// Showing a window modally goes through a port: the program runs the dialog's own event loop,
// a test installs a runner that plays the user's part and returns at once, so no test ever waits
// in a nested event loop.
class QDialog;

namespace vb {

class ModalPort {
public:
    virtual ~ModalPort() = default;
    // Shows `dialog` modally and returns its result (QDialog::Accepted, QDialog::Rejected or the
    // value given to QDialog::done).
    virtual int exec(QDialog* dialog) = 0;
};

// Shows `dialog` modally through the port in force (by default QDialog::exec).
int execModal(QDialog* dialog);

// Installs `port` (null puts back the default) and returns what was in force before (null when
// the default was).
ModalPort* installModalPort(ModalPort* port);
ModalPort* modalPort(); // the port in force, null for the default

} // namespace vb
