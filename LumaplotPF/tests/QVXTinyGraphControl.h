#pragma once

#include "QVXGraphControl.h"

#include <QPointF>

#include <vector>

// The smallest whole control: a model (a few curves and their properties),
// a renderer (one sub-graph per curve) and a property table. Shows that a
// control needs nothing else from the base.
class QVXTinyGraphModel : public QVXGraphModel
{
public:
    static constexpr int MaxCurves = 8;

    QVXTinyGraphModel();

    std::vector<std::vector<QPointF>> curves;
    short lineWidth = 2;
    float targetAspectRatio = 1.0f;
    bool maintainDataAspectRatio = true;
    uint32_t curveColour = 0xFF0000;
    double scale = 1.0;
    QString caption;
    bool newerOption = false;
    // Not persisted: the host sets it each time.
    bool highlight = false;
};

class QVXTinyGraphRenderer : public QVXMontageRenderer
{
public:
    explicit QVXTinyGraphRenderer(QVXTinyGraphModel& model);

protected:
    void ApplyProperties(const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void DrawEmpty(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    void ShowSubgraph(int i) override;
    float TargetAspectRatio() const override;
    bool MaintainDataAspectRatio() const override;

private:
    QVXTinyGraphModel& m_tiny;
};

class QVXTinyGraphControl : public QVXGraphControl
{
    Q_OBJECT
    Q_PROPERTY(short LineWidth READ GetLineWidth WRITE SetLineWidth)
    Q_PROPERTY(float TargetAspectRatio READ GetTargetAspectRatio WRITE SetTargetAspectRatio)
    Q_PROPERTY(QString Caption READ GetCaption WRITE SetCaption)

public:
    static constexpr uint32_t Version = QVXPropertyTable::MakeVersion(1, 16);

    explicit QVXTinyGraphControl(QWidget* parent = nullptr);

    QVXGraphModel& Model() override { return m_model; }
    QVXGraphRenderer& Renderer() override { return m_renderer; }
    const QVXPropertyTable& PropertyTable() const override;
    short OwnGraphType() const override { return 3; }
    static const QVXPropertyTable& Table();

    QVXTinyGraphModel& Tiny() { return m_model; }
    // Reloads from the server: here only counted.
    void OnVisitChange() override;
    int VisitChanges() const { return m_visitChanges; }
    // Adds a curve; false when the control holds its maximum.
    bool AddCurve(std::vector<QPointF> points);
    int ContextCurve() const { return m_contextCurve; }

    short GetLineWidth() const { return m_model.lineWidth; }
    void SetLineWidth(short width);
    float GetTargetAspectRatio() const { return m_model.targetAspectRatio; }
    void SetTargetAspectRatio(float ratio);
    QString GetCaption() const { return m_model.caption; }
    void SetCaption(const QString& caption);

protected:
    QList<QVXMenuItem> OwnMenu() const override;
    bool SelectContextSubgraph(int subgraph) override;
    QString PointsText(int command) const override;
    void OnPropertiesLoaded() override;

private:
    QVXTinyGraphModel m_model;
    QVXTinyGraphRenderer m_renderer;
    int m_contextCurve = -1;
    int m_visitChanges = 0;
};
