#pragma once
// A form of the in-memory host written as the text of a form file: "VERSION 4.00", the form's
// and its controls' design properties in "Begin ... End" blocks, the attributes, then its code.
// Lines end with CR LF. A text property that holds line breaks is written as a Basic expression
// ("line" & vbCrLf & "line"), since a form file keeps such texts in a binary side file.
#include <QString>

namespace host {
class SimulatedFormTemplate;
}

namespace pendrel {

QString formFileText(const host::SimulatedFormTemplate& form);

} // namespace pendrel
