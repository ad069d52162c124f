#ifndef FIXEDFORMCHECK_H
#define FIXEDFORMCHECK_H

#include <QDialog>
#include <QSize>
#include <QtTest>

// The bare form is fixed at its drawn size; the dialog built on it is fixed too, at that size
// or larger where the platform's fonts need more room.
template<typename Form> void checkFixedForm(const QDialog &dialog, const QSize &drawn)
{
    QCOMPARE(dialog.minimumSize(), dialog.size());
    QCOMPARE(dialog.maximumSize(), dialog.size());
    QVERIFY(dialog.width() >= drawn.width() && dialog.height() >= drawn.height());
    QDialog plain;
    Form bare;
    bare.setupUi(&plain);
    QCOMPARE(plain.size(), drawn);
    QCOMPARE(plain.minimumSize(), drawn);
    QCOMPARE(plain.maximumSize(), drawn);
}

#endif // FIXEDFORMCHECK_H
