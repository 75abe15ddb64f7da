#pragma once
// Every text the user sees is Chinese, the toolkit's own too (the buttons
// of message boxes, the menus of edit boxes): its Simplified Chinese
// translation is installed once the application object exists.

class QCoreApplication;

// True when the toolkit's translation was found and installed; without it
// the toolkit's few texts stay in English and nothing else changes.
bool InstallToolkitTranslation(QCoreApplication& app);
