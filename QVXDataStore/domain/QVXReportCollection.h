#pragma once

#include "QVXCollectionOf.h"
#include "QVXReport.h"

// The stored report definitions, listed by name without pages or headers.
class QVXReportCollection : public QVXCollectionOf<QVXReport>
{
public:
    QVXReportCollection() : QVXCollectionOf("report") {}
};
