/*
 * Walks every descendant widget of top and reports each named, shown one that is smaller than its
 * contents need, one formatted entry per widget.
 */
#include "cutwidgets.h"

#include <QWidget>

QStringList cutWidgets(const QWidget *top)
{
    QStringList cut;
    for (const QWidget *w : top->findChildren<QWidget *>()) {
        if (w->isWindow() || !w->isVisible() || w->objectName().isEmpty()
            || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // A widget with a layout is a container: its layout's minimum is what it needs.
        const QSize contents = w->layout() ? w->minimumSizeHint()
                                           : QSize(w->minimumSizeHint().width(), w->sizeHint().height());
        // boundedTo keeps a widget capped below its hint from counting as cut. For example, a hint
        // of 80x30 with a maximum of 60x30 gives needed 60x30, so a width of 60 passes.
        const QSize needed = contents.boundedTo(w->maximumSize());
        if (w->width() < needed.width() || w->height() < needed.height())
            cut << QStringLiteral("%1 %2x%3 < %4x%5")
                       .arg(w->objectName())
                       .arg(w->width())
                       .arg(w->height())
                       .arg(needed.width())
                       .arg(needed.height());
    }
    return cut;
}
