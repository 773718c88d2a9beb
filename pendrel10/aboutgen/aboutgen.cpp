/*
 * Builds the About form in the host's active project. ideMakeAboutfrm asks the project for a new
 * form template, names it through nameForm, lays it out through layAboutForm, then inserts two
 * code blocks from the catalogue through ideInsertCodeFromMDB. The option bits from
 * aboutOptionBits steer the layout (3D appearance, bold title, the extra label rows) and, through
 * aboutCodeBlock, the choice of the second block; block "100" is always inserted first. Layout
 * sizes are read back from the host after each label is placed, so the form grows to fit what the
 * host measures. Code reaches the form through a temporary file that is removed when insertion
 * ends.
 */
#include "pendrel10/aboutgen/aboutgen.h"

#include "pendrel10/core/strings.h"
#include "platform/core/textfile.h"
#include "platform/core/vberror.h"

#include <QDate>
#include <QFile>

namespace pendrel {

// Combines the four flags into option bits; for example 3D and a bold title give 1 | 8 = 9.
// optPreview is never set here.
int aboutOptionBits(bool threeD, bool systemInfo, bool centred, bool boldTitle) {
    return (threeD ? opt3D : 0) | (systemInfo ? optSystemInfo : 0) | (centred ? optCentred : 0) |
           (boldTitle ? optBoldTitle : 0);
}

// Only two bits decide the block: system info and centred give "103", system info alone "102",
// centred alone "101", neither "104". The 3D and bold bits play no part.
QString aboutCodeBlock(int opt) {
    const bool info = opt & optSystemInfo;
    const bool centred = opt & optCentred;
    if (info)
        return centred ? QStringLiteral("103") : QStringLiteral("102");
    return centred ? QStringLiteral("101") : QStringLiteral("104");
}

// Raises the last character by one code point and appends "A" when that lands on "Z": empty gives
// "A", "A" gives "B", "Y" gives "ZA", and "ZY" gives "ZZA". Only the last character changes, so
// earlier "Z"s stay.
QString nextAboutSuffix(const QString& suffix) {
    QString s = suffix;
    if (s.isEmpty())
        return QStringLiteral("A");
    s.back() = QChar(s.back().unicode() + 1);
    if (s.endsWith(u'Z'))
        s += u'A';
    return s;
}

namespace {

// Reads a property as the host reports it; a value that does not convert reads as 0 through toInt.
int intProperty(const host::HostFormTemplate& f, const char* name) {
    return f.Property(QString::fromLatin1(name)).toInt();
}
int intProperty(const host::HostControlTemplate& c, const char* name) {
    return c.Property(QString::fromLatin1(name)).toInt();
}

// Names the new form; every refusal of the host is absorbed and the next suffix tried.
void nameForm(host::HostFormTemplate& frm) {
    // Each refused name costs one try, so at most kAboutNameTries names, from "FrmAproposA"
    // onward, are offered before giving up.
    QString suffix = QStringLiteral("A");
    QString lastRefusal;
    for (int tries = 0; tries < kAboutNameTries; ++tries) {
        // Only VbError and std::exception refusals are absorbed; any other exception leaves the
        // loop and reaches the caller.
        try {
            frm.SetProperty(QStringLiteral("Name"), QString(QStringLiteral("FrmApropos") + suffix));
            return;
        } catch (const vb::VbError& e) {
            lastRefusal = e.description();
        } catch (const std::exception& e) {
            lastRefusal = QString::fromLocal8Bit(e.what());
        }
        suffix = nextAboutSuffix(suffix);
    }
    // The error carries the host's last refusal text, so the caller sees why the final name
    // failed.
    throw vb::VbError(
        vb::errInvalidPropertyValue,
        QStringLiteral("No name could be given to the About form after %1 tries (last refusal: %2)")
            .arg(kAboutNameTries)
            .arg(lastRefusal));
}

// Removes a file if it is there; a failure to remove is not worth hiding the real outcome.
class TempFileGuard {
public:
    explicit TempFileGuard(QString path) : path_(std::move(path)) {}
    // Removal sits in the destructor, so the file goes on a normal exit and when an exception
    // unwinds the scope; an empty path is left alone.
    ~TempFileGuard() {
        if (!path_.isEmpty() && QFile::exists(path_))
            QFile::remove(path_);
    }
    // Copying is deleted so only one guard holds the path and the file is removed once.
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

private:
    QString path_;
};

} // namespace

// Runs the stored query "GenCode" with the application and block identifiers as its App and Param
// parameters, and writes the first column of each row as one line of the temporary file.
void ideInsertCodeFromMDB(dbengine::Database& DB, const QString& IDApp, const QString& IDCode,
                          host::HostFormTemplate& frm, host::PathHelper& paths) {
    auto qd = DB.QueryDefs(QStringLiteral("GenCode"));
    qd->Parameters(QStringLiteral("App")).Value = IDApp;
    qd->Parameters(QStringLiteral("Param")).Value = IDCode;
    auto rs = qd->OpenRecordset();
    {
        const QString path = paths.TempFilePath();
        // The guard is declared before the writer, so the writer is destroyed first and its file
        // is closed before the guard removes it, including when an exception leaves this block.
        TempFileGuard guard(path);
        vb::LineWriter out(path);
        while (!rs->Eof()) {
            out.writeLine(rs->Fields(0).Value.toString());
            rs->MoveNext();
        }
        // The writer is closed before InsertFile so every written line is on disk when the host
        // reads the file.
        out.close();
        frm.InsertFile(path);
    }
    // The recordset and query are closed only after the temporary file has been removed at the end
    // of the block above.
    rs->Close();
    qd->Close();
}

// The order is fixed: the form must exist and be named before layout, and block "100" is inserted
// before the block the options choose.
void ideMakeAboutfrm(host::HostInstance& vbinst, const QString& titre, const QString& auteur,
                     const QString& description, const QObject* picIcn, int opt, dbengine::Database& db,
                     host::PathHelper& paths) {
    (void)picIcn;
    host::HostFormTemplate* frm = vbinst.ActiveProject()->AddFormTemplate();
    // A null template from the host is reported as object not set before anything else is touched.
    if (!frm)
        throw vb::VbError(vb::errObjectNotSet);
    nameForm(*frm);
    layAboutForm(*frm, titre, auteur, description, opt);
    ideInsertCodeFromMDB(db, QStringLiteral("WAB"), QStringLiteral("100"), *frm, paths);
    ideInsertCodeFromMDB(db, QStringLiteral("WAB"), aboutCodeBlock(opt), *frm, paths);
}

void layAboutForm(host::HostFormTemplate& form, const QString& titre, const QString& auteur,
                  const QString& description, int opt) {
    host::HostFormTemplate* frm = &form;
    // Appearance is 1 with the 3D bit, else 0. Height and Width set here are only starting values;
    // the label loop and the final height step change them.
    frm->SetProperty(QStringLiteral("Appearance"), (opt & opt3D) ? 1 : 0);
    frm->SetProperty(QStringLiteral("Caption"), LoadResString(101));
    frm->SetProperty(QStringLiteral("BorderStyle"), 3);
    frm->SetProperty(QStringLiteral("ControlBox"), true);
    frm->SetProperty(QStringLiteral("MaxButton"), false);
    frm->SetProperty(QStringLiteral("MinButton"), false);
    frm->SetProperty(QStringLiteral("Height"), 2280);
    frm->SetProperty(QStringLiteral("Width"), 4425);
    frm->SetProperty(QStringLiteral("top"), 1000);
    frm->SetProperty(QStringLiteral("left"), 1000);

    // The icon image is a fixed 515 square at 240, 240; the labels start to its right at left 960.
    host::HostControlTemplates* controls = frm->ControlTemplates();
    host::HostControlTemplate* icon = controls->Add(QStringLiteral("Image"));
    icon->SetProperty(QStringLiteral("Height"), 515);
    icon->SetProperty(QStringLiteral("left"), 240);
    icon->SetProperty(QStringLiteral("top"), 240);
    icon->SetProperty(QStringLiteral("Width"), 515);
    icon->SetProperty(QStringLiteral("Name"), QStringLiteral("picIcon"));

    // nextTop is the top for the next label, and each label advances it by its own measured height
    // plus 45. Without system info labels 0 to 2 are made, with it labels 0 to 8.
    int nextTop = 180;
    const int lastLabel = (opt & optSystemInfo) ? 8 : 2;
    for (int i = 0; i <= lastLabel; ++i) {
        host::HostControlTemplate* lbl = controls->Add(QStringLiteral("Label"));
        // All labels share the name "lbltxt" and differ only by Index, forming one control array.
        lbl->SetProperty(QStringLiteral("Name"), QStringLiteral("lbltxt"));
        lbl->SetProperty(QStringLiteral("BackStyle"), 0);
        lbl->SetProperty(QStringLiteral("Index"), i);
        lbl->SetProperty(QStringLiteral("top"), nextTop);
        lbl->SetProperty(QStringLiteral("left"), 960);
        lbl->SetProperty(QStringLiteral("AutoSize"), true);
        switch (i) {
        case 0:
            lbl->SetProperty(QStringLiteral("Caption"), titre);
            lbl->SetProperty(QStringLiteral("Font.Bold"), (opt & optBoldTitle) != 0);
            break;
        case 1:
            lbl->SetProperty(QStringLiteral("Caption"), QStringLiteral("Copyright © ") +
                                                            QString::number(QDate::currentDate().year()) +
                                                            u' ' + auteur);
            nextTop += 120;
            break;
        case 2:
            lbl->SetProperty(QStringLiteral("Caption"),
                             LoadResString(122) + QStringLiteral("\r\n") + description);
            nextTop += 480;
            break;
        default:
            lbl->SetProperty(QStringLiteral("AutoSize"), false);
            lbl->SetProperty(QStringLiteral("Width"), 2000);
            lbl->SetProperty(QStringLiteral("left"), 960);
            lbl->SetProperty(QStringLiteral("Alignment"), 1);
            lbl->SetProperty(QStringLiteral("Font.Bold"), true);
            if (i == 3) {
                lbl->SetProperty(QStringLiteral("Caption"), LoadResString(124));
                lbl->SetProperty(QStringLiteral("Font.Underline"), true);
            } else if (i == 5 || i == 7) {
                // Labels 3, 5 and 7 are the bold headings with their own resource texts; labels 4,
                // 6 and 8 fall to the value branch below.
                lbl->SetProperty(QStringLiteral("Caption"), LoadResString(i == 5 ? 125 : 126));
            } else {
                // A value label, on the row of the label before it; the code fills it.
                nextTop = nextTop - 45 - intProperty(*lbl, "Height");
                lbl->SetProperty(QStringLiteral("Caption"), QString());
                // The step back puts the value label on the previous row: after label 3 nextTop is
                // top3 + h3 + 45, so this gives top3 + h3 - h, which equals top3 when both are h
                // high; the loop's last step then sets nextTop to top3 + h + 45 again.
                lbl->SetProperty(QStringLiteral("top"), nextTop);
                lbl->SetProperty(QStringLiteral("Width"), 1200);
                lbl->SetProperty(QStringLiteral("left"), 3050);
                lbl->SetProperty(QStringLiteral("Alignment"), 0);
                lbl->SetProperty(QStringLiteral("Font.Bold"), false);
            }
            break;
        }
        // A label whose right edge passes ScaleWidth widens the form to that edge plus 180; a
        // value label at 3050 with width 1200 ends at 4250, so the Width becomes 4430 if
        // ScaleWidth is smaller.
        const int right = intProperty(*lbl, "left") + intProperty(*lbl, "Width");
        if (right > intProperty(*frm, "ScaleWidth"))
            frm->SetProperty(QStringLiteral("Width"), right + 180);
        nextTop = intProperty(*lbl, "Height") + nextTop + 45;
    }

    // The Height becomes the last label's bottom plus 45, plus the current gap between Height and
    // ScaleHeight so the inner area holds the content, plus 520 for the OK button row.
    frm->SetProperty(QStringLiteral("Height"),
                     nextTop + (intProperty(*frm, "Height") - intProperty(*frm, "ScaleHeight")) + 520);

    host::HostControlTemplate* ok = controls->Add(QStringLiteral("CommandButton"));
    ok->SetProperty(QStringLiteral("Name"), QStringLiteral("cmdOk"));
    ok->SetProperty(QStringLiteral("Default"), true);
    ok->SetProperty(QStringLiteral("Caption"), QStringLiteral("OK"));
    ok->SetProperty(QStringLiteral("Height"), 375);
    ok->SetProperty(QStringLiteral("Width"), 1035);
    // The button is anchored 90 in from the bottom right of the inner area, read after the final
    // resize, so it sits below the last label.
    ok->SetProperty(QStringLiteral("top"),
                    intProperty(*frm, "ScaleHeight") - intProperty(*ok, "Height") - 90);
    ok->SetProperty(QStringLiteral("left"), intProperty(*frm, "ScaleWidth") - intProperty(*ok, "Width") - 90);
}

} // namespace pendrel
