#ifndef CUTWIDGETS_H
#define CUTWIDGETS_H

#include <QStringList>

class QWidget;

// The shown widgets of a form under top that have less room than their contents need: less height
// than their size hint or less width than their minimum size hint (a container: less than its
// layout's minimum), as far as their maximum size allows. One "name WxH < WxH" entry each; the
// toolkit's own unnamed parts are not looked at.
QStringList cutWidgets(const QWidget *top);

#endif // CUTWIDGETS_H
