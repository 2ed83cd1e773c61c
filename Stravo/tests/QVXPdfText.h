// A printed report's PDF as a person reads it: its text laid out by
// pdftotext, and pictures of its pages for the reports folder.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace reporttests
{
// "4.52" for 4.5234: the digits a report prints of a value.
inline std::string Fixed(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The text layer of a PDF as pdftotext lays it out. The tool comes with the
// packages the build installs, so its absence is a failure of the set-up,
// and a PDF without text is a failure of the report. Call it through
// ASSERT_NO_FATAL_FAILURE.
inline void ReadPdfText(const std::string& path, std::string& text)
{
    text.clear();
    ASSERT_FALSE(QStandardPaths::findExecutable("pdftotext").isEmpty())
        << "pdftotext is not installed: the package poppler-utils is missing (scripts/install-deps installs "
           "it)";
    QProcess process;
    process.start("pdftotext", {"-layout", QString::fromStdString(path), "-"});
    ASSERT_TRUE(process.waitForFinished(60000)) << "pdftotext did not finish on " << path;
    ASSERT_EQ(process.exitCode(), 0) << "pdftotext could not read " << path << ": "
                                     << process.readAllStandardError().toStdString();
    text = process.readAllStandardOutput().toStdString();
    ASSERT_NE(text.find_first_not_of(" \t\r\n\f"), std::string::npos) << "the PDF holds no text: " << path;
}

// Pictures of every page into the reports folder, when the run names one
// and the tool is there.
inline void SavePagePictures(const std::string& pdf, const std::string& name)
{
    const char* folder = std::getenv("QVX_REPORTS_DIR");
    if (folder == nullptr || *folder == '\0' || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        return;
    QDir().mkpath(folder);
    QProcess process;
    process.start("pdftoppm", {"-png", "-r", "110", QString::fromStdString(pdf),
                               QString::fromUtf8(folder) + "/" + QString::fromStdString(name)});
    process.waitForFinished(60000);
    QFile::copy(QString::fromStdString(pdf),
                QString::fromUtf8(folder) + "/" + QString::fromStdString(name) + ".pdf");
}
} // namespace reporttests
