/*
 * Runs the real main window against a simulator process, with the settings store isolated in a
 * fresh temporary directory. start builds the directory, the store, the simulator, the box watcher
 * and the window in that order, and stop takes them down again. The helpers look up named children
 * of the window and read back the request frames the simulator logged. settle sends one read so
 * that each test counts its frames from a known base.
 */
#include "opsfixture.h"

#include "testconfig.h"

#include "mainwindow/mainwindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QtTest>

// Both texts are compared exactly, so the leading and trailing spaces are part of what must match.
const QString Ready = QStringLiteral(" 准备就绪...");
const QString Busy = QStringLiteral("系统忙,请等待!              ");

// Each int is cut to a char, so 0xFE gives the byte 0xFE; a value above 255 keeps only its low
// byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A second stop finds the window null and the pointers reset, so running it here after cleanup
// does nothing more.
OpsFixture::~OpsFixture()
{
    stop();
}

bool OpsFixture::start(
    const QVariantMap &storeChanges, const QJsonObject &simState, const QStringList &simArguments)
{
    // Resetting destroys the previous directory. If the directory is invalid or cannot be
    // isolated, start returns false before any store is written or simulator started.
    dir.reset(new QTemporaryDir);
    if (!dir->isValid() || !TestConfig::isolate(dir->path()))
        return false;

    // An earlier run's store: port COM3, 1000 ms reply timeout, three tries.
    QVariantMap store = TestConfig::earlierRun(QStringLiteral("COM3"), 1, 1);
    // Each key in storeChanges replaces the earlier run's value or adds a new key; keys not given
    // keep the earlier run's values.
    for (auto it = storeChanges.constBegin(); it != storeChanges.constEnd(); ++it)
        store.insert(it.key(), it.value());
    TestConfig::writeStore(store);

    // The simulator is started on the same port name the store holds; "--fast" always comes first,
    // ahead of any caller arguments.
    sim.reset(new SimProcess);
    sim->setInitialState(simState);
    if (!sim->start(
            dir->path(), QStringLiteral("COM3"), QStringList { QStringLiteral("--fast") } + simArguments)) {
        qWarning("simulator: %s", qPrintable(sim->errorString()));
        return false;
    }

    // start succeeds only if the window is exposed and no box has been recorded by then.
    boxes.reset(new BoxAnswerer);
    window = new MainWindow;
    boxes->watch(window);
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowExposed(window) && boxes->boxes.isEmpty();
}

void OpsFixture::stop()
{
    // The window goes first and the directory last, because the simulator was started on the
    // directory's path.
    delete window;
    window = nullptr;
    boxes.reset();
    if (sim)
        sim->stop();
    sim.reset();
    dir.reset();
}

QWidget *OpsFixture::widget(const QString &name) const
{
    // findChild returns nullptr when no widget has that object name.
    return window->findChild<QWidget *>(name);
}

void OpsFixture::click(const char *button)
{
    child<QAbstractButton>(button)->click();
}

QString OpsFixture::text(const char *edit) const
{
    return child<QLineEdit>(edit)->text();
}

void OpsFixture::setText(const char *edit, const QString &text)
{
    child<QLineEdit>(edit)->setText(text);
}

QString OpsFixture::status() const
{
    return child<QLabel>("label_Status")->text();
}

QWidget *OpsFixture::focusWidget() const
{
    return window->focusWidget();
}

void OpsFixture::showProductionPage()
{
    QStackedWidget *pages = child<QStackedWidget>("stackedWidget");
    // Switches the stacked widget to its second page.
    pages->setCurrentIndex(1);
}

bool OpsFixture::waitReady(int timeoutMs)
{
    // Polls until the status text equals Ready exactly, and returns false once timeoutMs passes.
    return QTest::qWaitFor([this] { return status() == Ready; }, timeoutMs);
}

bool OpsFixture::waitFrames(int count, int timeoutMs)
{
    // Each poll copies the simulator's whole request list to count it.
    return QTest::qWaitFor([this, count] { return frameCount() >= count; }, timeoutMs);
}

QList<WireFrame> OpsFixture::frames() const
{
    return sim->requests();
}

QList<WireFrame> OpsFixture::framesFrom(int from) const
{
    // mid returns an empty list when from is at or past the end.
    return frames().mid(from);
}

int OpsFixture::settle()
{
    // The settling read only logs a warning on timeout and does not fail. The 50 ms wait lets a
    // late box arrive before the boxes are cleared, and the returned count becomes each test's
    // firstFrame.
    click("pushButton_CJC_Read");
    if (!waitReady())
        qWarning("settling request did not end");
    QTest::qWait(50);
    boxes->boxes.clear();
    return frameCount();
}
