#pragma once

#include "QVXPropertyPage.h"
#include "QVXVariablesCollection.h"

#include <QMetaType>

class QListWidget;

// The control hands the page its variable definitions as a typed pointer,
// never as an address in text.
Q_DECLARE_METATYPE(const QVXVariablesCollection*)

// Up to four variables a trend control plots, chosen from the variable
// definitions the control holds.
class QVXPpgVariables : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 20;
    static constexpr int MaximumPlotted = 4;
    enum : int
    {
        AvailableList = 301,
        AddButton = 302,
        RemoveButton = 303,
        PlottedList = 304,
        FirstVariableEdit = 306,
    };

    // The name a test type is listed under; empty for types not listed.
    static QString TestTypeName(int testType);

    explicit QVXPpgVariables(QWidget* parent = nullptr);

    // ">" and "<", also reached by a double click in the lists.
    void AddSelected();
    void RemoveSelected();

protected:
    void InitPage() override;
    void BeforeApply() override;

private:
    QListWidget* Available() const;
    QListWidget* Plotted() const;
};
