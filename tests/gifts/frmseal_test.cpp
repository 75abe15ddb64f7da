/*
 * Checks the window for stamping seals and the dialog that confirms clearing them. The fixture
 * loads the seals and their pictures first and then builds the form, which spreads them over five
 * tabs by type. The pointer tests find a seal by its key, bring its tab to the front and act at
 * the item's rectangle, then read the hint window or the stamp signal. The user set as target
 * beforehand travels in that signal together with the seal's key.
 */
#include "gifts/frmseal.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "app/imagelist.h"
#include "gifts/frmclearseal.h"
#include "gifts/seallist.h"
#include "support/testpaths.h"

namespace {

// The program folder's own seals, in the windows as the room makes them.
class SealFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fills both the seal list and the picture list. It has to come before the form is made, since
    // no test asks the form to fill its tabs again.
    seals.LoadSeals(testpaths::ProgramDir() + "/", pictures);
    form = std::make_unique<TfrmSeal>(seals, pictures, &room);
  }

  // Searches all five tabs, so a test need not know where the seal sits. The list argument is
  // written only when the seal is found; callers start it at null and check the returned item
  // before using either.
  QListWidgetItem* ItemOf(int sealKey, QListWidget** list) {
    for (int type = 1; type <= 5; ++type) {
      QListWidget* candidate = form->SealListOf(type);
      for (int i = 0; i < candidate->count(); ++i) {
        const TSealInfo* seal = form->SealOf(candidate->item(i));
        if (seal && seal->SealKey == sealKey) {
          *list = candidate;
          return candidate->item(i);
        }
      }
    }
    return nullptr;
  }

  // Also destroyed in reverse order, so the form goes before its parent, the seals and the
  // pictures.
  TImageList pictures{65, 32};
  TSealList seals;
  QWidget room;
  std::unique_ptr<TfrmSeal> form;
};

TEST_F(SealFormTest, FiveTabsListTheSealsOfTheirType) {
  ASSERT_EQ(form->pcSeal->count(), 5);
  const QStringList captions = {"鉴定", "称赞", "整蛊", "贵族", "专家鉴定"};
  int listed = 0;
  for (int type = 1; type <= 5; ++type) {
    // Types count from 1 and tabs from 0, so type 4 is the tab with index 3.
    EXPECT_EQ(form->pcSeal->tabText(type - 1), captions[type - 1]);
    QListWidget* list = form->SealListOf(type);
    EXPECT_GT(list->count(), 0) << type;
    for (int i = 0; i < list->count(); ++i) EXPECT_EQ(form->SealOf(list->item(i))->SealType, type);
    // A cell leaves 6 pixels across and 10 down beyond the 65 by 32 picture.
    EXPECT_EQ(list->gridSize(), QSize(71, 42));
    listed += list->count();
  }
  // As each tab holds only its own type, an equal sum means that no loaded seal was left without a
  // tab.
  EXPECT_EQ(listed, seals.Count());
  EXPECT_EQ(form->size(), QSize(441, 253));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("盖章"));
}

TEST_F(SealFormTest, AnotherTypeIsNotListedAndTheHintTellsNamePriceAndTime) {
  TSealInfo seal;
  seal.SealName = QStringLiteral("皇冠");
  seal.SealPrice = 5000;
  seal.SealMinutes = 120;
  EXPECT_EQ(TfrmSeal::HintText(seal), QStringLiteral("皇冠(全区),价格:5000金币,时效: 120分钟"));
  // Only types 1 to 5 have a list; the numbers just outside on either side give null.
  EXPECT_EQ(form->SealListOf(6), nullptr);
  EXPECT_EQ(form->SealListOf(0), nullptr);

  form->show();
  QListWidget* list = nullptr;
  QListWidgetItem* crown = ItemOf(4110, &list);
  ASSERT_NE(crown, nullptr);
  // Index 3 is the page of type 4, brought to the front before the item's rectangle is read.
  form->pcSeal->setCurrentIndex(3);
  form->ShowHintAt(list, list->visualItemRect(crown).center());
  EXPECT_TRUE(form->HintWindow()->isVisible());
  EXPECT_EQ(form->HintWindow()->text(), TfrmSeal::HintText(*form->SealOf(crown)));
  // No seal lies under this point, so the same call that showed the hint now hides it.
  form->ShowHintAt(list, QPoint(430, 200));
  EXPECT_FALSE(form->HintWindow()->isVisible());
}

TEST_F(SealFormTest, PressingASealStampsItOnTheTargetAndTheWindowStays) {
  form->SetSealTarget(10006, QStringLiteral("小明"));
  QSignalSpy stamps(form.get(), &TfrmSeal::OnStampSeal);
  form->show();
  QListWidget* list = nullptr;
  QListWidgetItem* crown = ItemOf(4110, &list);
  ASSERT_NE(crown, nullptr);
  form->pcSeal->setCurrentIndex(3);
  // Taken once and used for all three presses, so only the button and the modifier differ between
  // them.
  const QPoint at = list->visualItemRect(crown).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
  QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, at);
  EXPECT_EQ(stamps.count(), 0) << "only the left button alone stamps";
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_EQ(stamps.count(), 1);
  // The signal carries the target's ID, the seal's key and the target's name, in that order.
  EXPECT_EQ(stamps[0][0].toInt(), 10006);
  EXPECT_EQ(stamps[0][1].toInt(), 4110);
  EXPECT_EQ(stamps[0][2].toString(), QStringLiteral("小明"));
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(testpaths::KeepPicture(form->grab().toImage(), "frmseal.png"));
}

TEST(ClearSealFormTest, AsksForTheTenThousandCoinsCentredAndAnswersOkOrCancel) {
  QWidget room;
  TfrmClearSeal form(&room);
  EXPECT_EQ(form.size(), QSize(306, 113));
  EXPECT_EQ(form.lblHint->text(), QStringLiteral("清除印章，您将付出10000金币！"));
  // Shows the dialog without waiting for an answer, so the test can go on to measure it and press
  // its buttons; a blocking call would never return here.
  form.open();
  const int left = form.lblHint->x();
  const int right = form.width() - form.lblHint->x() - form.lblHint->width();
  // An odd remainder cannot be halved: a label 201 wide in a window of 306 leaves 105, which
  // splits into 52 and 53.
  EXPECT_LE(std::abs(left - right), 1);
  QTest::mouseClick(form.btnOK, Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // The first answer closed the dialog. Opening the same object again shows that it can be reused
  // and that the new answer replaces the old one.
  form.open();
  QTest::mouseClick(form.btnCancel, Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_TRUE(testpaths::KeepPicture(form.grab().toImage(), "frmclearseal.png"));
}

}  // namespace
