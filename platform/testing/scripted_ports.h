#pragma once
// Scripted doubles of every port, for tests. Construct a ScriptedPorts in a test: it installs its
// doubles for its lifetime and puts back what was there when it goes. Each double records what
// the code under test asked for and answers from a queue the test fills.
#include "platform/core/ports.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

namespace vb::testing {

class ScriptedMessageBox final : public MessageBoxPort {
public:
    int show(const MessageRequest& request) override;
    // Answers given in order; when the queue is empty the default button's answer is given.
    void answer(int result) { answers.push_back(result); }
    std::deque<int> answers;
    QList<MessageRequest> shown;
};

class ScriptedFileDialog final : public FileDialogPort {
public:
    FileDialogResult show(const FileDialogRequest& request) override;
    // Queue a chosen full path, or a cancel. With the queue empty the dialog is cancelled.
    void choose(const QString& fullPath, int filterIndex = 1);
    void cancel();
    std::deque<std::optional<FileDialogResult>> answers;
    QList<FileDialogRequest> shown;
};

class FakeClipboard final : public ClipboardPort {
public:
    QString text() override;
    bool hasText() override;
    void setText(const QString& text) override;
    void clear() override;
    void setChangedCallback(std::function<void()> callback) override { changed = std::move(callback); }
    // Simulates another program changing the clipboard (runs the change callback).
    void externalSet(const QString& text);
    QString contents;
    int failOpen = 0;  // the next n opens (text/setText/hasText) raise 521
    int failEmpty = 0; // the next n clears raise 520
    QStringList history; // every text set, in order
    int clears = 0;
    std::function<void()> changed;
};

class RecordingHelp final : public HelpPort {
public:
    bool winHelp(const HelpRequest& request) override {
        calls.append(request);
        return true;
    }
    QList<HelpRequest> calls;
};

class RecordingKeys final : public KeySenderPort {
public:
    void sendKeys(const QString& keys, bool wait) override {
        sent.append(keys);
        waited.append(wait);
    }
    QStringList sent;
    QList<bool> waited;
};

class FakeSystem final : public SystemPort {
public:
    void beep() override { ++beeps; }
    void setMousePointer(int pointer) override {
        pointer_ = pointer;
        pointerHistory.append(pointer);
    }
    int mousePointer() const override { return pointer_; }
    int screenWidthTwips() const override { return screenWidth; }
    int screenHeightTwips() const override { return screenHeight; }
    // Records the end; EndProgram() then throws ProgramEnded.
    void endProgram(int exitCode) override {
        ended = true;
        endCode = exitCode;
    }
    int beeps = 0;
    QList<int> pointerHistory;
    int screenWidth = 1024 * 15;
    int screenHeight = 768 * 15;
    bool ended = false;
    int endCode = 0;

private:
    int pointer_ = 0;
};

// All the doubles, installed for the object's lifetime.
class ScriptedPorts {
public:
    ScriptedPorts();
    ~ScriptedPorts();
    ScriptedPorts(const ScriptedPorts&) = delete;
    ScriptedPorts& operator=(const ScriptedPorts&) = delete;

    ScriptedMessageBox messageBox;
    ScriptedFileDialog fileDialog;
    FakeClipboard clipboard;
    RecordingHelp help;
    RecordingKeys keys;
    FakeSystem system;

private:
    Ports previous_;
};

} // namespace vb::testing
