#pragma once
// The surface of the form view: it carries the controls and hands its paint to the view.
// It erases its own background, all but the area the view's painter covers wholly (the
// plot), so no pixel there is written twice.
#include <QWidget>

#include <functional>

class QPainter;

class CFormCanvas : public QWidget {
public:
    using PAINTER = std::function<void(QPainter& painter, const QRect& client)>;
    using COVERED = std::function<QRect()>;

    explicit CFormCanvas(QWidget* pParent = nullptr);
    void SetPainter(PAINTER fnPaint) { m_fnPaint = std::move(fnPaint); }
    // The area the painter always covers and never leaves, in the canvas's coordinates.
    void SetCovered(COVERED fnCovered) { m_fnCovered = std::move(fnCovered); }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    PAINTER m_fnPaint;
    COVERED m_fnCovered;
};
