#pragma once
// What the host's window tests share: a main window with scripted ports and a scripted modal, and
// a fresh copy of a fixture project to open (and write) without touching the repository.
#include "ide/windows/ide_host.h"
#include "ide/windows/ide_menus.h"
#include "ide/windows/main_window.h"
#include "platform/testing/scripted_modal.h"
#include "platform/testing/scripted_ports.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace ide::testing {

inline QString testData(const QString& name) {
    return qEnvironmentVariable("VBSUITE_TESTDATA") + QLatin1Char('/') + name;
}

inline void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString& name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), to + QLatin1Char('/') + name);
    for (const QString& name : source.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        copyTree(source.filePath(name), to + QLatin1Char('/') + name);
}

class IdeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        main = std::make_unique<IdeMainWindow>();
        main->showAll();
    }
    void TearDown() override { main.reset(); }

    // Opens a copy of the nested fixture project; returns its path.
    QString openNested() {
        copyTree(testData(QStringLiteral("nested")), work.path() + QStringLiteral("/nested"));
        const QString path = work.path() + QStringLiteral("/nested/Nested.vbp");
        EXPECT_TRUE(main->openProject(path));
        return path;
    }
    // The nested project's form, once openNested() has opened the project.
    vbproject::Designer* nestedForm() const {
        return dynamic_cast<vbproject::Designer*>(main->project()->component(QStringLiteral("frmNest")));
    }
    IdeHost& host() { return *main->host(); }
    // The line of the Add-Ins menu with this caption, or null.
    host::HostMenuLine* addInLine(const QString& caption) {
        host::HostMenuItems* items = host().menus().root()->MenuItems();
        for (long i = 0; i < items->Count(); ++i)
            if (auto* l = dynamic_cast<host::HostMenuLine*>(items->Item(i)); l && l->Caption() == caption)
                return l;
        return nullptr;
    }

    vb::testing::ScriptedPorts ports;
    vb::testing::ScriptedModal modal;
    QTemporaryDir work;
    std::unique_ptr<IdeMainWindow> main;
};

} // namespace ide::testing
