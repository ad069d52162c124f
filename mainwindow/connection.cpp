/*
 * Handles the main window's meter-connection actions: the online test, the address search, reset,
 * product information and periodic monitoring. Some handlers send at once through sendRequest.
 * Others only record PendingRequest, set startPending and call wakeTick(), and the send happens
 * later in startOnlineTest, probeNextAddress or issueMonitoringPoll. PendingRequest, startPending,
 * searchAddress, monitorOutstanding and chainReadAll are shared with the rest of the window. When
 * a reply completes, finishConnection dispatches on PendingRequest, and showConnectionReply fills
 * widgets from the reply items.
 */
#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include "dialogopi.h"
#include "mainwindow/requestcodes.h"
#include "mainwindow/sensortypes.h"

namespace {

// Each monitoring poll waits this long in the link before it goes out.
const int MonitorDelayMs = 2000;
// Number of reply items copied into the identity array handed to DialogOPI; items the reply lacks
// stay zero.
const int IdentityBytes = 11;

// Items of the command-3 reply.
enum MonitorItem {
    // Indices into the reply items; items 3 and 5 are never read, and MonitorItems is the minimum
    // count needed before any widget is filled.
    MonitorCurrent = 0,
    MonitorPvUnit = 1,
    MonitorPv = 2,
    MonitorCjc = 4,
    MonitorPercent = 6,
    MonitorItems = 7
};

} // namespace

// Nothing is sent here: the request is recorded with startPending set, and wakeTick() is called so
// it is acted on.
void MainWindow::on_actionSynchronize_triggered()
{
    if (busyAfterStop())
        return;
    PendingRequest = ReqOnline;
    startPending = true;
    ui->label_Status->setText(tr(" 系统正在联机测试,请等待..."));
    wakeTick();
}

void MainWindow::on_actionSearchMeter_triggered()
{
    if (busyAfterStop())
        return;
    PendingRequest = ReqSearch;
    startPending = true;
    // The search always restarts from address 0; searchFailed moves it on one address per failed
    // probe.
    searchAddress = 0;
    wakeTick();
}

void MainWindow::on_actionResetMeter_triggered()
{
    if (busyAfterStop())
        return;
    // Sent at once; finishConnection returns to idle when the reset's reply completes.
    sendRequest(CmdDeviceReset, QVector<HartDataItem>(), ReqReset, tr(" 仪表复位中..."));
}

// No monitoring stop and no busy test: the link's own refusal is the only guard.
void MainWindow::on_actionProductInformation_triggered()
{
    sendIdentityRequest(ReqProductInfo, tr(" 产品信息读取中..."));
}

void MainWindow::on_actionStopConnect_triggered()
{
    // chainReadAll is cleared too, so a read chain still in flight ends without reporting a
    // successful online test.
    stopMonitoring();
    startPending = false;
    PendingRequest = ReqIdle;
    chainReadAll = false;
    ui->label_Status->setText(tr(" 准备就绪..."));
}

void MainWindow::on_pushButton_Start_Stop_clicked()
{
    // An unchecked button means the operator stopped monitoring: the outstanding poll is forgotten
    // and the link is flushed.
    if (!ui->pushButton_Start_Stop->isChecked()) {
        ui->pushButton_Start_Stop->setText(tr("启动"));
        monitorOutstanding = false;
        PendingRequest = ReqIdle;
        link->stopAndFlush();
        ui->label_Status->setText(tr(" 准备就绪..."));
        return;
    }
    // Starting is refused while any request is pending or a download runs, and the toggle is
    // unchecked again so its state matches.
    if (PendingRequest != ReqIdle || downloading) {
        ui->pushButton_Start_Stop->setChecked(false);
        ui->pushButton_Start_Stop->setText(tr("启动"));
        warn(tr("系统忙,请等待!              "));
        return;
    }
    // Monitoring starts with no poll outstanding; wakeTick() lets the first poll go out.
    startPending = false;
    monitorOutstanding = false;
    ui->pushButton_Start_Stop->setText(tr("停止"));
    wakeTick();
}

void MainWindow::startOnlineTest()
{
    uchar address = 0;
    // On a bad station number the request is dropped back to idle before anything is sent.
    if (!readNowGongWei(&address)) {
        PendingRequest = ReqIdle;
        warn(tr("工位号有误,请重新输入!      "));
        ui->label_Status->setText(tr(" 准备就绪..."));
        return;
    }
    QString error;
    if (!link->sendCommand0(address, &error, linkMode, 0, 0)) {
        PendingRequest = ReqIdle;
        warn(error);
        ui->label_Status->setText(tr(" 准备就绪..."));
    }
}

