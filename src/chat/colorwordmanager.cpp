#include "chat/colorwordmanager.h"
