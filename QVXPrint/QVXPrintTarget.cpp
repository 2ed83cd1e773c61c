#include "QVXVTKPrintTarget.h"

#include <QPagedPaintDevice>

#include <cmath>

QVXVTKPrintTarget::~QVXVTKPrintTarget() = default;

QVXVTKPagedTarget::QVXVTKPagedTarget(std::unique_ptr<QPagedPaintDevice> device) : m_device(std::move(device))
{
}

QVXVTKPagedTarget::~QVXVTKPagedTarget() = default;

QPaintDevice* QVXVTKPagedTarget::Device()
{
    return m_device.get();
}

bool QVXVTKPagedTarget::NewPage()
{
    return m_device->newPage();
}

void QVXVTKPagedTarget::SetOrientation(QPageLayout::Orientation orientation)
{
    m_device->setPageOrientation(orientation);
}

QVXVTKImageTarget::QVXVTKImageTarget(int widthDots, int heightDots, int dotsPerInch)
    : m_dotsPerInch(dotsPerInch)
{
    m_pages.emplace_back(widthDots, heightDots, QImage::Format_RGB32);
    m_pages.back().fill(Qt::white);
    int dotsPerMetre = int(std::lround(dotsPerInch / 0.0254));
    m_pages.back().setDotsPerMeterX(dotsPerMetre);
    m_pages.back().setDotsPerMeterY(dotsPerMetre);
}

bool QVXVTKImageTarget::NewPage()
{
    QImage next(m_pages.back().size(), QImage::Format_RGB32);
    next.fill(Qt::white);
    next.setDotsPerMeterX(m_pages.back().dotsPerMeterX());
    next.setDotsPerMeterY(m_pages.back().dotsPerMeterY());
    m_pages.push_back(next);
    return m_dotsPerInch > 0;
}
