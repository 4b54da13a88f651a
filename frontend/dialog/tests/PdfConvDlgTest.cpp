#include "frontend/dialog/PdfConvDlg.h"

#include "frontend/controls/tests/ScriptedDialogs.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quillbox::testing {

TEST(PdfConvDlg, OpensAtItsSize) {
    ScriptedDialogs dialogs;
    CPdfConvDlg dialog(dialogs);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.size(), QSize(772, 474));
    EXPECT_EQ(dialog.windowTitle(), "Quillbox v1.1");
}

}  // namespace quillbox::testing
