#pragma once
// One QApplication for the widget tests of the process, made before the first test on the
// platform the test run names (offscreen in CTest). The user's folder is a fresh one, so that
// no test reads or writes the real user's settings and log.

#include <QApplication>

#include <gtest/gtest.h>

#include <stdlib.h>

namespace quillbox::testing {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static char home[] = "/tmp/qbwidgetsXXXXXX";
        if (mkdtemp(home)) setenv("XDG_CONFIG_HOME", home, 1);
        unsetenv("QUILLBOX_WEB_BASE");
        static int argc = 1;
        static char name[] = "quillbox_widget_tests";
        static char* argv[] = {name, nullptr};
        application_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete application_;
        application_ = nullptr;
    }

private:
    QApplication* application_ = nullptr;
};

}  // namespace quillbox::testing
