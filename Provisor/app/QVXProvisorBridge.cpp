#include "QVXProvisorBridge.h"
