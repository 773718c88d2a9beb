#pragma once
// The windows of scriv1. Each is named as the program names it, with child widgets named after
// their controls; handlers are a line or two that call the Session's commands. One header per
// window; this one brings them all.
#include "scriv1/shell/windows/frmAbout.h"
#include "scriv1/shell/windows/frmClipboard.h"
#include "scriv1/shell/windows/frmDisclaimer.h"
#include "scriv1/shell/windows/frmMain.h"
#include "scriv1/shell/windows/frmPreview.h"
#include "scriv1/shell/windows/frmStore.h"
#include "scriv1/shell/windows/widgets.h"
#include "scriv1/shell/windows/windows.h"
