#pragma once
// TfrmVideoAdjust: the camera's own picture adjustments, one slider for
// each control the device offers (GstColorBalance: v4l2 controls of a
// camera, or a balance element), each moved value applied at once.

#include <QDialog>
#include <QList>

typedef struct _GstElement GstElement;
class QSlider;

class TfrmVideoAdjust : public QDialog {
  Q_OBJECT

 public:
  // Balance: an element with the GstColorBalance interface (a reference
  // is taken and kept while the window lives).
  TfrmVideoAdjust(GstElement* balance, QWidget* parent = nullptr);
  ~TfrmVideoAdjust() override;

  // The sliders, named by the controls' own labels.
  const QList<QSlider*>& Sliders() const { return FSliders; }
  // The device's current value of a control, by its label; -1 when unknown.
  int DeviceValue(const QString& label) const;

  // What the window calls a control (the usual ones in Chinese).
  static QString ControlCaption(const QString& label);

 private:
  GstElement* FBalance = nullptr;
  QList<QSlider*> FSliders;
};
