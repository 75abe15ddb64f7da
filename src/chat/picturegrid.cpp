/*
 * Turns points into picture indexes and indexes into cells, counting row by row and page after
 * page.
 */
#include "chat/picturegrid.h"

void TPictureGrid::SetCount(int count) {
  FCount = count < 0 ? 0 : count;
  FPage = 0;
}

void TPictureGrid::Prior() {
  if (CanGoBack()) --FPage;
}

void TPictureGrid::Next() {
  if (CanGoOn()) ++FPage;
}

int TPictureGrid::IndexAt(QPoint point) const {
  if (point.x() < 0 || point.y() < 0) return -1;
  const int column = point.x() / FCell;
  const int row = point.y() / FCell;
  if (column >= FColumns || row >= FRows) return -1;
  // With 2 rows of 4 columns, column 1 of row 1 on page 1 is 1 + 4 + 8 = 13.
  return column + row * FColumns + PerPage() * FPage;
}

QRect TPictureGrid::CellRect(int index) const {
  const int onPage = index % PerPage();
  // The extra pixel is the grid line shared with the next cell.
  return {(onPage % FColumns) * FCell, (onPage / FColumns) * FCell, FCell + 1, FCell + 1};
}
