#include "QVXFOTImpedancePpgGeneral.h"
