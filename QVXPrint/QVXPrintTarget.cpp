/*
 * Gives the print canvas a device to draw on in two forms: a paged Qt device that makes its own
 * page breaks, and a row of white images to which a page break adds one more. The base class reads
 * size and resolution from the current device, so the image form answers for its last page. Set
 * the orientation before drawing, because turning an image page replaces it with a blank one.
 */
#include "QVXPrintTarget.h"

#include <QPagedPaintDevice>

#include <cmath>

QVXPrintTarget::~QVXPrintTarget() = default;

int QVXPrintTarget::DotsPerInchX()
{
    return Device()->logicalDpiX();
}

int QVXPrintTarget::DotsPerInchY()
{
    return Device()->logicalDpiY();
}

QSize QVXPrintTarget::PrintableDots()
{
    return QSize(Device()->width(), Device()->height());
}

QVXPrintPagedTarget::QVXPrintPagedTarget(std::unique_ptr<QPagedPaintDevice> device)
    : m_device(std::move(device))
{
}

QVXPrintPagedTarget::~QVXPrintPagedTarget() = default;

QPaintDevice* QVXPrintPagedTarget::Device()
{
    return m_device.get();
}

bool QVXPrintPagedTarget::NewPage()
{
    return m_device->newPage();
}

void QVXPrintPagedTarget::SetOrientation(QPageLayout::Orientation orientation)
{
    m_device->setPageOrientation(orientation);
}

QVXPrintImageTarget::QVXPrintImageTarget(const QPageSize& paper, int dotsPerInch) : m_dotsPerInch(dotsPerInch)
{
    m_pages.push_back(BlankPage(paper.sizePixels(dotsPerInch)));
}

QImage QVXPrintImageTarget::BlankPage(QSize dots) const
{
    QImage page(dots, QImage::Format_RGB32);
    page.fill(Qt::white);
    // 300 dpi gives 11811 dots per metre, from which Qt derives the image's dpi.
    int dotsPerMetre = int(std::lround(m_dotsPerInch / 0.0254));
    page.setDotsPerMeterX(dotsPerMetre);
    page.setDotsPerMeterY(dotsPerMetre);
    return page;
}

void QVXPrintImageTarget::SetOrientation(QPageLayout::Orientation orientation)
{
    QSize dots = m_pages.back().size();
    bool landscape = dots.width() > dots.height();
    if (landscape != (orientation == QPageLayout::Landscape))
        m_pages.back() = BlankPage(dots.transposed());
}

bool QVXPrintImageTarget::NewPage()
{
    m_pages.push_back(BlankPage(m_pages.back().size()));
    return m_dotsPerInch > 0;
}
