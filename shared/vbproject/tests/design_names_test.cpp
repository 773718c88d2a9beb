// Names and values that come through the binding reach the form file as property lines of their
// own: a name that is no identifier is refused, a value is written so that it stays on its line.
#include "shared/vbproject/designprops.h"
#include "shared/vbproject/project.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace vbproject;

namespace {

// A name which, written raw, would close the control's block with End and add an Attribute line
// and a Sub on lines of their own; the trailing quote would start a comment on whatever followed.
const QString kInjection =
    QStringLiteral("Caption\r\nEnd\r\nAttribute VB_Name = \"Injected\"\r\nSub Injected()\r\nEnd Sub\r\n'");

// Runs the call and returns the number of the VbError it throws, or 0 when it throws none; any
// other exception passes through to the test.
int errorNumber(const std::function<void()>& call) {
    try {
        call();
    } catch (const vb::VbError& e) {
        return e.number();
    }
    return 0;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as "<missing>", so a failing comparison shows the cause
    // instead of an empty text.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(DesignNames, NamesThatAreNoIdentifiersAreRefusedWith380) {
    Project project;
    Designer* form = project.addForm();
    host::HostControlTemplate* label = form->ControlTemplates()->Add(QStringLiteral("Label"));
    // Values are covered as well as names: the value of Name becomes a control name, and the keys
    // of a Font map become member names.
    struct Case {
        const char* what;
        QString name;
        QVariant value;
    } refused[] = {
        {"the injected name", kInjection, QStringLiteral("x")},
        {"an empty name", QString(), QStringLiteral("x")},
        {"a name ending in a line feed", QStringLiteral("Caption\n"), QStringLiteral("x")},
        {"a name with an equals sign", QStringLiteral("Caption = \"y\" '"), QStringLiteral("x")},
        {"a blank inside", QStringLiteral("Back Color"), 1},
        {"a digit first", QStringLiteral("1Caption"), QStringLiteral("x")},
        {"an empty font member", QStringLiteral("Font."), true},
        {"a font member with a line break", QStringLiteral("Font.Bold\r\nEnd"), true},
        {"a control name ending in a line feed", QStringLiteral("Name"), QStringLiteral("lblTitle\n")},
        {"a control name with a line break", QStringLiteral("Name"), QStringLiteral("lbl\r\nEnd")},
        {"a font map key with a line break", QStringLiteral("Font"),
         QVariantMap{{QStringLiteral("Bold\r\nEnd"), true}}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorNumber([&] { label->SetProperty(c.name, c.value); }), 380);
        // The Name rows carry control names and are checked on the label only; the form's own Name
        // is tried once below, with a trailing line feed.
        if (c.name != QLatin1String("Name")) {
            EXPECT_EQ(errorNumber([&] { form->SetProperty(c.name, c.value); }), 380);
        }
    }
    EXPECT_EQ(errorNumber([&] { form->SetProperty(QStringLiteral("Name"), QStringLiteral("Form1\n")); }),
              380);
    // The refused Name values left the label with the name it was given when it was added.
    EXPECT_EQ(label->Property(QStringLiteral("Name")).toString(), QStringLiteral("Label1"));

    // Identifiers and the font members in any letter case go through as before.
    EXPECT_EQ(errorNumber([&] {
                  label->SetProperty(QStringLiteral("caption"), QStringLiteral("Total"));
                  label->SetProperty(QStringLiteral("FONT.BOLD"), true);
                  label->SetProperty(QStringLiteral("Tag"), QStringLiteral("t"));
                  label->SetProperty(QStringLiteral("Name"), QStringLiteral("lbl_Total2"));
              }),
              0);
    // The member set through "FONT.BOLD" reads back under "Font.Bold", so the name lookup ignores
    // letter case.
    EXPECT_EQ(label->Property(QStringLiteral("Font.Bold")).toBool(), true);
}

// The issue as it was seen: the injected name on a new form, then a save. The value forms that
// cannot stand on one line as they are (line breaks, quotes) come back whole from the file.
TEST(DesignNames, AnInjectedNameIsRefusedAndAnyValueStaysOnItsLine) {
    Project project;
    Designer* form = project.addForm();
    // The form is renamed so that the reopened project can be searched for it by a known name.
    form->SetProperty(QStringLiteral("Name"), QStringLiteral("frmTarget"));
    host::HostControlTemplate* label = form->ControlTemplates()->Add(QStringLiteral("Label"));
    EXPECT_EQ(errorNumber([&] { form->SetProperty(kInjection, QStringLiteral("x")); }), 380);
    EXPECT_EQ(errorNumber([&] { form->SetProperty(QString(), QStringLiteral("x")); }), 380);
    // Bare CR, bare LF, CRLF and embedded quotes: each must be written in a way that reads back as
    // the very same string.
    const QString values[] = {
        kInjection,
        QStringLiteral("End\r\nSub Injected()"),
        QStringLiteral("\"\r\nEnd\r\n\""),
        QStringLiteral("lone\rCR and lone\nLF"),
        QStringLiteral("say \"hi\" & vbCrLf & \"x\""),
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        label->SetProperty(QStringLiteral("Caption"), value);
        form->SetProperty(QStringLiteral("Tag"), value);
        // A new temporary folder each turn, removed when the iteration ends, so one save never
        // reads back another turn's file.
        QTemporaryDir temp;
        const QString path = temp.filePath(QStringLiteral("Target.vbp"));
        project.saveAs(path);

        auto again = Project::open(path);
        // The file must read without messages and give one component and one label, so no part of
        // a value became a line of its own.
        EXPECT_TRUE(again->messages().isEmpty());
        auto* read = dynamic_cast<Designer*>(again->component(QStringLiteral("frmTarget")));
        ASSERT_TRUE(read);
        ASSERT_EQ(read->controls().size(), 1);
        EXPECT_EQ(read->controls()[0]->name(), QStringLiteral("Label1"));
        EXPECT_EQ(read->controls()[0]->Property(QStringLiteral("Caption")).toString(), value);
        EXPECT_EQ(read->Property(QStringLiteral("Tag")).toString(), value);
        EXPECT_FALSE(read->code().contains(QStringLiteral("Injected")));
        EXPECT_EQ(again->components().size(), 1);
        // The bytes are checked too: a line starting "Sub Injected", or a second Attribute VB_Name
        // line, would mean a value broke out of its line.
        const QByteArray text = bytesOf(read->path());
        EXPECT_FALSE(text.contains("\nSub Injected")) << text.constData();
        EXPECT_EQ(text.count("\nAttribute VB_Name"), 1) << text.constData();
    }
}
