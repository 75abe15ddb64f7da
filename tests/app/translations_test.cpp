#include "app/translations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

// The toolkit's own buttons speak Chinese like the rest of the program.
TEST(ToolkitTranslation, StandardButtonsAreChinese) {
  ASSERT_TRUE(InstallToolkitTranslation(*qApp));
  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), QString::fromUtf8("确定"));
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("取消"));
}
