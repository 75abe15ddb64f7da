#include "gifts/giftinfomanager.h"
