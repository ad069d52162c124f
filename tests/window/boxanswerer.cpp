/*
 * Polls on a timer for the application's active modal widget and answers it in place. On each tick
 * that finds one visible, its class, title and (for a message box) text are appended to boxes,
 * together with the watched window's label_Status text at that moment. The matching hook then runs
 * and the box is closed through its button. A box that is still open on the next tick is recorded
 * again.
 */
#include "boxanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {
const int PollMs = 20;
}

BoxAnswerer::BoxAnswerer(QObject *parent)
    : QObject(parent)
{
    connect(&timer, &QTimer::timeout, this, &BoxAnswerer::poll);
    // A modal box runs its own event loop, and this timer still fires inside it, so boxes opened
    // by exec() are reached too.
    timer.start(PollMs);
}

void BoxAnswerer::watch(QWidget *w)
{
    window = w;
}

QStringList BoxAnswerer::texts() const
{
    QStringList list;
    for (const Box &b : boxes)
        list << b.text;
    return list;
}

QStringList BoxAnswerer::statusAndTexts() const
{
    QStringList list;
    for (const Box &b : boxes)
        list << b.statusAtShow + QStringLiteral(" | ") + b.text;
    return list;
}

void BoxAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // If nothing is modal, or the modal widget is not yet shown, the tick records nothing.
    if (!modal || !modal->isVisible())
        return;

    Box box;
    box.className = QString::fromLatin1(modal->metaObject()->className());
    box.title = modal->windowTitle();
    // The QPointer turns null once the watched window is deleted, and statusAtShow then stays
    // empty.
    if (window) {
        if (QLabel *status = window->findChild<QLabel *>(QStringLiteral("label_Status")))
            box.statusAtShow = status->text();
    }

    if (QMessageBox *message = qobject_cast<QMessageBox *>(modal)) {
        box.text = message->text();
        boxes.append(box);
        // The box is appended before the hook runs, so the hook already sees it in boxes.
        if (beforeMessageAnswer)
            beforeMessageAnswer(box.text);
        // accept() on a message box would return NoButton: press the button instead.
        if (QPushButton *button = message->defaultButton())
            button->click();
        else
            message->done(QMessageBox::Ok);
        return;
    }
    if (QDialog *dialog = qobject_cast<QDialog *>(modal)) {
        boxes.append(box);
        if (prepareDialog)
            prepareDialog(dialog);
        // The settings dialog hands its choices back only through its own OK button.
        if (QPushButton *ok = dialog->findChild<QPushButton *>(QStringLiteral("pushButton_Enter")))
            ok->click();
        else
            dialog->accept();
    }
}
