#pragma once

#include "QVXPropertyPage.h"

// The FVC control's graph type and display options; each graph type shows
// only the options that apply to it.
class QVXFVCPpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 1;
    // The graph-type radios in value order (GraphType 0..9).
    static const std::vector<int>& GraphTypeRadios();

    explicit QVXFVCPpgGeneral(QWidget* parent = nullptr);

protected:
    void InitPage() override;

private:
    // Shows, hides or leaves the option boxes as the graph type needs.
    void ApplyGraphType(int graphType);
};
