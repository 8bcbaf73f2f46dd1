#pragma once
// The capture plot rendered into an image: the window shows such an image, and the command
// line's PNG export writes one. Both go through the same surface, so for the same capture
// and client size their pixels are the same.
#include <string>

#include "chart/CapturePlot.h"

class QImage;
class QPainter;

// Draws the plot of a client area of client's size into image, which holds the plot area
// (CapturePlotRect) alone and is made that size when it is not. The plot fills it wholly.
void RenderCapturePlotArea(QImage& image, const RECT& client, const double capture[CAPTURE_CHANNELS][CAPTURE_FRAMES],
                           int nChannels, int nSampleRate, const CAPTUREPLOTEXTRAS& extras = CAPTUREPLOTEXTRAS());

// The plot drawn over the whole of image, as in a client area of its size, white around the
// plot area.
void RenderCapturePlotImage(QImage& image, const double capture[CAPTURE_CHANNELS][CAPTURE_FRAMES], int nChannels,
                            int nSampleRate, const CAPTUREPLOTEXTRAS& extras = CAPTUREPLOTEXTRAS());

// The window's paint of the plot area of client through painter. Where the painter paints a
// 32-bit image at one pixel per pixel (the window's backing store), the plot is drawn into
// that image's plot area directly; elsewhere into cache, which is then drawn. Either way the
// pixels are RenderCapturePlotArea's.
void PaintCapturePlot(QPainter& painter, QImage& cache, const RECT& client,
                      const double capture[CAPTURE_CHANNELS][CAPTURE_FRAMES], int nChannels, int nSampleRate,
                      const CAPTUREPLOTEXTRAS& extras = CAPTUREPLOTEXTRAS());

// A white image of width × height with the plot drawn on it as in a client area of that
// size; a null image for a size below 1 or above 16384 pixels a side.
QImage RenderCapturePlot(int nWidth, int nHeight, const double capture[CAPTURE_CHANNELS][CAPTURE_FRAMES],
                         int nChannels, int nSampleRate, const CAPTUREPLOTEXTRAS& extras = CAPTUREPLOTEXTRAS());

// TRUE when the PNG file was written.
BOOL SaveCapturePlotPng(const std::string& strPath, int nWidth, int nHeight,
                        const double capture[CAPTURE_CHANNELS][CAPTURE_FRAMES], int nChannels,
                        int nSampleRate, const CAPTUREPLOTEXTRAS& extras = CAPTUREPLOTEXTRAS());
