#pragma once

#include <QImage>
#include <QPageLayout>
#include <QPageSize>

#include <deque>
#include <memory>

class QPaintDevice;
class QPagedPaintDevice;

// Where a print job goes: a printer, a PDF file or pictures. The canvas
// draws on Device() in its dots and asks for page breaks; the paper size
// and resolution are the target's own.
class QVXPrintTarget
{
public:
    virtual ~QVXPrintTarget();
    virtual QPaintDevice* Device() = 0;
    // Ends the current page and starts the next.
    virtual bool NewPage() = 0;
    // Called after the painter has ended the job.
    virtual bool Finish() { return true; }
    virtual void SetOrientation(QPageLayout::Orientation) {}
    // Dots per inch across and down the page.
    virtual int DotsPerInchX();
    virtual int DotsPerInchY();
    // The area the canvas may draw on, in dots from the device's origin.
    virtual QSize PrintableDots();
};

// A printer (QPrinter) or PDF file (QPdfWriter).
class QVXPrintPagedTarget : public QVXPrintTarget
{
public:
    explicit QVXPrintPagedTarget(std::unique_ptr<QPagedPaintDevice> device);
    ~QVXPrintPagedTarget() override;
    QPaintDevice* Device() override;
    bool NewPage() override;
    void SetOrientation(QPageLayout::Orientation orientation) override;

private:
    std::unique_ptr<QPagedPaintDevice> m_device;
};

// Pages as images of a paper size at a given resolution (white paper), for
// previews and the picture gallery.
class QVXPrintImageTarget : public QVXPrintTarget
{
public:
    QVXPrintImageTarget(const QPageSize& paper, int dotsPerInch);
    QPaintDevice* Device() override { return &m_pages.back(); }
    bool NewPage() override;
    void SetOrientation(QPageLayout::Orientation orientation) override;
    const std::deque<QImage>& Pages() const { return m_pages; }

private:
    QImage BlankPage(QSize dots) const;

    std::deque<QImage> m_pages; // a deque keeps earlier pages in place
    int m_dotsPerInch;
};
