#pragma once
// Re-arranges four windows of the host over the work area: the main window across the top at
// full width, the left tool window under it, and two windows stacked in the right-hand quarter.
#include "shared/host/helpers.h"
#include "shared/host/windows.h"

namespace pendrel {

void RearrangeWindows(host::HostWindows& windows, host::IdeHelper& ide);

} // namespace pendrel
