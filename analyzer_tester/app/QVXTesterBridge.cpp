#include "QVXTesterBridge.h"
