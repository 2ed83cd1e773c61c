#include "QVXVKTRDefs.h"
