#pragma once
// TEmotionManager: the emotion catalogue - the tabs of the picker and the
// faces of each, listed in faceconfig.xml of the emotions folder. A face
// names its tab by the tab's position in file order (1 is the first); faces
// of tabs other than the first are for VIP users. Read once; a missing or
// faulty file leaves it empty (and loaded) for the rest of the run.

#include <QList>
#include <QString>

struct TFaceTab {
  static constexpr int kTypeBytes = 2;
  static constexpr int kNameBytes = 10;

  QString nType;    // the group number as text
  QString TabName;  // the tab's caption
};

struct TFaceItem {
  static constexpr int kFileBytes = 10;
  static constexpr int kTypeBytes = 2;
  static constexpr int kNameBytes = 20;

  QString FP;     // the picture file, relative to the emotions folder
  QString nType;  // the tab's position as text, "1" the first
  QString FN;     // the face's name, its hint

  // The tab the face belongs to, counted from 1; 1 when nType is no number.
  int TabNumber() const;
};

class TEmotionManager {
 public:
  // folder: the emotions folder with its trailing "/"; reads
  // folder + "faceconfig.xml".
  void LoadFaces(const QString& folder);
  bool Loaded() const { return FLoaded; }
  int Count() const { return FFaces.size(); }
  const QList<TFaceTab>& Tabs() const { return FTabs; }
  const QList<TFaceItem>& Faces() const { return FFaces; }

 private:
  bool FLoaded = false;
  QList<TFaceTab> FTabs;
  QList<TFaceItem> FFaces;
};
