// MapImage: pixel access, painting and mouse events in image pixels.
#include "app/mapimage.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace kestrin {

MapImage::MapImage(QWidget* parent) : QWidget(parent) {}

void MapImage::setImage(const QImage& image) {
    mImage = image.convertToFormat(QImage::Format_RGB32);
    setFixedSize(mImage.size());
    update();
}

QRgb MapImage::pixel(int x, int y) const {
    return mImage.valid(x, y) ? mImage.pixel(x, y) : 0;
}

void MapImage::setPixel(int x, int y, QRgb colour) {
    if (!mImage.valid(x, y))
        return;
    mImage.setPixel(x, y, colour);
    update(x, y, 1, 1);
}

void MapImage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.drawImage(event->rect(), mImage, event->rect());
}

// Positions are whole pixels; floor keeps positions left of or above the image negative.
static int pixelOf(double v) {
    return static_cast<int>(std::floor(v));
}

void MapImage::mousePressEvent(QMouseEvent* event) {
    emit mouseDown(this, pixelOf(event->position().x()), pixelOf(event->position().y()));
}

void MapImage::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMove(this, pixelOf(event->position().x()), pixelOf(event->position().y()));
}

void MapImage::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseUp(this, pixelOf(event->position().x()), pixelOf(event->position().y()));
}

} // namespace kestrin
