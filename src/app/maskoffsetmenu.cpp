#include "app/maskoffsetmenu.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QPointer>

#include "common/maskoffset.h"

namespace {

constexpr char kName[] = "maskOffSetMenu";

// The menu the switches filled last, kept beside them (a child object) for
// as long as they live.
class TMaskOffSetMenu : public QObject {
 public:
  explicit TMaskOffSetMenu(TMaskOffSet& switches) : QObject(&switches), FSwitches(switches) {
    setObjectName(kName);
    connect(&switches, &TMaskOffSet::SwitchesChanged, this, &TMaskOffSetMenu::ShowChecks);
  }

  static TMaskOffSetMenu& Of(TMaskOffSet& switches) {
    // The helper has no meta-object of its own: it is found by its name.
    if (QObject* made = switches.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly))
      return *static_cast<TMaskOffSetMenu*>(made);
    return *new TMaskOffSetMenu(switches);
  }

  void Fill(QMenu* menu) {
    FMenu = menu;
    FActions.clear();
    if (!menu) return;
    menu->clear();
    for (int i = 0; i < TMaskOffSet::kCount; ++i) {
      QAction* action = menu->addAction(QString::fromUtf8(TMaskOffSet::SwitchAt(i).caption));
      action->setCheckable(true);
      action->setChecked(FSwitches.IsMasked(static_cast<uint8_t>(i)));
      FActions.push_back(action);
      TMaskOffSet* switches = &FSwitches;
      connect(action, &QAction::triggered, switches, [switches, i](bool checked) {
        switches->SetMasked(static_cast<uint8_t>(i), checked);
        switches->SaveSwitches();
      });
    }
  }

 private:
  void ShowChecks() {
    for (int i = 0; i < TMaskOffSet::kCount && i < FActions.size(); ++i)
      if (FActions[i]) FActions[i]->setChecked(FSwitches.IsMasked(static_cast<uint8_t>(i)));
  }

  TMaskOffSet& FSwitches;
  QPointer<QMenu> FMenu;
  QList<QPointer<QAction>> FActions;  // the items of FMenu, in index order
};

}  // namespace

void FillMaskOffSetMenu(TMaskOffSet& switches, QMenu* menu) {
  TMaskOffSetMenu::Of(switches).Fill(menu);
}
