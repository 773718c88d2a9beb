// The yardstick for the programs' start-up: a program that only constructs a QCoreApplication.
#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return 0;
}
