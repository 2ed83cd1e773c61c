// Pictures of the FEV1 lung-age graph for a few patients.

#include "LumaplotGallery.h"

#include "QVXFEV1LungAgeCtrl.h"

#include <QPainter>

namespace
{
struct Patient
{
    const char* name;
    int16_t sex;
    int32_t ethnicGroup;
    double age;
    double height;
    double fev1;
    bool monochrome;
};

bool DrawLungAge(const QString& folder)
{
    const Patient patients[] = {
        // A 52-year-old smoker whose FEV1 is that of a man in his seventies.
        {"lungage-male-smoker", 1, 1, 52, 178, 2.85, false},
        // A 38-year-old woman slightly above her prediction.
        {"lungage-female-african-american", 2, 2, 38, 165, 2.95, false},
        // An FEV1 far below every prediction: no lung age.
        {"lungage-severe-no-markers", 1, 3, 66, 170, 0.9, false},
        {"lungage-male-smoker-mono", 1, 1, 52, 178, 2.85, true},
        // Before any patient is known.
        {"lungage-unknown-patient", 0, 0, 0, 0, 0, false},
    };
    bool written = true;
    const QSize size(760, 520);
    for (const Patient& patient : patients)
    {
        QVXFEV1LungAgeCtrl control;
        QVXFEV1LungAgeModel& model = control.LungAge();
        model.sex = patient.sex;
        model.ethnicGroup = patient.ethnicGroup;
        model.age = patient.age;
        model.height = patient.height;
        model.measuredFEV1 = patient.fev1;
        control.Draw();
        written &= LumaplotGallerySaveGraph(control, size, folder, patient.name, patient.monochrome);
    }
    return written;
}

LumaplotGalleryRegistrar lungAge("lungage", &DrawLungAge);
} // namespace
