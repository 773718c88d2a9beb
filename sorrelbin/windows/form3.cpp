/*
 * Builds the fixed-size about box: a bold dark-red serif title, a quoted tagline, a sunken rule,
 * the version line, a two-line note on how snippets are kept, and an OK button that accepts the
 * dialog. Positions and sizes are given in twips and converted by the helpers of twips.h.
 */
#include "sorrelbin/windows/form3.h"

#include "sorrelbin/windows/twips.h"

#include <QFrame>

namespace sorrelbin {

Form3::Form3(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("About Sorrelbin"));
    // No control box: the OK button is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // At 15 twips per pixel this is 290 x 318 pixels.
    setFixedSize(pxX(4350), pxY(4770));

    Label8 = new QLabel(QStringLiteral("Sorrelbin"), this);
    Label8->setObjectName(QStringLiteral("Label8"));
    QFont title(QStringLiteral("Times New Roman"), 18, QFont::Bold);
    Label8->setFont(title);
    Label8->setStyleSheet(QStringLiteral("color: #800000;"));
    // placeAt sizes the label to its text before moving it, so its width follows the font chosen
    // above.
    placeAt(Label8, 1080, 120);

    Label1 = new QLabel(QStringLiteral("\"The code libriarian for Windows programmers.\""), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: #0000FF;"));
    Label1->setAlignment(Qt::AlignHCenter);
    placeAt(Label1, 450, 600);

    auto* rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Line1"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    place(rule, 240, 960, 3780, 30);

    Label2 = new QLabel(QStringLiteral("Sorrelbin version 1.0 (32-bit) for Windows 95"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignHCenter);
    placeAt(Label2, 420, 1080);

    auto* note =
        new QLabel(QStringLiteral("Snippets are kept as plain text files,\none snippet per file."), this);
    note->setObjectName(QStringLiteral("Label3"));
    note->setAlignment(Qt::AlignHCenter);
    // Same twip-to-pixel conversion as place(), with an explicit height for the two lines.
    note->setGeometry(pxX(240), pxY(1800), pxX(3780), pxY(600));

    Command1 = new QPushButton(QStringLiteral("&OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    place(Command1, 1080, 4200, 975, 375);
    // Enter presses OK.
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

} // namespace sorrelbin
