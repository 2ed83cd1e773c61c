#pragma once

#include "QVXDatabaseBackup.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QWidget;

// Long work of the tools, done while the screen stays responsive: a
// progress window shows how far it is and its cancel button asks the work
// to stop.

// Runs the work on a worker thread; false, with its error, when it failed
// or was cancelled.
bool QVXRunToolsJob(QWidget* owner, const QString& caption,
                    const std::function<bool(QVXJobControl& control, std::string& error)>& work,
                    std::string& error);

// Runs another program (found on the PATH by arguments[0]) with the
// argument vector, no shell; its environment is this program's without a
// password variable. False, with what the program wrote on its error
// output, when it could not start, failed or was cancelled.
bool QVXRunToolsProgram(QWidget* owner, const QString& caption, const std::vector<std::string>& arguments,
                        std::string& error);
