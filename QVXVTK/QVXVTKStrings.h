#pragma once

#include <string>

// The toolkit's own texts by id. A program may register its own text for an
// id in the class library's string table; otherwise the toolkit's is used.
enum QVXVTKStringId
{
    IDS_VTK_TIME_AXIS = 28100,
    IDS_VTK_MIN = 28102,
    IDS_VTK_MAX = 28103,
    IDS_VTK_O2 = 28104,
    IDS_VTK_CO2 = 28105,
    IDS_VTK_NO_PDF_PRINTER = 28106,
    IDS_VTK_CAL_FAILED = 28107,
    IDS_VTK_CHANGE_SAMPLE_LINE = 28108,
};

std::string QVXVTKLoadString(int id);
