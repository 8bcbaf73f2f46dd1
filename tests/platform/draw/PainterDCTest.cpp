/*
 * Checks that CPainterDC, a device context drawn through a QPainter, inks the pixels that
 * device-context rules call for: lines leave out their end pixel, and rectangles exclude their
 * right and bottom edges. Each test draws through Paint onto a white 100 × 100 image, then probes
 * single pixels with At or the inked bounding box with Inked. The cases cover lines, rectangles,
 * ellipses, polygons, rotated text, clip regions and dotted pens. Several draw the same picture on
 * a 32-bit and a 24-bit image, so the direct line path and the painter path must agree pixel for
 * pixel.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <functional>

#include "platform/draw/CPainterDC.h"
#include "tests/platform/draw/GuiEnvironment.h"

namespace {

// Opaque white as At reports it.
constexpr QRgb kWhite = 0xFFFFFFFF;

// Paints on a white 100 × 100 image through the painter-backed context. 32-bit images take
// the direct line path; 24-bit ones leave every line to the painter.
QImage Paint(const std::function<void(CDC&)>& draw, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(100, 100, format);
    image.fill(Qt::white);
    QPainter painter(&image);
    {
        CPainterDC dc(painter, RECT{0, 0, 100, 100});
        draw(dc);
    }
    painter.end();
    // Converting back to 32-bit lets images of either format be compared with each other and
    // probed the same way.
    return image.convertToFormat(QImage::Format_RGB32);
}

QRgb At(const QImage& image, int x, int y)
{
    // Forces the alpha byte to opaque so probes match qRgb values whatever alpha the image holds.
    return image.pixel(x, y) | 0xFF000000;
}

// Bounding box of every pixel that is not white (right and bottom exclusive).
QRect Inked(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Unites one-pixel rectangles; an all-white image leaves box empty.
            if (At(image, x, y) != kWhite)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

TEST(PainterDC, LinesLeaveOutTheirEndPixel)
{
    QImage image = Paint([](CDC& dc) {
        dc.MoveTo(10, 10);
        dc.LineTo(20, 10);
        dc.MoveTo(50, 10);
        dc.LineTo(50, 30);
        dc.MoveTo(60, 60);
        dc.LineTo(70, 70);
    });
    // The default pen is black and one pixel wide; the line from x 10 to 20 covers 10 to 19.
    EXPECT_EQ(At(image, 10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(At(image, 19, 10), qRgb(0, 0, 0));
    EXPECT_EQ(At(image, 20, 10), kWhite);
    EXPECT_EQ(At(image, 50, 29), qRgb(0, 0, 0));
    EXPECT_EQ(At(image, 50, 30), kWhite);
    EXPECT_EQ(At(image, 69, 69), qRgb(0, 0, 0));
    EXPECT_EQ(At(image, 70, 70), kWhite);
}

TEST(PainterDC, RectangleOutlinesWithThePenFillsWithTheBrushAndExcludesRightAndBottom)
{
    QImage image = Paint([](CDC& dc) {
        CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
        CBrush brush(RGB(0, 255, 0));
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
        dc.Rectangle(10, 10, 30, 20);
    });
    // Rectangle(10, 10, 30, 20) inks x 10 to 29 and y 10 to 19.
    EXPECT_EQ(Inked(image), QRect(QPoint(10, 10), QPoint(29, 19)));
    // The pen draws columns 10 and 29 and row 19; the brush fills the inside.
    EXPECT_EQ(At(image, 10, 15), qRgb(255, 0, 0));
    EXPECT_EQ(At(image, 29, 15), qRgb(255, 0, 0));
    EXPECT_EQ(At(image, 20, 19), qRgb(255, 0, 0));
    EXPECT_EQ(At(image, 20, 15), qRgb(0, 255, 0));
}

TEST(PainterDC, EllipseAndPolygonStayInTheirBoundsAndAreFilled)
{
    QImage ellipse = Paint([](CDC& dc) {
        CBrush brush(RGB(0, 0, 255));
        dc.SelectObject(&brush);
        // Bounds 10 to 31 with the far edges exclusive, so ink must stay within pixels 10 to 30.
        dc.Ellipse(10, 10, 31, 31);
    });
    EXPECT_TRUE(QRect(QPoint(10, 10), QPoint(30, 30)).contains(Inked(ellipse)));
    EXPECT_EQ(At(ellipse, 20, 20), qRgb(0, 0, 255));

    QImage polygon = Paint([](CDC& dc) {
        CBrush brush(RGB(255, 0, 255));
        dc.SelectObject(&brush);
        POINT pts[3] = {{10, 80}, {40, 20}, {70, 80}};
        dc.Polygon(pts, 3);
    });
    EXPECT_EQ(At(polygon, 40, 60), qRgb(255, 0, 255));
    // (12, 25) lies left of the edge from (10, 80) to (40, 20), which crosses y 25 at x 37.5, so
    // it stays white.
    EXPECT_EQ(At(polygon, 12, 25), kWhite);
}

TEST(PainterDC, TextStartsAtItsTopLeftAndEscapement900RunsUpward)
{
    LOGFONT lf;
    lf.lfHeight = 20;
    // Wide letters make level text clearly wider than tall, and upward text taller than wide.
    std::string text = "WWWW";
    SIZE size;
    QImage level = Paint([&](CDC& dc) {
        CFont font;
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        size = dc.GetTextExtent(text);
        dc.TextOut(10, 30, text);
    });
    QRect box = Inked(level);
    ASSERT_FALSE(box.isEmpty());
    // Ink starts at the TextOut point and fits inside the extent GetTextExtent gave.
    EXPECT_TRUE(QRect(10, 30, size.cx, size.cy).contains(box));
    EXPECT_GT(box.width(), box.height());

    // Escapement counts tenths of a degree, so 900 turns the text a quarter turn counterclockwise
    // to run upward from its start point.
    lf.lfEscapement = 900;
    QImage upward = Paint([&](CDC& dc) {
        CFont font;
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(10, 90, text);
    });
    box = Inked(upward);
    ASSERT_FALSE(box.isEmpty());
    // Upward text spans y from 90 - size.cx to 90, and its height size.cy reaches rightward from x
    // 10; one extra pixel each way allows for rounding.
    EXPECT_TRUE(QRect(10, 90 - size.cx, size.cy + 1, size.cx + 1).contains(box));
    EXPECT_GT(box.height(), box.width());
}

TEST(PainterDC, ClipRegionHoldsDrawingInsideAndCanBeRemoved)
{
    QImage image = Paint([](CDC& dc) {
        CRgn rgn;
        rgn.CreateRectRgn(0, 0, 50, 100);
        dc.SelectClipRgn(&rgn);
        dc.MoveTo(0, 10);
        dc.LineTo(100, 10);
        // Passing null removes the clip, so the second line reaches x 90.
        dc.SelectClipRgn(nullptr);
        dc.MoveTo(0, 20);
        dc.LineTo(100, 20);
    });
    EXPECT_EQ(At(image, 49, 10), qRgb(0, 0, 0));
    // The region's right edge at 50 is exclusive.
    EXPECT_EQ(At(image, 50, 10), kWhite);
    EXPECT_EQ(At(image, 90, 20), qRgb(0, 0, 0));
}

TEST(PainterDC, DottedPenLeavesGaps)
{
    QImage image = Paint([](CDC& dc) {
        CPen pen(PS_DOT, 1, RGB(192, 192, 192));
        dc.SelectObject(&pen);
        dc.MoveTo(0, 50);
        dc.LineTo(40, 50);
    });
    int nInked = 0;
    // Counts inked pixels along the 40-pixel line; between 10 and 30 means neither solid nor
    // blank.
    for (int x = 0; x < 40; ++x)
        nInked += At(image, x, 50) != kWhite;
    EXPECT_GT(nInked, 10);
    EXPECT_LT(nInked, 30);
}

// Every line as a device context draws it: from its first pixel up to but not including its
// last, whichever way it runs. Both paths (direct pixels on a 32-bit image, the painter on
// any other) and a painter moved by whole pixels give the same pixels.
TEST(PainterDC, LinesKeepTheirStartAndLoseTheirEndInEveryDirectionOnBothPaths)
{
    // End points 20 or 40 pixels from the centre in every direction; each line runs from (50, 50).
    const POINT ends[] = {{90, 50}, {90, 70}, {70, 90}, {50, 90}, {30, 90}, {10, 70},
                          {10, 50}, {10, 30}, {30, 10}, {50, 10}, {70, 10}, {90, 30}};
    auto draw = [&](CDC& dc) {
        for (const POINT& p : ends) {
            dc.MoveTo(50, 50);
            dc.LineTo(p.x, p.y);
        }
        POINT zigzag[] = {{5, 95}, {25, 60}, {45, 95}, {65, 60}};
        dc.Polyline(zigzag, 4);
        // Ticks drawn upward and leftward from a frame's inner edge.
        dc.MoveTo(97, 99);
        dc.LineTo(97, 94);
        dc.MoveTo(99, 3);
        dc.LineTo(94, 3);
    };
    const QImage direct = Paint(draw, QImage::Format_RGB32);
    const QImage painted = Paint(draw, QImage::Format_RGB888);
    EXPECT_EQ(direct, painted);
    for (const QImage* pImage : {&direct, &painted}) {
        for (const POINT& p : ends) {
            // The end is left out; the pixel before it is drawn.
            EXPECT_EQ(At(*pImage, p.x, p.y), kWhite) << p.x << ", " << p.y;
            // sx and sy step from the end back toward the centre: end (10, 50) gives sx = 1, so
            // (11, 50) must be black.
            const int sx = p.x > 50 ? -1 : p.x < 50 ? 1 : 0;
            const int sy = p.y > 50 ? -1 : p.y < 50 ? 1 : 0;
            // Only axis-aligned and diagonal lines have an exact pixel just before the end; of
            // these ends, that means the four on the axes.
            if (std::abs(p.x - 50) == std::abs(p.y - 50) || p.x == 50 || p.y == 50) {
                EXPECT_EQ(At(*pImage, p.x + sx, p.y + sy), qRgb(0, 0, 0)) << p.x << ", " << p.y;
            }
        }
        // The start pixel all twelve lines share.
        EXPECT_EQ(At(*pImage, 50, 50), qRgb(0, 0, 0));
        EXPECT_EQ(At(*pImage, 97, 99), qRgb(0, 0, 0)) << "an upward line keeps its start";
        EXPECT_EQ(At(*pImage, 97, 94), kWhite);
        EXPECT_EQ(At(*pImage, 99, 3), qRgb(0, 0, 0)) << "a leftward line keeps its start";
        EXPECT_EQ(At(*pImage, 94, 3), kWhite);
    }

    // The same drawing moved by whole pixels lands on the same pixels, moved.
    QImage moved(60, 60, QImage::Format_RGB32);
    // A 32-bit image, so the direct path runs; translating by -40 maps drawing pixel (40, 40) to
    // image pixel (0, 0).
    moved.fill(Qt::white);
    {
        QPainter painter(&moved);
        painter.translate(-40, -40);
        CPainterDC dc(painter, RECT{0, 0, 100, 100});
        draw(dc);
    }
    // The moved image must equal the 60 × 60 corner of the first drawing that starts at (40, 40).
    EXPECT_EQ(moved, direct.copy(40, 40, 60, 60));
}

TEST(PainterDC, LinesPartlyOutsideTheClipKeepTheirInsidePixels)
{
    auto draw = [](CDC& dc) {
        CRgn rgn;
        // Right and bottom exclusive, so only pixels 20 to 79 may be inked.
        rgn.CreateRectRgn(20, 20, 80, 80);
        dc.SelectClipRgn(&rgn);
        dc.MoveTo(0, 10);
        dc.LineTo(99, 90);
        dc.MoveTo(90, 5);
        dc.LineTo(10, 95);
        // Runs far outside the image on both sides.
        dc.MoveTo(-5000, 50);
        dc.LineTo(5000, 50);
    };
    const QImage direct = Paint(draw, QImage::Format_RGB32);
    const QImage painted = Paint(draw, QImage::Format_RGB888);
    // All three lines are held exactly to pixels 20 to 79 on both axes.
    EXPECT_EQ(Inked(direct), QRect(20, 20, 60, 60));
    // Long lines are left to the painter's own clipping; the rest agree pixel for pixel.
    EXPECT_EQ(direct.copy(0, 0, 100, 49), painted.copy(0, 0, 100, 49));
    // Rows 49 and 50, around the long line at y 50, are left out of the comparison.
    EXPECT_EQ(direct.copy(0, 51, 100, 49), painted.copy(0, 51, 100, 49));
    // The long line keeps its inside pixels from the clip's left edge to its last column.
    EXPECT_EQ(At(direct, 20, 50), qRgb(0, 0, 0));
    EXPECT_EQ(At(direct, 79, 50), qRgb(0, 0, 0));
}

}  // namespace
