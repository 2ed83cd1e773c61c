#include "QVXVKTRDefs.h"

#include <gtest/gtest.h>
