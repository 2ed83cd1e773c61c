#pragma once

#include "QVXChartData.h"
#include "QVXChartStyle.h"
#include "QVXGraphModel.h"
#include "QVXPFEffort.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class IQVXExCalc;

// The lung volumes of a visit as stacked bars, one bar per effort kind
// (predicted, pre, post, challenge, stage): residual volume at the bottom,
// expiratory reserve volume in the middle and inspiratory capacity on top,
// so that a bar stands as high as the total lung capacity. A host pushes the
// volumes (AddEffort) or the graph pulls the visit's lung-volume records
// from the calculation server (LoadFromServer).
class QVXLungVolumesModel : public QVXGraphModel
{
public:
    static constexpr int MaxRecords = 21;
    enum Layer : int
    {
        RVLayer,
        ERVLayer,
        ICLayer,
        LayerCount,
    };
    // Results of AddEffort.
    static constexpr int16_t Added = 1;
    static constexpr int16_t AddFull = -1;
    static constexpr int16_t AddKindHeld = -3;
    // The server's lung-volume records, and the variables of their volumes.
    static constexpr int32_t LungVolumeTestType = 244;
    static constexpr int32_t RVVariable = 308;
    static constexpr int32_t ERVVariable = 309;
    static constexpr int32_t ICVariable = 310;

    struct Properties
    {
        int16_t VolumeLabelsEvery = 1; // L
        bool VolumeGrid = false;
        bool Show3D = false;

        static int16_t SanitizeVolumeLabelsEvery(int value)
        {
            return value >= 1 && value <= 5 ? int16_t(value) : 1;
        }
    };

    static QString SampleText() { return SampleDataText(); }
    static QString NoEffortsText() { return QStringLiteral("No efforts were selected."); }

    QVXLungVolumesModel();

    int16_t AddEffort(int16_t effortType, double RV, double ERV, double IC);
    void ClearEfforts() { m_records.clear(); }
    int16_t CountEfforts() const { return int16_t(m_records.size()); }
    const std::vector<QVXPFEffort::LUNG_VOLUME_EFFORT>& Records() const { return m_records; }
    // Replaces the records by the visit's (stage records left out); false
    // when a server call failed (the records read before it stay).
    bool LoadFromServer(IQVXExCalc& server);
    // Builds the bars, their labels and the volume axis from the records;
    // false when there is none. The footer says whether the sample is shown.
    bool Draw();

    QVXChartDataPtr BarData() const { return m_bars; }
    const QStringList& BarLabels() const { return m_labels; }
    // The top of the volume axis: the highest bar rounded up to whole litres.
    double VolumeAxisMax() const { return m_volumeAxisMax; }
    const QVXChartStyleList& Styles(bool monochrome) const
    {
        return monochrome ? m_monoStyles : m_colourStyles;
    }

    Properties properties;

private:
    void LoadSample();

    std::vector<QVXPFEffort::LUNG_VOLUME_EFFORT> m_records;
    QVXChartDataPtr m_bars;
    QStringList m_labels;
    double m_volumeAxisMax = 0.0;
    QVXChartStyleList m_colourStyles;
    QVXChartStyleList m_monoStyles;
};
