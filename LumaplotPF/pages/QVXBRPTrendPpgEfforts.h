#pragma once

#include "QVXPropertyPage.h"

// Which of the visit's efforts the dose-response trend takes.
class QVXBRPTrendPpgEfforts : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 16;
    enum : int
    {
        PostCheck = 216,
        PreCheck = 298,
        ChlgCheck = 299,
        AllCheck = 300,
        StageCheck = 301,
        AllSelectedCheck = 302,
    };
    explicit QVXBRPTrendPpgEfforts(QWidget* parent = nullptr);
};
