#include "opsfixture.h"

#include "testconfig.h"

#include "mainwindow/mainwindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QtTest>

#include <cstring>

const QString Ready = QStringLiteral(" 准备就绪...");
const QString Busy = QStringLiteral("系统忙,请等待!              ");

namespace {

const uchar Preamble = 0xFF;
const uchar ShortMasterDelimiter = 0x02;
const uchar LongMasterDelimiter = 0x82;
const int LongAddressBytes = 5;

WireFrame parseFrame(double seconds, const QByteArray &raw)
{
    WireFrame f;
    f.seconds = seconds;
    int i = 0;
    while (i < raw.size() && uchar(raw[i]) == Preamble)
        ++i;
    if (i >= raw.size())
        return f;
    const uchar delimiter = uchar(raw[i++]);
    if (delimiter == LongMasterDelimiter) {
        f.longFrame = true;
        f.longAddress = raw.mid(i, LongAddressBytes);
        i += LongAddressBytes;
    } else if (delimiter == ShortMasterDelimiter) {
        f.pollAddress = i < raw.size() ? uchar(raw[i]) & 0x0F : -1;
        ++i;
    } else {
        return f;
    }
    if (i + 1 >= raw.size())
        return f;
    f.command = uchar(raw[i]);
    const int count = uchar(raw[i + 1]);
    f.data = raw.mid(i + 2, count);
    return f;
}

} // namespace

float wireFloat(const QByteArray &data, int at)
{
    if (at + 4 > data.size())
        return -99999.0f;
    const quint32 bits = (quint32(uchar(data[at])) << 24) | (quint32(uchar(data[at + 1])) << 16)
        | (quint32(uchar(data[at + 2])) << 8) | uchar(data[at + 3]);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

QByteArray wireBytes(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray out;
    out.append(char(bits >> 24));
    out.append(char(bits >> 16));
    out.append(char(bits >> 8));
    out.append(char(bits));
    return out;
}

OpsFixture::~OpsFixture()
{
    stop();
}

bool OpsFixture::start(
    const QVariantMap &storeChanges, const QJsonObject &simState, const QStringList &simArguments)
{
    dir.reset(new QTemporaryDir);
    if (!dir->isValid() || !TestConfig::isolate(dir->path()))
        return false;

    // An earlier run's store: port COM3, 1000 ms reply timeout, three tries.
    QVariantMap store { { QStringLiteral("Initialization"), 12345 }, { QStringLiteral("Model"), 0 },
        { QStringLiteral("SerialPort"), QStringLiteral("COM3") }, { QStringLiteral("SerialBaud"), 0 },
        { QStringLiteral("SerialParity"), 1 }, { QStringLiteral("SerialDataBit"), 3 },
        { QStringLiteral("SerialStopBit"), 0 }, { QStringLiteral("SerialTimeOut"), 1 },
        { QStringLiteral("SerialRetry"), 1 }, { QStringLiteral("SerialId"), 0u } };
    for (auto it = storeChanges.constBegin(); it != storeChanges.constEnd(); ++it)
        store.insert(it.key(), it.value());
    TestConfig::writeStore(store);

    sim.reset(new SimProcess);
    sim->setInitialState(simState);
    if (!sim->start(
            dir->path(), QStringLiteral("COM3"), QStringList { QStringLiteral("--fast") } + simArguments)) {
        qWarning("simulator: %s", qPrintable(sim->errorString()));
        return false;
    }

    boxes.reset(new BoxAnswerer);
    window = new MainWindow;
    boxes->watch(window);
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowExposed(window) && boxes->boxes.isEmpty();
}

void OpsFixture::stop()
{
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
    pages->setCurrentIndex(1);
}

bool OpsFixture::waitReady(int timeoutMs)
{
    return QTest::qWaitFor([this] { return status() == Ready; }, timeoutMs);
}

bool OpsFixture::waitFrames(int count, int timeoutMs)
{
    return QTest::qWaitFor([this, count] { return frameCount() >= count; }, timeoutMs);
}

QList<WireFrame> OpsFixture::frames() const
{
    QList<WireFrame> out;
    for (const QString &line : sim->logLines()) {
        // "<seconds> rx <hex bytes>"
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        if (words.size() >= 3 && words.at(1) == QLatin1String("rx"))
            out << parseFrame(
                words.at(0).toDouble(), QByteArray::fromHex(words.mid(2).join(QString()).toLatin1()));
    }
    return out;
}

QList<WireFrame> OpsFixture::framesFrom(int from) const
{
    return frames().mid(from);
}

int OpsFixture::settle()
{
    click("pushButton_CJC_Read");
    if (!waitReady())
        qWarning("settling request did not end");
    QTest::qWait(50);
    boxes->boxes.clear();
    return frameCount();
}
