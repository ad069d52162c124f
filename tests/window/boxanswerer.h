#ifndef BOXANSWERER_H
#define BOXANSWERER_H

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>

class QWidget;

// Answers every modal box or dialog that comes up while it runs: records what it showed
// (with the window's status line at that moment) and presses the default button.
class BoxAnswerer : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        QString className;
        QString title;
        QString text;
        QString statusAtShow; // label_Status of the watched window when the box came up
    };

    explicit BoxAnswerer(QObject *parent = nullptr);

    // The window whose status line is recorded with each box (may be set after construction).
    void watch(QWidget *window);

    // Runs on a dialog that is not a message box before its OK button is pressed.
    std::function<void(QWidget *)> prepareDialog;
    // Runs with a message box's text while the box is shown, before its button is pressed.
    std::function<void(const QString &)> beforeMessageAnswer;

    QVector<Box> boxes;
    QStringList texts() const;
    // "status | text" per box, for order checks in one comparison.
    QStringList statusAndTexts() const;

private:
    void poll();

    QTimer timer;
    QPointer<QWidget> window;
};

#endif // BOXANSWERER_H
