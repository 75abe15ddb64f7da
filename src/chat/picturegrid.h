#pragma once
// The paged grid of the picture pickers (emotions, head pictures): cells of
// one size, a number of rows and columns a page, the current page, and
// which picture a point of the grid names. No widget: the pickers draw it.

#include <QPoint>
#include <QRect>

class TPictureGrid {
 public:
  TPictureGrid(int cellSize, int rows, int columns)
      : FCell(cellSize), FRows(rows), FColumns(columns) {}

  int CellSize() const { return FCell; }
  int Rows() const { return FRows; }
  int Columns() const { return FColumns; }
  int PerPage() const { return FRows * FColumns; }

  // A new picture count; back to the first page.
  void SetCount(int count);
  int Count() const { return FCount; }
  // Pages needed for the count, rounded up (0 for no pictures).
  int Pages() const { return (FCount + PerPage() - 1) / PerPage(); }
  int Page() const { return FPage; }
  bool CanGoBack() const { return FPage > 0; }
  bool CanGoOn() const { return FPage < Pages() - 1; }
  // One page back or on; nothing at the first or last page.
  void Prior();
  void Next();

  // The index a point of the grid names on the current page, -1 outside
  // the rows and columns (the index may lie beyond the count).
  int IndexAt(QPoint point) const;
  // The column of an index on its page.
  int ColumnOf(int index) const { return (index % PerPage()) % FColumns; }
  // The cell of an index on its page, its grid lines included.
  QRect CellRect(int index) const;
  // The grid's size: every line of the cells included.
  int Width() const { return FColumns * FCell; }
  int Height() const { return FRows * FCell; }

 private:
  int FCell;
  int FRows;
  int FColumns;
  int FCount = 0;
  int FPage = 0;
};
