/*
 * Answers each port call from the test's queues and records the request. The message box falls
 * back to its default button's answer and the file dialog to a cancel. The fake clipboard raises
 * its errors while the fail counters last. ScriptedPorts installs all six doubles together and
 * restores the previous set when it is destroyed.
 */
#include "platform/testing/scripted_ports.h"

#include "platform/core/vberror.h"

#include <QFileInfo>

namespace vb::testing {

namespace {
// The answer of the default button for a button set, as the desktop gives when Enter is pressed.
int defaultAnswer(const MessageRequest& r) {
    // d is the default button's 0-based position: with vbYesNoCancel, d 1 gives vbNo and d 2 gives
    // vbCancel; a button set not listed answers vbOK.
    const int d = r.defaultButton();
    switch (r.buttons()) {
    case vbOKCancel:
        return d == 1 ? vbCancel : vbOK;
    case vbAbortRetryIgnore:
        return d == 0 ? vbAbort : d == 1 ? vbRetry : vbIgnore;
    case vbYesNoCancel:
        return d == 0 ? vbYes : d == 1 ? vbNo : vbCancel;
    case vbYesNo:
        return d == 1 ? vbNo : vbYes;
    case vbRetryCancel:
        return d == 1 ? vbCancel : vbRetry;
    default:
        return vbOK;
    }
}
} // namespace

int ScriptedMessageBox::show(const MessageRequest& request) {
    shown.append(request);
    if (!answers.empty()) {
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    return defaultAnswer(request);
}

void ScriptedFileDialog::choose(const QString& fullPath, int filterIndex) {
    FileDialogResult r;
    r.fileName = fullPath;
    r.fileTitle = QFileInfo(fullPath).fileName();
    r.filterIndex = filterIndex;
    answers.push_back(r);
}

void ScriptedFileDialog::cancel() {
    answers.push_back(std::nullopt);
}

FileDialogResult ScriptedFileDialog::show(const FileDialogRequest& request) {
    shown.append(request);
    std::optional<FileDialogResult> a;
    if (!answers.empty()) {
        a = answers.front();
        answers.pop_front();
    }
    // An empty queue or a queued cancel raises errCancel when cancelError is set; otherwise it
    // returns an empty result carrying the request's filter index and flags.
    if (!a) {
        if (request.cancelError)
            raise(errCancel);
        FileDialogResult empty;
        empty.filterIndex = request.filterIndex;
        empty.flags = request.flags;
        return empty;
    }
    // The request's flags are echoed back, since choose() cannot know them.
    a->flags = request.flags;
    return *a;
}

namespace {
// Uses up one queued failure per call, so failOpen 2 makes two opens raise and the third succeed.
void openOrFail(int& failOpen) {
    if (failOpen > 0) {
        --failOpen;
        raise(errClipboardOpen);
    }
}
} // namespace

QString FakeClipboard::text() {
    openOrFail(failOpen);
    return contents;
}

bool FakeClipboard::hasText() {
    openOrFail(failOpen);
    return !contents.isEmpty();
}

void FakeClipboard::setText(const QString& t) {
    openOrFail(failOpen);
    contents = t;
    history.append(t);
    if (changed)
        changed();
}

void FakeClipboard::clear() {
    if (failEmpty > 0) {
        --failEmpty;
        raise(errClipboardEmpty);
    }
    contents.clear();
    ++clears;
    if (changed)
        changed();
}

// Unlike setText, neither counts against failOpen nor enters history.
void FakeClipboard::externalSet(const QString& t) {
    contents = t;
    if (changed)
        changed();
}

ScriptedPorts::ScriptedPorts()
    : previous_(installPorts(Ports{&messageBox, &fileDialog, &clipboard, &help, &keys, &system})) {}

ScriptedPorts::~ScriptedPorts() {
    // Put back exactly what was there, members included.
    ports() = previous_;
}

} // namespace vb::testing
