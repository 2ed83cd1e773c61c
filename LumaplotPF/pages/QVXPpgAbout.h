#pragma once

#include "QVXPropertyPage.h"

// The suite's name, version and notices; binds no property.
class QVXPpgAbout : public QVXPropertyPage
{
    Q_OBJECT

public:
    // The version texts the page shows; "?" where the build gave none.
    struct VersionInfo
    {
        QString companyName = "?";
        QString legalCopyright = "?";
        QString productName = "?";
        QString productVersion = "?";
        QString comments;
    };
    static VersionInfo BuildVersion();

    explicit QVXPpgAbout(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
