/*
 * Keeps a list of graph control classes, filled through registrar objects or Register, and builds
 * controls from it by name or graph type code. Look-ups scan in registration order, so the first
 * match wins.
 */
#include "QVXGraphFactory.h"

#include "QVXGraphControl.h"

#include <vector>

namespace
{
// Built on first use, so a registrar running during another source file's static initialization
// still finds a constructed list.
std::vector<QVXGraphControlClass>& Classes()
{
    static std::vector<QVXGraphControlClass> classes;
    return classes;
}

bool SameName(QStringView left, const QString& right)
{
    // An empty registered name matches nothing, not even an empty query.
    return !right.isEmpty() && left.compare(right, Qt::CaseInsensitive) == 0;
}
} // namespace

void QVXGraphFactory::Register(QVXGraphControlClass controlClass)
{
    for (QVXGraphControlClass& known : Classes())
    {
        if (SameName(controlClass.className, known.className))
        {
            // Replacing in place keeps the class's position, and so its precedence in look-ups.
            known = std::move(controlClass);
            return;
        }
    }
    Classes().push_back(std::move(controlClass));
}

// The returned pointer holds only until the next Register, which may reallocate the list.
const QVXGraphControlClass* QVXGraphFactory::Find(QStringView name)
{
    for (const QVXGraphControlClass& known : Classes())
        if (SameName(name, known.className) || SameName(name, known.kindName) || SameName(name, known.progId))
            return &known;
    return nullptr;
}

std::unique_ptr<QVXGraphControl> QVXGraphFactory::Create(QStringView name)
{
    const QVXGraphControlClass* known = Find(name);
    return known != nullptr && known->make ? known->make() : nullptr;
}

std::unique_ptr<QVXGraphControl> QVXGraphFactory::CreateByGraphType(short graphType)
{
    if (graphType < 0 || graphType == QVX_GRAPH_TYPE_NONE)
        return nullptr;
    // Entries without a maker are skipped, so a later one with the same code can serve.
    for (const QVXGraphControlClass& known : Classes())
        if (known.graphType == graphType && known.make)
            return known.make();
    return nullptr;
}

QStringList QVXGraphFactory::ClassNames()
{
    QStringList names;
    for (const QVXGraphControlClass& known : Classes())
        names.append(known.className);
    return names;
}

QVXGraphControlRegistrar::QVXGraphControlRegistrar(QVXGraphControlClass controlClass)
{
    QVXGraphFactory::Register(std::move(controlClass));
}
