#ifndef OPSFIXTURE_H
#define OPSFIXTURE_H

#include "boxanswerer.h"
#include "simprocess.h"
#include "windowchild.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <initializer_list>
#include <memory>

class MainWindow;
class QWidget;

// The real window on a simulated transmitter registered as COM3, in a settings store and
// ports folder of its own; every box that comes up is answered and recorded.
class OpsFixture
{
public:
    ~OpsFixture();

    // storeChanges go over a store of an earlier run; simState over the simulator's defaults.
    bool start(const QVariantMap &storeChanges = QVariantMap(), const QJsonObject &simState = QJsonObject(),
        const QStringList &simArguments = QStringList());
    void stop();

    QWidget *widget(const QString &name) const;
    template<typename T> T *child(const char *name) const { return windowChild<T>(window, name); }
    void click(const char *button);
    QString text(const char *edit) const;
    void setText(const char *edit, const QString &text);
    QString status() const;
    // The widget that has, or will get, the focus within the window.
    QWidget *focusWidget() const;
    void showProductionPage();

    // Waits until the status line shows ready again (a request ended).
    bool waitReady(int timeoutMs = 20000);
    // Waits until the simulator has read at least count request frames.
    bool waitFrames(int count, int timeoutMs = 20000);
    QList<WireFrame> frames() const;
    // Frames read since the first `from` ones.
    QList<WireFrame> framesFrom(int from) const;
    int frameCount() const { return frames().size(); }
    // Brings the link to know the long address (a first long command with its command 0), then
    // forgets the boxes and frames seen so far; the returned count is where a test's frames begin.
    int settle();

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<BoxAnswerer> boxes;
    std::unique_ptr<SimProcess> sim;
    MainWindow *window = nullptr;
};

// The bytes of the given values, each taken as one byte.
QByteArray bytes(std::initializer_list<int> values);

extern const QString Ready;
extern const QString Busy;

#endif // OPSFIXTURE_H
