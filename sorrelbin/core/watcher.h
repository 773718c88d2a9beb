#pragma once
// The clipboard watcher's reading: when the clipboard is read, and what it held at the last read.
// A change signal reads at once. The one-second tick reads as well, so that a desktop that never
// signals is still followed within a second; it leaves out the read right after a signalled one,
// and it reads less often after a slow read: a read waits for the program that owns the
// clipboard, and the window must stay responsive while that program is busy.
#include <QString>
#include <QtGlobal>

namespace sorrelbin {

class ClipboardWatch {
public:
    // The clipboard changed (its change signal): the next look reads.
    void changed() { pending_ = true; }

    // One look: `tick` for the one-second tick, false for the look that follows a change signal.
    // Returns true when it read the clipboard; text() then holds what it read. Raises the
    // clipboard's error (521) when it cannot be read; the next tick tries again.
    bool look(bool tick);
    const QString& text() const { return text_; }

    // The decisions, apart from the reading (look calls them).
    bool shouldRead(bool tick);
    void readDone(bool tick, bool ok, qint64 elapsedMs);

    // After a read that took kSlowReadMs or more, the tick leaves out one read for every
    // kMsPerSkippedTick milliseconds it took (at most ten minutes' worth), so that reading on the
    // tick takes about 1 % of the time at most, however slow the clipboard is.
    static constexpr qint64 kSlowReadMs = 10;
    static constexpr qint64 kMsPerSkippedTick = 2;
    static constexpr int kMaxSkippedTicks = 600;

private:
    QString text_;
    bool pending_ = true;        // the first look reads
    bool readSinceTick_ = false; // a signalled read came after the last tick
    int skip_ = 0;               // ticks that pass before a tick reads on its own again
};

} // namespace sorrelbin
