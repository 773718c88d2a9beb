#pragma once
// Generation of a finished About form in the host's open project: a new form with an icon, a
// column of labels (title, copyright, comment, optionally physical memory figures), an OK button,
// and event code from the catalogue (stored query "GenCode", application "WAB").
#include "shared/dbengine/dbengine.h"
#include "shared/host/helpers.h"
#include "shared/host/host.h"

#include <QString>

class QObject;

namespace pendrel {

// Option bits of the About wizard.
enum AboutOption : int {
    opt3D = 1,         // form Appearance 1 instead of 0
    optSystemInfo = 2, // six memory labels; code blocks 102/103 instead of 101/104
    optCentred = 4,    // code block 101 or 103 instead of 104 or 102
    optBoldTitle = 8,  // the title label is bold
    optPreview = 16,   // set only for the preview
};

int aboutOptionBits(bool threeD, bool systemInfo, bool centred, bool boldTitle);
// The second code block the options choose: "101" to "104".
QString aboutCodeBlock(int opt);

// The naming of the new form: "FrmApropos" and a suffix that starts as "A" and advances after
// every refused name (last letter to the next character code; then a trailing "Z" gets an "A").
QString nextAboutSuffix(const QString& suffix);
constexpr int kAboutNameTries = 10000;

// Adds the About form to vbinst's active project. `picIcn` is accepted and not used. `db` is the
// open catalogue, `paths` gives the temporary file. Errors after naming end the operation and
// leave the form as built so far; the naming gives up after kAboutNameTries refused names.
void ideMakeAboutfrm(host::HostInstance& vbinst, const QString& titre, const QString& auteur,
                     const QString& description, const QObject* picIcn, int opt, dbengine::Database& db,
                     host::PathHelper& paths);

// Lays out the About form in `frm` (steps after its naming): its properties, the icon, the labels
// and the OK button, sized as the host measures them.
void layAboutForm(host::HostFormTemplate& frm, const QString& titre, const QString& auteur,
                  const QString& description, int opt);

// Inserts code block IDCode of application IDApp into `frm` through a temporary file, which is
// deleted whatever happens.
void ideInsertCodeFromMDB(dbengine::Database& DB, const QString& IDApp, const QString& IDCode,
                          host::HostFormTemplate& frm, host::PathHelper& paths);

} // namespace pendrel
