#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::on_pushButton_SaveInitialization_clicked() { }

void MainWindow::on_pushButton_ReadInitialization_clicked() { }

void MainWindow::on_pushButton_DownInitialization_clicked() { }

void MainWindow::downInitializationStep() { }

void MainWindow::showInitReport() { }

void MainWindow::finishDownloadStep(const HartResult &result)
{
    Q_UNUSED(result);
}

void MainWindow::failDownloadStep() { }
