#pragma once

#include <string>

// The set-up program's texts by string id; empty for an id it does not
// know.
std::string ProvisorString(int id);
