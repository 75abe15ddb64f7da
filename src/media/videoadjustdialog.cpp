/*
 * Builds a dialog with one horizontal slider for each channel that a GStreamer color balance
 * element lists, and writes a moved slider's value straight to that element. The constructor reads
 * each channel's range and current value once; after that, values flow only from slider to device.
 * Later reads and writes look the channel up again by its label, so no channel pointer is kept
 * once the constructor is done.
 */
#include "media/videoadjustdialog.h"

#include <gst/gst.h>
#include <gst/video/colorbalance.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The match is exact, including case, and the first of two equal labels wins. The channel belongs
// to the element's own list, so callers must not unref it.
GstColorBalanceChannel* FindChannel(GstElement* balance, const QString& label) {
  const GList* channels = gst_color_balance_list_channels(GST_COLOR_BALANCE(balance));
  for (const GList* item = channels; item; item = item->next) {
    auto* channel = GST_COLOR_BALANCE_CHANNEL(item->data);
    if (QString::fromUtf8(channel->label) == label) return channel;
  }
  return nullptr;
}

}  // namespace

QString TfrmVideoAdjust::ControlCaption(const QString& label) {
  static const struct {
    const char* label;
    const char* caption;
  } kNames[] = {
      {"brightness", "亮度"},  {"contrast", "对比度"}, {"saturation", "饱和度"}, {"hue", "色调"},
      {"sharpness", "清晰度"}, {"gamma", "灰度系数"},  {"gain", "增益"},
  };
  // The lookup ignores case and outer spaces, so " Hue " gives 色调, while an unknown label comes
  // back exactly as it was passed in.
  const QString key = label.trimmed().toLower();
  for (const auto& name : kNames)
    if (key == QLatin1String(name.label)) return QString::fromUtf8(name.caption);
  return label;
}

TfrmVideoAdjust::TfrmVideoAdjust(GstElement* balance, QWidget* parent)
    : QDialog(parent), FBalance(GST_ELEMENT(gst_object_ref(balance))) {
  setObjectName("TfrmVideoAdjust");
  setWindowTitle(QStringLiteral("画面调节"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  const GList* channels = gst_color_balance_list_channels(GST_COLOR_BALANCE(FBalance));
  for (const GList* item = channels; item; item = item->next) {
    auto* channel = GST_COLOR_BALANCE_CHANNEL(item->data);
    const QString label = QString::fromUtf8(channel->label);
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(label);
    slider->setRange(channel->min_value, channel->max_value);
    // Set before valueChanged is connected, so that opening the dialog does not write the values
    // back to the device.
    slider->setValue(gst_color_balance_get_value(GST_COLOR_BALANCE(FBalance), channel));
    slider->setMinimumWidth(200);
    connect(slider, &QSlider::valueChanged, this, [this, label](int value) {
      if (GstColorBalanceChannel* c = FindChannel(FBalance, label))
        gst_color_balance_set_value(GST_COLOR_BALANCE(FBalance), c, value);
    });
    form->addRow(ControlCaption(label), slider);
    FSliders << slider;
  }
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::AcceptRole);
  close->setObjectName("btnClose");
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(buttons);
}

TfrmVideoAdjust::~TfrmVideoAdjust() { gst_object_unref(FBalance); }

int TfrmVideoAdjust::DeviceValue(const QString& label) const {
  GstColorBalanceChannel* channel = FindChannel(FBalance, label);
  if (!channel) return -1;
  return gst_color_balance_get_value(GST_COLOR_BALANCE(FBalance), channel);
}
