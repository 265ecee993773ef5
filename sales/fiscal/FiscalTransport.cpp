/*
 * Carries bytes to and from a serial printer and turns the port setting into a device name. Open
 * must succeed before Exchange, which sends one command and gathers its reply while a nested event
 * loop runs, so window events and timers are handled in the meantime. PauseInEventLoop waits in
 * the same way without a port.
 */
#include "sales/fiscal/FiscalTransport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSerialPort>
#include <QTimer>

namespace trovela {

TSerialTransport::TSerialTransport() : port_(std::make_unique<QSerialPort>()) {}
TSerialTransport::~TSerialTransport() { Close(); }

bool TSerialTransport::Open(const QString& portName, QString* error) {
    Close();
    port_->setPortName(portName);
    port_->setBaudRate(QSerialPort::Baud9600);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!port_->open(QIODevice::ReadWrite)) {
        if (error) *error = port_->errorString();
        return false;
    }
    port_->setDataTerminalReady(false);
    port_->setRequestToSend(false);
    port_->clear();
    return true;
}

void TSerialTransport::Close() {
    if (port_ && port_->isOpen()) port_->close();
}

bool TSerialTransport::IsOpen() const { return port_ && port_->isOpen(); }

QByteArray TSerialTransport::Exchange(const QByteArray& bytes,
                                      const std::function<bool(const QByteArray&)>& complete,
                                      int timeoutMs) {
    QByteArray collected;
    // A closed port gives an empty answer, just as a silent printer does; IsOpen tells the two
    // apart.
    if (!IsOpen()) return collected;
    port_->readAll();  // what came unasked belongs to no command
    port_->write(bytes);
    QElapsedTimer started;
    started.start();
    // Each turn ends on new data or after 100 ms, and the limit is checked only between turns:
    // with timeoutMs 250 a silent printer is given up after about 300 ms.
    while (started.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer step;
        step.setSingleShot(true);
        QObject::connect(&step, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(port_.get(), &QSerialPort::readyRead, &loop, &QEventLoop::quit);
        step.start(100);
        loop.exec();
        collected += port_->readAll();
        // The test gets everything collected so far, because one reply may arrive in several
        // pieces.
        if (complete(collected)) break;
    }
    return collected;
}

void PauseInEventLoop(int ms) {
    if (ms <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString SerialPortName(int portNumber, bool usb) {
#ifdef Q_OS_WIN
    Q_UNUSED(usb);
    return "COM" + QString::number(portNumber);
#else
    // Device names count from 0, so port 1 is ttyS0.
    if (!usb) return "/dev/ttyS" + QString::number(portNumber - 1);
    // A USB adapter shows as ttyUSBn (serial converters) or ttyACMn (modem-class devices).
    const QString n = QString::number(portNumber - 1);
    // ttyUSB wins when both exist and is also the answer when neither does.
    if (!QFileInfo::exists("/dev/ttyUSB" + n) && QFileInfo::exists("/dev/ttyACM" + n))
        return "/dev/ttyACM" + n;
    return "/dev/ttyUSB" + n;
#endif
}

QString FiscalPortDevice(const QString& port, bool usb) {
    const QString p = port.trimmed();
    bool number = false;
    const int n = p.toInt(&number);
    // A bare number is settled here and never reaches the text test: "21" gives an empty device,
    // while "COM21" passes below.
    if (number) return n >= 1 && n <= 20 ? SerialPortName(n, usb) : QString();
    // A device typed into the settings ("/dev/ttyUSB0", "COM21"), taken as it is.
    if (p.startsWith("/dev/") || p.startsWith("COM", Qt::CaseInsensitive))
        return p;
    return {};
}

}  // namespace trovela
