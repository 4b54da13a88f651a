// The widget tests share one QApplication, made before the first test.
#include "frontend/controls/tests/QtTestApp.h"

namespace {
[[maybe_unused]] ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(new quillbox::testing::QtEnvironment);
}
