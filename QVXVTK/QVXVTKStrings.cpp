/*
 * Looks up a toolkit text by id: a text registered in the string table comes first, then the
 * Spanish one below, and an unknown id gives an empty string.
 */
#include "QVXVTKStrings.h"

#include "QVXStringTable.h"

std::string QVXVTKLoadString(int id)
{
    std::string text;
    if (QVXStringTable::Load(id, text))
        return text;
    switch (id)
    {
    case IDS_VTK_TIME_AXIS:
        return "Tiempo (seg.)";
    case IDS_VTK_MIN:
        return "Mín";
    case IDS_VTK_MAX:
        return "Máx";
    case IDS_VTK_O2:
        return "O2";
    case IDS_VTK_CO2:
        return "CO2";
    // The print class uses this text as a format with one string argument, so a registered
    // replacement must not ask for more.
    case IDS_VTK_NO_PDF_PRINTER:
        return "Impresora PDF no detectada: %s";
    case IDS_VTK_CAL_FAILED:
        return "Calibración no lograda!";
    case IDS_VTK_CHANGE_SAMPLE_LINE:
        return "Cambie la línea de muestra y repita la calibración.";
    default:
        return std::string();
    }
}
