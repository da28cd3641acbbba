// The program icon, drawn from the bundled SVG.
#include "app/frame/frameresources.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace kestrin {

QIcon programIcon() {
    QIcon icon;
    QSvgRenderer renderer(QStringLiteral(":/kestrin/kestrin.svg"));
    // A missing or unreadable SVG gives an empty icon rather than blank pictures.
    if (!renderer.isValid())
        return icon;
    for (int size : {16, 22, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        // The transparent fill keeps the parts the SVG leaves unpainted see-through. Each size
        // gets its own pixmap so the icon can choose the closest one.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace kestrin
