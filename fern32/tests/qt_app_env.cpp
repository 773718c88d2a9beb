// One QApplication for the whole test program (the offscreen platform in ctest).
#include "platform/testing/qt_test_app.h"

VBSUITE_QT_TEST_APPLICATION("fern32_window_tests");
