/*
 * Turns the current visit's exercise test into two heart-rate zones and puts them on screen.
 * OnVisitChange drives the path: it computes the control's own slot on the server, reads the
 * threshold heart rate and the percentage limits, and hands both to the model. The renderer holds
 * a reference to that same model, so a refresh is enough to show new zones or colours.
 */
#include "QVXExerScriptCtrl.h"

#include "IQVXExCalc.h"
#include "QVXGraphFactory.h"
#include "QVXLumaplotGXApp.h"

namespace
{
QVXGraphControlRegistrar exerScriptRegistrar({QStringLiteral("QVXExerScriptCtrl"),
                                              QStringLiteral("LumaplotExerScript"),
                                              QStringLiteral("LUMAPLOTGX.LumaplotExerScriptCtrl.1"), -1,
                                              [] { return std::make_unique<QVXExerScriptCtrl>(); }});

// The averaging's last argument: breaths marked as excluded are left out.
constexpr int32_t omitExcludedData = 1;
// Streams older than this keep red and blue zones.
constexpr uint32_t coloursSince = QVXPropertyTable::MakeVersion(1, 10);
// Colours are 0x00BBGGRR, so 0x0000FF is pure red and 0xFF0000 pure blue.
constexpr QVXColorRef olderZone1 = 0x0000FF;
constexpr QVXColorRef olderZone2 = 0xFF0000;
} // namespace

const QVXPropertyTable& QVXExerScriptCtrl::Table()
{
    static const QVXPropertyTable table = []
    {
        using M = QVXExerScriptModel;
        QVXPropertyTable t(
            QStringLiteral("ExerScript"),
            QVXPropertyTable::MakeVersion(QVXLumaplotGXApp::VersionMajor, QVXLumaplotGXApp::VersionMinor));
        QVXPropertyInfo& zone1 =
            t.Add<M>(QStringLiteral("Zone1Color"), QVXPropertyType::Colour, &M::Zone1Color, M().Zone1Color);
        zone1.sinceVersion = coloursSince;
        zone1.olderValue = QVariant::fromValue(olderZone1);
        QVXPropertyInfo& zone2 =
            t.Add<M>(QStringLiteral("Zone2Color"), QVXPropertyType::Colour, &M::Zone2Color, M().Zone2Color);
        zone2.sinceVersion = coloursSince;
        zone2.olderValue = QVariant::fromValue(olderZone2);
        return t;
    }();
    return table;
}

// The model is declared before the renderer and must stay so: the renderer's constructor already
// fills the model's chart.
QVXExerScriptCtrl::QVXExerScriptCtrl(QWidget* parent) : QVXGXSlotControl(parent), m_renderer(m_model)
{
    m_model.sampleMode = false;
    InitializeProperties();
}

QVXExerScriptCtrl::~QVXExerScriptCtrl()
{
    // Gives the slot back while this class is still whole: detaching calls the virtual
    // SetAttached, which writes to m_model and is pure in the base class.
    DetachCalcObject();
}

void QVXExerScriptCtrl::OnVisitChange()
{
    IQVXExCalc* attached = SlotServer();
    if (attached == nullptr)
        return;
    IQVXExCalc& server = *attached;
    const int32_t slot = CalcSlot();
    // The slot is initialised, then computed, and only then read; the summary below depends on
    // that computation.
    server.InitializeGXCalc(slot);
    server.ComputeGXCalc(slot, MiddleFiveOfSeven, 0, 0, omitExcludedData);
    // Starts as empty, so a call that succeeds without filling its outputs still counts as no
    // threshold.
    int32_t empty = 1;
    float value = 0.0f;
    double threshold = 0.0;
    if (SUCCEEDED(server.GetGXSummaryData(slot, HeartRateVariable, AtThresholdSummary, &empty, &value)) &&
        !empty)
        threshold = value;
    std::array<double, 4> limits{};
    if (threshold != 0.0)
    {
        // The script text is fetched only because it comes with the limits; it is not used
        // further.
        std::string script;
        int16_t fatLower = 0, fatUpper = 0, trainingLower = 0, trainingUpper = 0;
        server.GetGXExerScript(&script, &fatLower, &fatUpper, &trainingLower, &trainingUpper);
        limits = {double(fatLower), double(fatUpper), double(trainingLower), double(trainingUpper)};
    }
    m_model.SetPrescription(threshold, limits);
    // Without a threshold the model hides its zones, and the control then reports that no data is
    // loaded.
    SetDataLoaded(m_model.zonesShown);
    Refresh();
}

void QVXExerScriptCtrl::SetZone1Color(uint colour)
{
    m_model.Zone1Color = colour;
    SetModifiedFlag();
    Refresh();
    emit ColorChanged();
}

void QVXExerScriptCtrl::SetZone2Color(uint colour)
{
    m_model.Zone2Color = colour;
    SetModifiedFlag();
    Refresh();
    emit ColorChanged();
}

void QVXExerScriptCtrl::GetZoneHeartRates(long* nZone1Start, long* nZone1End, long* nZone2Start,
                                          long* nZone2End) const
{
    // The order follows the model's Zone enum, and a caller may pass null for any value it does
    // not need.
    const std::array<long, 4> rates = m_model.RoundedZoneHeartRates();
    long* outputs[] = {nZone1Start, nZone1End, nZone2Start, nZone2End};
    for (size_t i = 0; i < rates.size(); ++i)
        if (outputs[i] != nullptr)
            *outputs[i] = rates[i];
}

QList<QVXMenuItem> QVXExerScriptCtrl::OwnMenu() const
{
    return {{QVX_CMD_PROPERTIES, QStringLiteral("&Properties ...")},
            {QVX_CMD_SEPARATOR, QString()},
            {QVX_CMD_COPY_IMAGE, QStringLiteral("Copy")}};
}
