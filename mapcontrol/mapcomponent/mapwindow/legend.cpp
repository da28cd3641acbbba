// The legend widget: entries, class rows, visibility check boxes and their events.
#include "mapcomponent/mapwindow/legend.h"

#include "mapcomponent/mapwindow/mapwindow.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fenmap {

namespace {

// Side in pixels of the swatch images and of the tree's icon size, so the swatches are shown
// unscaled.
constexpr int kSwatch = 16;
// Both layer entries and their class rows store the layer index under this role, so a press on a
// class row reports the layer it belongs to.
constexpr int kLayerRole = Qt::UserRole + 1;

QIcon swatchIcon(const Symbol& s) {
    return QIcon(QPixmap::fromImage(symbolSwatch(s, kSwatch)));
}

QString number(double v) {
    // Always two decimals, so 3.14159 shows as "3.14" and 10 as "10.00".
    return QString::number(v, 'f', 2);
}

// The classes of a renderer as (text, symbol) rows; none for single symbols and labels.
std::vector<std::pair<QString, Symbol>> classesOf(const Renderer* r) {
    std::vector<std::pair<QString, Symbol>> rows;
    if (!r) {
        return rows;
    }
    if (r->kind() == RendererKind::ValueMap) {
        const auto& vm = static_cast<const ValueMapRenderer&>(*r);
        for (int i = 0; i < vm.valueCount(); ++i) {
            rows.emplace_back(vm.value(i), vm.symbol(i));
        }
    } else if (r->kind() == RendererKind::ClassBreaks || r->kind() == RendererKind::Z) {
        const auto& cb = static_cast<const ClassBreaksRenderer&>(*r);
        const int n = cb.breakCount();
        // n break values give n + 1 rows: with breaks 10 and 20 the rows read "Less than 10.00",
        // "10.00 - 20.00" and ">= 20.00", and row i takes symbol i. With no breaks the loop does
        // not run and the layer lists no classes.
        for (int i = 0; i <= n && n > 0; ++i) {
            QString text;
            if (i == 0) {
                text = QStringLiteral("Less than ") + number(cb.breakValue(0));
            } else if (i == n) {
                text = QStringLiteral(">= ") + number(cb.breakValue(n - 1));
            } else {
                text =
                    number(cb.breakValue(i - 1)) + QStringLiteral(" - ") + number(cb.breakValue(i));
            }
            rows.emplace_back(text, cb.symbol(i));
        }
    }
    return rows;
}

} // namespace

Legend::Legend(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mList = new QTreeWidget(this);
    mList->setObjectName(QStringLiteral("legendList"));
    mList->setHeaderHidden(true);
    mList->setIconSize(QSize(kSwatch, kSwatch));
    mList->setRootIsDecorated(true);
    layout->addWidget(mList);
    mList->viewport()->installEventFilter(this);
    connect(mList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // fillEntry's setCheckState also fires itemChanged, and mFilling makes the handler ignore
        // those calls. Class rows (items with a parent) have no check box, and an unbound legend
        // has no layer to change.
        if (mFilling || !mMap || item->parent()) {
            return;
        }
        const int index = item->data(0, kLayerRole).toInt();
        LayerPtr layer = mMap->layer(index);
        if (!layer) {
            return;
        }
        const bool visible = item->checkState(0) == Qt::Checked;
        // The layer is set and the signal sent only when the state really differs, so a repeated
        // toggle reports nothing.
        if (layer->visible() != visible) {
            layer->setVisible(visible);
            emit afterSetLayerVisible(index, visible);
        }
    });
}

void Legend::setMapSource(MapWindow* map) {
    if (mMap) {
        // The earlier map's layersChanged connection is dropped, so only the bound map refreshes
        // this legend.
        disconnect(&mMap->view(), nullptr, this, nullptr);
    }
    mMap = map;
    if (mMap) {
        // Layer changes update the entries in place, which keeps which entries are expanded,
        // unless the layer count changed.
        connect(&mMap->view(), &MapView::layersChanged, this, [this] { refresh(false); });
    }
    // The rebuild also runs for a null map, and then it empties the list.
    refresh(true);
}

