#pragma once
// TImageList: a list of pictures of one cell size, as the windows draw them
// (rank marks, head pictures, microphone kinds, lobby list pictures).

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRgb>
#include <QVector>

class TImageList {
 public:
  // A list of width x height cells. A valid background colour is painted
  // behind the transparent parts of every picture handed out; an invalid one
  // keeps them transparent.
  TImageList(int width, int height, QColor background = QColor());

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  QColor Background() const { return FBackground; }

  int Count() const { return FCells.size(); }

  // Appends a cell with every pixel of the colour `transparent` made fully
  // transparent (the colour's alpha is ignored; a mask colour of alpha 0
  // masks nothing more); returns the new picture's index. A cell of another
  // size is scaled to the list's size.
  int AddMasked(const QImage& cell, QRgb transparent);

  // The picture at index (transparent parts over the background colour, if
  // the list has one); a null image / pixmap outside 0..Count()-1.
  QImage Image(int index) const;
  QPixmap Pixmap(int index) const;

  void Clear();

 private:
  int FWidth;
  int FHeight;
  QColor FBackground;
  QVector<QImage> FCells;  // ARGB32, alpha 0 where the mask colour was
};
