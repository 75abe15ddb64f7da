/*
 * Decodes the first frame of a GIF at once and keeps the raw bytes beside it, so stills come from
 * the stored frame while each movie decodes the bytes anew.
 */
#include "app/gifimage.h"

#include <QBuffer>
#include <QImageReader>
#include <QMovie>

bool TGifImage::LoadFromData(const QByteArray& data) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "gif");
  QImage frame = reader.read();
  if (frame.isNull()) return false;
  FData = data;
  FFrame = frame;
  // QImageReader::imageCount gives 0 when it cannot tell, yet one frame has decoded by now.
  FFrameCount = qMax(1, reader.imageCount());
  return true;
}

QMovie* TGifImage::CreateMovie(QObject* parent) const {
  if (IsEmpty()) return nullptr;
  auto* movie = new QMovie(parent);
  auto* buffer = new QBuffer(movie);
  buffer->setData(FData);
  buffer->open(QIODevice::ReadOnly);
  movie->setFormat("gif");
  movie->setDevice(buffer);
  return movie;
}

void TGifImage::Clear() {
  FData.clear();
  FFrame = QImage();
  FFrameCount = 0;
}
