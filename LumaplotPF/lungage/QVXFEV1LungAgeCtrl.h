#pragma once

#include "QVXFEV1LungAgeModel.h"
#include "QVXFEV1LungAgeRenderer.h"
#include "QVXGraphControlOf.h"

// The patient's FEV1 on the predicted FEV1-by-age curves of his sex, ethnic
// group and height, with his lung age marked. Everything comes from the
// calculation server (AttachCalcObject, OnVisitChange); the control keeps
// no settings of its own.
class QVXFEV1LungAgeCtrl
    : public QVXGraphControlOf<QVXFEV1LungAgeCtrl, QVXFEV1LungAgeModel, QVXFEV1LungAgeRenderer>
{
    Q_OBJECT

public:
    static constexpr short GraphTypeCode = 16;

    explicit QVXFEV1LungAgeCtrl(QWidget* parent = nullptr);
    ~QVXFEV1LungAgeCtrl() override;

    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeCode; }
    QVXFEV1LungAgeModel& LungAge() { return m_model; }

    // Computes the curves and marks from the patient values held; true.
    bool Draw() override;

protected:
    // The patient and his pre FVC effort.
    bool LoadVisitData(IQVXExCalc& server) override;
    bool IsSingleGraph() const override { return true; }
};