void Legend::fillEntry(QTreeWidgetItem* item, int index) {
    MapView& view = mMap->view();
    LayerPtr layer = view.layer(index);
    item->setText(0, layer->name());
    item->setData(0, kLayerRole, index);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, layer->visible() ? Qt::Checked : Qt::Unchecked);
    const RendererPtr renderer = view.renderer(index);
    const auto rows = classesOf(renderer.get());
    // The entry shows the layer's symbol only when it lists no classes. A classifying renderer
    // shows its swatches on the rows instead, and a layer without a symbol (not a vector layer)
    // gets no icon.
    if (const Symbol* s = view.symbolOf(index); s && rows.empty()) {
        item->setIcon(0, swatchIcon(*s));
    } else {
        item->setIcon(0, QIcon());
    }
    // The child rows are replaced, so the expanded state is saved first and restored afterwards.
    const bool expanded = item->isExpanded();
    qDeleteAll(item->takeChildren());
    for (const auto& [text, symbol] : rows) {
        auto* child = new QTreeWidgetItem(item);
        child->setText(0, text);
        child->setIcon(0, swatchIcon(symbol));
        child->setData(0, kLayerRole, index);
        // Only enabled: class rows cannot be checked or selected, so itemChanged never acts on
        // them.
        child->setFlags(Qt::ItemIsEnabled);
    }
    item->setExpanded(expanded);
}

void Legend::refresh(bool rebuild) {
    mFilling = true;
    const int n = mMap ? mMap->layerCount() : 0;
    // Entries are updated in place only when their count still matches the layers. Otherwise the
    // list is rebuilt, so entry i always describes layer i.
    if (rebuild || mList->topLevelItemCount() != n) {
        mList->clear();
        for (int i = 0; i < n; ++i) {
            auto* item = new QTreeWidgetItem(mList);
            fillEntry(item, i);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            fillEntry(mList->topLevelItem(i), i);
        }
    }
    mFilling = false;
}

void Legend::loadLegend() {
    refresh(true);
    // A rebuild leaves the entries collapsed, so expandAll is needed to show every class list.
    mList->expandAll();
}

void Legend::setLegendVisible(int index, bool visible) {
    if (QTreeWidgetItem* item = mList->topLevelItem(index)) {
        item->setExpanded(visible);
    }
}

bool Legend::legendVisible(int index) const {
    const QTreeWidgetItem* item = mList->topLevelItem(index);
    return item && item->isExpanded();
}

int Legend::entryCount() const {
    return mList->topLevelItemCount();
}

int Legend::entryAt(QPoint listPosition) const {
    const QTreeWidgetItem* item = mList->itemAt(listPosition);
    // Returns the layer index for an entry or for one of its class rows, and -1 where no item
    // lies.
    return item ? item->data(0, kLayerRole).toInt() : -1;
}

bool Legend::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mList->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            int button = 0;
            // Any other button reports code 0.
            switch (me->button()) {
            case Qt::LeftButton:
                button = 1;
                break;
            case Qt::RightButton:
                button = 2;
                break;
            case Qt::MiddleButton:
                button = 4;
                break;
            default:
                break;
            }
            // A press on empty space still reports, with index -1. The signal goes out before the
            // tree handles the press.
            emit layerMouseDown(entryAt(me->position().toPoint()), button,
                                me->globalPosition().toPoint());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            auto* me = static_cast<QMouseEvent*>(event);
            emit layerDblClick(entryAt(me->position().toPoint()));
        }
    }
    // The base filter returns false, so the tree still gets the press and handles check boxes and
    // expansion itself.
    return QWidget::eventFilter(watched, event);
}

} // namespace fenmap
