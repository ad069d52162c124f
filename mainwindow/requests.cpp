#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow/requestcodes.h"

#include <QMessageBox>

namespace {

const uint MaxPollAddress = 15;

} // namespace

void MainWindow::onTimerTimeout()
{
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

    HartResult result;
    if (!link->takeResult(&result))
        return;

    if (!result.ok) {
        if (downloading)
            failDownloadStep();
        else if (PendingRequest == ReqSearch)
            searchFailed();
        else
            failCommon(result);
        return;
    }

    if (downloading)
        finishDownloadStep(result);
    else
        handleResult(result);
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
    if (!ok || uint(value) > MaxPollAddress)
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
