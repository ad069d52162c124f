#include "fixedform.h"

#include <QLayout>
#include <QWidget>

namespace {

// The least a layout may give a widget in one direction without cutting its contents: nothing
// where its policy ignores its hints, its size hint where the policy does not let it shrink, else
// its minimum size hint; never more than its maximum.
int contentsNeed(QSizePolicy::Policy policy, int hint, int minimumHint, int maximum)
{
    if (policy == QSizePolicy::Ignored)
        return 0;
    const int need = (policy & QSizePolicy::ShrinkFlag) ? minimumHint : qMax(hint, minimumHint);
    return qMin(need, maximum);
}

} // namespace

void growFixedForm(QWidget *window)
{
    QLayout *layout = window->layout();
    if (!layout)
        return;
    // Lay the form out at its drawn size, with the style's fonts and metrics, before it is shown.
    window->ensurePolished();
    layout->activate();

    bool narrow = false;
    bool low = false;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->isWindow() || !w->isVisibleTo(window))
            continue;
        const QSizePolicy policy = w->sizePolicy();
        const QSize hint = w->sizeHint();
        const QSize least = w->minimumSizeHint();
        const QSize most = w->maximumSize();
        if (w->width() < contentsNeed(policy.horizontalPolicy(), hint.width(), least.width(), most.width()))
            narrow = true;
        if (w->height() < contentsNeed(policy.verticalPolicy(), hint.height(), least.height(), most.height()))
            low = true;
    }

    QSize size = window->size();
    const QSize least = window->minimumSizeHint();
    if (narrow)
        size.setWidth(qMax(size.width(), least.width()));
    if (low)
        size.setHeight(qMax(size.height(), least.height()));
    window->setFixedSize(size);
}
