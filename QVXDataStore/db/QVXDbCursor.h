#pragma once

#include "QVXDbValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class QVXDbStepResult
{
    Row,
    Done,
    Error
};

// One prepared statement inside a backend. Errors go to the driver that
// made it.
class QVXDbCursor
{
public:
    virtual ~QVXDbCursor();

    // Runs the statement with one value per placeholder and stands before
    // its first row.
    virtual bool Execute(const std::vector<QVXDbValue>& parameters) = 0;
    // Moves to the next row and copies its values.
    virtual QVXDbStepResult Next(std::vector<QVXDbValue>& values) = 0;
    // Valid after Execute.
    virtual std::shared_ptr<const std::vector<std::string>> GetColumnNames() const = 0;
    // Rows inserted, changed or deleted by the last run.
    virtual int64_t GetChangedRows() const = 0;
    // Lets go of the last run's result.
    virtual void Finish() = 0;
};
