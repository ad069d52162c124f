#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include <QDoubleValidator>
#include <QIntValidator>

namespace {
const int MaxPollAddress = 15;
const int MaxDeviceNumber = 0xFFFFFF; // 24-bit device and final assembly numbers
const int PageParameters = 0;
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    constructing = true;

    ui->setupUi(this);
    // The form's 850 x 526 suits compact desktop fonts; where the platform's fonts need more
    // room the window stays fixed in size but grows to hold the whole form.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    versionText = tr("V1.05 (2017-04-07)");

    ui->actionParaConfig->setVisible(false);
    ui->actionProduceTest->setVisible(false);

    ui->lineEdit_SensorZero->setValidator(new QDoubleValidator(-19999, 99999, 2, this));
    ui->lineEdit_SensorFull->setValidator(new QDoubleValidator(-19999, 99999, 2, this));
    ui->lineEdit_SensorOffset->setValidator(new QDoubleValidator(-199, 999, 3, this));
    ui->lineEdit_SensorDump->setValidator(new QDoubleValidator(0, 5, 1, this));
    ui->lineEdit_CurrOther->setValidator(new QDoubleValidator(3.8, 20.8, 1, this));
    ui->lineEdit_Alarm->setValidator(new QDoubleValidator(3.9, 21, 1, this));
    ui->lineEdit_FinalId->setValidator(new QIntValidator(0, MaxDeviceNumber, this));
    ui->lineEdit_NowGongWei->setValidator(new QIntValidator(0, MaxPollAddress, this));
    ui->lineEdit_CJC->setValidator(new QDoubleValidator(-50, 50, 1, this));
    ui->lineEdit_SerialId_Ini->setValidator(new QIntValidator(0, MaxDeviceNumber, this));
    ui->lineEdit_Curr_4mA->setValidator(new QDoubleValidator(0, 22, 3, this));
    ui->lineEdit_Curr_20mA->setValidator(new QDoubleValidator(0, 22, 3, this));

    ui->stackedWidget->setCurrentIndex(PageParameters);
    PendingRequest = 0;
    ui->label_Status->setText(tr(" 准备就绪..."));

    // The form leaves the file menu's exit entry unbound; an operator expects it to close the tool.
    connect(ui->actionExit, &QAction::triggered, this, &QWidget::close);

    constructing = false;
}

MainWindow::~MainWindow()
{
    saveSettings();
    delete ui;
}
