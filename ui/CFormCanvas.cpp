#include "ui/CFormCanvas.h"

#include <QPaintEvent>
#include <QPainter>

CFormCanvas::CFormCanvas(QWidget* pParent) : QWidget(pParent)
{
    // Erased by paintEvent itself, not by Qt before it: the plot area needs no erasing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setBackgroundRole(QPalette::Window);
}

void CFormCanvas::paintEvent(QPaintEvent* pEvent)
{
    QPainter painter(this);
    QRegion background = pEvent->region();
    if (m_fnPaint && m_fnCovered)
        background -= m_fnCovered();
    for (const QRect& rc : background)
        painter.fillRect(rc, palette().brush(backgroundRole()));
    // A control's background (the progress bar at every tick) is no reason to draw the plot.
    if (m_fnPaint && (!m_fnCovered || pEvent->region().intersects(m_fnCovered())))
        m_fnPaint(painter, rect());
}
