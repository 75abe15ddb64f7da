#pragma once
// TGifImage: a GIF picture as read from a resource or file. It keeps the
// file's bytes so that an animated GIF can still be played with QMovie.

#include <QByteArray>
#include <QImage>

class QMovie;
class QObject;

class TGifImage {
 public:
  // Takes the bytes when they are a readable GIF (the first frame decodes);
  // otherwise returns false and leaves the picture unchanged.
  bool LoadFromData(const QByteArray& data);

  bool IsEmpty() const { return FData.isEmpty(); }
  const QByteArray& Data() const { return FData; }
  // The first frame; a null image while empty.
  const QImage& Frame() const { return FFrame; }
  int FrameCount() const { return FFrameCount; }
  bool IsAnimated() const { return FFrameCount > 1; }

  // A movie over a copy of the bytes, owned by parent; the movie owns the
  // buffer it reads, so it stays valid after this picture is gone. Nullptr
  // while empty.
  QMovie* CreateMovie(QObject* parent) const;

  void Clear();

 private:
  QByteArray FData;
  QImage FFrame;
  int FFrameCount = 0;
};
