#pragma once

#include <QImage>
#include <QPageLayout>

#include <memory>
#include <string>
#include <deque>

class QPaintDevice;
class QPagedPaintDevice;

// Where a print job goes: a printer, a PDF file or pictures. The print
// class draws on Device() in its dots and asks for page breaks.
class QVXVTKPrintTarget
{
public:
    virtual ~QVXVTKPrintTarget();
    virtual QPaintDevice* Device() = 0;
    // Ends the current page and starts the next.
    virtual bool NewPage() = 0;
    // Called after the painter has ended the job.
    virtual bool Finish() { return true; }
    virtual void SetOrientation(QPageLayout::Orientation) {}
};

// A printer (QPrinter) or PDF file (QPdfWriter).
class QVXVTKPagedTarget : public QVXVTKPrintTarget
{
public:
    explicit QVXVTKPagedTarget(std::unique_ptr<QPagedPaintDevice> device);
    ~QVXVTKPagedTarget() override;
    QPaintDevice* Device() override;
    bool NewPage() override;
    void SetOrientation(QPageLayout::Orientation orientation) override;

private:
    std::unique_ptr<QPagedPaintDevice> m_device;
};

// Pages as images at a given resolution (white paper), for previews and
// the picture gallery.
class QVXVTKImageTarget : public QVXVTKPrintTarget
{
public:
    QVXVTKImageTarget(int widthDots, int heightDots, int dotsPerInch);
    QPaintDevice* Device() override { return &m_pages.back(); }
    bool NewPage() override;
    const std::deque<QImage>& Pages() const { return m_pages; }

private:
    std::deque<QImage> m_pages; // a deque keeps earlier pages in place
    int m_dotsPerInch;
};
