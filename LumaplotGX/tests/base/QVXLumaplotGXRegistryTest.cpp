/*
 * Checks only that a registry object can be constructed and destroyed.
 */
#include "QVXLumaplotGXRegistry.h"

#include <gtest/gtest.h>

TEST(QVXLumaplotGXRegistryTest, Constructs)
{
    QVXLumaplotGXRegistry registry;
    SUCCEED();
}
