#pragma once

#include "LumaplotTestApp.h"

// The FVC tests share the library tests' application object.
inline QApplication& FVCTestApp()
{
    return LumaplotTestApp();
}
