#pragma once

#include "QVXFEV1LungAgeModel.h"
#include "QVXFEV1LungAgeRenderer.h"
#include "QVXGraphControl.h"

// The patient's FEV1 on the predicted FEV1-by-age curves of his sex, ethnic
// group and height, with his lung age marked. Everything comes from the
// calculation server (AttachCalcObject, OnVisitChange); the control keeps
// no settings of its own.
class QVXFEV1LungAgeCtrl : public QVXGraphControl
{
    Q_OBJECT

public:
    static constexpr uint32_t Version = QVXPropertyTable::MakeVersion(1, 16);
    static constexpr short GraphTypeCode = 16;

    explicit QVXFEV1LungAgeCtrl(QWidget* parent = nullptr);
    ~QVXFEV1LungAgeCtrl() override;

    QVXGraphModel& Model() override { return m_model; }
    QVXFEV1LungAgeRenderer& Renderer() override { return m_renderer; }
    const QVXPropertyTable& PropertyTable() const override { return Table(); }
    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeCode; }
    QVXFEV1LungAgeModel& LungAge() { return m_model; }

    // Computes the curves and marks from the patient values held; true.
    bool Draw() override;

protected:
    // The patient and his pre FVC effort.
    bool LoadVisitData(IQVXExCalc& server) override;
    QList<QVXMenuItem> OwnMenu() const override;
    int DoubleClickSubgraph(const QPoint& point) const override;

private:
    QVXFEV1LungAgeModel m_model;
    QVXFEV1LungAgeRenderer m_renderer{m_model};
};
