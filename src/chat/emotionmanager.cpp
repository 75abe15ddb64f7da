#include "chat/emotionmanager.h"
