/*
 * Keeps the installed ModalPort in a function-local static; execModal sends each dialog through it
 * when one is set, otherwise runs QDialog::exec.
 */
#include "platform/qt/modal.h"

#include <QDialog>

namespace vb {

namespace {
ModalPort*& current() {
    static ModalPort* port = nullptr;
    return port;
}
} // namespace

int execModal(QDialog* dialog) {
    if (!dialog)
        return QDialog::Rejected;
    if (ModalPort* port = current())
        return port->exec(dialog);
    return dialog->exec();
}

ModalPort* installModalPort(ModalPort* port) {
    ModalPort* old = current();
    current() = port;
    return old;
}

ModalPort* modalPort() {
    return current();
}

} // namespace vb
