/*
 * Drives the browser's Open and Copy commands through the ports: the file dialog and the
 * clipboard, each failure ending in a message box.
 */
#include "fern32/core/commands.h"

#include "platform/core/ports.h"

namespace fern {

bool OpenCommand(ProcedureParser& parser) {
    QString chosen;
    try {
        vb::FileDialogRequest request;
        request.kind = vb::FileDialogRequest::Open;
        request.filter = QString::fromLatin1(kOpenFilter);
        request.filterIndex = 1;
        request.title = QString::fromLatin1(kOpenTitle);
        request.fileName = QString();
        request.flags = vb::cdlOFNHideReadOnly;
        // A cancel then raises errCancel, which the catch tells apart from real failures.
        request.cancelError = true;
        chosen = vb::ports().fileDialog->show(request).fileName;
    } catch (const vb::VbError& e) {
        // Unlike ShowErrorBox, this box comes without a beep.
        if (e.number() != vb::errCancel)
            vb::MsgBox(e.description(), vb::vbOKOnly | vb::vbCritical, QString::fromLatin1(kAppTitle));
        return false;
    }
    // Outside the try: read errors go to the parser's own handler.
    parser.OpenSourceFile(chosen);
    return true;
}

void CopyCommand(const QString& paneText) {
    try {
        vb::ClipboardClear();
        vb::ClipboardSetText(paneText);
        vb::MsgBox(QString::fromLatin1(kCopiedMessage), vb::vbOKOnly | vb::vbInformation | vb::vbSystemModal,
                   QString::fromLatin1(kAppTitle));
    } catch (const vb::VbError& e) {
        ShowErrorBox(e);
    }
}

} // namespace fern