void MainWindow::probeNextAddress()
{
    // Every address from 0 to MaxPollAddress has been probed without an answer, so the search
    // ends.
    if (searchAddress > MaxPollAddress) {
        PendingRequest = ReqIdle;
        warn(tr("没有发现在线仪表!          "));
        ui->label_Status->setText(tr(" 准备就绪..."));
        return;
    }
    QString error;
    // fastProbe: each address is transmitted exactly twice.
    if (!link->sendCommand0(searchAddress, &error, linkMode, 1, 0)) {
        PendingRequest = ReqIdle;
        warn(error);
        ui->label_Status->setText(tr(" 准备就绪..."));
        return;
    }
    ui->label_Status->setText(
        tr(" 系统正在搜索在线仪表( ") + QString::number(searchAddress) + tr(" ),请等待..."));
}

// Returns false only when the link refuses the poll; an invalid station number stops monitoring
// but still returns true.
bool MainWindow::issueMonitoringPoll()
{
    uchar address = 0;
    if (!readNowGongWei(&address)) {
        stopMonitoring();
        ui->label_Status->setText(tr(" 准备就绪..."));
        warn(tr("工位号无效,请检查!          "));
        return true;
    }
    QString error;
    if (!link->sendCommand(
            CmdReadDynamicVars, QVector<HartDataItem>(), &error, linkMode, address, MonitorDelayMs)) {
        stopMonitoring();
        warn(error);
        return false;
    }
    // PendingRequest and monitorOutstanding change only after the link accepted the poll;
    // finishConnection clears monitorOutstanding on the reply.
    PendingRequest = ReqMonitor;
    monitorOutstanding = true;
    ui->label_Status->setText(tr(" 实时监控中,请等待..."));
    return true;
}

// Re-queues the search one address further; probeNextAddress ends it once searchAddress passes
// MaxPollAddress.
void MainWindow::searchFailed()
{
    ++searchAddress;
    startPending = true;
}

void MainWindow::finishConnection(const HartResult &result)
{
    // ReqMonitor keeps PendingRequest so monitoring continues; the other cases return to idle, and
    // ReqOnline then starts the sensor read with chainReadAll set.
    switch (PendingRequest) {
    case ReqReset:
        ui->label_Status->setText(tr(" 准备就绪..."));
        PendingRequest = ReqIdle;
        break;
    case ReqOnline:
        PendingRequest = ReqIdle;
        chainReadAll = true;
        on_pushButton_SensorRead_clicked();
        break;
    case ReqSearch:
        // The answering address is the one just probed, so it becomes the station number.
        ui->lineEdit_NowGongWei->setText(QString::number(searchAddress));
        ui->label_Status->setText(tr(" 准备就绪..."));
        PendingRequest = ReqIdle;
        break;
    case ReqMonitor:
        showReply(result);
        monitorOutstanding = false;
        break;
    case ReqProductInfo:
        ui->label_Status->setText(tr(" 准备就绪..."));
        showReply(result);
        PendingRequest = ReqIdle;
        break;
    default:
        break;
    }
}

void MainWindow::showConnectionReply(const HartResult &result)
{
    const QVector<HartDataItem> &items = result.data;

    if (PendingRequest == ReqProductInfo) {
        // Zero-filled first, so a short reply gives trailing zero bytes; the dialog is modal.
        uchar identity[IdentityBytes] = {};
        for (int i = 0; i < IdentityBytes && i < items.size(); ++i)
            identity[i] = items.at(i).toByte();
        DialogOPI dialog(titleText, identity, nullptr);
        dialog.exec();
        return;
    }

    if (PendingRequest != ReqMonitor)
        return;
    // A reply decoded as another command may carry fewer items: show nothing then.
    if (items.size() < MonitorItems)
        return;

    // Decimal places of the process value follow the selected sensor type.
    const int decimals = pvDecimals(ui->comboBox_SensorType->currentIndex());
    ui->lineEdit_Pv->setText(QString::number(items.at(MonitorPv).toFloat(), 'f', decimals));

    // One unit code sets both the process-value and cold-junction labels.
    const int unitCode = items.at(MonitorPvUnit).toByte();
    ui->label_Pv_Unit->setText(tr(pvUnitLabel(unitCode)));
    ui->label_Cjc_Unit->setText(tr(cjcUnitLabel(unitCode)));

    ui->lineEdit_Current->setText(QString::number(items.at(MonitorCurrent).toFloat(), 'f', 3));
    ui->lineEdit_Percent->setText(QString::number(items.at(MonitorPercent).toFloat(), 'f', 1));
    ui->lineEdit_RealCjc->setText(QString::number(items.at(MonitorCjc).toFloat(), 'f', 1));
}
