#pragma once

#include "QVXLumaplotPFRegistry.h"

#include <QString>

class QVXGraphControl;

// The pulmonary-function control module: its settings, loaded once when
// first asked for, the real-time picture and the clipboard copies every
// control uses.
class QVXLumaplotPFApp
{
public:
    static QVXLumaplotPFApp& Instance();

    QVXLumaplotPFRegistry& Registry() { return m_registry; }
    // Reads the settings again (after another program changed them).
    void ReloadSettings();

    // The picture real-time graphs show in their text area: a resource of
    // the library, never a file in the working folder.
    QString GetRealTimeBitmapFile() const;
    // Puts text on the clipboard (copy-points commands); does nothing
    // without a clipboard.
    void CopyTextToClipboard(const QString& text) const;
    // Puts the control's picture on the clipboard as SVG and PNG.
    void CopyControlImageToClipboard(QVXGraphControl& control) const;

private:
    QVXLumaplotPFApp();
    QVXLumaplotPFRegistry m_registry;
};
