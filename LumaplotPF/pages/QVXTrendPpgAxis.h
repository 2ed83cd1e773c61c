#pragma once

#include "QVXPropertyPage.h"

// The trend graph's date axis (proportional spacing) and value axis (per
// cent of predicted, suppressed scale, limit lines); which value controls
// show depends on the graph type.
class QVXTrendPpgAxis : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 13;
    enum : int
    {
        ProportionalCheck = 291,
        PercentCheck = 292,
        SuppressCheck = 296,
        DateRadio = 300,
        ValueRadio = 301,
        LimitsEdit = 346,
        LimitsLabel = 347,
        LimitsSpin = 348,
        SDLabel = 349,
        ZeroNoteLabel = 350,
        GraphTypeEdit = 352,
    };
    explicit QVXTrendPpgAxis(QWidget* parent = nullptr);

    void ShowDateGroup();
    void ShowValueGroup();

protected:
    void InitPage() override;

private:
    int GraphType() const;
};
