#pragma once

#include <string>

// The folder the workstation's settings name for reports printed to a PDF
// file, as stored; empty when none is set.
std::string GetPDFOutputFolder();

// The PDF folder of a fresh data home, where programs without a folder
// setting of their own print; ends in "/".
std::string DefaultPDFOutputFolder();
