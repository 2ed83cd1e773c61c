/*
 * Points the settings at a temporary folder through two environment variables, then resets the
 * hives.
 */
#pragma once

#include "QVXSettingsHive.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <string>

// Fresh, empty settings for one test, in a folder removed afterwards.
class QVXVTKFreshSettings
{
public:
    QVXVTKFreshSettings()
    {
        setenv("QVX_HOME", (m_folder.path() + "/home").toUtf8().constData(), 1);
        setenv("XDG_CONFIG_HOME", (m_folder.path() + "/config").toUtf8().constData(), 1);
        QVXResetSettingsHives();
    }
    // The body runs before m_folder is destroyed, so the folder still exists during this reset.
    ~QVXVTKFreshSettings() { QVXResetSettingsHives(); }
    std::string Folder() const { return m_folder.path().toStdString() + "/"; }

private:
    QTemporaryDir m_folder;
};
