#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <QMetaObject>
#include <QString>

// Types the whole path into a file dialog's name field, as a user may, and
// accepts the dialog. selectFile() would leave the field as it is once the
// field has the focus, which a busy machine gives it before a test looks;
// the dialog, given no name, would then stay open.
inline bool QVXChooseFile(QFileDialog& dialog, const QString& path)
{
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (name == nullptr)
        return false;
    name->setText(path);
    QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
    return true;
}
