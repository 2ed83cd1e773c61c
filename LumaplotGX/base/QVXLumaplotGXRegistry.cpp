/*
 * Defines the default constructor of a settings class without data members.
 */
#include "QVXLumaplotGXRegistry.h"

QVXLumaplotGXRegistry::QVXLumaplotGXRegistry() = default;
