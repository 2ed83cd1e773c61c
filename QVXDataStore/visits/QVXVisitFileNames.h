#pragma once

#include <set>
#include <string>

class QVXDbConnection;

// A visit's data-file name (DTXName) is unique among the stored visits:
// the wanted name, or the first of name_2.ext, name_3.ext … that no visit
// holds and that is not among the taken ones. False (the database tells
// why) when the look-up fails. Every writer of a new visit row chooses its
// name here, inside its own transaction.
bool QVXChooseUniqueDTXName(QVXDbConnection& database, const std::string& wanted,
                            const std::set<std::string>& taken, std::string& name);
