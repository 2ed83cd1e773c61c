#pragma once

#include "QVXPropertyPage.h"

// The display options of a volume-time graph with a live mode (the SVC and
// MVV graphs): title, sub-title, axis titles, one option of the graph's own
// and the 1:1 data aspect; in real-time draw mode all but the axis titles
// are disabled.
class QVXVolumeTimePpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    // The graph's own check box: its id, caption and property.
    struct OwnOption
    {
        int id;
        const char* caption;
        const char* property;
    };

protected:
    QVXVolumeTimePpgGeneral(int helpContextId, OwnOption own, QWidget* parent);
    void InitPage() override;

private:
    int m_ownId;
};
