#include "sorrelbin/core/watcher.h"

#include "platform/core/ports.h"
#include "platform/core/vberror.h"

#include <QElapsedTimer>
#include <algorithm>

namespace sorrelbin {

bool ClipboardWatch::shouldRead(bool tick) {
    if (!tick)
        return pending_;
    // A signalled read within the last second stands for this tick's.
    const bool signalledRead = readSinceTick_;
    readSinceTick_ = false;
    if (pending_)
        return true;
    if (signalledRead)
        return false;
    if (skip_ > 0) {
        --skip_;
        return false;
    }
    return true;
}

void ClipboardWatch::readDone(bool tick, bool ok, qint64 elapsedMs) {
    // A failed read is tried again at the next tick.
    pending_ = !ok;
    if (!tick)
        readSinceTick_ = true;
    skip_ =
        elapsedMs < kSlowReadMs ? 0 : int(std::min<qint64>(elapsedMs / kMsPerSkippedTick, kMaxSkippedTicks));
}

bool ClipboardWatch::look(bool tick) {
    if (!shouldRead(tick))
        return false;
    QElapsedTimer took;
    took.start();
    try {
        text_ = vb::ClipboardGetText();
    } catch (const vb::VbError&) {
        readDone(tick, false, took.elapsed());
        throw;
    }
    readDone(tick, true, took.elapsed());
    return true;
}

} // namespace sorrelbin
