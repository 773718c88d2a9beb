// The window tests need one QApplication for the whole program, made before the first test.
#include "platform/testing/qt_test_app.h"

VBSUITE_QT_TEST_APPLICATION("ide_tests");
