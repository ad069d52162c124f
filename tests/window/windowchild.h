#ifndef WINDOWCHILD_H
#define WINDOWCHILD_H

#include <QObject>
#include <QString>
#include <QtGlobal>

// The window's widget (or action) of the form with that name; a test cannot go on without it.
template<typename T> T *windowChild(const QObject *window, const char *name)
{
    T *child = window->findChild<T *>(QString::fromLatin1(name));
    if (!child)
        qFatal("no widget %s", name);
    return child;
}

#endif // WINDOWCHILD_H
