#pragma once

#include "QVXPropertyAccess.h"

class QVXGraphControl;

// A graph control's properties for its pages: names are found through the
// control's property table (letter case ignored) and values go through the
// control's own getters and setters, so each setter's rules and repaint
// apply. Properties the table does not keep (DrawMode) are found among the
// control's declared properties.
class QVXGraphControlPropertyAccess : public QVXObjectPropertyAccess
{
public:
    explicit QVXGraphControlPropertyAccess(QVXGraphControl* control);

    bool HasProperty(const QString& name) const override;
    QVariant GetProperty(const QString& name) const override;
    bool SetProperty(const QString& name, const QVariant& value) override;
    std::vector<QVXPageProperty> Properties() const override;

private:
    // The name as the control declares it.
    QString DeclaredName(const QString& name) const;

    QPointer<QVXGraphControl> m_control;
};
