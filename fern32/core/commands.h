#pragma once
// The browser window's commands, free of widgets so that tests drive them with scripted ports.
#include "fern32/core/parser.h"

#include <QString>

namespace fern {

inline constexpr const char* kOpenFilter =
    "VB Files (*.frm;*.bas;*.cls)|*.frm; *.bas; *.cls|All Files (*.*)|*.*";
inline constexpr const char* kOpenTitle = "Open VB file";
inline constexpr const char* kCopiedMessage =
    "The selected procedure has been placed in the clipboard. Paste it in the desired place in your project.";

// Asks for a source file and opens it in `parser`. Cancelling does nothing; any other failure of
// the dialog shows its description (no beep). Returns true when a file was chosen (whether or not
// it could then be read: the parser reports that itself).
bool OpenCommand(ProcedureParser& parser);

// Puts `paneText` (edits included, also the empty text) on the emptied clipboard and says so.
void CopyCommand(const QString& paneText);

} // namespace fern
