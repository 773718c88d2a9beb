#pragma once
// One QApplication for a whole GoogleTest program of windows, made before the first test, with the
// suite's look (its UI font) as the programs have it. In one source file of the test program:
//
//   VBSUITE_QT_TEST_APPLICATION("fern32_window_tests");
//
// Header only: it needs GoogleTest, which only the test programs link.
#include "platform/qt/suite_look.h"

#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

namespace vb::testing {

// How long a test on a real display waits for the window manager to map, show or focus a window:
// on a loaded machine that can take far longer than QTest's default of five seconds.
constexpr int kWindowManagerWaitMs = 30000;

class QtTestApplication final : public ::testing::Environment {
public:
    explicit QtTestApplication(const char* name) : name_(name) {}

    void SetUp() override {
        previous_ = qInstallMessageHandler(&QtTestApplication::quiet);
        static int argc = 1;
        static char* argv[] = {const_cast<char*>(name_), nullptr};
        if (!QApplication::instance())
            app_ = new QApplication(argc, argv);
        vb::applySuiteLook();
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    // The offscreen platform says these for every window it shows; they tell nothing about the code.
    static void quiet(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.contains(QLatin1String("does not support propagateSizeHints")) ||
            message.contains(QLatin1String("does not support raise")))
            return;
        if (previous_)
            previous_(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    static inline QtMessageHandler previous_ = nullptr;
    const char* name_;
    QApplication* app_ = nullptr;
};

} // namespace vb::testing

#define VBSUITE_QT_TEST_APPLICATION(name)                                                                 \
    [[maybe_unused]] static ::testing::Environment* const vbsuiteQtTestApplication =                      \
        ::testing::AddGlobalTestEnvironment(new ::vb::testing::QtTestApplication(name))
