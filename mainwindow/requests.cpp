#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow/requestcodes.h"

#include <QMessageBox>
#include <QTimer>

void MainWindow::onTimerTimeout()
{
    if (!tickNeeded()) {
        mainTimer->stop();
        return;
    }

    if (downloading && downloadStep != downloadStepIssued) {
        downloadStepIssued = downloadStep;
        downInitializationStep();
    }

    if (startPending) {
        startPending = false;
        if (PendingRequest == ReqOnline)
            startOnlineTest();
        else if (PendingRequest == ReqSearch)
            probeNextAddress();
    }

    if (ui->pushButton_Start_Stop->isChecked() && !monitorOutstanding) {
        if (!issueMonitoringPoll())
            return;
    }

    countSentDeviceNumber();
    HartResult result;
    if (!link->takeResult(&result))
        return;

    if (downloading) {
        finishDownloadStep(result);
        return;
    }
    if (!result.ok) {
        if (PendingRequest == ReqSearch)
            searchFailed();
        else
            failCommon(result);
        return;
    }
    handleResult(result);
}

// Whether a tick has anything to do: a download step to issue, a deferred command 0, a monitoring
// poll to issue, or a transaction in the link (armed, running or with a result to take). A tick
// that finds none of these would do nothing.
bool MainWindow::tickNeeded() const
{
    return (downloading && downloadStep != downloadStepIssued) || startPending
        || (ui->pushButton_Start_Stop->isChecked() && !monitorOutstanding) || link->isBusy();
}

// Called wherever a slot arms work: a stopped tick starts, its first tick one interval later; a
// running one (the slot called from within a tick) is left as it is. Without a port at start-up
// (the list is filled only then) the tick never runs.
void MainWindow::wakeTick()
{
    if (ui->comboBox_SerialPort->count() > 0 && !mainTimer->isActive() && tickNeeded())
        mainTimer->start();
}

void MainWindow::stopMonitoring()
{
    if (!ui->pushButton_Start_Stop->isChecked())
        return;
    ui->pushButton_Start_Stop->setChecked(false);
    ui->pushButton_Start_Stop->setText(tr("启动"));
    monitorOutstanding = false;
    PendingRequest = ReqIdle;
    link->stopAndFlush();
}

bool MainWindow::readNowGongWei(uchar *address)
{
    bool ok = false;
    const int value = ui->lineEdit_NowGongWei->text().toInt(&ok, 10);
    if (!ok || uint(value) > uint(MaxPollAddress))
        return false;
    *address = uchar(value);
    return true;
}

void MainWindow::showReply(const HartResult &result)
{
    switch (PendingRequest) {
    case ReqSensorRead:
    case ReqSensorWrite:
        showSensorReply(result);
        break;
    case ReqInfoRead:
        showInfoReply(result);
        break;
    case ReqMonitor:
    case ReqProductInfo:
        showConnectionReply(result);
        break;
    case ReqCalibrationPoint:
    case ReqVoltageRead:
    case ReqResistanceRead:
    case ReqProcessRead:
        showCalibrationReply(result);
        break;
    default:
        break;
    }
}

void MainWindow::warn(const QString &text)
{
    QMessageBox::warning(this, titleText, text, QMessageBox::Ok, QMessageBox::Ok);
}

// An operator's entry that cannot go out: the edit gets the focus, the status line is ready again
// and the warning names what is wrong.
void MainWindow::refuseInput(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    ui->label_Status->setText(tr(" 准备就绪..."));
    warn(text);
}

// The busy rule of the request slots: monitoring ends first; true (warned) while a request or
// a download runs.
bool MainWindow::busyAfterStop()
{
    stopMonitoring();
    if (PendingRequest != ReqIdle || downloading) {
        warn(tr("系统忙,请等待!              "));
        return true;
    }
    return false;
}

// Sends command to the address of the form; once the link has taken it, code is the pending
// request and statusText the status line. False, with the operator told, when nothing went out.
bool MainWindow::sendRequest(
    uchar command, const QVector<HartDataItem> &items, int code, const QString &statusText, int delayMs)
{
    uchar address = 0;
    if (!readNowGongWei(&address)) {
        ui->label_Status->setText(tr(" 准备就绪..."));
        warn(tr("工位号无效,请检查!          "));
        return false;
    }
    QString error;
    if (!link->sendCommand(command, items, &error, linkMode, address, delayMs)) {
        warn(error);
        return false;
    }
    PendingRequest = code;
    ui->label_Status->setText(statusText);
    wakeTick();
    return true;
}

// Command 0 to the address of the form, for the operations without busy rule: the link's own
// refusal is their only guard. False, with the operator told, when nothing went out.
bool MainWindow::sendIdentityRequest(int code, const QString &statusText)
{
    uchar address = 0;
    if (!readNowGongWei(&address)) {
        PendingRequest = ReqIdle;
        warn(tr("工位号有误,请重新输入!      "));
        ui->label_Status->setText(tr(" 准备就绪..."));
        return false;
    }
    QString error;
    if (!link->sendCommand0(address, &error, linkMode, 0, 0)) {
        warn(error);
        ui->label_Status->setText(tr(" 准备就绪..."));
        return false;
    }
    PendingRequest = code;
    ui->label_Status->setText(statusText);
    wakeTick();
    return true;
}

void MainWindow::failCommon(const HartResult &result)
{
    stopMonitoring();
    PendingRequest = ReqIdle;
    chainReadAll = false;
    ui->label_Status->setText(tr(" 准备就绪..."));
    warn(result.message);
}

void MainWindow::handleResult(const HartResult &result)
{
    switch (PendingRequest) {
    case ReqReset:
    case ReqOnline:
    case ReqSearch:
    case ReqMonitor:
    case ReqProductInfo:
        finishConnection(result);
        break;
    case ReqSensorRead:
    case ReqSensorWrite:
        finishSensor(result);
        break;
    case ReqFixedCurrent:
    case ReqFixedCurrentExit:
    case ReqPollAddressWrite:
    case ReqRangeFromInput:
        finishRangeCurrent(result);
        break;
    case ReqInfoRead:
    case ReqInfoWrite:
        finishInfo(result);
        break;
    case ReqCalibrationPoint:
    case ReqVoltageRead:
    case ReqVoltageWrite:
    case ReqResistanceRead:
    case ReqResistanceWrite:
    case ReqProcessRead:
        finishCalibration(result);
        break;
    case ReqCurrentTrim:
    case ReqCurrentTrimReset:
    case ReqCjcRead:
    case ReqCjcWrite:
        finishTrim(result);
        break;
    case ReqAlarmRead:
    case ReqAlarmWrite:
    case ReqDirRead:
    case ReqDirWrite:
        finishAlarmDirection(result);
        break;
    case ReqSerialIdRead:
    case ReqSerialIdWrite:
        finishSerialNumber(result);
        break;
    default:
        // Idle (a late result after stop communication) or an unknown code: dropped.
        PendingRequest = ReqIdle;
        break;
    }

    // A read-back step whose slot sent nothing (busy, bad address, refused) ends the chain.
    if (chainReadAll && PendingRequest == ReqIdle)
        chainReadAll = false;
}
