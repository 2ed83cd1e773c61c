#pragma once

#include <QDialog>

#include <string>

class QLabel;

// The program's about box: version, copyright and maker of the build, each
// "?" when the build does not say.
class QVXTesterAboutDlg : public QDialog
{
    Q_OBJECT
public:
    struct VersionInfo
    {
        std::string fileVersion;
        std::string legalCopyright;
        std::string companyName;
    };
    static VersionInfo BuildVersion();

    explicit QVXTesterAboutDlg(QWidget* parent = nullptr, const VersionInfo& version = BuildVersion());

    QString Text(int id) const;

private:
    QLabel* m_texts[3] = {nullptr, nullptr, nullptr};
};
