// An image control with pixel access and mouse events in image pixels: the world quarter maps
// and the compass of the calculator window.
#pragma once

#include <QImage>
#include <QWidget>

namespace kestrin {

class MapImage : public QWidget {
    Q_OBJECT
public:
    explicit MapImage(QWidget* parent = nullptr);

    // Replaces the picture and sizes the control to it.
    void setImage(const QImage& image);
    const QImage& image() const { return mImage; }
    QImage& image() { return mImage; }

    // Pixel access in the image's own coordinates; pixels outside the image read as 0 and are
    // not written.
    bool contains(int x, int y) const { return mImage.valid(x, y); }
    QRgb pixel(int x, int y) const;
    void setPixel(int x, int y, QRgb colour);

signals:
    // Mouse events with the pointer position in image pixels (outside the image while dragging
    // beyond its edges).
    void mouseDown(kestrin::MapImage* sender, int x, int y);
    void mouseMove(kestrin::MapImage* sender, int x, int y);
    void mouseUp(kestrin::MapImage* sender, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage mImage;
};

} // namespace kestrin
