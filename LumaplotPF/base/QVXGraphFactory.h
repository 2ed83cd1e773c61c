#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

class QVXGraphControl;

// One kind of control as hosts name it: by class, by the name of its kind
// in the host's settings, or by its versioned program id.
struct QVXGraphControlClass
{
    QString className; // "QVXFVCCtrl"
    QString kindName;  // "LumaplotFVC"
    QString progId;    // "LUMAPLOTPF.QVXFVCCtrl.1"
    // Code in the graph-type menu, -1 when the control has none.
    short graphType = -1;
    std::function<std::unique_ptr<QVXGraphControl>()> make;
};

// Makes controls by name. Each control registers itself from its own source
// file with a QVXGraphControlRegistrar.
class QVXGraphFactory
{
public:
    static void Register(QVXGraphControlClass controlClass);
    // By class name, kind name or program id, letter case ignored; null when unknown.
    static std::unique_ptr<QVXGraphControl> Create(QStringView name);
    // The control a SelectGraph code names; null for "<None>" and codes without a control.
    static std::unique_ptr<QVXGraphControl> CreateByGraphType(short graphType);
    static const QVXGraphControlClass* Find(QStringView name);
    static QStringList ClassNames();
};

struct QVXGraphControlRegistrar
{
    explicit QVXGraphControlRegistrar(QVXGraphControlClass controlClass);
};

// The class of a control that its default constructor makes.
template <class Control>
QVXGraphControlClass QVXGraphControlClassOf(const char* className, const char* kindName, const char* progId,
                                            short graphType = -1)
{
    return {QString::fromLatin1(className), QString::fromLatin1(kindName), QString::fromLatin1(progId),
            graphType, [] { return std::make_unique<Control>(); }};
}
