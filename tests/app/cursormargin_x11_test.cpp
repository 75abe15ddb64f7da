// The cursor an X server shows, measured through the server: a window with
// a cursor of known shape under the pointer. Runs under a virtual display.
#include <gtest/gtest.h>

#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include "app/cursormargin.h"

namespace {

// A cursor picture drawn in its top `rows` rows.
QPixmap TopRowsPicture(int rows, int size = 32) {
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.fillRect(4, 0, 8, rows, Qt::red);
  return picture;
}

QBitmap TopRowsBitmap(int rows) {
  QBitmap bitmap(32, 32);
  bitmap.fill(Qt::color0);
  QPainter painter(&bitmap);
  painter.fillRect(0, 0, 32, rows, Qt::color1);
  return bitmap;
}

TEST(CursorHeightMarginOnX11, MeasuresTheCursorTheServerShows) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  QWidget window;
  window.setGeometry(0, 0, 200, 200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QCursor::setPos(window.mapToGlobal(QPoint(100, 100)));

  struct Case {
    const char* what;
    QCursor cursor;
    int expected;
  };
  const Case cases[] = {
      {"a colour picture", QCursor(TopRowsPicture(20), 0, 5), 19 - 5},
      {"a bitmap with its mask", QCursor(TopRowsBitmap(12), TopRowsBitmap(12), 3, 2), 11 - 2},
      {"a picture reaching the last row", QCursor(TopRowsPicture(32), 0, 0), 31},
      {"a smaller picture", QCursor(TopRowsPicture(10, 16), 0, 2), 9 - 2},
  };
  for (const Case& c : cases) {
    window.setCursor(c.cursor);
    EXPECT_EQ(CursorHeightMargin(), c.expected) << c.what;
  }
}

}  // namespace
