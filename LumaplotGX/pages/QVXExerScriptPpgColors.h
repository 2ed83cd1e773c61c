#pragma once

#include "QVXPropertyPage.h"

// The colours of the exercise-prescription control's two training zones.
class QVXExerScriptPpgColors : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 0;
    enum : int
    {
        Zone1Well = 413,
        Zone2Well = 414,
        Zone1Edit = 408,
        Zone2Edit = 409,
    };

    explicit QVXExerScriptPpgColors(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
