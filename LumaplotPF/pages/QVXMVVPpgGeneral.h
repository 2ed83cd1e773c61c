#pragma once

#include "QVXPropertyPage.h"

// The MVV control's display options.
class QVXMVVPpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 5;
    explicit QVXMVVPpgGeneral(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
