#pragma once

#include "QVXStrapTestDlg.h"

#include "QVXSVCEffort.h"
#include "QVXStrapRawEffort.h"

#include <memory>

class QVXStrapRawEffortsCollection;
class QVXStrapRawTestController;

// The strap airway-resistance screen: the patient breathes quietly, pants
// with the shutter open, then pants against the closed shutter. The
// controller runs the whole sequence on its worker thread from the moment
// the screen opens; Start answers each of its prompts. The screen draws
// volume and mouth pressure live, shows the panting rate against the
// phase's limits, and files each finished effort unless its calculation
// found the panting out of range.
class QVXStrapRawDlg : public QVXStrapTestDlg
{
    Q_OBJECT

public:
    using QVXStrapTestDlg::QVXStrapTestDlg;
    ~QVXStrapRawDlg() override;

    // Closes the screen, also while an effort runs (it is not evaluated).
    void OnBack() override;
    // Newest fault first, ", " between them.
    std::string FormatEffortErrors(const std::string& codes) const override;

protected:
    void CreateControls() override;
    void FillFromDomain() override;

    QVXPFEffortsCollection* Efforts() override;
    PF_TEST_TYPE TestType() const override { return PF_TEST_TYPE_StrapRaw; }
    const char* LogName() const override { return "IDS_STRAP_RAW"; }
    StrapSection Section() const override;
    bool OnOwnStatus(int code, int substate) override;
    void OnEffortComplete() override;
    // Each panting rate the controller measures; while it offers to close
    // the shutter, the offer stands only as long as the patient pants.
    void OnStatusValue(qulonglong kind, qlonglong value) override;
    // A measured effort is calculated again and stored before it is
    // plotted or taken off.
    void OnEffortCellClick(int column, int row) override;

    // The efforts the controller fills; read under its lock only.
    QVXStrapRawEffort m_pending;
    QVXSVCEffort m_pendingSVC;
    // The panting rate of the last effort, which its fault texts quote.
    double m_pantFrequency = 0.0;
    // The last rate the controller measured in this effort; 0 before one.
    double m_measuredRate = 0.0;
    // The controller has counted the open-shutter breaths and waits for
    // Start to close the shutter.
    bool m_shutterOffered = false;

private:
    // The prompt to close the shutter while the measured rate lies within
    // the open-shutter limits, else the rate's fault text and no Start.
    void OfferShutter();
    void CreateTestController();
    void SetControllerParameters();
    const QVXStravoRegistry::StrapRawDlgSettings* Settings() const;
};
