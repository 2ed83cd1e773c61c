#pragma once

#include "QVXControlTestFixture.h"

// A compliance graph under test; GoLive turns it into the live picture.
template <class Control> class QVXComplianceControlTest : public QVXControlTest<Control>
{
protected:
    // A live graph with the previous SVC as the test screens hand it over.
    void GoLive(double previousSVC)
    {
        this->control.resize(400, 300);
        this->control.SetDrawMode(QVX_DRAW_REALTIME);
        this->control.RTSetPrevSVC(previousSVC);
        this->control.RTClear();
    }
};
